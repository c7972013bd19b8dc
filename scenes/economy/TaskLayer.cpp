/*
 * Runs two kinds of task window from one class, told apart by auto_: the list window with a story
 * tab and a daily tab, and a popup for one finished task. init builds the first and initWithTask
 * the second. From onEnter to onExit both listen for commit replies, new tasks and chapter lists.
 * An accepted commit refreshes the shown tab in the list window, plays the stamp in both kinds,
 * and closes the popup when the stamp ends. The chapter part picks up the task id left in
 * selectTaskId and opens that task's chapter.
 */
#include "scenes/economy/TaskLayer.h"

#include <algorithm>
#include <cstdlib>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/ResultObjects.h"
#include "net/messages/BattleChapterNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/economy/EconomyNotifications.h"
#include "scenes/economy/EveryDayTask.h"
#include "scenes/economy/PlotTask.h"
#include "scenes/economy/TaskGo.h"
#include "scenes/town/NGLayer.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayerTop.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/LoadList.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

// True from the popup's setup until it is removed or leaves the stage.
bool TaskLayer::isPoping = false;
// Carries the chosen task across the chapter request, whose reply does not name the task here.
int TaskLayer::selectTaskId = 0;
TaskLayer* TaskLayer::m_taskLayer = nullptr;
// Picks the way openChapter works: a new scene when true, a layer on this window's parent when
// false.
bool TaskLayer::isPriCityCreate = true;
bool TaskLayer::openedMap_ = false;

namespace {
using kit::LayoutRow;

constexpr int kDailyFeature = OPENLEVEL_72;
constexpr int kClosedTextId = 15030, kNeedLevelTextId = 952, kBeyondTextId = 706;
constexpr int kGuideShowStep = 125050051, kGuideGoStep = 1250501;
constexpr float kFadeSeconds = 0.3f;
constexpr int kStoryKind = 1;
constexpr int kStampFrames = 10;
constexpr float kStampFrameSeconds = 1.0f / 16;
constexpr Size kFrame(1280, 930);
constexpr Size kPanel(1211, 802);
constexpr Size kTabContent(1221, 816);
constexpr Size kPopupPanel(728, 478);

// The list window's frame: the close button at its top-right corner.
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {9, 9}, TaskLayer::kCloseTag).from(1, 1).anchor(1, 1).z(5),
};
// The popup's panel: the task's name; its text and its rewards are laid in code.
enum PopupRow { kPopupNameRow = 0 };
constexpr LayoutRow kPopupRows[] = {
    LayoutRow::label("", {0, -100}, 35).from(0.5f, 1),
};

Vec2 screenCentre() {
    const Size win = Director::instance().getWinSize();
    return Vec2(win.width / 2, win.height / 2);
}
}  // namespace

// ---------------------------------------------------------------- factories

TaskLayer* TaskLayer::create() { return createWith<TaskLayer>(); }

TaskLayer* TaskLayer::createWithTaskID(int taskId) {
    return createWithInit<TaskLayer>([&](TaskLayer* t) { return t->initWithTask(taskId); });
}

TaskLayer::~TaskLayer() {
    // The pointer is cleared just for its own window: if a newer list window has already
    // registered, the older one's destruction must not wipe it out.
    if (m_taskLayer == this) m_taskLayer = nullptr;
}

// ---------------------------------------------------------------- the list window

bool TaskLayer::init() {
    userLocalData.taskLayerShown = true;
    auto_ = false;
    tab_ = kStoryTab;
    badgeLabel_ = nullptr;
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    m_taskLayer = this;
    openedMap_ = false;
    // onExit lets the sheets go, so onEnter takes hold of them again for a window that comes back
    // to the stage.
    sheets_.hold();

    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    const Vec2 centre = screenCentre();
    Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setPosition(centre);
    addChild(shade);
    setBackdrop(shade);
    Node* frame = kit::nineSlice(res::ui2_general_GBg_png, kFrame);
    frame->setPosition(centre);
    addChild(frame, 1);
    Node* panel = kit::nineSlice(res::ui2_general_GColorBg_png, kPanel);
    panel->setAnchorPoint(Vec2(0.5f, 0));
    panel->setPosition(win.width / 2, 40);
    addChild(panel, 1);
    std::vector<Node*> frameNodes = kit::buildLayout(frame, kFrameRows, this);
    // Index 0 is the close button because kFrameRows has that single row; a row put before it
    // would shift the index.
    close_ = dynamic_cast<StretchButton*>(frameNodes[0]);

    tabs_ = TableControl::create();
    if (!tabs_->initWithBackground(9, 8, -30, kTabContent, res::ui2_general_GOuterFrame_png,
                                   {{res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png},
                                    {res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png}}))
        return false;
    tabs_->setAnchorPoint(Vec2(0.5f, 0));
    tabs_->setPosition(win.width / 2, 25);
    addChild(tabs_, 2);
    Sprite* storyCaption = kit::picture(res::ui2_character_chrTaskPlot_png);
    Sprite* dailyCaption = kit::picture(res::ui2_character_chrTaskDaily_png);
    tabs_->SetCardContent(kStoryTab, storyCaption, 15);
    tabs_->SetCardContent(kDailyTab, dailyCaption, 15);
    const bool dailyOpen = dataDispatcher.isOpen(static_cast<OpenLevel>(kDailyFeature), userLocalData.level);
    tabs_->SetTableCardEnabled(kDailyTab, dailyOpen);

    plot_ = PlotTask::create();
    daily_ = EveryDayTask::create();
    if (!plot_ || !daily_) return false;
    tabs_->SetContent(kStoryTab, plot_);
    tabs_->SetContent(kDailyTab, daily_);
    // An unselected tab is parked off the screen instead of being removed, so it keeps its state.
    // SelectCardChange brings it back to (0, 0).
    daily_->setPosition(kTabOffscreen, kTabOffscreen);
    // The delegate is set last, so a card callback finds both tabs built and in place.
    tabs_->SetDelegate(this);

    // With the daily feature closed no badge exists, and setEveryCount returns early on the null
    // pointers.
    if (dailyOpen) {
        badge_ = kit::picture(res::ui2_task_taskCount_png);
        const Size cs = dailyCaption->getContentSize();
        badge_->setPosition(cs.width, cs.height);
        dailyCaption->addChild(badge_, 1);
        badgeLabel_ = Label::create("", kit::kFont1, 35);
        if (badgeLabel_) {
            const Size bs = badge_->getContentSize();
            badgeLabel_->setPosition(bs.width / 2, bs.height / 2);
            badge_->addChild(badgeLabel_);
        }
        setEveryCount();
    }
    return true;
}

// Adds the VIP level's daily amount to the daily tasks now listed and takes off those done: an
// amount of 10 with 4 listed and 3 done gives 11. A VIP level without a row adds 0, so the result
// can be negative.
int TaskLayer::dailyBadgeCount() {
    const tagVipData* vip = dataDispatcher.getVipData(userLocalData.vip);
    const int listed = static_cast<int>(taskrows::dailyRows(userLocalData.mapUserTask, dataDispatcher).rows.size());
    return (vip ? vip->DailyTaskAmount : 0) + listed - userLocalData.dailyTaskDone;
}

// The count is clamped to 0 before the unsigned cast, since -1 would otherwise print as a huge
// number. At 0 or below the badge is hidden.
void TaskLayer::setEveryCount() {
    if (!badge_ || !badgeLabel_) return;
    const int count = dailyBadgeCount();
    badgeLabel_->setString(FormatText("%u", static_cast<unsigned>(std::max(0, count))));
    badge_->setVisible(count > 0);
}

// ---------------------------------------------------------------- the finished-task popup

bool TaskLayer::initWithTask(int taskId) {
    // The row is looked up before any state changes, so an unknown task id fails without raising
    // isPoping.
    const tagTaskData* row = dataDispatcher.GetTaskData(taskId);
    if (!row) return false;
    // onEnter, onExit and the reply handlers all branch on this flag, so it must be set before the
    // popup reaches the stage.
    auto_ = true;
    taskId_ = static_cast<unsigned>(taskId);
    if (!TouchDispatcherLayer::Init(true, true, -1)) return false;
    isPoping = true;
    sheets_.hold();

    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    const Vec2 centre = screenCentre();
    Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    // Anchored at its lower left corner, the full-size shade has the same coordinates as the
    // window, and its children can be placed by centre directly.
    shade->setAnchorPoint(Vec2(0, 0));
    addChild(shade);
    setBackdrop(shade);
    // A back, the inset the texts and rewards stand on, and the outer frame around both.
    Node* back = kit::nineSlice(res::ui2_general_bgPopupFrame_png, Size(630, 380));
    back->setPosition(centre);
    shade->addChild(back);
    Node* inner = kit::nineSlice(res::ui2_general_frameChrPopup_png, Size(600, 260));
    inner->setPosition(centre.x, centre.y + 40);
    shade->addChild(inner);
    Node* panel = kit::nineSlice(res::ui2_general_GOuterFrame_png, kPopupPanel);
    panel->setPosition(centre);
    shade->addChild(panel);
    const float pw = kPopupPanel.width, ph = kPopupPanel.height;

    std::vector<Node*> nodes = kit::buildLayout(panel, kPopupRows);
    if (auto* name = dynamic_cast<Label*>(nodes[kPopupNameRow])) name->setString(row->Name);
    if (Label* done = Label::create(row->CompleteDescription, kit::kFont1, 25, Size(), TextHAlignment::Center)) {
        done->setPosition(pw / 2, ph - 145);
        panel->addChild(done, 10000);
        Sprite* mark = kit::picture(res::ui2_task_exclamation_png);
        mark->setScale(1.2f);
        mark->setPosition(done->getContentSize().width + 100, done->getContentSize().height / 2);
        done->addChild(mark);
    }

    rewards_ = taskrows::storyRewards(*row, dataDispatcher);
    const size_t n = rewards_.size();
    // Four rewards fit; with five or more the rest are left out.
    const size_t shown = n >= 5 ? 4 : n;
    for (size_t i = 0; i < shown; ++i) {
        ItemLayer* icon = ItemLayer::Create(rewards_[i].icon, ItemBackgroundNormal, ItemBorder1);
        if (!icon) continue;
        // Each icon takes 140 units and the row starts 70 units further left per icon. One icon
        // stands at x 292; four stand at 82, 222, 362 and 502.
        icon->setPosition(362 - 70.0f * static_cast<float>(shown) + 140.0f * static_cast<float>(i), ph / 2 - 70);
        // atoi gives 0 for text that does not start with a number, and such a reward is shown
        // without a figure.
        const int amount = std::atoi(rewards_[i].amount.c_str());
        if (amount != 0) icon->setNum(amount);
        panel->addChild(icon);
        popupIcons_.push_back(icon);
    }

    popupCommit_ = StretchButton::Create(true, -2);
    popupCommit_->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png,
                                     kPopupCommitTag);
    popupCommit_->AddBackgroundCenter(kit::picture(res::ui2_character_chrGetBonus_png));
    popupCommit_->SetDelegate(this);
    popupCommit_->setPosition(pw / 2, 100);
    const Size bs = popupCommit_->getContentSize();
    Sprite* hint = TaskTab::hintAnimation();
    hint->setPosition(bs.width / 2, bs.height / 2);
    popupCommit_->addChild(hint, -1);
    Sprite* corner = kit::picture(res::ui2_task_exclamation_png);
    corner->setAnchorPoint(Vec2(0.5f, 0));
    corner->setPosition(40, 44);
    popupCommit_->addChild(corner, 1);
    panel->addChild(popupCommit_, 2);
    return true;
}

// ---------------------------------------------------------------- stage

void TaskLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    sheets_.hold();
    auto& centre = NotificationCenter::instance();
    // Observers are added on entering and all removed in onExit, so a window off the stage gets no
    // replies.
    centre.addObserver(this, TaskShopNotification::kCommitTaskResult, &TaskLayer::taskCommitResult);
    centre.addObserver(this, TaskShopNotification::kAddUserTask, &TaskLayer::newTask);
    centre.addObserver(this, BattleChapterNotification::kGetChaptersToShow, &TaskLayer::GetChaptersToContinue);
    if (auto_ && popupCommit_) {
        // The commit button stays touchable while a request is pending (and the guide can point
        // at it); taken before the opening animation scales the window.
        const Rect box = popupCommit_->boundingBox();
        Node* parent = popupCommit_->getParent();
        const Vec2 a = parent->convertToWorldSpace(Vec2(box.minX(), box.minY()));
        const Vec2 b = parent->convertToWorldSpace(Vec2(box.maxX(), box.maxY()));
        // min and abs yield the lower left corner and a positive size whichever way round the
        // converted corners lie.
        clickRect_ = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
        TouchDispatcherLayerTop::setClickRect(clickRect_);
        ownsClickRect_ = true;
    }
    ShowUI(true);
}

void TaskLayer::onExit() {
    // taskLayerShown belongs to the list window; a popup that closes must not report the list as
    // gone.
    if (!auto_) userLocalData.taskLayerShown = false;
    NotificationCenter::instance().removeAllObservers(this);
    // A popup taken away with its scene must leave neither its flag nor its hole in the blocker.
    if (auto_) isPoping = false;
    clearOwnClickRect();
    TouchDispatcherLayer::onExit();
    // The sheets are released before the cleanup below, which could otherwise still count them as
    // used.
    sheets_.release();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void TaskLayer::clearOwnClickRect() {
    if (!ownsClickRect_) return;
    // Cleared at once, so that the second call does nothing when both _RemoveAndClean and onExit
    // get here.
    ownsClickRect_ = false;
    // Another screen (the guide) may have set its own since: that one stays.
    const Rect& now = TouchDispatcherLayerTop::getClickRect();
    // Exact float comparison works because clickRect_ holds the very values passed to
    // setClickRect, with no arithmetic in between.
    if (now.origin.x == clickRect_.origin.x && now.origin.y == clickRect_.origin.y &&
        now.size.width == clickRect_.size.width && now.size.height == clickRect_.size.height)
        TouchDispatcherLayerTop::setClickRect(Rect());
}

void TaskLayer::NGDriverAfterShowUI() {
    // Outside the guide nothing is posted. Inside it, the post waits for this hook because the
    // guide needs the window fully shown.
    if (NGLayer::InNG())
        NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO,
                                            Payload::integer(kGuideShowStep));
}

void TaskLayer::_RemoveAndClean() {
    isPoping = false;
    // The click area goes before the post below: a popup opened in answer to it sets its own,
    // which must not be mistaken for this one's.
    clearOwnClickRect();
    if (auto_) {
        // Another finished main-line task waits: the hub opens its popup next. This popup's own
        // task is not counted; a refused commit would otherwise bring it straight back.
        for (const auto& [id, t] : userLocalData.mapUserTask) {
            if (id == taskId_ || !taskrows::reached(t)) continue;
            const tagTaskData* row = dataDispatcher.GetTaskData(static_cast<int>(id));
            if (row && row->TaskType == kStoryKind) {
                NotificationCenter::instance().post(EconomyNotification::kTaskAutoMessage);
                // One message is enough, however many tasks wait. Leaving the loop here also means
                // the map is not walked any further after observers have run and may have changed
                // it.
                break;
            }
        }
    }
    TouchDispatcherLayer::_RemoveAndClean();
}

// ---------------------------------------------------------------- tabs and buttons

void TaskLayer::SelectCardChange(int card, Node*) {
    if (card == kDailyTab && daily_) {
        // tab_ tells taskCommitResult which list to refresh, so it has to follow each selection.
        tab_ = kDailyTab;
        daily_->setPosition(0, 0);
        // The rows are read anew on each selection, because tasks may have changed while the tab
        // was parked; chosen() then works on the fresh rows.
        daily_->getEveryTaskData();
        daily_->chosen();
    } else if (card == kStoryTab && plot_) {
        tab_ = kStoryTab;
        plot_->getPlotTaskData();
        plot_->setPosition(0, 0);
    }
}

void TaskLayer::UnselectCardChange(int card, Node*) {
    if (card == kDailyTab && daily_) daily_->setPosition(kTabOffscreen, kTabOffscreen);
    if (card == kStoryTab && plot_) plot_->setPosition(kTabOffscreen, kTabOffscreen);
}

// The card number is ignored because the daily tab is the one card that init may disable. Without
// an open-level row the text shows level 0.
void TaskLayer::TouchDisabledCard(int) {
    const tagOpenLevelData* open = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(kDailyFeature));
    const Vec2 centre = screenCentre();
    SShowWarning(this, FormatText(dataDispatcher.GetStringData(kClosedTextId), open ? open->Level : 0), 50,
                 kit::kFont1, 40, centre, Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void TaskLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kCloseTag:
        // The popup has no way out through this tag; it closes on the reply to its commit.
        if (auto_) break;
        NotificationCenter::instance().post(EconomyNotification::kRefurbishPlayInfo);
        RemoveUI(true);
        break;
    case kPopupCommitTag:
        // This just sends the request. The popup stays up until taskCommitResult closes it on a
        // refusal or plays the stamp on success.
        if (auto_) netDispatcher.CommitTask(taskId_);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- replies

void TaskLayer::taskCommitResult(const Payload& p) {
    // A payload of another type gives null and is dropped.
    auto* result = p.as<TaskResult>();
    if (!result) return;
    // The popup answers for its own task only.
    if (auto_ && static_cast<unsigned>(result->getTaskId()) != taskId_) return;
    // Any result but 0 is a refusal: the popup closes without sound or stamp, and the list window
    // stays as it was.
    if (result->getResult() != 0) {
        if (auto_) RemoveUI(true);
        return;
    }
    SoundManager::PlayEffect(res::music_sound_18_mp3);
    if (!auto_) {
        if (tab_ == kStoryTab) {
            // newTask ignores its payload, so an empty one serves to reread the story rows.
            newTask(Payload());
        } else {
            // The count drops before kEveryTaskCount goes out, so that observers who read it get
            // the new figure. The rows and the badge follow.
            --userLocalData.dailyTaskOwned;
            NotificationCenter::instance().post(EconomyNotification::kEveryTaskCount);
            updataEveryTask();
            setEveryCount();
        }
    }
    playStamp();
    // Checked after either kind of window commits: once no finished story task is left, others are
    // told.
    if (PlotTask::checkPlotTask() == 0) NotificationCenter::instance().post(EconomyNotification::kNoTaskFinish);
}

void TaskLayer::newTask(const Payload&) {
    // The popup listens to the same notification but has no tabs to refresh.
    if (auto_ || !plot_) return;
    plot_->getPlotTaskData();
    // The rows were just reread, so the scroll and the description both work from the new row
    // count and chosen index.
    scrollToChosen();
    describeChosen(plot_);
}

void TaskLayer::updataEveryTask() {
    if (!daily_) return;
    daily_->getEveryTaskData();
    describeChosen(daily_);
}

// Relies on newTask having checked plot_ for null.
void TaskLayer::scrollToChosen() {
    TableView* table = plot_->table();
    if (!table) return;
    const int s = plot_->chosenIndex(), n = plot_->rowCount();
    const Vec2 lowest = table->minContainerOffset(), highest = table->maxContainerOffset();
    // Rows 0 to 4 leave the offset alone. This branch needs at least 11 rows; with 12 it takes
    // rows 5 and 6.
    if (4 < s && s < n - 5) {
        // Each row moves the offset by 140. With lowest.y at -900 and highest.y at 0, row 6 gives
        // -900 - 375 + 840 = -435. The clamp keeps the result within the table's limits.
        const float y = std::clamp((lowest.y - 375) + 140.0f * static_cast<float>(s), lowest.y, highest.y);
        table->setContentOffset(Vec2(0, y), false);
    } else if (s >= n - 4 && n > 5) {
        table->setContentOffset(highest, false);
    }
}

void TaskLayer::describeChosen(TaskTab* tab) {
    if (!tab) return;
    // Cleared before the early return, so an empty list does not keep the text of the task that
    // just went.
    tab->clearDescription();
    const int n = tab->rowCount(), s = tab->chosenIndex();
    if (n == 0 || s > n) return;
    // With 5 rows and the last chosen, s is 4. After its commit n is 4 as well, and the choice
    // steps back to row 3.
    if (s == n) {
        // The last row went: its neighbour above is the chosen one now.
        tab->setChosenIndex(n - 1);
        tab->rebuildRows();
    }
    // chosenIndex() is asked again because the step above may have changed it; s could point past
    // the end.
    tab->setTaskDescription(tab->rows()[static_cast<size_t>(tab->chosenIndex())].taskId);
}

// ---------------------------------------------------------------- the stamp

void TaskLayer::playStamp() {
    // A stamp still playing is removed with its actions, so two commits in quick succession do not
    // leave two overlays.
    if (stampLayer_) stampLayer_->removeFromParentAndCleanup(true);
    stampLayer_ = TouchDispatcherLayer::Create(true, false, -1);
    if (!stampLayer_) return;
    addChild(stampLayer_, kStampZ);
    const Vec2 centre = screenCentre();
    stamp_ = kit::picture(res::ui2_task_taskFinish_png);
    stamp_->setPosition(centre);
    // The stamp starts at 2.23 times its size and turned by -180 degrees, then lands at size 1
    // after a half turn to -360 in 0.15 seconds.
    stamp_->setScale(2.23f);
    stamp_->setRotation(-180);
    stampLayer_->addChild(stamp_, 1);

    std::vector<SpriteFrame*> frames;
    // Names run from hlu50001.png to hlu50010.png. A frame missing from the cache is skipped,
    // which shortens the burst.
    for (int i = 1; i <= kStampFrames; ++i)
        if (SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(FormatText("hlu500%02d.png", i)))
            frames.push_back(f);
    // The lambda holds copies instead of this. The overlay pointer stays good because the stamp
    // that runs the callback is the overlay's own child.
    TouchDispatcherLayer* overlay = stampLayer_;
    auto burst = [overlay, frames, centre] {
        if (frames.empty()) return;
        Sprite* b = Sprite::createWithSpriteFrame(frames.front());
        b->setPosition(centre);
        overlay->addChild(b, 2);
        b->runAction(Sequence::create(Animate::create(Animation::createWithSpriteFrames(frames, kStampFrameSeconds)),
                                      RemoveSelf::create(true)));
    };
    // The stamp waits for as long as the burst lasts: 10 frames at 1/16 second make 0.625 seconds,
    // or 0.975 for the whole sequence. Without frames it shrinks straight away.
    const float burstSeconds = frames.empty() ? 0 : kStampFrameSeconds * static_cast<float>(frames.size());
    stamp_->runAction(Sequence::create(
        EaseSineIn::create(Spawn::create(RotateTo::create(0.15f, -360), ScaleTo::create(0.15f, 1.0f))),
        CallFunc::create(burst), DelayTime::create(burstSeconds), EaseSineIn::create(ScaleTo::create(0.2f, 0.3f)),
        CallFunc::create([this] { stampDone(); })));
}

void TaskLayer::stampDone() {
    if (stampLayer_) stampLayer_->removeFromParentAndCleanup(true);
    // Both pointers are cleared with the overlay, so a later playStamp does not remove a node that
    // is already gone.
    stampLayer_ = nullptr;
    stamp_ = nullptr;
    // This is where a successful popup closes; the list window stays open for the next task.
    if (auto_) RemoveUI(true);
}

// ---------------------------------------------------------------- going to a chapter

void TaskLayer::GetChaptersToContinue(const Payload&) {
    if (auto_) return;   // a go button of the list window asked
    const tagTaskData* row = dataDispatcher.GetTaskData(selectTaskId);
    if (!row) return;
    const int value = row->TaskValue;
    if (row->TaskClass == 1 && row->TaskNode == 1) {
        const tagChapterData* chapter = dataDispatcher.GetChapterData(value);
        // The level is checked first, so a player below it is told the level and not that the
        // chapter lies too far ahead.
        if (!userLocalData.CanFight(value)) {
            std::string text = dataDispatcher.GetStringData(kNeedLevelTextId);
            if (chapter) text += FormatText("%u", static_cast<unsigned>(chapter->Level));
            taskgo::toast(text);
            return;
        }
        // The limit is the furthest chapter open in the furthest big chapter open.
        if (value > userLocalData.getMaxCanFightChapter(userLocalData.getCanfightBigChapter())) {
            taskgo::toast(dataDispatcher.GetStringData(kBeyondTextId));
            return;
        }
        // A missing chapter row passes 0, which does no harm because openChapter returns on the
        // same missing row.
        openChapter(value, chapter ? chapter->BigMapID : 0);
    } else if (row->TaskClass == 1 && row->TaskNode == 4) {
        int target = userLocalData.getMaxCanFightChapter(LevelScene::selectChapterId);
        // With no chapter to fight yet, the first one of the big chapter is taken: big chapter 3
        // gives 3 * 100 + 1 = 301.
        if (target == 0) target = LevelScene::selectChapterId * 100 + 1;
        if (!userLocalData.CanFight(target)) {
            taskgo::toast(dataDispatcher.GetStringData(kNeedLevelTextId));
            return;
        }
        openChapter(target, LevelScene::selectChapterId);
    } else if (row->TaskClass == 29) {
        // Unlike the case above, a result of 0 is refused here with a toast and not replaced by
        // the first chapter.
        const int target = userLocalData.getMaxCanFightChapter(value);
        if (target == 0) {
            taskgo::toast(dataDispatcher.GetStringData(kNeedLevelTextId));
            return;
        }
        if (!userLocalData.CanFight(target)) return;
        openChapter(target, value);
    }
}

void TaskLayer::openChapter(int chapterId, int flagBigChapter) {
    const tagChapterData* chapter = dataDispatcher.GetChapterData(chapterId);
    if (!chapter) return;
    // The guide is moved on before the window goes, and only when the chapter opened is the
    // guide's own.
    if (chapterId == taskgo::kGuideChapter && NGLayer::InNG()) {
        NGLayer::ChangeNode();
        if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ResetSubID();
        NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, Payload::integer(kGuideGoStep));
    }
    // ChapterGroup counts from 1 and the map's groups from 0, so group 1 becomes 0.
    const int group = chapter->ChapterGroup - 1, difficulty = chapter->DifficultyType;
    if (isPriCityCreate) {
        taskgo::markChaptersFetched(flagBigChapter);
        LoadList list;
        userLocalData.getLevelSceneRes(list, "PrimaryCity");
        // Set before the scene is replaced, and reset when the next list window is built.
        openedMap_ = true;
        Director::instance().replaceSceneWithFade(LevelScene::scene(chapter->BigMapID, group, difficulty), kFadeSeconds);
        return;
    }
    // The parent is read while this window is still attached. If it or the stages are missing, the
    // task window stays open.
    Node* parent = getParent();
    ExploreLayer* stages = ExploreLayer::createWithChapterID(chapter->BigMapID, group, difficulty);
    if (!parent || !stages) return;
    parent->addChild(stages, 2);
    // Removal comes last, as the window may be destroyed by it and no member may be used
    // afterwards.
    removeFromParentAndCleanup(true);
}
