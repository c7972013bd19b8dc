#include "scenes/economy/PlotTask.h"

#include <cstdint>

#include "data/UserLocalData.h"

namespace {
constexpr int16_t kAchievement = 4;
bool reached(const tagUserTask& t) { return static_cast<uint32_t>(t.progress) >= static_cast<uint32_t>(t.target); }
}  // namespace

int PlotTask::checkPlotTask() {
    for (const auto& [id, task] : userLocalData.mapUserTask)
        if (task.taskClass != kAchievement && reached(task)) return task.taskClass;
    return 0;
}

int PlotTask::checkAchTask() {
    for (const auto& [id, task] : userLocalData.mapUserTask)
        if (task.taskClass == kAchievement && reached(task)) return 1;
    return 0;
}
