/*
 * Shows one timed reward stage and keeps its button in one of three states: counting down,
 * claimable or finished. getData() loads the stage after the last one recorded in the user data,
 * setReward() draws it, and one of the show methods sets the button and the timer. A claim only
 * sends a request; the server's reply runs the same sequence for the next stage. Loading must come
 * before drawing, since setReward() and the state choice read the fields getData() fills.
 */
#include "scenes/economy/OnlineRewardsLayer.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Size kFrame(800, 560);
constexpr float kCountdownSize = 36;
const Color3B kCountdownColour(255, 255, 255);

// On the frame; the index of a row is the index of its node.
enum Row { kRewardRow = 8, kClaimRow = 9, kCloseRow = 10 };
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, -20}, {740, 420}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -4}).from(0.5f, 1),
    LayoutRow::picture(res::ui2_character_chrOnlineRewards_png, {0, 2}).from(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_OnlineRewards_shadow_png, {150, 150}),
    LayoutRow::picture(res::ui2_OnlineRewards_sprout_png, {150, 240}),
    LayoutRow::picture(res::ui2_OnlineRewards_shadow_png, {-150, 150}).from(1, 0),
    LayoutRow::picture(res::ui2_OnlineRewards_tortoise_png, {-150, 240}).from(1, 0),
    LayoutRow::picture(res::ui2_OnlineRewards_drake_png, {0, 440}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_OnlineRewards_lighting_png, {0, 270}).from(0.5f, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 95}, OnlineRewardsLayer::kClaim)
        .from(0.5f, 0).caption(res::ui2_character_chrGetBonus_png).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, OnlineRewardsLayer::kClose).from(1, 1).z(3),
};

// Seconds are padded and minutes don't roll over into hours: 125 gives 2:05 and 3700 gives 61:40.
std::string minutesAndSeconds(int seconds) { return FormatText("%d:%02d", seconds / 60, seconds % 60); }
}  // namespace

OnlineRewardsLayer* OnlineRewardsLayer::create() { return engine::createWith<OnlineRewardsLayer>(); }

bool OnlineRewardsLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    Node* frame = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame);

    const std::vector<Node*> nodes = kit::buildLayout(frame, kRows, this);
    rewardFrame_ = nodes[kRewardRow];
    claim_ = dynamic_cast<StretchButton*>(nodes[kClaimRow]);
    close_ = dynamic_cast<StretchButton*>(nodes[kCloseRow]);
    if (claim_) {
        Sprite* captions = claim_->getCaptionContainer();
        // The first child of the caption container is the picture that the countdown replaces;
        // null if the button has no caption.
        caption_ = captions && !captions->getChildren().empty() ? captions->getChildren().front() : nullptr;
        const Size b = claim_->getContentSize();
        countdown_ = Label::create("", kit::kFont1, kCountdownSize);
        if (countdown_) {
            countdown_->setColor(kCountdownColour);
            countdown_->setPosition(b.width / 2, b.height / 2);
            claim_->addChild(countdown_, 2);
        }
        hint_ = rewardparts::promptHint();
        hint_->setPosition(b.width / 2, b.height / 2);
        claim_->addChild(hint_, 1);   // over the button: the hint draws the eye to it
    }

    getData();
    setReward();
    // allDone_ is tested first because getData() returns before working out remaining_ when no
    // stage is left, so its 0 would otherwise look like a claimable stage.
    if (allDone_) showFinished();
    else if (remaining_ > 0) showCountdown();
    else showClaimable();
    setKeypadEnabled(true);
    return true;
}

void OnlineRewardsLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    NotificationCenter::instance().addObserver(this, TaskShopNotification::kTyroGetResult,
                                               &OnlineRewardsLayer::onRewardResult);
}

void OnlineRewardsLayer::onExit() {
    TouchDispatcherLayer::onExit();
    NotificationCenter::instance().removeAllObservers(this);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Loads the stage numbered one above onlineRewardStage. Without such a row only allDone_ changes,
// and the stage, icon and amount keep their former values, so callers must check the result or
// allDone_ before using them.
int OnlineRewardsLayer::getData() {
    const tagTyroPlayerData* row = dataDispatcher.getTyro(userLocalData.onlineRewardStage + 1);
    if (!row) {
        allDone_ = true;
        return -1;
    }
    stageId_ = row->ID;
    interval_ = row->IntervalTime;
    // Cleared first so that nothing of the previous stage survives: a gold stage after an item
    // stage must not keep the item's ID, and a row with no reward at all ends with no icon and
    // amount 0.
    itemId_ = 0;
    amount_ = 0;
    icon_.clear();
    // Only the first non-zero reward is shown, in the order gold, diamonds, item: a row with 500
    // gold and 20 diamonds shows 500 gold.
    if (row->Gold != 0) {
        icon_ = rewardparts::goldIcon();
        amount_ = row->Gold;
    } else if (row->Diamond != 0) {
        icon_ = rewardparts::diamondIcon();
        amount_ = row->Diamond;
    } else if (row->Item != 0) {
        const tagItemData* item = dataDispatcher.GetItems(row->Item);
        // An unknown item leaves the icon empty, which setReward() turns into the empty slot; the
        // amount and ID are still taken from the stage's row.
        icon_ = item ? item->Icon : std::string();
        amount_ = row->Amount;
        itemId_ = row->Item;
    }
    getTimeDate();
    return 0;
}

void OnlineRewardsLayer::getTimeDate() {
    // 64-bit all the way: a reference time from the server is never cut to 32 bits. A reference
    // time ahead of the server's clock waits out the stage's whole interval, no more.
    const int64_t elapsed = userLocalData.getTimestamp() - userLocalData.onlineRewardTime;
    const int64_t interval = std::max<int64_t>(0, interval_);
    // With an interval of 300, an elapsed time of 120 leaves 180, 400 leaves 0, and -50 counts as
    // 0 and leaves 300. A negative interval has already become 0, so nothing is left to wait.
    const int64_t left = elapsed < interval ? interval - std::max<int64_t>(0, elapsed) : 0;
    // The value lies between 0 and the interval, so the narrowing is exact as long as the interval
    // itself fits an int.
    remaining_ = static_cast<int>(left);
}

// Can be called again for every stage: it removes whatever the last call drew, then puts either
// the finished picture or the reward's icon in the frame. Both pointers are cleared on removal, so
// a later return can't leave one pointing at a removed node.
void OnlineRewardsLayer::setReward() {
    if (rewardLayer_) {
        rewardLayer_->removeFromParentAndCleanup(true);
        rewardLayer_ = nullptr;
    }
    if (finished_) {
        finished_->removeFromParentAndCleanup(true);
        finished_ = nullptr;
    }
    if (!rewardFrame_) return;
    const Size box = rewardFrame_->getContentSize();
    if (allDone_) {
        finished_ = kit::picture(res::ui2_sign_sign_receive_png);
        finished_->setPosition(box.width / 2, box.height / 2);
        rewardFrame_->addChild(finished_, 1);
        return;
    }
    // An item whose row is missing keeps the empty slot rather than a blank picture.
    const std::string icon = icon_.empty() ? res::frame_itemIcon10itemBg_png.str() : icon_;
    rewardLayer_ = ItemLayer::Create(icon, ItemBackgroundNormal, ItemBorder2);
    if (!rewardLayer_) return;
    const Size s = rewardLayer_->getContentSize();
    // Placed by its lower left corner, so half its own size is taken off the frame's centre.
    rewardLayer_->setPosition(box.width / 2 - s.width / 2, box.height / 2 - s.height / 2);
    // No number is set for an amount of 0 or less.
    if (amount_ >= 1) rewardLayer_->setNum(amount_);
    rewardFrame_->addChild(rewardLayer_, 1);
}

// The button is disabled but not greyed, since it serves as the background for the countdown text.
void OnlineRewardsLayer::showCountdown() {
    if (caption_) caption_->setVisible(false);
    if (hint_) hint_->setVisible(false);
    if (claim_) {
        claim_->SetGray(false);
        claim_->SetEnabled(false);
    }
    if (countdown_) {
        countdown_->setString(minutesAndSeconds(remaining_));
        countdown_->setVisible(true);
    }
    // init() and onRewardResult() both come here; the check keeps a timer that is already running
    // from being scheduled twice.
    if (!isScheduled(&OnlineRewardsLayer::second)) schedule(&OnlineRewardsLayer::second, kTickSeconds);
}

// Stops the timer as well, which is how second() ends its own ticking once the time is up.
void OnlineRewardsLayer::showClaimable() {
    unschedule(&OnlineRewardsLayer::second);
    if (countdown_) countdown_->setVisible(false);
    if (caption_) caption_->setVisible(true);
    if (hint_) hint_->setVisible(true);
    if (claim_) {
        claim_->SetGray(false);
        claim_->SetEnabled(true);
    }
}

void OnlineRewardsLayer::showFinished() {
    unschedule(&OnlineRewardsLayer::second);
    if (countdown_) countdown_->setVisible(false);
    if (hint_) hint_->setVisible(false);
    if (claim_) {
        claim_->SetGray(true);
        claim_->SetEnabled(false);
    }
}

// Works the rest out from the server time on each tick instead of subtracting dt, so late or
// missed ticks add no drift. At 0.3 seconds a tick, the text follows each change of second
// closely.
void OnlineRewardsLayer::second(float) {
    getTimeDate();
    if (remaining_ > 0) {
        if (countdown_) countdown_->setString(minutesAndSeconds(remaining_));
        return;
    }
    showClaimable();
}

void OnlineRewardsLayer::onRewardResult(const Payload& status) {
    // Any status but 0 leaves the stage and the button as they were, so the player can press claim
    // again.
    if (rewardparts::replyStatus(status) != 0) return;
    SoundManager::PlayEffect(res::music_sound_18_mp3.str());
    // Relies on onlineRewardStage and onlineRewardTime being up to date before the notification
    // arrives; otherwise the stage just claimed would be loaded again.
    if (getData() == 0) {
        setReward();
        // A stage whose time is already up is claimable at once, not left behind a dead button.
        if (remaining_ > 0) showCountdown();
        else showClaimable();
        NotificationCenter::instance().post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(0));
    } else {
        setReward();
        showFinished();
        NotificationCenter::instance().post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(100));
    }
}

// closing_ makes a second press of the button or back key do nothing. ACTIVITYOVER is posted only
// when no stage is left.
void OnlineRewardsLayer::close() {
    if (closing_) return;
    closing_ = true;
    if (allDone_) NotificationCenter::instance().post(PrimaryCity::ACTIVITYOVER);
    RemoveUI(false);
}

void OnlineRewardsLayer::keyBackClicked() { close(); }

void OnlineRewardsLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    // Nothing on screen changes here; the window moves on when onRewardResult() gets the reply.
    case kClaim: netDispatcher.getTyro(); break;
    case kClose: close(); break;
    default: break;
    }
}
