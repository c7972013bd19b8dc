#pragma once
// A one-field text input. A tap (or openKeyboard) starts editing; while it
// edits, typed text arrives through insertText (the window's text input is
// routed here by EditBox::routeTextInput) and the box reports to its delegate.
#include <string>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class EditBox;
class Label;

enum class EditBoxInputMode { Any, EmailAddress, Numeric, SingleLine };
enum class EditBoxInputFlag { Plain, Password, Sensitive };
enum class KeyboardReturnType { Default, Done, Send, Search, Go };

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturn(EditBox* box) {}
};

// Text rules of the box, as plain functions.
namespace edittext {
size_t utf8Length(const std::string& s);                         // characters, not bytes
std::string utf8Prefix(const std::string& s, size_t characters);  // never cuts a character
std::string dropLastCharacter(const std::string& s);
std::string masked(const std::string& s, const char* mask = "*");   // one mask per character
// What an input mode lets through from typed text (invalid UTF-8 bytes are dropped).
std::string filterForMode(const std::string& typed, EditBoxInputMode mode);
}  // namespace edittext

class EditBox : public Node, public TargetedTouchDelegate {
public:
    // background may be null (then nothing is drawn behind the text).
    static EditBox* create(const Size& size, Node* background = nullptr);
    bool initWithSize(const Size& size, Node* background);
    ~EditBox() override;
    const char* typeName() const override { return "EditBox"; }
    std::string describeText() const override { return getDisplayedText(); }

    void setText(const std::string& text);   // clamped to the maximum length; no delegate call
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& fontName, float size);
    void setFontColor(const Color3B& c);
    void setPlaceholderFontColor(const Color3B& c);
    // Characters, not bytes; 0 or less means no limit.
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setInputMode(EditBoxInputMode m) { mode_ = m; }
    EditBoxInputMode getInputMode() const { return mode_; }
    void setInputFlag(EditBoxInputFlag f);
    EditBoxInputFlag getInputFlag() const { return flag_; }
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    void setTouchPriority(int p);
    int getTouchPriority() const { return priority_; }

    // What the box shows: the placeholder when empty, masked text for passwords.
    std::string getDisplayedText() const;

    // Editing.
    void openKeyboard();    // starts editing (programmatic open)
    void closeKeyboard();   // ends editing
    bool isEditing() const { return focused_ == this; }
    static EditBox* focused() { return focused_; }
    // Typed text, as if from the keyboard: filtered by mode, cut to the maximum.
    void insertText(const std::string& typed);
    void deleteBackward();
    void pressReturn();     // reports return, then ends editing

    // The window routes its text input and keys to the box being edited.
    static void routeTextInput(const std::string& utf8);
    static void routeBackspace();
    static void routeReturn();
    // Called when editing starts/stops, so a window can turn its text input on/off.
    // Default: the running SdlHost's text input, read by an event watch of the
    // edit box itself (nothing without a window); no text-input hook is needed.
    using KeyboardHook = void (*)(bool open);
    static void setKeyboardHook(KeyboardHook h) { keyboardHook_ = h; }

    bool touchBegan(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override {}
    void onEnter() override;
    void onExit() override;
    void setContentSize(const Size& s) override;

private:
    void refreshLabel();
    void changed();
    bool hitTest(const Vec2& world) const;

    std::string text_;
    std::string placeholder_;
    std::string fontName_ = "DroidSansFallback.ttf";
    float fontSize_ = 24;
    Color3B fontColor_{255, 255, 255};
    Color3B placeholderColor_{180, 180, 180};
    int maxLength_ = 0;
    EditBoxInputMode mode_ = EditBoxInputMode::Any;
    EditBoxInputFlag flag_ = EditBoxInputFlag::Plain;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    EditBoxDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    int priority_ = 0;
    bool registered_ = false;
    Node* background_ = nullptr;
    Label* label_ = nullptr;
    std::string shown_;

    static EditBox* focused_;
    static KeyboardHook keyboardHook_;
};

}  // namespace engine
