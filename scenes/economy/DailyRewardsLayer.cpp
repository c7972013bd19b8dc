/*
 * Shows the month's sign-in grid and the continuous-login bar from the global player state.
 * InitData turns that state into the window's own fields and InitUIData writes them into the
 * nodes, so the two run as a pair, in that order, on opening and after replies. A tap on the
 * sign-in button only sends a request; the display changes when the reply comes in through the
 * observers, which are registered from onEnter to onExit.
 */
#include "scenes/economy/DailyRewardsLayer.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/RechargeNoticeSignNotifications.h"
#include "scenes/economy/DailyContinusSingleLayer.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/economy/RewardsDailyItemLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;
namespace note = RechargeNoticeSignNotification;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(1180, 870);
constexpr Size kFrame(1080, 785);
constexpr Size kCell(DailySingleLayer::kWidth, DailySingleLayer::kHeight);
constexpr Size kGridView(1035, 370);
constexpr float kGridSpacing = 5;
constexpr Vec2 kGridAt(22, 355);
constexpr int kCountText = 18036;
constexpr float kCountSize = 30;
constexpr Vec2 kCountAt(40, 318);
const Color3B kCountColour(90, 50, 20);
constexpr Vec2 kChestsAt(100, 0);   // the first chest's centre, on the bar panel

// On the panel, then on the frame; the index of a row is the index of its node.
enum PanelRow { kCloseRow = 0 };
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, DailyRewardsLayer::kClose).from(1, 1).z(3),
};
// These numbers are positions in kFrameRows, so adding or moving a row there means changing them
// too.
enum FrameRow { kSignInRow = 2, kBarPanelRow = 3 };
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -4}).from(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_character_chr_everyday_sign_png, {0, 2}).from(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-150, 318}, DailyRewardsLayer::kSignIn)
        .from(1, 0).caption(res::ui2_character_chr_today_sign_png).z(2),
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {0, 150}, {1035, 175}).from(0.5f, 0),
};
enum BarRow { kBarBackRow = 0 };
constexpr LayoutRow kBarRows[] = {
    LayoutRow::picture(res::ui2_sign_sign_rate_bg_png, {0, 98}).from(0.5f, 0),
};
}  // namespace

DailyRewardsLayer* DailyRewardsLayer::create() { return engine::createWith<DailyRewardsLayer>(); }

// A null prefix is passed on as an empty one.
Animation* DailyRewardsLayer::createTRAnimation(const char* prefix, int first, int count, float delay) {
    return rewardparts::frameAnimation(prefix ? prefix : "", first, count, delay);
}

bool DailyRewardsLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    // Comes before the grid is built, because ActiveAtIndex puts nothing in a cell whose index
    // lies beyond days_.
    InitData();
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    const rewardparts::Popup popup = rewardparts::addPopup(this, kPanel, kFrame);
    Node* panel = popup.panel;
    Node* frame = popup.frame;

    close_ = dynamic_cast<StretchButton*>(kit::buildLayout(panel, kPanelRows, this)[kCloseRow]);
    const std::vector<Node*> nodes = kit::buildLayout(frame, kFrameRows, this);
    signIn_ = dynamic_cast<StretchButton*>(nodes[kSignInRow]);
    barPanel_ = nodes[kBarPanelRow];

    grid_ = GridView::create();
    grid_->SetDelegate(this);
    // The row count is rounded up: (31 + 7 - 1) / 7 gives 5 rows. That makes 35 places for 31
    // days, and ActiveAtIndex leaves the last four empty.
    grid_->SetGrid(Size(kColumns, (kDays + kColumns - 1) / kColumns), kGridSpacing, kCell, kGridView,
                   ScrollDirection::Vertical);
    grid_->SetIsDrag(true);
    grid_->setAnchorPoint(Vec2(0, 0));
    grid_->setPosition(kGridAt);
    frame->addChild(grid_, 1);

    if (signIn_) {
        hint_ = rewardparts::promptHint();
        hint_->setPosition(signIn_->getContentSize().width / 2, signIn_->getContentSize().height / 2);
        signIn_->addChild(hint_, 1);   // over the button: the hint draws the eye to it
    }
    countLabel_ = Label::create("", kit::kFont1, kCountSize);
    if (countLabel_) {
        countLabel_->setColor(kCountColour);
        countLabel_->setAnchorPoint(Vec2(0, 0.5f));
        countLabel_->setPosition(kCountAt);
        frame->addChild(countLabel_, 2);
    }

    Node* barBack = kit::buildLayout(barPanel_, kBarRows)[kBarBackRow];
    bar_ = ProgressTimer::create(kit::picture(res::ui2_sign_sign_rate_fill_png));
    if (bar_) {
        bar_->setType(ProgressTimer::Type::Bar);
        // Midpoint x 0 with a change rate of x only makes the bar grow from its left edge to the
        // right at full height.
        bar_->setMidpoint(Vec2(0, 0.5f));
        bar_->setBarChangeRate(Vec2(1, 0));
        bar_->setPosition(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2);
        barBack->addChild(bar_);
    }
    chestLayer_ = RewardsDailyItemLayer::create();
    // The size must be set before InitUIData runs, since buildChests takes the chests' middle line
    // from this layer's height.
    chestLayer_->setContentSize(barPanel_->getContentSize());
    chestLayer_->setPosition(kChestsAt);
    chestLayer_->setWindow(this);
    barPanel_->addChild(chestLayer_, 2);

    // Comes last because it fills the nodes made above; it skips a node that is still null, which
    // would then stay blank until the next reply.
    InitUIData();
    setKeypadEnabled(true);
    return true;
}

// The two information replies share a handler that redraws without looking at a status. The two
// claim replies have their own handlers, which redraw only on status 0.
void DailyRewardsLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, note::kResponseDailySignInResult, &DailyRewardsLayer::onInformation);
    nc.addObserver(this, note::kResponseDailyContinuousResult, &DailyRewardsLayer::onInformation);
    nc.addObserver(this, note::kResponseTodaySignInResult, &DailyRewardsLayer::onSignedIn);
    nc.addObserver(this, note::kResponseDailyContinuousRewardResult, &DailyRewardsLayer::onChestClaimed);
}

void DailyRewardsLayer::onExit() {
    TouchDispatcherLayer::onExit();
    NotificationCenter::instance().removeAllObservers(this);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Rebuilds the day list from scratch, so it can run after every reply. Day d has its flag at index
// d - 1. Before today, 1 means signed and 0 missed; today counts as signed on any flag but 0;
// everything else stays open. With today = 3 and flags 1, 0, 2 the days are signed, missed and
// signed, signedCount_ is 2 and todaySigned_ is true.
void DailyRewardsLayer::InitData() {
    days_.clear();
    signedCount_ = 0;
    todaySigned_ = false;
    const UserLocalData& u = userLocalData;
    const int today = u.signInToday;
    for (int d = 1; d <= kDays; ++d) {
        const uint8_t flag = u.signInState[d - 1];
        uDailyShowInfo info;
        info.day = static_cast<uint8_t>(d);
        if (d < today && flag == 1) info.state = uDailyShowInfo::kSigned;
        else if (d < today && flag == 0) info.state = uDailyShowInfo::kMissed;
        else if (d == today && flag != 0) {
            info.state = uDailyShowInfo::kSigned;
            todaySigned_ = true;
        }
        if (info.state == uDailyShowInfo::kSigned) ++signedCount_;
        days_.push_back(info);
    }
    // This count comes ready-made from the player state and drives the bar, while signedCount_ is
    // counted from the grid and goes into the text. The two need not be equal.
    daysSigned_ = u.signInCount;
    target_ = u.signInValue2;
}

// Writes the fields of InitData into the nodes and may be repeated at will. For the bar, 12 days
// of a target of 30 give 40 percent, and 35 of 30 stop at 100.
void DailyRewardsLayer::InitUIData() {
    if (grid_) grid_->Reload();
    if (signIn_) {
        signIn_->SetGray(todaySigned_);
        // Graying changes the look and disabling stops the taps, so both follow the same flag.
        signIn_->SetEnabled(!todaySigned_);
    }
    if (hint_) hint_->setVisible(!todaySigned_);
    if (countLabel_) countLabel_->setString(FormatText(dataDispatcher.GetStringData(kCountText), int(signedCount_)));
    // A target of 0 (nothing to aim at) leaves the bar empty rather than dividing by it.
    if (bar_) bar_->setPercentage(target_ ? std::min(100.0f, daysSigned_ * 100.0f / target_) : 0.0f);
    buildChests();
}

// Replaces all chests instead of updating them, because each draws its claimed and claimable marks
// only when it is filled.
void DailyRewardsLayer::buildChests() {
    if (!chestLayer_) return;
    for (DailyContinusSingleLayer* c : chests_) c->removeFromParentAndCleanup(true);
    chests_.clear();
    const auto& list = userLocalData.vDailyContinuousReward;
    const float midY = chestLayer_->getContentSize().height / 2;
    // Only five chests fit the bar, and only five have claimed flags.
    for (size_t i = 0; i < std::min(list.size(), DailyContinusSingleLayer::kCounted); ++i) {
        DailyContinusSingleLayer* chest = DailyContinusSingleLayer::create();
        chest->InitWithData(list[i]);
        // Centres the chests 210 apart, the first at x 0 of the layer. The third has its centre at
        // 420 and so its left edge at 420 - 90 = 330.
        chest->setPosition(kChestStep * float(i) - DailyContinusSingleLayer::kWidth / 2,
                           midY - DailyContinusSingleLayer::kHeight / 2);
        chestLayer_->addChild(chest);
        chests_.push_back(chest);
    }
    // Must follow every rebuild: an earlier list would name chests that were removed above.
    chestLayer_->setRewardsDailyItem(chests_);
}

// Days run row by row, so day 10 has index 9 and sits in column 2 of row 1, both counted from 0.
DailySingleLayer* DailyRewardsLayer::dayCell(int day) const {
    if (!grid_ || day < 1 || day > kDays) return nullptr;
    const int index = day - 1;
    Layer* cell = grid_->GetCellLayer(Vec2(float(index % kColumns), float(index / kColumns)));
    return cell ? dynamic_cast<DailySingleLayer*>(cell->getChildByTag(1)) : nullptr;
}

void DailyRewardsLayer::ActiveAtIndex(void*, Layer* cell, int index) {
    if (!cell || index < 0 || static_cast<size_t>(index) >= days_.size()) return;
    DailySingleLayer* day = DailySingleLayer::create();
    day->InitWithData(days_[static_cast<size_t>(index)]);
    const Size cs = cell->getContentSize();
    day->setPosition(cs.width / 2 - DailySingleLayer::kWidth / 2, cs.height / 2 - DailySingleLayer::kHeight / 2);
    // Tag 1 is what dayCell looks for; the two must stay the same.
    cell->addChild(day, 0, 1);
}

void DailyRewardsLayer::onInformation(const Payload&) {
    InitData();
    InitUIData();
}

// A status other than 0 leaves the window as it is, with the button still enabled for another try.
// On success the hub's button effect is updated as well, provided the window's parent is the town.
void DailyRewardsLayer::onSignedIn(const Payload& reply) {
    if (rewardparts::replyStatus(reply) != 0) return;
    InitData();
    InitUIData();
    if (auto* hub = dynamic_cast<PrimaryCity*>(getParent())) hub->toUpdateDailyRewardBtnEffect();
}

// Refilling the chests is what swaps a claimed one's glow for its stamp.
void DailyRewardsLayer::onChestClaimed(const Payload& reply) {
    if (rewardparts::replyStatus(reply) != 0) return;
    InitData();
    InitUIData();
}

// The close button and the back key both end here; the flag makes sure RemoveUI is called once
// even if both arrive.
void DailyRewardsLayer::close() {
    if (closing_) return;
    closing_ = true;
    RemoveUI(false);
}

void DailyRewardsLayer::keyBackClicked() { close(); }

void DailyRewardsLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    // Nothing is marked as signed here; that waits for onSignedIn.
    case kSignIn: netDispatcher.getDailySigninReward(); break;
    case kClose: close(); break;
    default: break;
    }
}
