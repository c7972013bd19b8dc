/*
 * Builds a framed message window and turns button and outside touches into calls on one delegate.
 * initWithFile must run first, since the button makers attach to the frame and panel it stores.
 * The buttons report to the window by tag, and StrectButtonTouchEnded maps that tag to the
 * matching answer. The buttons themselves are kept on the panel, in its user object and user data,
 * and are read back from there when they are placed.
 */
#include "ui/PopupWindow.h"

#include <cmath>

#include "engine/Director.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr Size kDefaultSize(645, 323);
}  // namespace

// ---- the delegate's defaults: every answer closes the window

void PopupWindowDelegate::OnPopupYesClicked(PopupWindow* window) { PopupWindowDelegate::OnTouchOutOfWindow(window); }
// The qualified call skips virtual dispatch: a delegate that overrides OnTouchOutOfWindow still
// gets the plain removal for an answer it leaves at its default.
void PopupWindowDelegate::OnPopupNoClicked(PopupWindow* window) { PopupWindowDelegate::OnTouchOutOfWindow(window); }
void PopupWindowDelegate::OnPopupOKClicked(PopupWindow* window) { PopupWindowDelegate::OnTouchOutOfWindow(window); }
void PopupWindowDelegate::OnTouchOutOfWindow(PopupWindow* window) {
    if (window) window->removeFromParentAndCleanup(true);
}

// ---- the window

PopupWindow* PopupWindow::create() {
    return create(kDefaultSize, res::ui2_general_GOuterFrame_png, res::ui2_general_bgPopupFrame_png,
                  res::ui2_general_frameChrPopup_png);
}

PopupWindow* PopupWindow::create(const Size& size, const std::string& frameFile, const std::string& backFile,
                                 const std::string& panelFile) {
    return engine::createWithInit<PopupWindow>(
        [&](PopupWindow* window) { return window->initWithFile(size, frameFile, backFile, panelFile); });
}

bool PopupWindow::initWithFile(const Size& size, const std::string& frameFile, const std::string& backFile,
                               const std::string& panelFile) {
    if (!Init(true, true, 0)) return false;
    frame_ = nullptr;
    delegate_ = nullptr;
    label_ = nullptr;
    panel_ = nullptr;
    buttonsMade_ = false;
    const kit::FramedPanel framed = kit::framedPanel(this, size, frameFile, backFile, panelFile);
    frame_ = framed.frame;
    panel_ = framed.panel;
    label_ = framed.label;
    return true;
}

// The background must come before the caption, because it creates the caption holder and sets the
// size used here. With an anchor height of 0.5, lift is the space under the button: a button 80
// high with lift 20 has its centre at 60 and its lower edge at 20.
StretchButton* PopupWindow::makeButton(const std::string& buttonFile, const std::string& captionFile, int tag,
                                       const Vec2& anchor, float lift) {
    StretchButton* button = StretchButton::create();
    if (!button) return nullptr;
    button->initWithBackground(buttonFile, buttonFile, tag);
    button->AddBackgroundCenter(kit::picture(captionFile));
    button->setAnchorPoint(anchor);
    button->setPosition(frame_->getContentSize().width / 2, button->getContentSize().height / 2 + lift);
    frame_->addChild(button);
    button->SetDelegate(this);
    return button;
}

void PopupWindow::InitWithYesNo(const std::string& buttonFile, const std::string& yesCaptionFile,
                                const std::string& noCaptionFile) {
    if (buttonsMade_) return;
    buttonsMade_ = true;
    // Yes is anchored at its right edge and No at its left, so the two grow away from the centre
    // line whatever their width.
    StretchButton* yes = makeButton(buttonFile, yesCaptionFile, kYes, Vec2(1, 0.5f), 20);
    panel_->setUserObject(yes);
    StretchButton* no = makeButton(buttonFile, noCaptionFile, kNo, Vec2(0, 0.5f), 20);
    panel_->setUserData(no);
    SetBtnPosition(kDefaultGap, kKeepHeight);
}

void PopupWindow::InitWithOK(const std::string& buttonFile, const std::string& okCaptionFile) {
    if (buttonsMade_) return;
    buttonsMade_ = true;
    StretchButton* ok = makeButton(buttonFile, okCaptionFile, kOK, Vec2(0.5f, 0.5f), 18);
    panel_->setUserObject(ok);
    // No second button: SetBtnPosition takes the null as the sign to centre the first.
    panel_->setUserData(nullptr);
}

StretchButton* PopupWindow::getFirstButton() const {
    return panel_ ? dynamic_cast<StretchButton*>(panel_->getUserObject()) : nullptr;
}

// The cast relies on user data holding exactly a StretchButton pointer or null; nothing else may
// be stored there on the panel.
StretchButton* PopupWindow::getSecondButton() const {
    return panel_ ? static_cast<StretchButton*>(panel_->getUserData()) : nullptr;
}

// In a frame 645 wide, a gap of 12 puts the right edge of Yes at 316.5 and the left edge of No at
// 328.5. A lone OK is anchored at its middle and gets gap 0, so it lands at 322.5.
void PopupWindow::SetBtnPosition(float gap, float y) {
    StretchButton* first = getFirstButton();
    StretchButton* second = getSecondButton();
    if (!second) gap = 0;
    // The tolerance is far smaller than kKeepHeight itself, so y = 0 still counts as a real
    // height.
    const bool keepHeight = std::fabs(y - kKeepHeight) <= 0.00000001f;
    const float w = frame_ ? frame_->getContentSize().width : 0;
    auto place = [&](StretchButton* b, float x) {
        if (!b) return;
        if (keepHeight) b->setPositionX(x);
        else b->setPosition(x, y);
    };
    place(first, (w - gap) / 2);
    place(second, (w + gap) / 2);
}

void PopupWindow::SetString(const std::string& text) {
    if (label_) label_->setString(text);
}

void PopupWindow::StrectButtonTouchEnded(int tag, Node*) {
    if (!delegate_) return;
    switch (tag) {
    case kYes: delegate_->OnPopupYesClicked(this); break;
    case kNo: delegate_->OnPopupNoClicked(this); break;
    case kOK: delegate_->OnPopupOKClicked(this); break;
    default: break;
    }
}

// The frame's box is in its parent's coordinates, so the touch is converted to that space before
// the test. The delegate call comes last because its default removes this window.
void PopupWindow::touchEnded(Touch* touch) {
    if (!delegate_ || !frame_ || !frame_->getParent()) return;
    const Vec2 p = frame_->getParent()->convertToNodeSpace(touch->getLocation());
    if (!frame_->boundingBox().containsPoint(p)) delegate_->OnTouchOutOfWindow(this);
}
