/*
 * Shows the achievements as a scrolling table and lets the player claim their rewards. getTaskData
 * joins the user's task progress with the static task rows into rows_, and the table callbacks,
 * the count label and the claim buttons work from that snapshot. A claim sends the task id to the
 * server and changes nothing locally; the list is rebuilt when a successful result arrives as a
 * notification. After every rebuild of rows_ the table must be reloaded and the count written
 * again, or they show old data.
 */
#include "scenes/economy/AchievementTask.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/ProgressTimer.h"
#include "net/NetDispatcher.h"
#include "net/ResultObjects.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/EconomyNotifications.h"
#include "scenes/economy/PlotTask.h"
#include "scenes/economy/TaskRows.h"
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

constexpr int kCountTextId = 17011;
// Tags the button within its cell for claimButton; kClaimTag is the separate tag that the touch
// callback receives.
constexpr int kClaimButtonTag = 40;
constexpr Size kFrame(1000, 900);
constexpr Size kTable(888, 680);

// The window's frame: its panel, title, close button; the count under the list.
enum Row { kCountRow = 4 };
// kCountRow is the index of the last entry, the label, so it has to follow when rows are added or
// moved before it.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {0, -10}, {940, 740}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -10}).from(0.5f, 1).anchor(0.5f, 1),
    LayoutRow::picture(res::ui2_AchievementTask_achievement_png, {0, -40}).from(0.5f, 1).anchor(0.5f, 0.5f).z(1),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, AchievementTask::kCloseTag).from(1, 1).anchor(1, 1).z(2),
    LayoutRow::label("", {0, 45}, 35).from(0.5f, 0),
};
}  // namespace

AchievementTask* AchievementTask::create() { return createWith<AchievementTask>(); }

bool AchievementTask::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    // Filled before the table is created, since reloadData asks for the number of cells and reads
    // rows_.
    getTaskData();
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    const Vec2 centre(win.width / 2, win.height / 2);
    Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setPosition(centre);
    addChild(shade);
    setBackdrop(shade);
    Node* frame = kit::nineSlice(res::ui2_general_GBg_png, kFrame);
    frame->setPosition(centre);
    addChild(frame, 1);
    std::vector<Node*> nodes = kit::buildLayout(frame, kRows, this);
    countLabel_ = dynamic_cast<Label*>(nodes[kCountRow]);
    // The table of rows has one button, the close button. With a second one the last found would
    // win.
    for (Node* n : nodes)
        if (auto* b = dynamic_cast<StretchButton*>(n)) close_ = b;

    table_ = TableView::create(this, kTable);
    table_->setDirection(ScrollDirection::Vertical);
    table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    // Centres the list across the frame: (1000 - 888) / 2 = 56 on either side.
    table_->setPosition((kFrame.width - kTable.width) / 2, 90);
    frame->addChild(table_, 1);
    table_->reloadData();
    setLaberNumber();
    return true;
}

// Observing is tied to being on stage: onExit removes the observer, so no result reaches a window
// that has left.
void AchievementTask::onEnter() {
    TouchDispatcherLayer::onEnter();
    NotificationCenter::instance().addObserver(this, TaskShopNotification::kCommitTaskResult,
                                               &AchievementTask::taskCommitResult);
}

void AchievementTask::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void AchievementTask::getTaskData() {
    // Cleared first, so that a refresh after a claim replaces the rows instead of doubling them.
    rows_.clear();
    for (const auto& [id, t] : userLocalData.mapUserTask) {
        const tagTaskData* row = dataDispatcher.GetTaskData(static_cast<int>(id));
        // Tasks without a static row are skipped, as are those of other types; neither counts
        // towards the total.
        if (!row || row->TaskType != taskrows::kAchievement) continue;
        task1 r;
        r.taskId = id;
        r.target = static_cast<uint32_t>(t.target);
        r.progress = static_cast<uint32_t>(t.progress);
        r.grade = static_cast<uint32_t>(row->Level);
        // Negative rewards become 0 before the cast; -1 would otherwise turn into 4294967295.
        r.diamonds = static_cast<uint32_t>(std::max(0, row->Diamond));
        r.name = row->Name;
        r.description = row->CompleteDescription;
        // The grade is tested first, so a series at grade 99 is complete whatever its progress
        // says.
        r.state = r.grade == kCompleteGrade ? kSeriesComplete : taskrows::reached(t) ? kClaimable : kInProgress;
        rows_.push_back(r);
    }
    count_ = static_cast<int>(rows_.size());
}

// Uses count_ from the latest getTaskData. With 12 rows of which 3 have grade 99, the text ends in
// "3/12".
void AchievementTask::setLaberNumber() {
    if (!countLabel_) return;
    int complete = 0;
    for (const task1& r : rows_) complete += r.grade == kCompleteGrade;
    countLabel_->setString(dataDispatcher.GetStringData(kCountTextId) + FormatText("%d/%d", complete, count_));
}

// A target of 0 counts as full, which also avoids dividing by it. The product is a double, so
// large progress values can't overflow: 3 of 8 gives 37.5, and 12 of 8 gives 150, cut to 100.
float AchievementTask::barPercent(unsigned progress, unsigned target) {
    if (target == 0) return 100;
    return static_cast<float>(std::min(100.0, 100.0 * progress / target));
}

Size AchievementTask::tableCellSizeForIndex(TableView*, unsigned) { return Size(kCellWidth, kCellHeight); }

unsigned AchievementTask::numberOfCellsInTableView(TableView*) { return static_cast<unsigned>(rows_.size()); }

TableViewCell* AchievementTask::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still carries the parts of the row it showed before, so it is emptied and
    // built anew.
    cell->removeAllChildren(true);
    if (idx >= rows_.size()) return cell;
    const task1& r = rows_[idx];

    Node* back = kit::nineSlice(res::ui2_general_GColorBg2_png, Size(kCellWidth - 8, kCellHeight - 8));
    back->setPosition(kCellWidth / 2, kCellHeight / 2);
    cell->addChild(back);
    Node* line = kit::picture(res::ui2_AchievementTask_imaginaryLine_png);
    line->setPosition(kCellWidth / 2, 8);
    cell->addChild(line);

    // Grades 1 to 6 fill 0 to 5 of the stars.
    const unsigned filled = std::min<unsigned>(kStars, r.grade > 0 ? r.grade - 1 : 0);
    // The stars take tags 10 to 14, clear of kCompletedTag at 20, and stand 52 apart from x = 60
    // to x = 268. Grade 99 gives 98, capped to 5, so a completed series has them all filled.
    for (int i = 0; i < kStars; ++i) {
        Sprite* star = kit::picture(i < static_cast<int>(filled) ? res::ui2_AchievementTask_star2_png
                                                                  : res::ui2_AchievementTask_star1_png);
        star->setPosition(60 + 52.0f * static_cast<float>(i), kCellHeight - 40);
        cell->addChild(star, 1, kStarTag + i);
    }
    if (r.state == kSeriesComplete) {
        Sprite* done = kit::picture(res::ui2_AchievementTask_starFinish_png);
        done->setPosition(kCellWidth - 150, kCellHeight / 2);
        cell->addChild(done, 1, kCompletedTag);
        // A completed series ends here, so its cell has no bar, reward or claim button, and
        // claimButton returns null for it.
        return cell;
    }

    if (Label* name = Label::create(r.name, kit::kFont1, 30)) {
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(340, kCellHeight - 40);
        cell->addChild(name, 1);
    }
    if (Label* text = Label::create(r.description, kit::kFont1, 24, Size(420, 0), TextHAlignment::Left)) {
        text->setAnchorPoint(Vec2(0, 1));
        text->setPosition(34, kCellHeight - 72);
        cell->addChild(text, 1);
    }
    Sprite* floor = kit::picture(res::ui2_AchievementTask_expScrollDown_png);
    floor->setAnchorPoint(Vec2(0, 0.5f));
    floor->setPosition(34, 36);
    cell->addChild(floor, 1);
    if (ProgressTimer* bar = ProgressTimer::create(kit::picture(res::ui2_AchievementTask_expScroll_png))) {
        bar->setType(ProgressTimer::Type::Bar);
        // The bar grows from its left edge, and in width alone, as the percentage rises.
        bar->setMidpoint(Vec2(0, 0.5f));
        bar->setBarChangeRate(Vec2(1, 0));
        bar->setPercentage(barPercent(r.progress, r.target));
        bar->setAnchorPoint(Vec2(0.5f, 0.5f));
        bar->setPosition(floor->getContentSize().width / 2, floor->getContentSize().height / 2);
        // The bar and its figures are children of the floor picture and centred on it, so kBarTag
        // and kBarLabelTag have to be looked up there, not on the cell.
        floor->addChild(bar, 1, kBarTag);
    }
    if (Label* figures = Label::create(FormatText("%u/%u", r.progress, r.target), kit::kFont1, 24)) {
        figures->setPosition(floor->getContentSize().width / 2, floor->getContentSize().height / 2);
        floor->addChild(figures, 2, kBarLabelTag);
    }
    if (ItemLayer* icon = ItemLayer::Create(taskrows::kDiamondIcon, ItemBackgroundNormal, ItemBorder2)) {
        icon->setPosition(540, (kCellHeight - icon->getContentSize().height) / 2);
        // setNum takes an int, so a larger amount is capped at INT32_MAX. With no diamonds the
        // icon is shown without a number.
        if (r.diamonds > 0) icon->setNum(static_cast<int>(std::min<unsigned>(r.diamonds, INT32_MAX)));
        cell->addChild(icon, 1, kRewardTag);
    }
    StretchButton* claim = StretchButton::create();
    claim->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, kClaimTag);
    claim->AddBackgroundCenter(kit::picture(res::ui2_character_chrGetBonus_png));
    claim->SetDelegate(this);
    // The task id itself is stored in the pointer, not an address. The touch handler casts it
    // back, so the claim doesn't depend on the row's index, which may change when the list is
    // rebuilt.
    claim->setUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(r.taskId)));
    claim->setPosition(kCellWidth - 130, kCellHeight / 2 - 10);
    if (r.state == kInProgress) claim->SetGray(true);
    cell->addChild(claim, 2, kClaimButtonTag);
    return cell;
}

// Null when there is no table, when the row has no cell at the moment, or when the row is a
// completed series.
StretchButton* AchievementTask::claimButton(unsigned idx) const {
    TableViewCell* cell = table_ ? table_->cellAtIndex(idx) : nullptr;
    return cell ? dynamic_cast<StretchButton*>(cell->getChildByTag(kClaimButtonTag)) : nullptr;
}

// Both buttons report here. A claim just sends the id, and the rows stay as they are until
// taskCommitResult runs.
void AchievementTask::StrectButtonTouchEnded(int tag, Node* button) {
    switch (tag) {
    case kClaimTag:
        if (button)
            netDispatcher.CommitTask(static_cast<unsigned>(reinterpret_cast<uintptr_t>(button->getUserData())));
        break;
    case kCloseTag: RemoveUI(true); break;
    default: break;
    }
}

void AchievementTask::taskCommitResult(const Payload& p) {
    auto* result = p.as<TaskResult>();
    // A payload of another type or a non-zero result leaves the list untouched and plays no sound.
    if (!result || result->getResult() != 0) return;
    SoundManager::PlayEffect(res::music_sound_18_mp3);
    // The rows come first, since the table and the count both read them.
    getTaskData();
    if (table_) table_->reloadData(true);
    setLaberNumber();
    // Once checkAchTask reports 0, other parts of the game are told through the notification
    // kAchievementHide.
    if (PlotTask::checkAchTask() == 0) NotificationCenter::instance().post(EconomyNotification::kAchievementHide);
}
