/*
 * Builds a text field from a label, an optional background and a static pointer to the box being
 * edited. openKeyboard closes the previous box before taking the focus, and the static route calls
 * hand typed text and keys to whichever box holds it. A key edit changes text_, redraws the label
 * and then tells the delegate. The box is registered for touches between onEnter and onExit, and
 * leaving the scene also ends editing.
 */
#include "engine/EditBox.h"

#include "engine/Director.h"
#include "engine/Label.h"

namespace engine {

void editBoxWindowKeyboard(bool open);   // EditBoxWindow.cpp

EditBox* EditBox::focused_ = nullptr;
EditBox::KeyboardHook EditBox::keyboardHook_ = editBoxWindowKeyboard;

EditBox* EditBox::create(const Size& size, Node* background) {
    return createWithInit<EditBox>([&](EditBox* b) { return b->initWithSize(size, background); });
}

EditBox::~EditBox() {
    // Without this the route calls would reach a destroyed box.
    if (focused_ == this) focused_ = nullptr;
    if (registered_) Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
}

bool EditBox::initWithSize(const Size& size, Node* background) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    background_ = background;
    if (background_) {
        background_->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(background_, -1);
    }
    // Comes after the background is stored so that it gets centred; label_ is still null here, and
    // refreshLabel places it on creation.
    setContentSize(size);
    refreshLabel();
    return true;
}

void EditBox::setContentSize(const Size& s) {
    Node::setContentSize(s);
    if (background_) background_->setPosition(s.width / 2, s.height / 2);
    if (label_) label_->setPosition(4, s.height / 2);
}

void EditBox::setText(const std::string& text) {
    // The numeric rule binds typed text only: text set by code in that mode goes through the Any
    // filter.
    std::string t = edittext::filterForMode(text, mode_ == EditBoxInputMode::Numeric ? EditBoxInputMode::Any : mode_);
    if (maxLength_ > 0) t = edittext::utf8Prefix(t, static_cast<size_t>(maxLength_));
    text_ = t;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& fontName, float size) {
    fontName_ = fontName;
    fontSize_ = size > 0 ? size : fontSize_;
    if (label_) {
        // refreshLabel passes font and size only when it creates a label, so the old one has to
        // go.
        label_->removeFromParentAndCleanup(true);
        label_ = nullptr;
    }
    refreshLabel();
}

void EditBox::setFontColor(const Color3B& c) {
    fontColor_ = c;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& c) {
    placeholderColor_ = c;
    refreshLabel();
}

void EditBox::setMaxLength(int characters) {
    maxLength_ = characters;
    if (maxLength_ > 0 && edittext::utf8Length(text_) > static_cast<size_t>(maxLength_)) {
        text_ = edittext::utf8Prefix(text_, static_cast<size_t>(maxLength_));
        refreshLabel();
    }
}

void EditBox::setInputFlag(EditBoxInputFlag f) {
    flag_ = f;
    refreshLabel();
}

void EditBox::setEnabled(bool e) {
    enabled_ = e;
    if (!e) closeKeyboard();
}

void EditBox::setTouchPriority(int p) {
    priority_ = p;
    if (registered_) Director::instance().touchDispatcher().setPriority(static_cast<TargetedTouchDelegate*>(this), p);
}

std::string EditBox::getDisplayedText() const {
    if (text_.empty()) return placeholder_;
    return flag_ == EditBoxInputFlag::Password ? edittext::masked(text_) : text_;
}

void EditBox::refreshLabel() {
    shown_ = getDisplayedText();
    if (!label_) {
        label_ = Label::create(shown_, fontName_, fontSize_);
        if (!label_) return;
        label_->setAnchorPoint(Vec2(0, 0.5f));
        label_->setPosition(4, getContentSize().height / 2);
        addChild(label_, 1);
    } else {
        label_->setString(shown_);
    }
    label_->setColor(text_.empty() ? placeholderColor_ : fontColor_);
    // Text wider than the box shows its end, as a text field does while typing.
    const float room = getContentSize().width - 8;
    std::string tail = shown_;
    // Drops one character from the front per round until the rest fits, at most 512 rounds. text_
    // and shown_ keep the full string.
    for (int guard = 0; guard < 512 && room > 0 && !tail.empty() && label_->getContentSize().width > room; ++guard) {
        // The one-character prefix gives the byte length to skip, so a three-byte character goes
        // as a whole.
        tail = tail.substr(edittext::utf8Prefix(tail, 1).size());
        label_->setString(tail);
    }
}

void EditBox::changed() {
    refreshLabel();
    if (delegate_) {
        // Holds the box until the callback returns, in case the delegate drops the last other
        // reference.
        RefPtr<EditBox> keep(this);
        delegate_->editBoxTextChanged(this, text_);
    }
}

void EditBox::openKeyboard() {
    if (focused_ == this || !enabled_) return;
    // The old box reports its end and the hook gets false before this box turns the hook on again.
    if (focused_) focused_->closeKeyboard();
    focused_ = this;
    if (keyboardHook_) keyboardHook_(true);
    if (delegate_) {
        RefPtr<EditBox> keep(this);
        delegate_->editBoxEditingDidBegin(this);
    }
}

void EditBox::closeKeyboard() {
    if (focused_ != this) return;
    // Cleared before the hook and delegate run, so a nested closeKeyboard returns at once.
    focused_ = nullptr;
    if (keyboardHook_) keyboardHook_(false);
    if (delegate_) {
        RefPtr<EditBox> keep(this);
        delegate_->editBoxEditingDidEnd(this);
    }
}

void EditBox::insertText(const std::string& typed) {
    std::string add = edittext::filterForMode(typed, mode_);
    if (maxLength_ > 0) {
        size_t have = edittext::utf8Length(text_);
        // With a limit of 10 and 8 characters present, room is 2 and "hello" adds "he". Testing
        // first keeps the unsigned subtraction from wrapping when the text is already full.
        size_t room = have >= static_cast<size_t>(maxLength_) ? 0 : static_cast<size_t>(maxLength_) - have;
        add = edittext::utf8Prefix(add, room);
    }
    if (add.empty()) return;
    text_ += add;
    changed();
}

void EditBox::deleteBackward() {
    if (text_.empty()) return;
    text_ = edittext::dropLastCharacter(text_);
    changed();
}

void EditBox::pressReturn() {
    RefPtr<EditBox> keep(this);
    // The return is reported while the box still has the focus; if the delegate closes it here,
    // the call below does nothing.
    if (delegate_) delegate_->editBoxReturn(this);
    closeKeyboard();
}

void EditBox::routeTextInput(const std::string& utf8) {
    if (focused_) focused_->insertText(utf8);
}

void EditBox::routeBackspace() {
    if (focused_) focused_->deleteBackward();
}

void EditBox::routeReturn() {
    if (focused_) focused_->pressReturn();
}

bool EditBox::hitTest(const Vec2& world) const {
    // A hidden ancestor hides the box too, so the whole parent chain must be visible.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 p = convertToNodeSpace(world);
    const Size& s = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool EditBox::touchBegan(Touch* touch) {
    bool inside = hitTest(touch->getLocation());
    if (!inside) {
        if (isEditing()) closeKeyboard();   // a tap elsewhere puts the keyboard away
        return false;
    }
    return enabled_;
}

void EditBox::touchEnded(Touch* touch) {
    // Tested again because the finger may have moved off, or the box been disabled, since
    // touchBegan.
    if (enabled_ && hitTest(touch->getLocation())) openKeyboard();
}

void EditBox::onEnter() {
    Node::onEnter();
    if (!registered_) {
        Director::instance().touchDispatcher().addTargetedDelegate(this, priority_, true);
        registered_ = true;
    }
}

void EditBox::onExit() {
    // Otherwise the focus and the keyboard would stay with a box that has left the scene.
    closeKeyboard();
    if (registered_) {
        Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
        registered_ = false;
    }
    Node::onExit();
}

}  // namespace engine
