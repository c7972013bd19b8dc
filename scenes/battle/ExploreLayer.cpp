/*
 * Runs a panel over one big map: a scrolling table of chapter groups, the records and drops of the
 * chosen chapter, and the buttons that fight, sweep or exchange stars. init() settles which group
 * is selected before it builds the nodes, and drawing the selected open card in turn sets
 * fightChapter_, which the buttons and drops then work from. The reply to a reset request comes
 * back as a notification, observed between onEnter() and onExit(). A fight ends in StartFight(),
 * which replaces the scene; a sweep window or a hint dialog takes the panel's place on its parent.
 */
#include "scenes/battle/ExploreLayer.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/DataNotifications.h"
#include "data/SceneResourceLists.h"
#include "engine/ArmatureDataManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/messages/BattleChapterNotifications.h"
#include "scenes/battle/CampaignNotifications.h"
#include "scenes/battle/Exchange.h"
#include "scenes/battle/ExploreParts.h"
#include "scenes/battle/Sweep.h"
#include "scenes/economy/EconomyNotifications.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/entry/BlackScreenScene.h"
#include "scenes/town/NGLayer.h"
#include "ui/BaseLayer.h"
#include "ui/DialogLayer.h"
#include "ui/GraySprite.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/KitNotifications.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/LoadList.h"
#include "util/TextureManager2.h"

using namespace engine;
using namespace explore;

namespace {
using kit::LayoutRow;

constexpr float kFrameHeight = 920;
constexpr float kMaxFrameWidth = 1240;   // one width on every landscape screen: the guide points at its buttons from the middle
constexpr float kTableBottom = 290;          // in the frame: the window's y 310
constexpr float kTopBarY = kFrameHeight - 45;
constexpr float kBottomPanelY = 22;
constexpr int kGuideFullCover = 1250501;
constexpr int kGuideFullCoverAuto = 125050051;
constexpr int kLockedGroupText = 706, kLevelText = 6209;
constexpr int kNoChallengesText = 18045, kNoResetsText = 18049, kResetQuestionText = 18051;

// On the panel's frame (a function of its width, which follows the window's).
enum Row { kTitlePlateRow = 0, kStarIconRow, kPowerIconRow, kRecordsRow, kDropsRow };
// The enum covers the first five rows; buildFrame() reaches the four buttons after them as
// kDropsRow + 1 to + 4, so their order here has to stay close, exchange, fight, sweep.
const LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -45}).from(0.5f, 1),
    LayoutRow::picture(res::ui2_general_GIconStar3_png, {60, -45}).from(0, 1),
    LayoutRow::picture(res::ui2_explore_power_png, {220, -45}).from(0, 1),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {28, kBottomPanelY}, {300, 250}).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {343, kBottomPanelY}, {620, 250}).anchor(0, 0),
    LayoutRow::button(res::ui2_general_btnClose_png, {-40, -40}, ExploreLayer::kClose).from(1, 1).z(3),
    LayoutRow::button(res::ui2_explore_btnConvert_png, {-190, -45}, ExploreLayer::kExchange).from(1, 1).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-150, 215}, ExploreLayer::kFight)
        .from(1, 0).caption(res::ui2_character_chrFight_png).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute2_png, {-150, 115}, ExploreLayer::kSweep)
        .from(1, 0).caption(res::ui2_character_chrMopup_png).z(2),
};

struct Observation {
    const char* name;
    void (ExploreLayer::*handler)(const Payload&);
};

void postGuide(const char* name, int value) { NotificationCenter::instance().post(name, Payload::integer(value)); }

}  // namespace

// The panel's own loads, released when it leaves. A window over it (the exchange, a tip) purges
// the frames that no node holds as it goes, so the cards and icons drawn afresh ask again.
void ExploreLayer::loadPanelResources() {
    ArmatureDataManager::instance().addArmatureFileInfo(res::ui2_explore_lock20_png, res::ui2_explore_lock20_plist,
                                                        res::ui2_explore_lock2_ExportJson);
    auto& frames = SpriteFrameCache::instance();
    // The lock's description may have stayed while a window that left purged its frames.
    frames.addSpriteFramesWithFile(res::ui2_explore_lock20_plist, res::ui2_explore_lock20_png);
    frames.addSpriteFramesWithFile(res::effect_selectedEffect_chapterSelected0_plist,
                                   res::effect_selectedEffect_chapterSelected0_png);
    frames.addSpriteFramesWithFile(res::effect_selectedEffect_fightSelected0_plist,
                                   res::effect_selectedEffect_fightSelected0_png);
    frames.addSpriteFramesWithFile(res::effect_uiEffect_convertEffect0_plist, res::effect_uiEffect_convertEffect0_png);
    loadIconSheets();
}

// ---------------------------------------------------------------- building

ExploreLayer* ExploreLayer::createWithChapterID(int bigMapId, int groupIndex, int difficulty) {
    return engine::createWith<ExploreLayer>(bigMapId, groupIndex, difficulty);
}

// Works out the selection before building, since cards are drawn from groups_ and selected_. There
// are two ways in: with a group just opened nothing is selected and the requested group waits in
// pendingGroup_ for reset(); otherwise the group is selected at once.
bool ExploreLayer::init(int bigMapId, int groupIndex, int difficulty) {
    loadPanelResources();
    bigMapId_ = bigMapId;
    groupIndex_ = groupIndex;
    // A value outside -1..2 becomes -1, meaning no given difficulty: 3 turns into -1, 2 stays.
    difficulty_ = difficulty < -1 || difficulty > 2 ? -1 : difficulty;
    fightChapter_ = -1;
    unlockChapter_ = 0;
    pendingGroup_ = -1;
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    setContentSize(Director::instance().getWinSize());

    rows_ = dataDispatcher.GetChapterDataById(bigMapId, DIFFICULTY_NORMAL);
    if (justUnlockedHere(bigMapId)) {
        groups_ = userLocalData.GetChapterDataById(bigMapId, false);
        // The group just opened is the last of this list; fillCard() draws the lock over the card
        // with this ID.
        if (!groups_.empty() && groups_.back().chapter) unlockChapter_ = groups_.back().chapter->ID;
        pendingGroup_ = groupIndex;
        selected_ = -1;
    } else {
        groups_ = userLocalData.GetChapterDataById(bigMapId, true);
        selectFromCreation(groupIndex);
    }

    buildFrame();
    buildTopBar();
    buildBottom();
    setChapterCaption();
    table_->reloadData();
    // While an unlock waits selected_ is -1, so the scroll position comes from the waiting group.
    setTableViewOffset(selected_ >= 0 ? selected_ : pendingGroup_);
    checkConvertEffect();
    // Needed although fillCard() calls it too: with no open card selected that call doesn't
    // happen, and the four slots would be missing.
    ShowDropIcon();
    refreshArrows();
    return true;
}

// The given group, unless it is the locked last one: then the nearest unlocked one below it,
// down to index 1 (a locked group 1 stays selected: it shows no difficulties to fight).
void ExploreLayer::selectFromCreation(int groupIndex) {
    // With groups 0 to 3 and 3 locked, asking for 3 gives 2. An index outside the list is kept and
    // matches no card.
    selected_ = groupIndex;
    const int n = static_cast<int>(groups_.size());
    if (groupIndex < 0 || groupIndex >= n || !groups_[groupIndex].locked || groupIndex < 1) return;
    for (int i = groupIndex - 1; i >= 1; --i) {
        if (!groups_[i].locked) {
            selected_ = i;
            return;
        }
    }
}

void ExploreLayer::buildFrame() {
    const Size win = Director::instance().getWinSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setPosition(centre);
    addChild(shade);
    setBackdrop(shade);

    // A window 1136 wide gives 1096; from 1280 on the width stays at 1240.
    const float width = std::min(win.width - 40, kMaxFrameWidth);
    frame_ = kit::nineSlice(res::ui2_general_GColorPopupFrame_png, Size(width, kFrameHeight));
    frame_->setPosition(centre);
    addChild(frame_);
    Node* outer = kit::nineSlice(res::ui2_general_GOuterFrame_png, Size(width, kFrameHeight));
    outer->setAnchorPoint(Vec2(0, 0));
    outer->setPosition(0, 0);
    frame_->addChild(outer);

    const std::vector<Node*> nodes = kit::buildLayout(frame_, kRows, this);
    recordsPanel_ = nodes[kRecordsRow];
    dropPanel_ = nodes[kDropsRow];
    closeButton_ = dynamic_cast<StretchButton*>(nodes[kDropsRow + 1]);
    exchangeButton_ = dynamic_cast<StretchButton*>(nodes[kDropsRow + 2]);
    fightButton_ = dynamic_cast<StretchButton*>(nodes[kDropsRow + 3]);
    sweepButton_ = dynamic_cast<StretchButton*>(nodes[kDropsRow + 4]);
    // Stays hidden until a chapter is chosen and CanSweep() allows it.
    if (sweepButton_) sweepButton_->setVisible(false);

    Node* plate = nodes[kTitlePlateRow];
    Sprite* title = kit::picture(FormatText(res::ui2_character_chrGateName_d_png.c_str(), bigMapId_));
    title->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    plate->addChild(title);

    // The table of cards, between the top bar and the bottom panels.
    table_ = ExploreTableView::create(this, Size(width - 28, kTableHeight));
    table_->setTableDelegate(this);
    table_->setPosition(14, kTableBottom);
    frame_->addChild(table_, 1);

    for (int tag : {kLeftArrow, kRightArrow}) {
        StretchButton* arrow = StretchButton::Create(true, -10);
        const res::Path& picture = tag == kLeftArrow ? res::ui2_explore_skipup_png : res::ui2_explore_skipdown_png;
        arrow->initWithBackground(picture, picture, tag);
        // One arrow picture points left; the right one is drawn mirrored.
        if (tag == kRightArrow && arrow->getNormalPicture()) {
            arrow->getNormalPicture()->setFlipX(true);
            arrow->getPressedPicture()->setFlipX(true);
        }
        // The arrows stand at the frame's side edges, at y 250 + 290 - 40 = 500.
        arrow->setPosition(tag == kLeftArrow ? 0 : width, 250 + kTableBottom - 40);
        frame_->addChild(arrow, 2);
        (tag == kLeftArrow ? leftArrow_ : rightArrow_) = arrow;
    }
}

void ExploreLayer::buildTopBar() {
    const float top = kTopBarY;
    stars_ = Label::create(FormatText("%d/%d", userLocalData.GetUserStarCount(bigMapId_),
                                      dataDispatcher.getBigChapterStarCount(bigMapId_)),
                           kit::kFont1, 36);
    if (stars_) {
        stars_->setAnchorPoint(Vec2(0, 0.5f));
        stars_->setPosition(95, top);
        frame_->addChild(stars_, 2);
    }
    vitality_ = Label::create("", kit::kFont1, 36);
    if (vitality_) {
        vitality_->setAnchorPoint(Vec2(0, 0.5f));
        vitality_->setPosition(255, top);
        frame_->addChild(vitality_, 2);
    }
    // The handler reads the user's data and not its payload, so an empty one fills the label at
    // creation.
    refreshVitality(Payload());
    convertHighlight_ = Sprite::create();
    if (exchangeButton_) {
        const Size b = exchangeButton_->getContentSize();
        convertHighlight_->setPosition(b.width / 2, b.height / 2);
        exchangeButton_->addChild(convertHighlight_, 5);
    }
    convertHighlight_->setVisible(false);
}

void ExploreLayer::buildBottom() {
    const Size rp = recordsPanel_->getContentSize();
    for (int i = 0; i < 3; ++i) {
        records_[i] = Label::create("", kit::kFont1, 26, Size(rp.width - 30, 0), TextHAlignment::Left);
        if (!records_[i]) continue;
        records_[i]->setAnchorPoint(Vec2(0, 0.5f));
        // In a panel 250 high the lines sit at 205, 125 and 45.
        records_[i]->setPosition(15, rp.height - 45 - 80 * i);
        recordsPanel_->addChild(records_[i]);
    }
    caption_ = Label::create("", kit::kFont1, 35, Size(dropPanel_->getContentSize().width - 40, 0),
                             TextHAlignment::Left);
    if (caption_) {
        caption_->setAnchorPoint(Vec2(0, 1));
        caption_->setPosition(20, 190 + 40);
        dropPanel_->addChild(caption_, 2);
    }
    fightHighlight_ = nullptr;
}

// Maps a tag to the panel's own buttons; the difficulty buttons are found through
// difficultyButton() and give null here.
StretchButton* ExploreLayer::button(int tag) const {
    switch (tag) {
    case kClose: return closeButton_;
    case kFight: return fightButton_;
    case kSweep: return sweepButton_;
    case kExchange: return exchangeButton_;
    case kLeftArrow: return leftArrow_;
    case kRightArrow: return rightArrow_;
    }
    return nullptr;
}

// ---------------------------------------------------------------- stage

void ExploreLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    auto& center = NotificationCenter::instance();
    const Observation observed[] = {
        {DataNotification::kVitalityChanged, &ExploreLayer::refreshVitality},
        {EconomyNotification::kTaskAutoMessage, &ExploreLayer::onTaskAutoMessage},
        {KitNotification::kShowHeroLevelUp, &ExploreLayer::onHeroLevelUp},
        {BattleChapterNotification::kResetChapterToFightResult, &ExploreLayer::callReSetChapter},
    };
    for (const auto& o : observed) {
        // Copied so that the lambda holds the pointer by value: the array is gone when onEnter()
        // returns.
        auto handler = o.handler;
        center.addObserver(this, o.name, [this, handler](const Payload& p) { (this->*handler)(p); });
    }
    center.addObserver(this, BattleChapterNotification::kProtocolBigChapterAllChangeTime, [](const Payload&) {});
    // The unlock starts after a delay, or sooner if the hero's level-up notification comes first;
    // playUnlock() lets one of them through.
    scheduleOnce(&ExploreLayer::unlockCheck, kUnlockCheckDelay);
    ShowUI(true);
    if (!NGLayer::InNG()) checkTask();
}

void ExploreLayer::NGDriverAfterShowUI() {
    // The guide leads onto the panel under a blocker; the panel's own step shows once it is open.
    if (NGLayer::InNG()) postGuide(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, kGuideFullCoverAuto);
}

// Undoes onEnter(): a name observed there has to be listed here too, as the callbacks hold a bare
// this. The input lock is given back before the base class takes the panel off the stage.
void ExploreLayer::onExit() {
    auto& center = NotificationCenter::instance();
    for (const char* name : {DataNotification::kVitalityChanged, EconomyNotification::kTaskAutoMessage, KitNotification::kShowHeroLevelUp,
                             BattleChapterNotification::kResetChapterToFightResult,
                             BattleChapterNotification::kProtocolBigChapterAllChangeTime})
        center.removeObserver(this, name);
    unschedule(&ExploreLayer::unlockCheck);
    // Gone in the middle of the unlock animation: its end will never come, so the lock goes now.
    releaseUnlockLock();
    TouchDispatcherLayer::onExit();
    ArmatureDataManager::instance().removeArmatureFileInfo(res::ui2_explore_lock2_ExportJson);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void ExploreLayer::releaseUnlockLock() {
    // Gives back just a lock this panel took, so repeated calls from the tap, the callback and
    // onExit() release it once.
    if (!unlockLocked_) return;
    unlockLocked_ = false;
    // When the whole scene goes its blocker goes with it; the next scene is not to be unlocked.
    auto* scene = dynamic_cast<BaseLayer*>(getParent());
    if (!scene || !scene->isLeaving()) netDispatcher.NotifyCanTouch(1);
}

void ExploreLayer::refreshVitality(const Payload&) {
    if (vitality_)
        vitality_->setString(FormatText("%u/%u", static_cast<unsigned>(userLocalData.vitality),
                                        static_cast<unsigned>(userLocalData.maxVitality)));
}

void ExploreLayer::onTaskAutoMessage(const Payload&) { checkTask(); }
void ExploreLayer::onHeroLevelUp(const Payload&) { playUnlock(); }
void ExploreLayer::unlockCheck(float) { playUnlock(); }

// The first story task waiting for its reward opens its finished-task window.
void ExploreLayer::checkTask() {
    for (const auto& [id, task] : userLocalData.mapUserTask) {
        const tagTaskData* row = dataDispatcher.GetTaskData(static_cast<int>(id));
        if (!row || row->TaskType != 1) continue;
        // Progress below the target means unfinished; equal counts as done. Both are compared as
        // unsigned numbers, so a negative value reads as a very large one.
        if (static_cast<uint32_t>(task.progress) < static_cast<uint32_t>(task.target)) continue;
        if (TaskLayer* window = TaskLayer::createWithTaskID(id)) addChild(window, kTaskWindowZ);
        // Leaves after the first match, so one call opens at most one window even with several
        // tasks done.
        return;
    }
}

void ExploreLayer::toast(int textId) {
    const Size win = Director::instance().getWinSize();
    ShowWarning(this, dataDispatcher.GetStringData(textId), 50, kit::kFont1, 40, Vec2(win.width / 2, win.height / 2),
                Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

// ---------------------------------------------------------------- buttons

void ExploreLayer::StrectButtonTouchEnded(int tag, Node* button) {
    switch (tag) {
    case kClose:
        if (NGLayer::InNG()) {
            // The guide's own state changes first and the notification follows, while the panel is
            // still there.
            if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ResetSubID();
            NGLayer::ChangeNode();
            postGuide(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, kGuideFullCoverAuto);
        }
        closePanel();
        return;
    case kFight: onFightButton(); return;
    case kSweep: onSweepButton(); return;
    case kExchange:
        // Added as a child of this panel: Exchange looks for an ExploreLayer as its parent to
        // refresh the highlight on closing.
        if (Exchange* exchange = Exchange::createExchange(bigMapId_)) addChild(exchange, kExchangeZ);
        if (NGLayer::InNG()) {
            if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ChangeSubID();
            postGuide(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, kGuideFullCoverAuto);
        }
        return;
    // The arrows just show that there is more to scroll to; a tap on them does nothing.
    case kLeftArrow:
    case kRightArrow: return;
    }
    if (tag >= kDifficulty0 && tag <= kDifficulty2) {
        // The button's parent is the holder from addDifficultyRow(), whose tag is the chapter's
        // ID.
        auto* b = dynamic_cast<StretchButton*>(button);
        if (b && b->getParent()) LevelBtnChooseCallBack(b, b->getParent()->getTag());
    }
}

void ExploreLayer::closePanel() {
    NotificationCenter::instance().post(CampaignNotification::kRefurbishPlayInfo);
    RemoveUI(true);
}

// The checks go from what the player must settle elsewhere, through level and locked group, to
// today's challenge count, and the first that fails decides the message. Once the count is used up
// an elite chapter offers a reset and others just get a toast.
void ExploreLayer::onFightButton() {
    if (fightChapter_ < 0) return;
    // Condition codes start at 1 and dialog types at 0, so code 1 opens type 0; code 0 means
    // nothing is in the way.
    if (const int code = userLocalData.checkChapterCondition(fightChapter_)) {
        // What stops the fight is fixed elsewhere: the hint dialog takes the panel's place.
        Node* parent = getParent();
        DialogLayer* dialog = DialogLayer::CreateDialogLayer(static_cast<DialogType>(code - 1));
        // Checked before the removal: without a parent or a dialog the panel stays.
        if (!parent || !dialog) return;
        // The parent was fetched earlier because removal clears it, and keep holds the panel alive
        // until this method is done.
        RefPtr<ExploreLayer> keep(this);
        removeFromParentAndCleanup(true);
        parent->addChild(dialog, kSweepZ);
        return;
    }
    if (!userLocalData.CanFight(fightChapter_)) {
        toast(kLevelText);
        return;
    }
    // selected_ is -1 while an unlock waits, and then this check must not index groups_.
    const bool locked = selected_ >= 0 && selected_ < static_cast<int>(groups_.size()) && groups_[selected_].locked;
    if (locked) {
        toast(kLockedGroupText);
        return;
    }
    // With a limit of 5, a count of 4 starts the fight and a count of 5 goes on to the reset
    // question.
    if (userLocalData.GetChapterChallengeTime(fightChapter_) < userLocalData.GetChapterMaxChallengeTime(fightChapter_)) {
        // The guide moves on only with a fight that really starts.
        if (NGLayer::InNG()) {
            NGLayer::ChangeNode();
            postGuide(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, kGuideFullCover);
        }
        StartFight(fightChapter_);
        return;
    }
    if (!askForReset(kPendingFight)) toast(kNoChallengesText);
}

// Asks for less than onFightButton(): CanSweep() decides whether the button is shown, so the
// challenge count is what's left to check.
void ExploreLayer::onSweepButton() {
    if (fightChapter_ < 0) return;
    if (userLocalData.GetChapterChallengeTime(fightChapter_) < userLocalData.GetChapterMaxChallengeTime(fightChapter_)) {
        openSweep();
        return;
    }
    if (!askForReset(kPendingSweep)) toast(kNoChallengesText);
}

// The elite rule once today's challenges are used up: the reset question while resets are
// left, else its own toast. False for the other difficulties (the caller's toast applies).
bool ExploreLayer::askForReset(int pending) {
    const tagChapterData* row = dataDispatcher.GetChapterData(fightChapter_);
    if (!row || row->DifficultyType != DIFFICULTY_ELITE) return false;
    auto it = userLocalData.mapUserChapter.find(static_cast<unsigned>(fightChapter_));
    // No record counts like used-up resets; 2 of 2 is used up.
    if (it == userLocalData.mapUserChapter.end() || it->second.resetCount >= it->second.resetMax) {
        toast(kNoResetsText);
        return true;
    }
    // Remembers which button asked, so callReSetChapter() can carry on with it when the reply
    // comes.
    pending_ = pending;
    PopupWindow* popup = PopupWindow::create();
    // True although no question is shown, so the caller adds no toast of its own.
    if (!popup) return true;
    popup->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrYes_png, res::ui2_character_chrNo_png);
    popup->SetString(FormatText(dataDispatcher.GetStringData(kResetQuestionText).c_str(), it->second.resetPrice));
    popup->SetDelegate(this);
    addChild(popup, kPopupZ, kResetPopupTag);
    return true;
}

// Yes just sends the request; the fight or sweep waits for the reply in callReSetChapter(). The
// popup goes in either case.
void ExploreLayer::OnPopupYesClicked(PopupWindow* window) {
    if (window && window->getTag() == kResetPopupTag) netDispatcher.ReSetChapters(fightChapter_);
    if (window) window->removeFromParentAndCleanup(true);
}

void ExploreLayer::callReSetChapter(const Payload&) {
    // Taken and cleared before acting, so a further reply starts nothing.
    const int pending = pending_;
    pending_ = kPendingNone;
    if (pending == kPendingFight) StartFight(fightChapter_);
    else if (pending == kPendingSweep) openSweep();
}

// The sweep window goes on the panel's parent because the panel itself leaves. If it can't be made
// the panel stays.
void ExploreLayer::openSweep() {
    Node* parent = getParent();
    Sweep* sweep = parent ? Sweep::createSweep(fightChapter_) : nullptr;
    if (!sweep) return;
    parent->addChild(sweep, kSweepZ);
    RemoveUI(true);
}

void ExploreLayer::touchEnded(Touch* touch) {
    TouchDispatcherLayer::touchEnded(touch);
    if (!dropPanel_ || getChildByTag(kTipTag)) return;
    // ShowDropIcon() tagged the icons 0 to 3, the same index as in drops_.
    for (int k = 0; k < 4; ++k) {
        Node* icon = dropPanel_->getChildByTag(k);
        if (!icon || !icon->isVisible()) continue;
        const Vec2 local = icon->convertToNodeSpace(touch->getLocation());
        const Size s = icon->getContentSize();
        if (local.x < 0 || local.y < 0 || local.x > s.width || local.y > s.height) continue;
        tagItemData* item = dataDispatcher.GetItems(drops_[k]);
        if (!item) return;
        if (ItemBaseTips* tip = ItemBaseTips::CreateWidthItemData(item)) {
            const Size win = Director::instance().getWinSize();
            tip->setPosition(win.width / 2, win.height / 2);
            addChild(tip, kTipZ, kTipTag);
        }
        return;
    }
}

// ---------------------------------------------------------------- chapter and drops

void ExploreLayer::setChapterCaption() {
    if (caption_) {
        const tagChapter* entry = selected_ >= 0 && selected_ < static_cast<int>(groups_.size()) ? &groups_[selected_]
                                                                                                : nullptr;
        caption_->setString(entry && entry->chapter ? entry->chapter->Caption : std::string());
    }
    // The daily limits the next fight needs, when they are not known yet.
    if (fightChapter_ < 0) {
        // With no fight chapter yet, the last group listed stands in for the next fight, unless
        // the big map is finished. A limit of 0 means it isn't known, and then the limits of this
        // big map are requested.
        if (!userLocalData.isFinishBigChapter(bigMapId_, DIFFICULTY_NORMAL) && !groups_.empty()) {
            const tagChapterData* last = groups_.back().chapter;
            if (last && last->BigMapID == bigMapId_ && userLocalData.GetChapterMaxChallengeTime(last->ID) == 0)
                netDispatcher.getChapterChallengeTimeByBigChapter(static_cast<unsigned>(bigMapId_));
        }
        return;
    }
    // 0 stands for no next chapter. A request goes out just when the next one lies in another big
    // map and its limit is still 0.
    const int next = userLocalData.GetNextChapterId(fightChapter_);
    const tagChapterData* row = next ? dataDispatcher.GetChapterData(next) : nullptr;
    if (row && row->BigMapID != bigMapId_ && userLocalData.GetChapterMaxChallengeTime(next) == 0)
        netDispatcher.getChapterChallengeTimeByBigChapter(static_cast<unsigned>(row->BigMapID));
}

void ExploreLayer::ShowDropIcon() {
    loadPanelResources();
    // Without a fight chapter the four ids are 0, and the slots are drawn empty.
    const tagChapterData* row = fightChapter_ >= 0 ? dataDispatcher.GetChapterData(fightChapter_) : nullptr;
    const int ids[4] = {row ? row->DropShow1 : 0, row ? row->DropShow2 : 0, row ? row->DropShow3 : 0,
                        row ? row->DropShow4 : 0};
    const float width = dropPanel_->getContentSize().width;
    for (int k = 0; k < 4; ++k) {
        drops_[k] = ids[k];
        if (Node* old = dropPanel_->getChildByTag(k)) old->removeFromParentAndCleanup(true);
        const tagItemData* item = dataDispatcher.GetItems(ids[k]);
        // No item: an empty slot.
        ItemLayer* icon = ItemLayer::Create(item ? item->Icon : res::frame_choiceItemBg_png.str(),
                                            ItemBackgroundNormal, ItemBorder1);
        if (!icon) continue;
        // From the middle the positions are -300, -150, 0 and 150, which in the 620 wide panel is
        // 10, 160, 310 and 460.
        icon->setPosition(width / 2 + 150 * (k - 2), 8);
        dropPanel_->addChild(icon, 1, k);
    }
}

// Scrolls so the group's card is the first one shown (the last cards: to the right end).
void ExploreLayer::setTableViewOffset(int index) {
    const int cards = static_cast<int>(numberOfCellsInTableView(table_));
    if (cards < 6 || index < 0) return;
    // Of 10 cards, index 4 scrolls by 4 card widths; from index 5 on the table goes to its right
    // end, where the offset is the view's width less the content's. Fewer than 6 cards aren't
    // scrolled.
    if (index > cards - 6) {
        table_->setContentOffset(Vec2(table_->getViewSize().width - table_->getContentSize().width, 0), false);
    } else {
        table_->setContentOffset(Vec2(-kCardWidth * index, 0), false);
    }
}

void ExploreLayer::scrollViewDidScroll(ScrollView*) { refreshArrows(); }

void ExploreLayer::refreshArrows() {
    if (!table_) return;
    // The offset is 0 at the left end and falls to minContainerOffset() at the right; half a point
    // of slack keeps the right arrow off when rounding leaves the table just short of its end.
    const float x = table_->getContentOffset().x;
    if (leftArrow_) leftArrow_->setVisible(x < 0);
    if (rightArrow_) rightArrow_->setVisible(x > table_->minContainerOffset().x + 0.5f);
}

// ---------------------------------------------------------------- star exchange

int ExploreLayer::GetBigChapterConvertId(int bigMapId) {
    // Finds the lowest tier not yet taken. With thresholds 10, 0, 20 and tier 1 taken it gives 3;
    // -1 means no record for this big map or nothing left.
    auto it = userLocalData.mapUserBigChapter.find(static_cast<unsigned>(bigMapId));
    if (it == userLocalData.mapUserBigChapter.end()) return -1;
    const tagBigChapterData* row = dataDispatcher.GetBigChapterData(bigMapId);
    for (int tier = 1; tier <= 6; ++tier) {
        // A tier without a threshold is never listed, so never taken: it holds up no later tier.
        if (row && tierStars(*row, tier) == 0) continue;
        if (it->second.chestTaken[tier - 1] == 0) return tier;
    }
    return -1;
}

// A missing row, a tier outside 1..6 and a threshold of 0 give kNeverReached, because a plain 0
// would pass the comparison in checkConvertEffect().
int ExploreLayer::GetConvertStarCount(int bigMapId, int tier) {
    const tagBigChapterData* row = dataDispatcher.GetBigChapterData(bigMapId);
    const int stars = row && tier >= 1 && tier <= 6 ? tierStars(*row, tier) : 0;
    return stars == 0 ? kNeverReached : stars;
}

// Lights the exchange button when the stars reach the lowest untaken tier. Called at creation and
// by Exchange when it closes, so the old animation is stopped first and the frames are loaded
// again.
void ExploreLayer::checkConvertEffect() {
    if (!convertHighlight_) return;
    const int tier = GetBigChapterConvertId(bigMapId_);
    const bool on = tier != -1 && userLocalData.GetUserStarCount(bigMapId_) >= GetConvertStarCount(bigMapId_, tier);
    convertHighlight_->stopAllActions();
    convertHighlight_->setVisible(on);
    if (!on) return;
    loadPanelResources();
    playFrames(convertHighlight_, "convertEffect%d.png", 24);
}

// ---------------------------------------------------------------- the fight

void ExploreLayer::StartFight(int chapterId) {
    userLocalData.isArenaFight = false;
    netDispatcher.currentChapter = chapterId;
    // The last fight's leftovers go before the new one: the unlocked chapter here and the drop
    // result below, or they would still be there when the new scene starts.
    userLocalData.unlockedChapter.chapterId = 0;
    userLocalData.unlockedChapter.stars = 0;

    TextureManager2* loader = TextureManager2::SharedTextureManager();
    // The scene key is set first because the next call reads it back to choose what to release.
    loader->setFromScene(sceneres::kLevelSceneKey);
    loader->removeUiByKey(loader->getFromScene());

    LoadList list;
    // The battle's resources are gathered in list and handed to the black screen scene with the
    // chapter; if that scene can't be made the panel stays where it is.
    sceneres::addChapterBattle(chapterId, list);
    userLocalData.dropResult = tagDropResult();
    if (Scene* next = BlackScreenScene::scene(sceneres::kWarSceneKey, list, chapterId))
        Director::instance().replaceScene(next);
}
