// The hub's buttons: what each building and icon opens, which reward and activity buttons
// stand in the row and where, their glows, and the timers that light and put out the glows.
#include <ctime>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Transition.h"
#include "net/NetDispatcher.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/battle/RankLayer.h"
#include "scenes/economy/DailyRewardsLayer.h"
#include "scenes/economy/ExcellentActivity.h"
#include "scenes/economy/FirstRewardLayer.h"
#include "scenes/economy/NewServerFundLayer.h"
#include "scenes/economy/OnlineRewardsLayer.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/pets/PetCallLayer.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/town/ChatLayer.h"
#include "scenes/town/FunctionalGuide.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ExtSprite.h"
#include "ui/KitParts.h"
#include "ui/SpriteButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/FormatText.h"
#include "util/LoadList.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

namespace {

// Taps on the hub become windows, toasts or a scene change here, and the icon row and its glows
// follow the player's saved progress. Three constant tables drive this: the two tap handlers
// search theirs by tag, and isCreateCheck turns the third into icons_. buildIconButtons fills
// iconButtons_ slot for slot with icons_, and setIconPos pairs the two by index, so it must run
// after them. Glow holders sit in glow_, where an entry may be null; playEffect and stopGlow
// accept that. Timers and notifications then re-read the user data and light or put out single
// glows.
constexpr int kClosedFeatureText = 15030, kTowerText = 17012, kRewardReadyText = 1009;
constexpr int kChatFeature = 10, kActivityFeature = 20, kNextDayFeature = 40, kOnlineFeature = 50;
// These two switches gate the glow holder, not the button: with one off the button can still stand
// in the row, but has nothing to light.
constexpr int kOnlineGlowSwitch = 10, kFundSwitch = 11;
constexpr int kNextDayLastDay = 30;
constexpr int kGuideFullCover = 1250501;
// Measured from the top right corner of the window; the step is the distance between neighbouring
// button centres.
constexpr float kIconStep = 169, kIconRight = 94.5f, kIconTop = 80;
constexpr float kGlowX = 84.5f, kGlowY = 69, kCountdownY = -20;
// The tick recomputes the time left from the clock, so this interval sets how fresh the label is,
// not how fast it counts.
constexpr float kCountdownSeconds = 0.3f;
// Ten frames at this delay make one glow cycle of 0.625 seconds.
constexpr float kGlowFrameSeconds = 0.0625f;
constexpr int kGlowFrames = 10;
// Lets playEffect and stopGlow find the glow animation on a holder without touching other actions
// on it.
constexpr int kGlowActionTag = 502;
constexpr float kToastRise = 50;
constexpr float kMapFadeSeconds = 0.3f;
constexpr const char* kGlowFrame = "iconPrompt%d.png";
const Color3B kReadyColour(0, 255, 0);
const Color3B kWhite(255, 255, 255);

std::string text(int id) { return dataDispatcher.GetStringData(id); }
// Judged against the player's level at the moment of the call, so a level gained since the hub was
// built counts at the next tap or row refresh.
bool isOpen(int feature) { return dataDispatcher.isOpen(static_cast<OpenLevel>(feature), userLocalData.level); }

// ---- what the buildings open, as data

using Opener = Node* (*)();
// One row per building that StrectButtonTouchEnded can answer. kWay has no row because it changes
// the scene instead of opening a window.
struct BuildingTap {
    int tag;
    int feature;    // 0: always open
    Opener open;    // null: the tower, which opens nothing yet
    bool guideStep; // the functional guide moves on after the window opens
};
// The casts matter: a lambda converts to Opener only if its return type is exactly Node*, not a
// pointer to the derived layer.
const BuildingTap kBuildingTaps[] = {
    {PrimaryCity::kHospital, 160, [] { return static_cast<Node*>(PetHouseLayer::create()); }, true},
    {PrimaryCity::kMail, 0, [] { return static_cast<Node*>(MailLayer::create()); }, false},
    {PrimaryCity::kShop, 60, [] { return static_cast<Node*>(TMallLayer::create()); }, false},
    {PrimaryCity::kArena, 190, [] { return static_cast<Node*>(PKLayer::create()); }, true},
    {PrimaryCity::kBoard, 0, [] { return static_cast<Node*>(RankLayer::create()); }, false},
    {PrimaryCity::kTower, 0, nullptr, false},
    {PrimaryCity::kSmithy, 150, [] { return static_cast<Node*>(StrengthenEquipmentLayer::create()); }, true},
    {PrimaryCity::kSummon, 0, [] { return static_cast<Node*>(PetCallLayer::create()); }, true},
};

// ---- what the icons open

struct IconTap {
    int tag;
    Opener open;
    // False leaves buildNode at the screen opened before, as for first recharge and chat.
    bool setsBuildNode;
};
const IconTap kIconTaps[] = {
    {PrimaryCity::kTask, [] { return static_cast<Node*>(TaskLayer::create()); }, true},
    {PrimaryCity::kActivity, [] { return static_cast<Node*>(ExcellentActivity::create()); }, true},
    {PrimaryCity::kOnlineReward, [] { return static_cast<Node*>(OnlineRewardsLayer::create()); }, true},
    {PrimaryCity::kFirstRecharge, [] { return static_cast<Node*>(FirstRewardLayer::create()); }, false},
    {PrimaryCity::kDailyRewards, [] { return static_cast<Node*>(DailyRewardsLayer::create()); }, true},
    {PrimaryCity::kFund, [] { return static_cast<Node*>(NewServerFundLayer::create()); }, true},
    {PrimaryCity::kRecharge, [] { return static_cast<Node*>(RechargeLayer::create()); }, true},
    {PrimaryCity::kChat, [] { return static_cast<Node*>(ChatLayer::create()); }, false},
};

// ---- the row of reward and activity buttons, in its fixed order

struct IconSpec {
    int order;
    int tag;
    const res::Path* picture;
    bool fromFrame;
    // Called anew by each isCreateCheck, so the answer follows the current user data instead of
    // being fixed at start-up.
    bool (*visible)();
};
// Row order is also screen order, from the right edge leftwards. The fund goes once both funds are
// bought or the activity has ended, and the online reward goes once no table row exists for the
// next stage.
const IconSpec kIconList[] = {
    {1, PrimaryCity::kActivity, &res::frame_activitiesIcon_png, true, [] { return isOpen(kActivityFeature); }},
    {2, PrimaryCity::kFund, &res::frame_openFund_png, true,
     [] { return !(NewServerFundLayer::IsBothFundBought() || NewServerFundLayer::IsActivityEnded()); }},
    {3, PrimaryCity::kDailyRewards, &res::frame_tomorrowReward_png, true,
     [] { return userLocalData.tomorrowRewardDay < kNextDayLastDay && isOpen(kNextDayFeature); }},
    {4, PrimaryCity::kFirstRecharge, &res::ui2_FirstRewards_PayIcon_png, false,
     [] { return userLocalData.firstPayState != 2; }},
    {5, PrimaryCity::kOnlineReward, &res::ui2_OnlineRewards_OnlineRewardsIcon_png, false,
     [] { return dataDispatcher.getTyro(userLocalData.onlineRewardStage + 1) != nullptr && isOpen(kOnlineFeature); }},
};

// Minutes are not folded into hours: 125 gives "2:05" and 3725 gives "62:05".
std::string minutesAndSeconds(int seconds) { return FormatText("%d:%02d", seconds / 60, seconds % 60); }

}  // namespace

// ---------------------------------------------------------------- windows and toasts

void PrimaryCity::openWindow(Node* window, int tag) {
    // A layer whose create() failed arrives as null and is skipped, so the tap then opens nothing.
    if (window) addChild(window, kWindowZ, tag);
}

void PrimaryCity::toast(const std::string& message, const Vec2& at) {
    TouchDispatcherLayer::SShowWarning(this, message, kToastRise, kit::kFont1, 40, at, kWhite, Vec2(0.5f, 0.5f));
}

// Fills the feature's required level into the message; a feature without a table row shows level
// 0.
void PrimaryCity::showClosedToast(int feature) {
    const tagOpenLevelData* row = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(feature));
    const Size win = Director::instance().getWinSize();
    toast(FormatText(text(kClosedFeatureText), row ? row->Level : 0), Vec2(win.width / 2, win.height / 2));
}

// ---------------------------------------------------------------- building taps

ExtSprite* PrimaryCity::building(int tag) const {
    // Buildings are children of the middle strip's container, not of the hub, so the lookup yields
    // null until that strip exists.
    return middle_ ? dynamic_cast<ExtSprite*>(middle_->getContainer()->getChildByTag(tag)) : nullptr;
}

// Slot i of newBadges_ belongs to kBadgedBuildings[i]; both arrays must keep the same order. Null
// means an unbadged building or a badge already dropped.
Sprite* PrimaryCity::newBadge(int tag) const {
    for (int i = 0; i < 4; ++i)
        if (kBadgedBuildings[i] == tag) return newBadges_[i];
    return nullptr;
}

void PrimaryCity::dropNewBadge(int tag) {
    for (int i = 0; i < 4; ++i) {
        if (kBadgedBuildings[i] != tag || !newBadges_[i]) continue;
        newBadges_[i]->removeFromParentAndCleanup(true);
        // Removal can free the sprite, so the slot is cleared at once; a second tap then finds
        // null and skips it.
        newBadges_[i] = nullptr;
    }
}

void PrimaryCity::StrectButtonTouchEnded(int tag, Node*) {
    // A drag of the town that began on a building is no tap.
    if (middle_ && middle_->isTouchMoved()) return;
    // In effect every building but kWay makes this sound, since kWay is neither up to kSmithy nor
    // kSummon.
    if (tag <= kSmithy || tag == kSummon) SoundManager::PlayEffect(res::music_sound_11_mp3.str());
    if (tag == kWay) return goToChapterMap();
    for (const BuildingTap& b : kBuildingTaps) {
        if (b.tag != tag) continue;
        // The badge and the pending new-feature entry go before the level check, so even a tap
        // that ends in the closed toast clears them. Feature 0 skips the whole step.
        if (b.feature) {
            dropNewBadge(tag);
            userLocalData.removeChangeOpenLevel(static_cast<unsigned>(b.feature));
            if (!isOpen(b.feature)) return showClosedToast(b.feature);
        }
        // Reached only by an open building, so a refused tap leaves the old value. The tower is
        // recorded too, although it just shows a toast.
        buildNode = tag;
        if (!b.open) {
            const Size win = Director::instance().getWinSize();
            return toast(text(kTowerText), Vec2(win.width / 2, win.height / 2));
        }
        openWindow(b.open(), tag);
        // Comes after openWindow so that the guide's next step finds the window already in the
        // tree.
        if (b.guideStep) FunctionalGuide::FunctionGuideDrive();
        return;
    }
}

void PrimaryCity::goToChapterMap() {
    buildNode = kWay;
    LoadList list;
    userLocalData.getLevelSceneRes(list, "PrimaryCity");
    Director& director = Director::instance();
    // Purging before LevelScene::scene() runs keeps the purge from dropping what the new scene
    // caches while it is being built.
    director.purgeCachedData();
    director.replaceSceneWithFade(LevelScene::scene(), kMapFadeSeconds);
}

// ---------------------------------------------------------------- icon taps

void PrimaryCity::SpriteButtonTouchEnded(int tag, Sprite*) {
    SoundManager::PlayEffect(res::music_sound_13_mp3.str());
    // Chat is the one icon checked against the level at tap time; the level-bound row buttons are
    // kept out of sight by setIconPos instead.
    if (tag == kChat && !isOpen(kChatFeature)) return showClosedToast(kChatFeature);
    for (const IconTap& icon : kIconTaps) {
        if (icon.tag != tag) continue;
        // The task prompt has done its work once the player opens the tasks, so it stops before
        // the window appears.
        if (tag == kTask) stopPrompt();
        if (icon.setsBuildNode) buildNode = tag;
        openWindow(icon.open(), tag);
        break;
    }
    // During the newcomer guide the tap also advances the guide, after the task window is added.
    // The full cover is posted even if there is no guide child to advance.
    if (tag == kTask && NGLayer::InNG()) {
        NGLayer::sharedNGLayer();
        if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ChangeSubID();
        NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, Payload::integer(kGuideFullCover));
    }
}

// ---------------------------------------------------------------- the row of buttons

void PrimaryCity::isCreateCheck() {
    // Rebuilt from scratch in table order, hidden entries included. The size and order therefore
    // stay the same between calls, and buttons built earlier still match their entries by index.
    icons_.clear();
    for (const IconSpec& spec : kIconList) {
        ICONDATA d;
        d.visible = spec.visible();
        d.fromFrame = spec.fromFrame;
        d.tag = spec.tag;
        d.order = spec.order;
        d.picture = spec.picture->str();
        icons_.push_back(d);
    }
}

SpriteButton* PrimaryCity::iconButton(int tag) const {
    for (SpriteButton* b : iconButtons_)
        if (b && b->getButtonTag() == tag) return b;
    return nullptr;
}

// The button owns the holder as its child, while the caller keeps a plain pointer in glow_.
// Position is in the button's own coordinates, and the holder stays hidden until playEffect.
Sprite* PrimaryCity::makeGlowHolder(SpriteButton* button, float x, float y) {
    Sprite* holder = Sprite::create();
    holder->setPosition(x, y);
    holder->setVisible(false);
    button->addChild(holder, -1);
    return holder;
}

void PrimaryCity::buildIconButtons() {
    isCreateCheck();
    iconButtons_.clear();
    for (const ICONDATA& d : icons_) {
        SpriteButton* b = d.fromFrame ? SpriteButton::createWithFrameName(d.picture, d.tag)
                                      : SpriteButton::createWithSprite(d.picture, d.tag);
        // A failed button is stored as null on purpose: skipping it would shift later buttons
        // against icons_, and setIconPos would show the wrong ones.
        iconButtons_.push_back(b);
        if (!b) continue;
        b->SetDelegate(this);
        // Every button starts hidden, whatever its entry says; setIconPos shows and places the
        // visible ones.
        b->setVisible(false);
        addChild(b, 7);
        switch (d.tag) {
        case kOnlineReward:
            // With the switch off there is neither glow nor countdown label, and
            // refreshCountdownLabel then returns at once without starting the timer.
            if (!netDispatcher.getActivitySwitchByAId(kOnlineGlowSwitch)) break;
            glow_[kGlowOnline] = makeGlowHolder(b, kGlowX, kGlowY);
            if (Node* floor = kit::nineSlice(res::ui2_general_GChrTipsFloor_png, Size(120, 40))) {
                floor->setPosition(kGlowX, kCountdownY);
                b->addChild(floor, 1);
            }
            countdownLabel_ = Label::create("", kit::kFont1, 30);
            if (countdownLabel_) {
                countdownLabel_->setPosition(kGlowX, kCountdownY);
                b->addChild(countdownLabel_, 2);
            }
            break;
        case kActivity:
            glow_[kGlowActivity] = makeGlowHolder(b, kGlowX, kGlowY);
            if (ExcellentActivity::CanWithdraw()) playEffect(glow_[kGlowActivity]);
            break;
        case kFirstRecharge:
            glow_[kGlowFirstRecharge] = makeGlowHolder(b, kGlowX, kGlowY);
            // State 0 both shows and lights the button, state 2 hides it, and other values show it
            // unlit.
            if (userLocalData.firstPayState == 0) playEffect(glow_[kGlowFirstRecharge]);
            break;
        case kDailyRewards: break;   // after the layout: toUpdateDailyRewardBtnEffect
        case kFund:
            if (!netDispatcher.getActivitySwitchByAId(kFundSwitch)) break;
            glow_[kGlowFund] = makeGlowHolder(b, kGlowX, kGlowY);
            if (NewServerFundLayer::CanBuy()) playEffect(glow_[kGlowFund]);
            break;
        default: break;
        }
    }
    // Runs after the loop because it looks its button up through iconButtons_ and creates the glow
    // holder itself when needed.
    toUpdateDailyRewardBtnEffect();
}

void PrimaryCity::setIconPos() {
    const Size win = Director::instance().getWinSize();
    // Counts visible buttons only, so hidden ones leave no gap. In a window 1920 wide the first
    // stands at x 1825.5 and the second at 1656.5; if the fund is hidden, the next visible button
    // takes that second place.
    int n = 0;
    for (size_t i = 0; i < icons_.size() && i < iconButtons_.size(); ++i) {
        SpriteButton* b = iconButtons_[i];
        if (!b) continue;
        if (!icons_[i].visible) {
            b->setVisible(false);
            continue;
        }
        b->setVisible(true);
        b->setPosition(win.width - kIconStep * n - kIconRight, win.height - kIconTop);
        ++n;
    }
}

// ---------------------------------------------------------------- glows

void PrimaryCity::playEffect(Sprite* holder) {
    if (!holder) return;
    holder->setVisible(true);
    // Stops a running glow first, so repeated calls restart the animation instead of stacking a
    // second one on the holder.
    holder->stopActionByTag(kGlowActionTag);
    std::vector<SpriteFrame*> frames;
    auto& cache = SpriteFrameCache::instance();
    for (int i = 1; i <= kGlowFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, kGlowFrame, i);
        // A frame missing from the cache is left out, and the glow runs on those that remain.
        if (SpriteFrame* f = cache.spriteFrameByName(name)) frames.push_back(f);
    }
    if (frames.empty()) return;
    Action* glow = RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kGlowFrameSeconds)));
    glow->setTag(kGlowActionTag);
    holder->runAction(glow);
}

namespace {
// Hiding matters as much as stopping: checkActivityGlow and checkTime read the holder's visibility
// as the sign that the glow is on.
void stopGlow(Sprite* holder) {
    if (!holder) return;
    holder->stopActionByTag(kGlowActionTag);
    holder->setVisible(false);
}
}  // namespace

void PrimaryCity::toUpdateDailyRewardBtnEffect() {
    SpriteButton* button = iconButton(kDailyRewards);
    if (!button) return;
    const UserLocalData& u = userLocalData;
    const int today = u.signInToday;
    // Day 0 leaves the glow as it was, neither lit nor put out.
    if (today == 0) return;
    // Days count from 1 and the array from 0: on day 5 signInState[4] is checked, and anything but
    // 1 lights the glow. The range test runs first and keeps the index within 0..30.
    bool glow = today >= 1 && today <= 31 && u.signInState[today - 1] != 1;
    const auto& chests = u.vDailyContinuousReward;
    // Looks for an untaken chest only if the sign-in itself did not already light the glow. A
    // chest counts when its day equals signInCount, and chest j pairs with continuousTaken[j], of
    // which at most five are read.
    for (size_t j = 0; !glow && j < chests.size() && j < 5; ++j)
        if (chests[j].day == u.signInCount && u.continuousTaken[j] != 1) glow = true;
    if (!glow) return stopGlow(glow_[kGlowDaily]);
    if (!glow_[kGlowDaily]) glow_[kGlowDaily] = makeGlowHolder(button, kGlowX, kGlowY);
    playEffect(glow_[kGlowDaily]);
}

void PrimaryCity::checkActivityGlow() {
    Sprite* holder = glow_[kGlowActivity];
    // Lights but never puts out. A glow already on is left alone so that its animation does not
    // jump back to the first frame.
    if (holder && !holder->isVisible() && ExcellentActivity::CanWithdraw()) playEffect(holder);
}

void PrimaryCity::consumption(const Payload&) { checkActivityGlow(); }

void PrimaryCity::checkTime(float) {
    Sprite* holder = glow_[kGlowActivity];
    if (!holder) return;
    std::tm tm{};
    const std::time_t now = static_cast<std::time_t>(userLocalData.getTimestamp());
    // Acts only in the first five minutes of an hour, by the device's local time zone: 12:04
    // passes, 12:05 does not.
    if (!localtime_r(&now, &tm) || tm.tm_min > 4) return;
    // The pet-feeding windows open at noon and at seven and close two hours later.
    if ((tm.tm_hour == 12 || tm.tm_hour == 19) && ExcellentActivity::CanFeed() && !holder->isVisible()) {
        // At 14 or 21 o'clock the glow goes out only if nothing can be withdrawn, because the same
        // holder also announces withdrawals.
        playEffect(holder);
    } else if ((tm.tm_hour == 14 || tm.tm_hour == 21) && !ExcellentActivity::CanWithdraw() && holder->isVisible()) {
        stopGlow(holder);
    }
}

// ---------------------------------------------------------------- online-reward countdown

void PrimaryCity::getTimeDate() {
    const tagTyroPlayerData* next = dataDispatcher.getTyro(userLocalData.onlineRewardStage + 1);
    // Past the last stage there is no row, and countdown_ keeps its former value.
    if (!next) return;
    const int64_t elapsed = userLocalData.getTimestamp() - userLocalData.onlineRewardTime;
    // With an interval of 300 seconds and 120 elapsed, 180 remain. An overdue reward gives 0,
    // never a negative number.
    countdown_ = elapsed < next->IntervalTime ? static_cast<int>(next->IntervalTime - elapsed) : 0;
}

// Also steers the timer: at zero it shows the ready text, lights the glow and unschedules second;
// above zero it schedules second unless it is already running.
void PrimaryCity::refreshCountdownLabel() {
    if (!countdownLabel_) return;
    if (countdown_ <= 0) {
        countdownLabel_->setString(text(kRewardReadyText));
        countdownLabel_->setColor(kReadyColour);
        playEffect(glow_[kGlowOnline]);
        unschedule(&PrimaryCity::second);
        return;
    }
    countdownLabel_->setString(minutesAndSeconds(countdown_));
    countdownLabel_->setColor(kWhite);
    if (!isScheduled(&PrimaryCity::second)) schedule(&PrimaryCity::second, kCountdownSeconds);
}

// Reads the clock anew instead of subtracting the tick, so late or skipped ticks cause no drift.
void PrimaryCity::second(float) {
    getTimeDate();
    refreshCountdownLabel();
}

// ---------------------------------------------------------------- the hub's own notifications

void PrimaryCity::activityOver(const Payload&) {
    // Refreshes visibility and positions without creating buttons; the existing ones close the gap
    // or reappear.
    isCreateCheck();
    setIconPos();
}

void PrimaryCity::ClosePriEffect(const Payload& code) {
    const int64_t c = code.asInteger();
    // Code 100 puts out the online glow without restarting the countdown, whereas code 0 does
    // both.
    if (c == 100) return stopGlow(glow_[kGlowOnline]);
    // The payload serves as an index into glow_, so anything outside the array is dropped here.
    if (c < 0 || c >= kGlowCount) return;
    stopGlow(glow_[c]);
    if (c == kGlowOnline && countdownLabel_) {
        // A newcomer reward was claimed and the next stage counts down.
        getTimeDate();
        countdownLabel_->setString(minutesAndSeconds(countdown_));
        countdownLabel_->setColor(kWhite);
        // The timer stopped itself when the previous stage reached zero, so it has to be started
        // again for the new one.
        schedule(&PrimaryCity::second, kCountdownSeconds);
    }
}

// Lights the first-recharge glow whatever the payload holds.
void PrimaryCity::OpenPriEffect(const Payload&) { playEffect(glow_[kGlowFirstRecharge]); }
