// Task progress recomputed from a small player state, one case per task class and node.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "net/NetDispatcher.h"
#include "NetTestSupport.h"

namespace {

// Recomputes task progress from one fixed player state and checks two results: the progress
// written into the task record and the finished notification. The fixture fills the global player
// data and puts item and chapter rows into the global tables. A test then adds task rows, calls
// CheckSingleTask or CheckAllTask on the dispatcher, and reads the record and the posts caught by
// the recorder. Because the tables and player data are shared by the whole process, rows are put
// back and the player data is reset after a test.
constexpr const char* kFinished = "NOTIFICATIONTASKFINISHED";
constexpr int kStone = 93001, kQuality4 = 93100, kQuality5 = 93101, kChapterA = 91001, kChapterB = 91002, kBigMap = 97;

// Puts a row into a table for one test and restores what was there.
template <class Map>
class TableRow {
public:
    // The old row is copied before the write, because the assignment would overwrite it and the
    // destructor could not bring it back.
    TableRow(Map& table, typename Map::key_type key, typename Map::mapped_type row) : table_(table), key_(key) {
        auto it = table.find(key);
        if (it != table.end()) saved_ = it->second;
        table[key] = row;
    }
    // Runs on an early return from a failed ASSERT too, so a broken case does not leave its row
    // behind for later tests.
    ~TableRow() {
        if (saved_) table_[key_] = *saved_;
        else table_.erase(key_);
    }

private:
    Map& table_;
    typename Map::key_type key_;
    // Empty means the key was absent before, so the destructor erases it instead of leaving a row
    // that was not there.
    std::optional<typename Map::mapped_type> saved_;
};

tagItemData itemRow(int id, int quality) {
    tagItemData r;
    r.ID = id;
    r.Quality = quality;
    r.Type = 1;
    return r;
}

tagChapterData chapterRow(int id) {
    tagChapterData r;
    r.ID = id;
    r.BigMapID = kBigMap;
    return r;
}

tagUserItem owned(int itemId, int amount, int plusLevel) {
    tagUserItem i;
    i.itemId = itemId;
    i.amount = amount;
    i.plusLevel = plusLevel;
    return i;
}

class TaskChecks : public ::testing::Test {
protected:
    void SetUp() override {
        userLocalData.initData();
        UserLocalData& u = userLocalData;
        // The stones lie in two stacks, 4 + 3 = 7, so counting stacks (2) instead of amounts (7)
        // would show up in the cases.
        u.vUserItem = {owned(kStone, 4, 0), owned(kStone, 3, 0), owned(kQuality4, 1, 3), owned(kQuality4, 1, 9),
                       owned(kQuality5, 1, 0)};
        // Three pieces: two of quality 4 at plus 3 and plus 9, one of quality 5 at plus 0. The
        // quality and plus level cases count on exactly these.
        u.vUserEquip = {owned(kQuality4, 1, 3), owned(kQuality4, 1, 9), owned(kQuality5, 1, 0)};
        u.warSeat.seat[0] = 11;
        // Seats 0 and 3 are filled with a gap between them, so a count that stopped at the first
        // empty seat would give 1 instead of 2.
        u.warSeat.seat[3] = 12;
        u.mapUserChapter[kChapterA].chapterId = kChapterA;
        u.mapUserChapter[kChapterA].stars = 3;
        u.mapUserChapter[kChapterB].chapterId = kChapterB;
        u.mapUserChapter[kChapterB].stars = 2;
    }
    void TearDown() override { userLocalData.initData(); }

    // These rows are members, so they exist before SetUp runs and are put back after TearDown.
    TableRow<std::map<int, tagItemData>> q4{dataDispatcher.itemTable, kQuality4, itemRow(kQuality4, 4)};
    TableRow<std::map<int, tagItemData>> q5{dataDispatcher.itemTable, kQuality5, itemRow(kQuality5, 5)};
    TableRow<std::map<int, tagItemData>> stone{dataDispatcher.itemTable, kStone, itemRow(kStone, 1)};
    TableRow<std::map<int, tagChapterData>> chapterA{dataDispatcher.chapterTable, kChapterA, chapterRow(kChapterA)};
    TableRow<std::map<int, tagChapterData>> chapterB{dataDispatcher.chapterTable, kChapterB, chapterRow(kChapterB)};
    NetDispatcher net;
    nettest::Recorder rec;
};

tagTaskData taskRow(int id, int taskClass, int countType, int node, int value) {
    tagTaskData r;
    r.ID = id;
    r.TaskClass = taskClass;
    r.TaskCountType = countType;
    r.TaskNode = node;
    r.TaskValue = value;
    return r;
}

constexpr int kTaskId = 95001;
// No case expects 42 as a computed progress, so finding it afterwards proves that nothing was
// written.
constexpr int32_t kUntouched = 42;

}  // namespace

TEST_F(TaskChecks, ProgressFollowsTheRuleOfTheTaskClass) {
    struct Case {
        int taskClass, countType, node, value, target;
        int32_t progress;   // expected afterwards (kUntouched: not written)
        bool announced;
        const char* what;
    };
    // Finishing is not simply progress against target. In class 8 with an item id, the target is
    // the plus level and progress is 1 or 0: target 9 gives progress 1 and is announced, while an
    // unknown id with target 0 gives progress 0 and is not.
    const Case cases[] = {
        {2, 1, 2, kStone, 5, 7, true, "items of one id, over two stacks"},
        {2, 1, 2, kStone, 8, 7, false, "not enough items"},
        {2, 1, 4, 0, 3, 3, true, "every piece of equipment"},
        {2, 1, 9, 0, 1, 0, false, "another node counts nothing"},
        {2, 2, 2, kStone, 5, kUntouched, false, "count type other than 1"},
        {4, 1, 4, 0, 3, 2, false, "two of quality 4 against 3"},
        {4, 1, 4, 0, 2, 2, true, "two of quality 4 against 2"},
        {4, 1, 2, kStone, 7, 7, true, "items of one id"},
        {4, 0, 4, 0, 1, kUntouched, false, "count type 0"},
        {5, 1, 4, 0, 1, 1, true, "one of quality 5"},
        {5, 1, 2, kStone, 9, 7, false, "items of one id"},
        {5, 3, 4, 0, 1, kUntouched, false, "count type 3"},
        {8, 1, 0, 0, 9, 9, true, "highest plus level reaches 9"},
        {8, 1, 0, 0, 10, 9, false, "highest plus level short of 10"},
        {8, 1, 0, kQuality4, 9, 1, true, "one item of that id at plus 9"},
        {8, 1, 0, kQuality4, 10, 0, false, "no item of that id at plus 10"},
        {8, 1, 0, kStone, 1, 0, false, "items of that id all below the target"},
        {8, 1, 0, 99999, 0, 0, false, "no item of that id at all"},
        {8, 2, 0, 0, 1, kUntouched, false, "count type 2"},
        {13, 0, 0, 0, 2, 2, true, "two pets on the seats"},
        {13, 7, 0, 0, 3, 2, false, "three pets wanted; count type does not matter"},
        {29, 0, 1, kChapterA, 3, 3, true, "stars of one chapter"},
        {29, 0, 5, kBigMap, 5, 5, true, "stars of a big chapter"},
        {29, 0, 5, kBigMap, 6, 5, false, "stars of a big chapter, short"},
        {29, 0, 2, kBigMap, 1, kUntouched, false, "another node"},
        {7, 1, 2, kStone, 1, kUntouched, false, "a class without a rule"},
    };
    for (const auto& c : cases) {
        TableRow<std::map<int, tagTaskData>> row(dataDispatcher.taskTable, kTaskId,
                                                 taskRow(kTaskId, c.taskClass, c.countType, c.node, c.value));
        tagUserTask task{kTaskId, 1, c.target, kUntouched, 0};
        rec.posts.clear();
        net.CheckSingleTask(&task);
        EXPECT_EQ(task.progress, c.progress) << c.what;
        // Must be an ASSERT: without a post, the lookup below would have no valid index into the
        // posts.
        ASSERT_EQ(rec.count(kFinished), c.announced ? 1u : 0u) << c.what;
        if (c.announced) {
            EXPECT_EQ(rec.posts[rec.indexOf(kFinished)].value, kTaskId) << c.what;
        }
    }
}

// The item list still holds a piece at plus 9, yet progress is 0, so this class reads the worn
// equipment. Target 0 is met by 0 and announced, target 1 is not.
TEST_F(TaskChecks, StrengtheningTaskWithoutEquipment) {
    userLocalData.vUserEquip.clear();
    for (int target : {0, 1}) {
        TableRow<std::map<int, tagTaskData>> row(dataDispatcher.taskTable, kTaskId, taskRow(kTaskId, 8, 1, 0, 0));
        tagUserTask task{kTaskId, 1, target, kUntouched, 0};
        rec.posts.clear();
        net.CheckSingleTask(&task);
        EXPECT_EQ(task.progress, 0);
        EXPECT_EQ(rec.count(kFinished), target == 0 ? 1u : 0u) << target;
    }
}

TEST_F(TaskChecks, TaskWithoutARowOrWithoutARecordIsLeftAlone) {
    tagUserTask task{kTaskId + 1, 1, 1, kUntouched, 0};
    net.CheckSingleTask(&task);
    net.CheckSingleTask(nullptr);
    EXPECT_EQ(task.progress, kUntouched);
    EXPECT_EQ(rec.count(kFinished), 0u);
}

// Rows and records go in with the highest id first, so the expected order comes from the keys and
// not from insertion. Two walks give four announcements, as a finished task is announced again on
// the second walk.
TEST_F(TaskChecks, AllTasksAreCheckedInKeyOrderAndFinishedOnesAnnouncedEachTime) {
    TableRow<std::map<int, tagTaskData>> a(dataDispatcher.taskTable, kTaskId + 2, taskRow(kTaskId + 2, 13, 0, 0, 0));
    TableRow<std::map<int, tagTaskData>> b(dataDispatcher.taskTable, kTaskId, taskRow(kTaskId, 2, 1, 2, kStone));
    TableRow<std::map<int, tagTaskData>> c(dataDispatcher.taskTable, kTaskId + 1, taskRow(kTaskId + 1, 2, 1, 2, kStone));
    userLocalData.mapUserTask[kTaskId + 2] = tagUserTask{kTaskId + 2, 1, 1, 0, 0};
    userLocalData.mapUserTask[kTaskId] = tagUserTask{kTaskId, 1, 5, 0, 0};
    userLocalData.mapUserTask[kTaskId + 1] = tagUserTask{kTaskId + 1, 1, 50, 0, 0};
    net.CheckAllTask();
    net.CheckAllTask();
    std::vector<int64_t> announced;
    for (const auto& p : rec.posts)
        if (p.name == kFinished) announced.push_back(p.value);
    EXPECT_EQ(announced, (std::vector<int64_t>{kTaskId, kTaskId + 2, kTaskId, kTaskId + 2}));
    // An unfinished task still gets its progress stored: 7 of 50.
    EXPECT_EQ(userLocalData.mapUserTask.at(kTaskId + 1).progress, 7);
    EXPECT_EQ(userLocalData.mapUserTask.at(kTaskId + 2).progress, 2);
}

// The first announcement erases the middle task while the walk is under way. The walk has to skip
// that task and still reach the last one, which makes two calls and leaves two records.
TEST_F(TaskChecks, AnObserverThatErasesTasksDuringTheWalkIsSafe) {
    for (int i = 0; i < 3; ++i) {
        dataDispatcher.taskTable[kTaskId + i] = taskRow(kTaskId + i, 13, 0, 0, 0);
        userLocalData.mapUserTask[kTaskId + i] = tagUserTask{kTaskId + i, 1, 1, 0, 0};
    }
    int calls = 0;
    engine::NotificationCenter::instance().addObserver(this, kFinished, [&](const engine::Payload&) {
        ++calls;
        userLocalData.mapUserTask.erase(kTaskId + 1);   // the screen drops a task it shows
    });
    net.CheckAllTask();
    // The observer holds a reference to the local counter, so it has to go before the test
    // returns.
    engine::NotificationCenter::instance().removeAllObservers(this);
    for (int i = 0; i < 3; ++i) dataDispatcher.taskTable.erase(kTaskId + i);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(userLocalData.mapUserTask.size(), 2u);
}
