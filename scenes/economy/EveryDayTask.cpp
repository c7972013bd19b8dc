/*
 * Fills the task tab with the daily tasks and keeps the label that tells how many are left. The
 * overrides supply the rows, rewards, icon and grade line, taken from the player state and the
 * data tables. A scheduled check compares the server's day with listDay_ and rebuilds the list
 * when they differ.
 */
#include "scenes/economy/EveryDayTask.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "scenes/economy/EconomyNotifications.h"
#include "scenes/economy/TaskGo.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"

using namespace engine;

namespace {
constexpr int kCountTextId = 701;    // "%d/%d": left today, allowance
constexpr int kGradeTextId = 705;
// Grades 1 to 3 use texts 702 to 704. The base itself is the count text, so a grade of 0 must not
// be looked up here.
constexpr int kGradeNameBase = 701;  // + the grade 1..3
constexpr int kNoGradeTextId = 17009;
constexpr float kGradeDown = 150;

Color3B gradeColour(int level) {
    if (level == 2) return Color3B(0, 238, 102);
    if (level == 3) return Color3B(255, 68, 17);
    return Color3B(255, 255, 255);
}
}  // namespace

EveryDayTask* EveryDayTask::create() { return createWith<EveryDayTask>(); }

bool EveryDayTask::init() {
    Style s;
    s.daily = true;
    s.cellHeight = 110;
    s.nameWidth = 180;
    s.rowAt = Vec2(-10, 0);
    s.group = 1;
    s.titleDown = 45;
    s.progressDown = 200;
    s.textDown = 300;
    s.goDown = 100;
    // Taken before the rows are read. If midnight passes in between, the stored day is the older
    // one and checkDay rebuilds the list; the other way round the change would go unnoticed.
    listDay_ = GlobalEntity::GetWeeHours(userLocalData.getTimestamp());
    if (!initTab(s)) return false;
    if (!rows_.empty()) setTaskDescription(rows_.front().taskId);

    countLabel_ = Label::create("", kit::kFont1, 30);
    if (countLabel_) {
        countLabel_->setAnchorPoint(Vec2(0, 0.5f));
        countLabel_->setPosition(25, 50);
        addChild(countLabel_, 3);
    }
    writeCount(dailyCount());
    return true;
}

void EveryDayTask::onEnter() {
    TaskTab::onEnter();
    NotificationCenter::instance().addObserver(this, EconomyNotification::kEveryTaskCount, &EveryDayTask::OnEveryCount);
    schedule(&EveryDayTask::checkDay, kDayCheckSeconds);
}

// Undoes onEnter in reverse order, so the observer and the timer are gone before the base class
// leaves.
void EveryDayTask::onExit() {
    NotificationCenter::instance().removeObserver(this, EconomyNotification::kEveryTaskCount);
    unschedule(&EveryDayTask::checkDay);
    TaskTab::onExit();
}

TaskRowGroups EveryDayTask::readRows() const { return taskrows::dailyRows(userLocalData.mapUserTask, dataDispatcher); }

std::vector<reward> EveryDayTask::rewardsOf(const tagTaskData& row) const {
    return taskrows::dailyRewards(row, userLocalData.level, dataDispatcher);
}

const res::Path& EveryDayTask::typeIcon(const tagTaskData&) const { return res::ui2_character_chrDailyTaskBoard_png; }

// A VIP level without a row in the table gives an allowance of 0.
int EveryDayTask::allowance() {
    const tagVipData* vip = dataDispatcher.getVipData(userLocalData.vip);
    return vip ? vip->DailyTaskAmount : 0;
}

// The used tasks count only if the last use falls on the same day as now. With an allowance of 5,
// 2 held and 3 used, the result is 4 today but 7 if they were used yesterday. It can drop below 0,
// which writeCount hides.
int EveryDayTask::dailyCount() {
    const int64_t now = userLocalData.getTimestamp();
    const bool usedToday = GlobalEntity::GetWeeHours(now) == GlobalEntity::GetWeeHours(userLocalData.dailyTaskTime);
    return allowance() + userLocalData.dailyTaskOwned - (usedToday ? userLocalData.dailyTaskDone : 0);
}

// The first number includes the tasks held, so it can exceed the second, as in 7/5.
void EveryDayTask::writeCount(int count) {
    if (!countLabel_) return;
    countLabel_->setString(FormatText(dataDispatcher.GetStringData(kCountTextId), std::max(0, count), allowance()));
}

void EveryDayTask::OnEveryCount(const Payload&) {
    writeCount(allowance() + userLocalData.dailyTaskOwned - userLocalData.dailyTaskDone);
}

void EveryDayTask::chosen() {
    if (!firstChoice_) return;
    firstChoice_ = false;
    // Without finished rows there is nothing to pop: badges that come later show at once.
    if (finished_.empty()) hideBadges_ = false;
    else popBadges();
}

void EveryDayTask::checkDay(float) {
    const int64_t today = GlobalEntity::GetWeeHours(userLocalData.getTimestamp());
    if (today == listDay_) return;
    // Stored first, so the next tick finds the days equal and the rebuild runs once per change of
    // day.
    listDay_ = today;
    chosen_ = 0;
    rebuildRows();
    // Clears the old day's text even when the new list is empty and no row is there to replace it.
    clearDescription();
    if (!rows_.empty()) setTaskDescription(rows_.front().taskId);
}

// Grade 0 shows only a toast and adds nothing to the content. Grades 1 to 3 get the caption and a
// coloured name, and any other grade the caption alone.
void EveryDayTask::describeMore(Node* content, const tagTaskData& row) {
    const Size s = content->getContentSize();
    if (row.Level == 0) {
        taskgo::toast(dataDispatcher.GetStringData(kNoGradeTextId));
        return;
    }
    Label* grade = Label::create(dataDispatcher.GetStringData(kGradeTextId), kit::kFont1, 40);
    if (!grade) return;
    grade->setAnchorPoint(Vec2(0, 0.5f));
    grade->setPosition(44, s.height - kGradeDown);
    content->addChild(grade);
    if (row.Level < 1 || row.Level > 3) return;
    if (Label* name = Label::create(dataDispatcher.GetStringData(kGradeNameBase + row.Level), kit::kFont1, 40)) {
        name->setAnchorPoint(Vec2(0, 0.5f));
        // Starts where the caption ends: a caption 120 wide puts the name at 44 + 120 = 164.
        name->setPosition(44 + grade->getContentSize().width, s.height - kGradeDown);
        name->setColor(gradeColour(row.Level));
        content->addChild(name);
    }
}
