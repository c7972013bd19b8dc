// The rows of the task lists (which tasks, in which order) and the rewards each shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataDispatcher.h"
#include "scenes/economy/TaskRows.h"

namespace {

// Only the id, type, level and name are filled in. The reward fields keep the struct's defaults,
// and the tests count on those giving no reward: the daily test below sets just experience and
// gold and expects exactly two icons.
tagTaskData row(int id, int type, int level = 1) {
    tagTaskData r;
    r.ID = id;
    r.TaskType = type;
    r.Level = level;
    r.Name = "task" + std::to_string(id);
    return r;
}

// The target is taken as an int so that a case can pass -1. The assignment to the field then turns
// it into a huge number that a progress of 7 does not reach.
tagUserTask held(int id, int target, int progress) {
    tagUserTask t;
    t.taskId = id;
    t.target = target;
    t.progress = progress;
    return t;
}

// Keeps the order of the rows, so a single vector comparison checks both which tasks are listed
// and how they are sorted.
std::vector<unsigned> ids(const std::vector<task>& rows) {
    std::vector<unsigned> out;
    for (const task& r : rows) out.push_back(r.taskId);
    return out;
}

class TaskRows : public ::testing::Test {
protected:
    void SetUp() override {
        // Types: 1 main line, 2 side line, 3 daily, 4 achievement.
        for (const tagTaskData& r : {row(5, 1), row(7, 2), row(9, 1), row(12, 2), row(20, 3), row(21, 3), row(30, 4),
                                     row(31, 1)})
            tables.taskTable[r.ID] = r;
    }
    // A table set of the test's own, apart from the global one. The rows handed out point into it,
    // so it has to outlive them. Each test gets a fresh fixture, so an item added by one test is
    // not seen by the next.
    DataDispatcher tables;
};

TEST_F(TaskRows, StoryAndDailyListsInTheirOrder) {
    struct Case {
        std::vector<tagUserTask> tasks;
        std::vector<unsigned> story, storyFinished, daily, dailyFinished;
        const char* why;
    };
    // In the first case 12 stands at 1 of 1 and 9 at 2 of 2, so both are finished. 9 is main line
    // and goes before 12 although the case lists it later. The unfinished 5 (main) and 7 (side)
    // follow by the same rule, which gives 9, 12, 5, 7.
    const Case cases[] = {
        {{held(12, 1, 1), held(5, 3, 0), held(9, 2, 2), held(7, 4, 1)}, {9, 12, 5, 7}, {9, 12}, {}, {},
         "finished main, finished side, then unfinished main and side"},
        {{held(31, 1, 0), held(5, 1, 5), held(9, 1, 1)}, {5, 9, 31}, {5, 9}, {}, {},
         "past the target counts as finished; each group in id order"},
        {{held(20, 3, 1), held(21, 1, 1), held(30, 1, 1), held(99, 1, 1)}, {}, {}, {21, 20}, {21},
         "daily tasks only on the daily list, achievements and tasks without a row on neither"},
        {{held(5, -1, 7)}, {5}, {}, {}, {}, "the target is an unsigned number: -1 is never reached"},
        {{}, {}, {}, {}, {}, "no tasks"},
    };
    for (const auto& c : cases) {
        std::map<unsigned, tagUserTask> map;
        // Keyed by task id, so the order in which a case lists its tasks cannot reach the result.
        for (const tagUserTask& t : c.tasks) map[static_cast<unsigned>(t.taskId)] = t;
        const TaskRowGroups story = taskrows::storyRows(map, tables);
        const TaskRowGroups daily = taskrows::dailyRows(map, tables);
        EXPECT_EQ(ids(story.rows), c.story) << c.why;
        EXPECT_EQ(ids(story.finished), c.storyFinished) << c.why;
        EXPECT_EQ(ids(daily.rows), c.daily) << c.why;
        EXPECT_EQ(ids(daily.finished), c.dailyFinished) << c.why;
        // Compares addresses, not contents: a listed task has to point at the table's own row, not
        // at a copy of it.
        for (const task& r : story.rows) EXPECT_EQ(r.data, &tables.taskTable.at(static_cast<int>(r.taskId))) << c.why;
    }
}

std::vector<std::string> amounts(const std::vector<reward>& rewards) {
    std::vector<std::string> out;
    for (const reward& r : rewards) out.push_back(r.icon + "=" + r.amount);
    return out;
}

TEST_F(TaskRows, DailyExperienceAndGoldGrowWithTheLevelAndTheGrade) {
    struct Case { int playerLevel, grade; std::string exp, gold; };
    // At level 150 and grade 3 the experience is (16 x 22500 + 2000) x 1.5 = 543000 and the gold
    // (8 x 22500 + 5000) x 1.5 = 277500. Level 7 with grade 2 truncates for gold too: 5392 x 1.2 =
    // 6470.4 gives 6470.
    const Case cases[] = {
        {10, 1, "3600", "5800"},      // 16 x 10^2 + 2000, 8 x 10^2 + 5000
        {10, 3, "5400", "8700"},      // one and a half times
        {10, 2, "4320", "6960"},      // 1.2 times
        {7, 2, "3340", "6470"},       // 2784 x 1.2 = 3340.8, truncated
        {1, 1, "2016", "5008"},
        {0, 1, "2000", "5000"},
        {150, 3, "543000", "277500"},
        {5, 4, "2400", "5200"},       // grades without a factor count once
    };
    for (const auto& c : cases) {
        // The grade travels in the row's Level, while the player's level is an argument of its
        // own.
        tagTaskData r = row(20, 3, c.grade);
        r.PlayerExperience = 999;   // the daily rule replaces the row's own experience and gold
        r.Gold = 999;
        const std::vector<reward> got = taskrows::dailyRewards(r, c.playerLevel, tables);
        EXPECT_EQ(amounts(got), (std::vector<std::string>{std::string(taskrows::kPlayerExpIcon) + "=" + c.exp,
                                                           std::string(taskrows::kGoldIcon) + "=" + c.gold}))
            << "level " << c.playerLevel << ", grade " << c.grade;
    }
}

TEST_F(TaskRows, RewardsInTheirOrderEachOnlyWhenGiven) {
    tagItemData equipment;
    equipment.ID = 10101;
    equipment.Icon = "item10101.png";
    equipment.Type = 1;
    tables.itemTable[equipment.ID] = equipment;
    tagTaskData r = row(5, 1);
    r.PlayerExperience = 50;
    r.PetExperience = 30;
    r.Gold = 0;   // no gold: no gold icon
    r.Diamond = 10;
    r.Repute = 5;
    r.Honor = 7;
    r.Item1 = 0;
    r.Amount1 = 4;          // an amount without an item: nothing
    r.Item2 = 10101;
    r.Amount2 = 2;
    r.Item3 = 777;          // an item without a row: left out
    r.Amount3 = 1;
    const std::vector<reward> got = taskrows::storyRewards(r, tables);
    using taskrows::kDiamondIcon, taskrows::kHonorIcon, taskrows::kPetExpIcon, taskrows::kPlayerExpIcon,
        taskrows::kReputeIcon;
    // Currencies come first in a fixed order, then the items. Of the three item slots only the
    // second has both an id and a table row, so it follows honor directly and leaves no gap.
    EXPECT_EQ(amounts(got), (std::vector<std::string>{std::string(kPlayerExpIcon) + "=50", std::string(kPetExpIcon) + "=30",
                                                       std::string(kDiamondIcon) + "=10", std::string(kReputeIcon) + "=5",
                                                       std::string(kHonorIcon) + "=7", "item10101.png=2"}));
    // An assert, because the lines below index up to got[5].
    ASSERT_EQ(got.size(), 6u);
    // The five currencies are marked by kind -1 and item id 0. The item instead carries the Type
    // of its table row and its own id.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].kind, -1) << i;
        EXPECT_EQ(got[i].itemId, 0) << i;
    }
    EXPECT_EQ(got[5].kind, 1);
    EXPECT_EQ(got[5].itemId, 10101);
}

}  // namespace
