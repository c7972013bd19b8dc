#pragma once
// The rows of the task lists and the rewards a task shows, read from the player's task map and
// the task table. Plain data: the two tabs of the task window and its finished-task popup share
// them, and the tests read them without a screen.
#include <map>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "data/UserRecords.h"

class DataDispatcher;

// One row of a task list.
struct task {
    const tagTaskData* data = nullptr;   // the task's row of task.csv, not owned
    unsigned taskId = 0;
    unsigned target = 0;                 // the player's target
    bool finished = false;               // progress has reached the target
};

// One reward a task gives.
struct reward {
    std::string icon;     // a frame of the icon sheets
    std::string amount;   // "%d"
    int kind = -1;        // -1 a currency or experience; otherwise the item's Type
    int itemId = 0;       // 0 for a currency
};

struct TaskRowGroups {
    std::vector<task> rows;       // as the list shows them
    std::vector<task> finished;   // the rows whose reward waits, in list order
    std::vector<task> unfinished;
};

namespace taskrows {

// Kinds of task.csv TaskType.
enum TaskType { kMainLine = 1, kSideLine = 2, kDaily = 3, kAchievement = 4 };

// Finished main-line, finished side-line, then unfinished main-line and side-line tasks, each
// in task-id order; tasks without a row of the table are left out.
TaskRowGroups storyRows(const std::map<unsigned, tagUserTask>& tasks, DataDispatcher& tables);
// Finished, then unfinished daily tasks, each in task-id order.
TaskRowGroups dailyRows(const std::map<unsigned, tagUserTask>& tasks, DataDispatcher& tables);

// What the story tab and the finished-task popup show: the row's amounts as they stand.
std::vector<reward> storyRewards(const tagTaskData& row, DataDispatcher& tables);
// What the daily tab shows: experience and gold grow with the player's level and the task's grade.
std::vector<reward> dailyRewards(const tagTaskData& row, int playerLevel, DataDispatcher& tables);
// 1.2 for a task of grade 2, 1.5 for grade 3, else 1.
double gradeFactor(int taskLevel);

bool reached(const tagUserTask& t);   // progress >= target, as unsigned numbers

// The icon frames of the currencies and experience (in the item icon sheet).
extern const char* const kPlayerExpIcon;
extern const char* const kPetExpIcon;
extern const char* const kGoldIcon;
extern const char* const kDiamondIcon;
extern const char* const kReputeIcon;
extern const char* const kHonorIcon;

}  // namespace taskrows
