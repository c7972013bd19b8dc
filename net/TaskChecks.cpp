// Task progress recomputed from what the player owns. Which possession counts is decided
// by the task.csv row's class, node and value; a finished task is announced on every check.
#include <algorithm>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/DataNotifications.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "net/NetDispatcher.h"

namespace {

constexpr int kNodeItem = 2, kNodeEquipment = 4;

void announce(const tagUserTask& task) {
    engine::NotificationCenter::instance().post(DataNotification::kTaskFinished, engine::Payload::integer(task.taskId));
}

// Writes the progress and announces when it reached the target.
void settle(tagUserTask& task, int32_t progress) {
    task.progress = progress;
    if (task.progress >= task.target) announce(task);
}

// Node 2 counts an item; node 4 counts equipment, all of it or of one quality.
void itemOrEquipment(const tagTaskData& row, tagUserTask& task, int quality) {
    if (row.TaskCountType != 1) return;
    int32_t n = 0;
    if (row.TaskNode == kNodeItem) n = userLocalData.GetItemCount(row.TaskValue);
    else if (row.TaskNode == kNodeEquipment)
        n = quality == 0 ? static_cast<int32_t>(userLocalData.vUserEquip.size())
                         : userLocalData.GetEquipCountByQuality(quality);
    settle(task, n);
}

void collected(const tagTaskData& row, tagUserTask& task) { itemOrEquipment(row, task, 0); }
void qualityFour(const tagTaskData& row, tagUserTask& task) { itemOrEquipment(row, task, 4); }
void qualityFive(const tagTaskData& row, tagUserTask& task) { itemOrEquipment(row, task, 5); }

// Value 0: the highest plus level of any equipment; otherwise whether one item of that
// id was strengthened to the target.
void strengthened(const tagTaskData& row, tagUserTask& task) {
    if (row.TaskCountType != 1) return;
    const uint32_t target = static_cast<uint32_t>(task.target);
    if (row.TaskValue == 0) {
        uint32_t best = 0;
        for (const auto& item : userLocalData.vUserEquip) best = std::max(best, static_cast<uint32_t>(item.plusLevel));
        task.progress = static_cast<int32_t>(best);
        if (best >= target) announce(task);
    } else {
        auto items = userLocalData.GetItemByItemId(row.TaskValue);
        bool reached = std::any_of(items.begin(), items.end(),
                                   [&](const tagUserItem* i) { return static_cast<uint32_t>(i->plusLevel) >= target; });
        task.progress = reached ? 1 : 0;
        if (reached) announce(task);
    }
}

void fightPets(const tagTaskData&, tagUserTask& task) {
    userLocalData.checkFightPet(task, task.target);
}

void chapterStars(const tagTaskData& row, tagUserTask& task) {
    if (row.TaskNode == 1) userLocalData.checkTaskBigChapterStar(row.TaskValue, task.target, task);
    else if (row.TaskNode == 5) userLocalData.checkTaskChapterStar(row.TaskValue, task.target, task);
}

struct ClassRule {
    int taskClass;
    void (*check)(const tagTaskData& row, tagUserTask& task);   // writes nothing when the row's condition fails
};
constexpr ClassRule kRules[] = {
    {2, collected},      // items of one id, or any equipment
    {4, qualityFour},    // items of one id, or equipment of quality 4
    {5, qualityFive},    // the same with quality 5
    {8, strengthened},   // plus levels
    {13, fightPets},     // pets on the war seats
    {29, chapterStars},  // stars of a chapter (node 1) or a big chapter (node 5)
};

}  // namespace

void NetDispatcher::CheckSingleTask(tagUserTask* task) {
    if (!task) return;
    const tagTaskData* row = dataDispatcher.GetTaskData(task->taskId);
    if (!row) return;
    for (const auto& rule : kRules)
        if (rule.taskClass == row->TaskClass) {
            rule.check(*row, *task);
            return;
        }
}

void NetDispatcher::CheckAllTask() {
    // By key, looked up afresh: an observer of an announcement may change the task map.
    std::vector<unsigned> ids;
    ids.reserve(userLocalData.mapUserTask.size());
    for (const auto& entry : userLocalData.mapUserTask) ids.push_back(entry.first);
    for (unsigned id : ids) {
        auto it = userLocalData.mapUserTask.find(id);
        if (it != userLocalData.mapUserTask.end()) CheckSingleTask(&it->second);
    }
}
