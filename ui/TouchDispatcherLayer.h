#pragma once
// The base of every window that opens over a scene: a child layer that swallows what the
// window's own widgets leave, an animated opening and closing behind a touch mask, and the
// toasts (short texts that float up over any node and vanish by themselves).
#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"

// Swallows (when asked to) every touch at the window's priority; registered before the
// window's widgets, so they are asked first.
class TouchDispatcherLayerChild : public engine::Layer {
public:
    static TouchDispatcherLayerChild* Create(bool swallow, int priority);
    bool Init(bool swallow, int priority);
    const char* typeName() const override { return "TouchDispatcherLayerChild"; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override { return swallow_; }

    bool isSwallow() const { return swallow_; }
    int getPriority() const { return priority_; }

private:
    bool swallow_ = false;
    int priority_ = 0;
    bool exiting_ = false;
};

class TouchDispatcherLayer : public engine::Layer {
public:
    // Tags and z-order of a toast's two nodes in the node that shows it.
    static constexpr int kToastHolderTag = 2147483646;
    static constexpr int kToastBackgroundTag = 2147483647;
    static constexpr int kToastBackgroundZ = 2147483645;
    static constexpr float kOpenSeconds = 0.2f;

    static TouchDispatcherLayer* Create(bool swallow, bool modal, int priority);
    bool Init(bool swallow, bool modal, int priority);
    const char* typeName() const override { return "TouchDispatcherLayer"; }

    void onEnter() override;
    void onExit() override;
    // A child may take itself away inside its own leaving step.
    void removeChild(engine::Node* child, bool cleanup = true) override;
    // Claims every touch that reaches it, visible or not; subclasses react in their overrides.
    bool touchBegan(engine::Touch* touch) override { return true; }

    // A toast on `parent`: the text in a white 40-unit label (fontSize and colour are not used).
    virtual void ShowWarning(engine::Node* parent, const std::string& text, float rise, const std::string& fontName,
                             float fontSize, const engine::Vec2& position, const engine::Color3B& colour,
                             const engine::Vec2& anchor, bool unused = false);
    virtual void ShowUI(bool withMaskPicture);
    virtual void RemoveUI(bool withMaskPicture);
    virtual void _UnlockUIAfterShow();
    virtual void NGDriverAfterShowUI() {}
    virtual void _RemoveAndClean();
    virtual void _ShowWarning(engine::Node* parent, engine::Node* content, float rise, const engine::Vec2& position,
                              const engine::Vec2& anchor, bool fitHeight);

    static void SShowWarning(engine::Node* parent, const std::string& text, float rise, const std::string& fontName,
                             float fontSize, const engine::Vec2& position, const engine::Color3B& colour,
                             const engine::Vec2& anchor);
    // A prepared (multi-line) text; the background takes its height.
    static void ShowWarning_MultiLine(engine::Node* parent, engine::Node* content, float rise,
                                      const engine::Vec2& position, const engine::Vec2& anchor);
    // The two ends of a toast; anything but a toast background on a parent is ignored.
    static void callFuncForShutWarning(engine::Ref* background);
    static void callFuncForRemoveWarning(engine::Ref* parent);

    bool isModal() const { return modal_; }
    bool isSwallow() const { return swallow_; }
    int getPriority() const { return priority_; }
    TouchDispatcherLayerChild* getChildBlocker() const { return child_; }
    // Present only while an opening or closing animation runs.
    TouchDispatcherLayer* getMask() const { return mask_.get(); }
    // The dimming node a subclass builds (one of its own children); only the topmost window dims.
    void setBackdrop(engine::Node* backdrop) { backdrop_ = backdrop; }
    engine::Node* getBackdrop() const { return backdrop_; }

protected:
    TouchDispatcherLayerChild* child_ = nullptr;
    bool swallow_ = false;
    int priority_ = 0;
    bool modal_ = false;
    engine::RefPtr<TouchDispatcherLayer> mask_;
    engine::Node* backdrop_ = nullptr;

private:
    void raiseMask(bool withMaskPicture);
    void dropMask();
    TouchDispatcherLayer* parentWindow() const;
    bool exiting_ = false;
    bool registeredSelf_ = false;
};
