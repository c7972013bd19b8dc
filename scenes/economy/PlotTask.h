#pragma once
// Which tasks wait for their reward: read by the hub and the chapter map for the task
// button's alert, and by the task window.
class PlotTask {
public:
    PlotTask() = delete;
    // The kind of the first task (id order) that is no achievement and whose progress has
    // reached its target; 0 when there is none.
    static int checkPlotTask();
    // 1 when some achievement has reached its target, else 0.
    static int checkAchTask();
};
