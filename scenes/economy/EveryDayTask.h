#pragma once
// The daily tab of the task window: today's daily tasks, finished ones first, with the grade of
// each task, rewards that grow with the player's level, and how many daily tasks are left today.
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "scenes/economy/TaskTab.h"

class EveryDayTask : public TaskTab {
public:
    static constexpr float kDayCheckSeconds = 3.0f;

    static EveryDayTask* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "EveryDayTask"; }

    void getEveryTaskData() { rebuildRows(); }
    // The tab was chosen: the first time it shows finished rows their badges pop in.
    void chosen();
    // "everyTaskCount": the count is rewritten.
    void OnEveryCount(const engine::Payload&);
    // Every 3 s: once the server's day is no longer the list's, the list is rebuilt.
    void checkDay(float dt);

    // Daily tasks the player may still take today: the VIP row's allowance and the tasks held,
    // less the ones used today (those of an earlier day do not count).
    static int dailyCount();
    engine::Label* countLabel() const { return countLabel_; }

protected:
    TaskRowGroups readRows() const override;
    std::vector<reward> rewardsOf(const tagTaskData& row) const override;
    const res::Path& typeIcon(const tagTaskData& row) const override;
    void describeMore(engine::Node* content, const tagTaskData& row) override;

private:
    static int allowance();
    void writeCount(int count);
    engine::Label* countLabel_ = nullptr;
    bool firstChoice_ = true;
    int64_t listDay_ = 0;   // local midnight of the server day the list was built on
};
