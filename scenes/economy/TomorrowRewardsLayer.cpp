/*
 * Builds the window for the next gift in a daily series and sends the claim for it. The init
 * method lays out the panel, frame and content, fills the icon row, then lets showDue pick between
 * the claim and the grey button. A tap on claim only sends a request; the window changes when the
 * result notice reaches onRewardResult. Progress is read from userLocalData.tomorrowRewardDay, the
 * last day claimed, so the gift shown belongs to that day plus one. The result observer is
 * registered in onEnter and dropped in onExit.
 */
#include "scenes/economy/TomorrowRewardsLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/economy/RewardsItemLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(820, 650);
constexpr Size kFrame(736, 555);
constexpr Size kContent(670, 465);
constexpr size_t kIconCount = 3;
// Icon i stands at x = 65 + 200 * i, so the three icons are at 65, 265 and 465 on one line.
constexpr float kIconX = 65, kIconStep = 200, kIconY = 163;
constexpr float kLabelSize = 30;
constexpr Vec2 kLabelAt(25, 350);
const Color3B kLabelColour(90, 50, 20);

// The row enums index the node list that buildLayout returns for the matching table, so a row
// added or moved in a table must be matched here.
enum PanelRow { kCloseRow = 0 };
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, TomorrowRewardsLayer::kClose).from(1, 1).z(3),
};
enum FrameRow { kContentRow = 2 };
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -4}).from(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_character_chrTomorrowRewards_png, {0, 2}).from(0.5f, 1).z(2),
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {0, -30}, kContent).from(0.5f, 0.5f),
};
// Both buttons share one position; showDue keeps exactly one of them visible.
enum ContentRow { kGreyRow = 0, kClaimRow = 1 };
constexpr LayoutRow kContentRows[] = {
    LayoutRow::button(res::ui2_general_btnGExecuteGrey_png, {335, 65}, TomorrowRewardsLayer::kGrey)
        .caption(res::ui2_character_chrTomorrowCome_png).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {335, 65}, TomorrowRewardsLayer::kClaim)
        .caption(res::ui2_character_chrGetBonus_png).z(2),
};
}  // namespace

TomorrowRewardsLayer* TomorrowRewardsLayer::create() { return engine::createWith<TomorrowRewardsLayer>(); }

Animation* TomorrowRewardsLayer::createTRAnimation(const char* prefix, int first, int count, float delay) {
    return rewardparts::frameAnimation(prefix ? prefix : "", first, count, delay);
}

// Both times are cut down to midnight, so the hour of the award time does not matter: an award
// time of 18:00 on the 5th is due from 00:00 on the 5th, but not at 23:59 on the 4th.
bool TomorrowRewardsLayer::isDue(int64_t awardTime, int64_t serverTime) {
    return GlobalEntity::GetWeeHours(awardTime) <= GlobalEntity::GetWeeHours(serverTime);
}

bool TomorrowRewardsLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    const rewardparts::Popup popup = rewardparts::addPopup(this, kPanel, kFrame);
    Node* panel = popup.panel;
    Node* frame = popup.frame;
    // The cast yields null if the built node is not a StretchButton, which is why the button
    // members are tested before use.
    close_ = dynamic_cast<StretchButton*>(kit::buildLayout(panel, kPanelRows, this)[kCloseRow]);
    Node* content = kit::buildLayout(frame, kFrameRows, this)[kContentRow];
    const std::vector<Node*> nodes = kit::buildLayout(content, kContentRows, this);
    grey_ = dynamic_cast<StretchButton*>(nodes[kGreyRow]);
    claim_ = dynamic_cast<StretchButton*>(nodes[kClaimRow]);
    if (grey_) grey_->SetGray(true);
    // The hint is a child of the claim button, so its position is in the button's own coordinates:
    // half the width and height puts it in the middle.
    if (claim_) {
        hint_ = rewardparts::promptHint();
        hint_->setPosition(claim_->getContentSize().width / 2, claim_->getContentSize().height / 2);
        claim_->addChild(hint_, 1);   // over the button: the hint draws the eye to it
    }

    // The icon layer must exist before makeEmptyIcons, which adds the icons to it.
    iconLayer_ = RewardsItemLayer::create();
    iconLayer_->setContentSize(content->getContentSize());
    iconLayer_->setWindow(this);
    content->addChild(iconLayer_, 1);
    makeEmptyIcons();
    // With 29 days claimed the row for day 30 is shown; with 30 claimed there is no further row
    // and the icons stay empty.
    const int claimed = userLocalData.tomorrowRewardDay;
    if (claimed <= kLastDay - 1) showRewardsItem(dataDispatcher.getTomorrowAward(claimed + 1));

    // Created without text, and before the showDue call below, which writes the first message into
    // it.
    label_ = Label::create("", kit::kFont1, kLabelSize);
    if (label_) {
        label_->setColor(kLabelColour);
        label_->setAnchorPoint(Vec2(0, 0));
        label_->setPosition(kLabelAt);
        content->addChild(label_, 2);
    }
    // A finished series has nothing left to be due.
    showDue(claimed < kLastDay && isDue(userLocalData.tomorrowRewardTime, userLocalData.getTimestamp()));
    setKeypadEnabled(true);
    return true;
}

void TomorrowRewardsLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    NotificationCenter::instance().addObserver(this, TaskShopNotification::kTomorrowResult,
                                               &TomorrowRewardsLayer::onRewardResult);
}

void TomorrowRewardsLayer::onExit() {
    TouchDispatcherLayer::onExit();
    NotificationCenter::instance().removeAllObservers(this);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Replaces the whole icon row with blank icons. It runs at the start and again after a successful
// claim, because showRewardsItem only overwrites the icons it needs and would leave old rewards in
// the rest.
void TomorrowRewardsLayer::makeEmptyIcons() {
    for (ItemLayer* icon : icons_) icon->removeFromParentAndCleanup(true);
    icons_.clear();
    for (size_t i = 0; i < kIconCount; ++i) {
        ItemLayer* icon = ItemLayer::Create(res::frame_itemIcon10itemBg_png, ItemBackgroundNormal, ItemBorder2);
        // A failed icon leaves a gap on screen and makes icons_ shorter; showRewardsItem checks
        // against the real size, not kIconCount.
        if (!icon) continue;
        icon->setPosition(kIconX + kIconStep * float(i), kIconY);
        RewardsItemLayer::setItemId(icon, 0);
        iconLayer_->addChild(icon);
        icons_.push_back(icon);
    }
    // Handed over anew after each rebuild, since the icons of the previous list have been removed.
    iconLayer_->setItem(icons_);
}

// Fills the icons from the left with the non-zero rewards, in the order gold, diamonds, items 1 to
// 3. With no gold, 50 diamonds and one item, the diamonds take icon 0 and the item icon 1. A row
// may name five rewards, but those that come after the icons run out are not shown. A null row
// leaves the icons blank.
void TomorrowRewardsLayer::showRewardsItem(const tagTomorrowAwardData* row) {
    if (!row) return;
    size_t used = 0;
    auto show = [&](const std::string& picture, int count, int itemId) {
        if (used >= icons_.size()) return;
        ItemLayer* icon = icons_[used++];
        icon->setFrontBg(picture);
        icon->setNum(count);
        RewardsItemLayer::setItemId(icon, itemId);
    };
    auto showItem = [&](int itemId, int count) {
        // An id without an item row still takes an icon, with the empty frame as its picture and
        // its count and id set.
        const tagItemData* item = dataDispatcher.GetItems(itemId);
        show(item ? item->Icon : res::frame_itemIcon10itemBg_png.str(), count, itemId);
    };
    if (row->Gold != 0) show(rewardparts::goldIcon(), row->Gold, 0);
    if (row->Diamond != 0) show(rewardparts::diamondIcon(), row->Diamond, 0);
    if (row->Item1 != 0) showItem(row->Item1, row->Amount1);
    if (row->Item2 != 0) showItem(row->Item2, row->Amount2);
    if (row->Item3 != 0) showItem(row->Item3, row->Amount3);
}

// The one place that changes due_, so the flag, both buttons, the hint and the text stay in step.
void TomorrowRewardsLayer::showDue(bool due) {
    due_ = due;
    if (claim_) claim_->setVisible(due);
    if (hint_) hint_->setVisible(due);
    if (grey_) {
        grey_->setVisible(!due);
        grey_->SetGray(true);
    }
    if (label_) label_->setString(dataDispatcher.GetStringData(due ? kDueText : kTomorrowText));
}

// A non-zero status leaves the window as it was, with the claim button still showing. On success
// the day is read again to pick the next gift, so userLocalData must already hold the new day when
// this notice is posted; otherwise the gift just claimed would be shown again.
void TomorrowRewardsLayer::onRewardResult(const Payload& status) {
    if (rewardparts::replyStatus(status) != 0) return;
    SoundManager::PlayEffect(res::music_sound_18_mp3.str());
    showDue(false);
    makeEmptyIcons();
    const int claimed = userLocalData.tomorrowRewardDay;
    if (claimed < kLastDay) showRewardsItem(dataDispatcher.getTomorrowAward(claimed + 1));
    NotificationCenter::instance().post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(3));
}

// The closing_ flag lets the back key and the close button both lead here while the notice and the
// removal happen once. ACTIVITYOVER is posted only when day 30 has been claimed.
void TomorrowRewardsLayer::close() {
    if (closing_) return;
    closing_ = true;
    if (userLocalData.tomorrowRewardDay > kLastDay - 1) NotificationCenter::instance().post(PrimaryCity::ACTIVITYOVER);
    RemoveUI(false);
}

void TomorrowRewardsLayer::keyBackClicked() { close(); }

void TomorrowRewardsLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kClaim:
        if (due_) netDispatcher.getTomorrowAward();
        break;
    case kClose: close(); break;
    default: break;   // the grey button does nothing
    }
}
