/*
 * Sets up items, task rows and progress, calls the task checks of the user state and compares two
 * results: the progress stored in the map and the finished or unfinished notices posted meanwhile.
 * give puts a task in the user's map and addTask its row in the table; changeTaskItem needs both
 * to count anything. A PostLog is opened before the calls whose notices it should hold.
 */
#include "user_fixture.h"

using namespace usertest;

namespace {
constexpr char kDone[] = "NOTIFICATIONTASKFINISHED";
constexpr char kUndone[] = "NOTIFICATIONTASKDIDNOTFINISHED";

class TaskRules : public UserStateTest {
protected:
    void SetUp() override {
        UserStateTest::SetUp();
        addItem(501, 2);             // a material
        addItem(601, 1, 1, 1, 4);    // quality 4 equipment
        addItem(602, 1, 1, 1, 5);    // quality 5 equipment
        addItem(603, 2, 0, 0, 5);    // quality 5 but not equipment
    }
    // Replaces a task already stored under the id. The reference is to the map's own entry, so it
    // shows later changes and is dead once that entry is erased.
    tagUserTask& give(int taskId, int target, int progress = 0) {
        tagUserTask t;
        t.taskId = taskId;
        t.target = target;
        t.progress = progress;
        return user.mapUserTask[taskId] = t;
    }
};

// The first three are the arguments of one call, the rest its outcome. done and undone count the
// notices of that call alone, not a running total.
struct Step { int itemId, count, value; int progress; int done, undone; };
struct TaskCase {
    const char* what;
    int taskClass, node, taskValue, countType, target;
    std::vector<Step> steps;  // each call and what follows it
};
}  // namespace

TEST_F(TaskRules, ChangeTaskItemPerClass) {
    // Steps of a case build on each other. In the first, with target 3, a foreign item leaves the
    // progress at 2 without a notice, while falling from 4 to 2 posts the unfinished one. Class 5
    // adds 1 even for a count of 9; class 8 stores the value 31 itself, not the target 30.
    const TaskCase cases[] = {
        {"class 2 node 2 counts only its item", 2, 2, 501, 1, 3,
         {{501, 2, 0, 2, 0, 0}, {999, 5, 0, 2, 0, 0}, {501, 1, 0, 3, 1, 0},
          {501, 1, 0, 4, 1, 0},   // posts again while finished
          {501, -2, 0, 2, 0, 1},  // spent below the target
          {0, 5, 0, 2, 0, 0}}},   // no item: nothing
        {"class 2 node 4 counts every item", 2, 4, 0, 1, 3, {{501, 2, 0, 2, 0, 0}, {603, 1, 0, 3, 1, 0}}},
        {"class 2 needs count type 1", 2, 4, 0, 2, 1, {{501, 5, 0, 0, 0, 0}}},
        {"class 4: quality 4 equipment", 4, 0, 0, 1, 2,
         {{601, 1, 0, 1, 0, 0}, {602, 1, 0, 1, 0, 0}, {601, 1, 0, 2, 1, 0}, {501, 1, 0, 2, 1, 0},
          {777, 1, 0, 2, 0, 0}}},  // an unknown item: nothing at all
        {"class 5: one per quality 5 equipment", 5, 0, 0, 1, 2,
         {{602, 9, 0, 1, 0, 0}, {603, 1, 0, 1, 0, 0}, {602, 1, 0, 2, 1, 0}, {601, 1, 0, 2, 1, 0}}},
        {"class 8: a value reaching the target", 8, 0, 0, 1, 30, {{0, 0, 29, 0, 0, 0}, {0, 0, 31, 31, 1, 0}}},
        {"other classes change nothing", 7, 0, 0, 1, 1, {{501, 5, 9, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        user.mapUserTask.clear();
        dataDispatcher.taskTable.clear();
        addTask(1, c.taskClass, c.node, c.taskValue, c.countType);
        give(1, c.target);
        int n = 0;
        for (const auto& s : c.steps) {
            PostLog log;
            user.changeTaskItem(s.itemId, s.count, s.value);
            EXPECT_EQ(user.mapUserTask[1].progress, s.progress) << c.what << ", step " << n;
            EXPECT_EQ(log.count(kDone), s.done) << c.what << ", step " << n;
            EXPECT_EQ(log.count(kUndone), s.undone) << c.what << ", step " << n;
            for (const auto& p : log.posts) EXPECT_EQ(p.second, 1) << "the object is the task id";
            ++n;
        }
    }
}

TEST_F(TaskRules, SeatAndStarClasses) {
    addTask(13, 13);
    addTask(29, 29, 1, 101);  // stars of chapter 101
    addTask(30, 29, 5, 1);    // stars of big map 1
    give(13, 2);
    give(29, 3);
    give(30, 4);
    addChapter(101, 1, 1);
    addChapter(102, 1, 1);

    user.warSeat.seat[0] = 5;
    PostLog first;
    // These classes are recounted from the seats and chapter records, so a call with item, count
    // and value all 0 still updates them.
    user.changeTaskItem(0, 0, 0);
    EXPECT_EQ(user.mapUserTask[13].progress, 1);
    EXPECT_EQ(user.mapUserTask[29].progress, 0) << "no record of chapter 101: unchanged";
    EXPECT_EQ(user.mapUserTask[30].progress, 0);
    EXPECT_EQ(first.count(kDone), 0);

    user.warSeat.seat[4] = 6;
    user.mapUserChapter[101] = record(101, 3);
    user.mapUserChapter[102] = record(102, 1);
    PostLog second;
    user.changeTaskItem(0, 0, 0);
    EXPECT_EQ(user.mapUserTask[13].progress, 2);
    EXPECT_EQ(user.mapUserTask[29].progress, 3);
    // Both chapters belong to big map 1, so their 3 and 1 stars add up to 4.
    EXPECT_EQ(user.mapUserTask[30].progress, 4);
    EXPECT_EQ(second.count(kDone), 3);
}

TEST_F(TaskRules, TaskWithoutRowIsSkipped) {
    give(42, 1);
    PostLog log;
    user.changeTaskItem(501, 5, 5);
    EXPECT_EQ(user.mapUserTask[42].progress, 0);
    EXPECT_TRUE(log.posts.empty());
}

TEST_F(TaskRules, ObserverMayRemoveTasksWhileTheyArePosted) {
    for (int id = 1; id <= 4; ++id) {
        addTask(id, 2, 4, 0, 1);
        give(id, 1);
    }
    int seen = 0;
    int target = 0;
    // The address of target serves only as the observer's identity. Task 4 is erased at the first
    // notice, yet four notices are due, so the tasks to post cannot be read from the live map
    // while posting.
    engine::NotificationCenter::instance().addObserver(&target, kDone, [&](const engine::Payload& p) {
        ++seen;
        user.mapUserTask.erase(static_cast<unsigned>(p.asInteger()));  // the task window commits it
        user.mapUserTask.erase(4);
    });
    user.changeTaskItem(501, 1, 0);
    // The centre is a singleton and the lambda refers to locals of this test, so it has to be
    // taken out before they end.
    engine::NotificationCenter::instance().removeAllObservers(&target);
    EXPECT_EQ(seen, 4);
    EXPECT_TRUE(user.mapUserTask.empty());
}

TEST_F(TaskRules, DirectChecks) {
    tagUserTask& t = give(9, 2);
    user.warSeat.seat[1] = 3;
    PostLog log;
    user.checkFightPet(t, 2);
    EXPECT_EQ(t.progress, 1);
    user.warSeat.seat[2] = 4;
    user.checkFightPet(t, 2);
    EXPECT_EQ(t.progress, 2);
    EXPECT_EQ(log.count(kDone), 1);

    addChapter(101, 1, 1);
    user.checkTaskBigChapterStar(101, 1, t);
    EXPECT_EQ(t.progress, 2) << "no record leaves progress";
    user.mapUserChapter[101] = record(101, 1);
    user.checkTaskBigChapterStar(101, 1, t);
    // The star count replaces the 2 left by the seats, although it is lower: progress is set here,
    // not raised.
    EXPECT_EQ(t.progress, 1);
    user.checkTaskChapterStar(1, 2, t);
    EXPECT_EQ(t.progress, 1);
    EXPECT_EQ(log.count(kDone), 2);
}
