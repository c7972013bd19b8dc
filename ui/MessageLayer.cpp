/*
 * Shows a framed text with an OK button above everything else and holds back touches until it is
 * answered. init builds the blockers, frame and button in an order that settles who is asked
 * first. Entering the stage closes the notice page and raises the shared flag; leaving lowers it.
 * The OK press either removes the box or goes to the delegate, depending on the box's tag.
 */
#include "ui/MessageLayer.h"

#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/ResourcePaths.h"

using namespace engine;

bool MessageLayer::isShowMessage = false;

namespace {
constexpr Size kFrame(645, 323);

// Held inside a function so that it exists before its first use, even if that happens during
// static initialisation. It stays empty until a closer is registered.
std::function<void()>& noticePageCloser() {
    static std::function<void()> closer;
    return closer;
}
}  // namespace

void MessageLayer::setNoticePageCloser(std::function<void()> closer) { noticePageCloser() = std::move(closer); }

MessageLayer* MessageLayer::create() { return createWith<MessageLayer>(); }

bool MessageLayer::init() {
    if (!Sprite::init()) return false;
    // A delegate therefore has to be set after create.
    delegate_ = nullptr;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);

    // Two full-screen blockers: one at the scene's widgets' priority, one ahead of the busy
    // blocker and the guide; the OK button registers after the second and is asked first.
    if (TouchDispatcherLayer* below = TouchDispatcherLayer::Create(true, false, 0)) addChild(below);
    addChild(LayerColor::create(Color4B(125, 125, 125, 100), win.width, win.height));
    if (TouchDispatcherLayer* top = TouchDispatcherLayer::Create(true, false, kPriority)) addChild(top);

    const kit::FramedPanel framed = kit::framedPanel(this, kFrame, res::ui2_general_GOuterFrame_png,
                                                     res::ui2_general_bgPopupFrame_png, res::ui2_general_frameChrPopup_png);
    frame_ = framed.frame;
    panel_ = framed.panel;
    label_ = framed.label;

    // Uses the same priority as the upper blocker, so creating it earlier would change which of
    // them gets the touch first.
    ok_ = StretchButton::Create(false, kPriority);
    if (ok_) {
        ok_->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, kOkTag);
        ok_->AddBackgroundCenter(kit::picture(res::ui2_character_chrOK_png));
        ok_->setAnchorPoint(Vec2(0.5f, 0.5f));
        ok_->setPosition(kFrame.width / 2, ok_->getContentSize().height / 2 + 18);
        frame_->addChild(ok_);
        ok_->SetDelegate(this);
    }

    // The box ends a pending request's lock: the player must be able to press OK.
    netDispatcher.NotifyCanTouch(1);
    return true;
}

void MessageLayer::onEnter() {
    Sprite::onEnter();
    // Calling an empty std::function throws, hence the test.
    if (noticePageCloser()) noticePageCloser()();
    isShowMessage = true;
}

void MessageLayer::onExit() {
    kit::ExitStep step(exiting_, this);
    // A nested exit must not run Sprite::onExit a second time; the outer call finishes the work
    // and lowers the flag.
    if (step.nested()) return;
    Sprite::onExit();
    isShowMessage = false;
}

void MessageLayer::SetString(const std::string& text) {
    if (label_) label_->setString(text);
}

void MessageLayer::ConfirmClick(Ref*) {
    // Without a delegate the press does nothing and the box stays up; with one, closing the box is
    // left to the delegate.
    if (delegate_) delegate_->Confirm(this);
}

void MessageLayer::StrectButtonTouchEnded(int tag, Node*) {
    if (tag != kOkTag) return;
    if (getTag() == kCloseOnlyTag) {
        // The removal may free this box, so the code returns at once and touches no member
        // afterwards.
        if (Node* parent = getParent()) parent->removeChildByTag(kCloseOnlyTag, true);
        return;
    }
    ConfirmClick();
}
