#pragma once
// The story tab of the task window: main-line and side-line tasks, finished ones first. It also
// tells the hub and the chapter map whether a finished task or achievement waits.
#include "scenes/economy/TaskTab.h"

class PlotTask : public TaskTab {
public:
    static PlotTask* create();
    bool init() override;
    void onExit() override;
    const char* typeName() const override { return "PlotTask"; }

    void getPlotTaskData() { rebuildRows(); }

    // The kind of the first task (id order) that is no achievement and whose progress has
    // reached its target; 0 when there is none.
    static int checkPlotTask();
    // 1 when some achievement has reached its target, else 0.
    static int checkAchTask();

protected:
    TaskRowGroups readRows() const override;
    std::vector<reward> rewardsOf(const tagTaskData& row) const override;
    const res::Path& typeIcon(const tagTaskData& row) const override;
    void afterCommit() override;
};
