/*
 * Builds a two-button purchase dialog and passes the pressed button on to a delegate. Presses
 * arrive in StrectButtonTouchEnded, which calls LeftClick or RightClick on the delegate and then
 * removes the dialog. The dialog implements the delegate interface too, and its own RightClick
 * sends the purchase, which happens here only if it was set as its own delegate. Since init clears
 * the delegate, setDelegate has to follow Create.
 */
#include "ui/BuyDialog.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NineSliceSprite.h"
#include "net/NetDispatcher.h"
#include "ui/StretchButton.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kPriceText = 10669, kCountText = 10670;
}

BuyDialog* BuyDialog::Create(int a, int b, int c) {
    return engine::createWith<BuyDialog>(a, b, c);
}

bool BuyDialog::isDoubleVitality() { return netDispatcher.getActivitySwitchByAId(kDoubleVitalityActivity); }

bool BuyDialog::init(int, int, int) {
    delegate_ = nullptr;
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size size(740, 400);
    setContentSize(size);
    NineSliceSprite* background = NineSliceSprite::create(res::ui2_general_bgPopupFrame2_png);
    // The outer frame hangs on the background, or on the dialog itself when the background could
    // not be made.
    Node* holder = this;
    if (background) {
        background->setPreferredSize(Size(636, 316));
        background->setPosition(Vec2(size.width / 2, size.height / 2));
        addChild(background);
        holder = background;
    }
    NineSliceSprite* outer = NineSliceSprite::create(res::ui2_general_GPopupOuterFrame_png);
    NineSliceSprite* textFrame = NineSliceSprite::create(res::ui2_general_frameChrPopup_png);
    if (outer) {
        outer->setPreferredSize(size);
        // Centred on the 636 by 316 background, the 740 by 400 frame overhangs it by 52 at each
        // side and 42 above and below, so it covers the dialog exactly.
        outer->setPosition(Vec2(holder->getContentSize().width / 2, holder->getContentSize().height / 2));
        holder->addChild(outer);
        if (textFrame) {
            textFrame->setPreferredSize(Size(600, 160));
            textFrame->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f + 50));
            outer->addChild(textFrame);
        }
    }

    struct Spec { int tag; const res::Path* caption; float x; };
    const Spec buttons[] = {{kCancelButton, &res::ui2_character_chrCancel_png, size.width * 0.25f},
                            {kOkButton, &res::ui2_character_chrOK_png, size.width * 0.75f}};
    for (const auto& s : buttons) {
        StretchButton* b = StretchButton::create();
        // A button that cannot be built is skipped and the other one still appears; the tag is
        // what StrectButtonTouchEnded later receives.
        if (!b || !b->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, s.tag)) continue;
        if (Sprite* c = Sprite::create(*s.caption)) b->AddBackgroundCenter(c);
        b->SetDelegate(this);
        b->setPosition(Vec2(s.x, 110));
        addChild(b, 3);
    }

    // The second figure is 100 while the activity is on and 50 otherwise. It is read once, so a
    // switch while the dialog is open does not change the text.
    first_ = Label::create(FormatText(dataDispatcher.GetStringData(kPriceText), 50, isDoubleVitality() ? 100 : 50),
                           "DroidSansFallback1.ttf", 36, Size(590, 0), TextHAlignment::Left);
    second_ = Label::create(FormatText(dataDispatcher.GetStringData(kCountText), userLocalData.GetBuyVitalityCount()),
                            "DroidSansFallback1.ttf", 36, Size(580, 0), TextHAlignment::Left);
    Node* textHolder = textFrame ? static_cast<Node*>(textFrame) : this;
    if (first_) {
        first_->setAnchorPoint(Vec2(0, 1));
        first_->setPosition(Vec2(14, 130));
        textHolder->addChild(first_, 1);
    }
    if (second_) {
        second_->setAnchorPoint(Vec2(0, 1));
        second_->setPosition(Vec2(14, 60));
        textHolder->addChild(second_, 1);
    }
    return true;
}

void BuyDialog::RightClick() { netDispatcher.BuyVitality(); }

void BuyDialog::StrectButtonTouchEnded(int tag, Node*) {
    // The delegate's handler or the removal below may drop the last other reference, so this one
    // keeps the object alive to the end. The delegate is called first, while the dialog still has
    // its parent.
    RefPtr<BuyDialog> keep(this);
    if (delegate_) {
        if (tag == kCancelButton) delegate_->LeftClick();
        else if (tag == kOkButton) delegate_->RightClick();
    }
    removeFromParentAndCleanup(true);
}
