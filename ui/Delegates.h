#pragma once
// How the kit's widgets report to their owners. Every operation does nothing by default,
// except the popup's, which close the popup. Widgets name themselves by their own integer tag.
namespace engine {
class Node;
class Sprite;
}  // namespace engine

class PopupWindow;

// Push buttons (StretchButton); the button reports touch-ended only.
class StretchButtonDelgate {
public:
    virtual ~StretchButtonDelgate() = default;
    virtual void StrectButtonTouchBegin(int tag, engine::Node* button) {}
    virtual void StrectButtonTouchEnded(int tag, engine::Node* button) {}
    virtual void StrectButtonDoubleTouch(int tag, engine::Node* button) {}
};

// Armature buttons (ExtSprite); the same three operations, the button passes itself.
class ExtSpriteDelegate {
public:
    virtual ~ExtSpriteDelegate() = default;
    virtual void StrectButtonTouchBegin(int tag, engine::Node* button) {}
    virtual void StrectButtonTouchEnded(int tag, engine::Node* button) {}
    virtual void StrectButtonDoubleTouch(int tag, engine::Node* button) {}
};

class SpriteButtonDelegate {
public:
    virtual ~SpriteButtonDelegate() = default;
    virtual void SpriteButtonTouchEnded(int tag, engine::Sprite* button) {}
};

// Tab cards; always called with false (the tab strip decides the selection).
class PopUpButtonDelgate {
public:
    virtual ~PopUpButtonDelgate() = default;
    virtual void SelectChange(int tag, bool selected) {}
};

// The answers of a PopupWindow. The three buttons' defaults run this interface's own
// OnTouchOutOfWindow, so a delegate that overrides only that one still closes on a button.
class PopupWindowDelegate {
public:
    virtual ~PopupWindowDelegate() = default;
    virtual void OnPopupYesClicked(PopupWindow* window);
    virtual void OnPopupNoClicked(PopupWindow* window);
    virtual void OnPopupOKClicked(PopupWindow* window);
    virtual void OnTouchOutOfWindow(PopupWindow* window);  // removes the window from its parent
};

// The OK of a MessageLayer; the box passes itself.
class MessageLayerDelgate {
public:
    virtual ~MessageLayerDelgate() = default;
    virtual void Confirm(engine::Sprite* messageBox) {}
};

class BaseLayerDelgate {
public:
    virtual ~BaseLayerDelgate() = default;
    virtual void ButtonClick(int, int) {}
};

// The two buttons of the buy dialog.
class DialogDelegate {
public:
    virtual ~DialogDelegate() = default;
    virtual void LeftClick() {}
    virtual void RightClick() {}
};
