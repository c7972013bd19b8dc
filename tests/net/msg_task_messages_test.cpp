// Task, shop, upgrade and gift replies, fed as frames written by hand, checked against the
// player state and the notifications.
#include <gtest/gtest.h>

#include <string>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "net/ResultObjects.h"
#include "msg_friend_task_support.h"

using socialtest::Msg;
using socialtest::Posts;

namespace {

// Feeds hand-built reply frames to the handlers and compares what they leave behind: the task and
// shop maps and the daily count in userLocalData, and the notifications posted. The helpers lay
// out single records, and a list is fed as a head with its count followed by one frame per record.
// Where a notification carries an object, the test adds its own observer to unpack it.
constexpr const char* kTasksLoaded = "NOTIFICATIONUSERTASKRESULT";
constexpr const char* kFinished = "NOTIFICATIONTASKFINISHED";
constexpr const char* kShopData = "NOTIFICATIONSHOPDATARESULT";

// Task records of types 20342, 20343 and 20345 share this layout. The 64-bit expiry starts at byte
// 16 and ends the 24-byte frame.
Msg task(int type, int32_t id, int taskClass, int32_t target, int32_t progress, int64_t expire = 0) {
    return Msg(type, 24).i32(2, id).i16(6, taskClass).i32(8, target).i32(12, progress).i64(16, expire);
}

// Eight offers of 8 bytes start at byte 4, so offer 7 begins at 60 and the tail at 68. Store ids
// count up from firstStore and the bought marks alternate, so an offer read from the wrong slot
// shows.
Msg shop(int shopType, uint32_t firstStore) {
    Msg s(20365, 90);
    s.i16(2, 0x7777);   // bytes 2 and 3 are not read
    for (int i = 0; i < 8; ++i) s.i32(4 + 8 * i, firstStore + i).i32(8 + 8 * i, i % 2);
    return s.i32(68, 11).i32(72, 12).i32(76, 50).i16(80, shopType).i32(82, 2).i32(86, 10);
}

// The frame has room for five ids, 4 + 5 x 4 = 24 bytes. The count n is written apart from them,
// so a test can announce more or fewer than it supplies.
Msg removed(int n, std::initializer_list<int32_t> ids) {
    Msg p(20348, 24);
    p.i16(2, n);
    int i = 0;
    for (int32_t id : ids) p.i32(4 + 4 * i++, id);
    return p;
}

class TaskMessages : public socialtest::MessageFixture {
protected:
    void TearDown() override {
        // The task table outlives the test, so a row left behind would be visible to later tests.
        for (int id : addedTasks) dataDispatcher.taskTable.erase(id);
        MessageFixture::TearDown();
    }
    void taskRow(int id, int taskClass, int countType, int node, int value) {
        tagTaskData row;
        row.ID = id;
        row.TaskClass = taskClass;
        row.TaskCountType = countType;
        row.TaskNode = node;
        row.TaskValue = value;
        dataDispatcher.taskTable[id] = row;
        addedTasks.push_back(id);
    }
    std::vector<int> addedTasks;
};

}  // namespace

// ---------------------------------------------------------------- tasks

TEST_F(TaskMessages, TaskListCompletesAtTheAnnouncedCount) {
    feed(Msg(20341, 6).i32(2, 0));
    EXPECT_EQ(posted(), (Posts{{kTasksLoaded, 0}}));

    clearPosts();
    // Two records are announced. The map holds 1 entry after task 101, still 1 after its repeat
    // and 2 after task 102; counting frames instead would announce the list one frame early.
    feed({Msg(20341, 6).i32(2, 2), task(20342, 101, 1, 5, 1, 7000000000LL)});
    EXPECT_TRUE(posted().empty());
    feed(task(20342, 101, 1, 9, 9));   // a repeat keeps the stored record and counts on the map's size
    EXPECT_TRUE(posted().empty());
    feed(task(20342, 102, 3, 1, 0));
    EXPECT_EQ(posted(), (Posts{{kTasksLoaded, 0}}));
    // Target 5 and progress 1 come from the first frame, not the repeat's 9 and 9. The expiry does
    // not fit in 32 bits, so a four-byte read would fail here.
    const tagUserTask& t = userLocalData.mapUserTask.at(101);
    EXPECT_EQ(t.taskClass, 1);
    EXPECT_EQ(t.target, 5);
    EXPECT_EQ(t.progress, 1);
    EXPECT_EQ(t.expireTime, 7000000000LL);
    EXPECT_EQ(userLocalData.dailyTaskOwned, 1);
}

// The daily count follows new map entries, not frames: 201 arrives twice as a list entry and once
// as a new task, yet counts once.
TEST_F(TaskMessages, RepeatedDailyTaskIsCountedOnce) {
    feed({Msg(20341, 6).i32(2, 3), task(20342, 201, 3, 1, 0), task(20342, 201, 3, 1, 0)});
    feed(task(20343, 201, 3, 1, 0));
    EXPECT_EQ(userLocalData.mapUserTask.size(), 1u);
    EXPECT_EQ(userLocalData.dailyTaskOwned, 1);
    feed(task(20343, 202, 3, 1, 0));
    EXPECT_EQ(userLocalData.dailyTaskOwned, 2);
}

TEST_F(TaskMessages, NewTaskIsCheckedAgainstThePlayerBeforeItIsAnnounced) {
    // The row ties task 301 to item 3001. The player holds 7, so progress rises from the frame's 0
    // to 7, past the target of 5 and not capped, and the finished notice precedes the added one.
    taskRow(301, 2, 1, 2, 3001);
    tagUserItem stones;
    stones.itemId = 3001;
    stones.amount = 7;
    userLocalData.vUserItem.push_back(stones);
    feed(task(20343, 301, 2, 5, 0));
    EXPECT_EQ(posted(), (Posts{{kFinished, 301}, {"NOTIFICATIONADDUSERTASK", 0}}));
    EXPECT_EQ(userLocalData.mapUserTask.at(301).progress, 7);

    clearPosts();
    feed(task(20343, 302, 2, 5, 0));   // no task.csv row: left as it came
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONADDUSERTASK", 0}}));
    EXPECT_EQ(userLocalData.mapUserTask.at(302).progress, 0);
}

// The cases run in order on one entry, so the checks after the loop see the third case, 6 of 4.
// Task 402 has reached its target but has no entry, so it neither posts nor gets one.
TEST_F(TaskMessages, ChangedTaskIsOverwrittenAndAnnouncedWhenFinished) {
    userLocalData.mapUserTask[401] = tagUserTask{401, 1, 5, 0, 0};
    struct Case {
        int32_t id, target, progress;
        Posts posts;
    };
    const Case cases[] = {
        {401, 5, 3, {}},                  // silent update
        {401, 5, 5, {{kFinished, 401}}},  // at the target
        {401, 4, 6, {{kFinished, 401}}},
        {402, 1, 1, {}},                  // not in the map
    };
    for (const auto& c : cases) {
        clearPosts();
        feed(task(20345, c.id, 2, c.target, c.progress, 123));
        EXPECT_EQ(posted(), c.posts) << c.progress;
    }
    const tagUserTask& t = userLocalData.mapUserTask.at(401);
    EXPECT_EQ(t.taskClass, 2);
    EXPECT_EQ(t.target, 4);
    EXPECT_EQ(t.progress, 6);
    EXPECT_EQ(t.expireTime, 123);
    EXPECT_EQ(userLocalData.mapUserTask.count(402), 0u);
}

// Class 3 marks the daily tasks, here 501 and 503, and only erasing those lowers the count:
// removing 501 and 502 takes it from 2 to 1. The notice is posted even when nothing was erased.
TEST_F(TaskMessages, RemovedDailyTasksAreErasedAndUncounted) {
    struct Case {
        Msg message;
        bool raw;
        std::vector<unsigned> left;
        int dailyOwned;
    };
    // The frame cut to 4 + 4 x 2 = 12 bytes announces five ids but carries two, so the handler has
    // to bound the count by the length too.
    const Case cases[] = {
        {removed(2, {501, 502}), false, {503, 504}, 1},
        {removed(0, {501, 502}), false, {501, 502, 503, 504}, 2},
        {removed(-3, {501}), false, {501, 502, 503, 504}, 2},
        {removed(9, {501, 502, 503, 504, 505}), false, {}, 0},        // at most five ids
        {removed(5, {501, 502, 503}).resize(4 + 4 * 2), true, {503, 504}, 1},   // only the ids that arrived
        {removed(1, {999}), false, {501, 502, 503, 504}, 2},
    };
    for (const auto& c : cases) {
        userLocalData.mapUserTask.clear();
        userLocalData.mapUserTask[501] = tagUserTask{501, 3, 1, 0, 0};
        userLocalData.mapUserTask[502] = tagUserTask{502, 1, 1, 0, 0};
        userLocalData.mapUserTask[503] = tagUserTask{503, 3, 1, 0, 0};
        userLocalData.mapUserTask[504] = tagUserTask{504, 1, 1, 0, 0};
        userLocalData.dailyTaskOwned = 2;
        clearPosts();
        if (c.raw) feedRaw(c.message);
        else feed(c.message);
        EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONREMOVEDAYTASK", 0}}));
        std::vector<unsigned> left;
        for (const auto& entry : userLocalData.mapUserTask) left.push_back(entry.first);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(userLocalData.dailyTaskOwned, c.dailyOwned);
    }
}

// Result 0 erases task 601 and result 2 keeps 602. The daily count stays at 2 although 601 is of
// class 3, so lowering it in this handler too would count the task off twice.
TEST_F(TaskMessages, CommitResultErasesTheTaskOnlyWhenDone) {
    userLocalData.mapUserTask[601] = tagUserTask{601, 3, 1, 1, 0};
    userLocalData.mapUserTask[602] = tagUserTask{602, 3, 1, 1, 0};
    userLocalData.dailyTaskOwned = 2;
    std::vector<std::pair<int, int>> seen;
    engine::NotificationCenter::instance().addObserver(this, "NOTIFICATIONCOMMITTASKRESULT", [&](const engine::Payload& p) {
        auto* r = p.as<TaskResult>();
        ASSERT_NE(r, nullptr);
        seen.emplace_back(r->getTaskId(), r->getResult());
    });
    feed({Msg(20347, 8).i16(2, 0).i32(4, 601), Msg(20347, 8).i16(2, 2).i32(4, 602)});
    // The observer holds a reference to the local vector, so it must be gone before the test
    // returns.
    engine::NotificationCenter::instance().removeAllObservers(this);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{601, 0}, {602, 2}}));
    EXPECT_EQ(userLocalData.mapUserTask.count(601), 0u);
    EXPECT_EQ(userLocalData.mapUserTask.count(602), 1u);
    EXPECT_EQ(userLocalData.dailyTaskOwned, 2) << "the task window lowers it";
}

// ---------------------------------------------------------------- shops

TEST_F(TaskMessages, ShopRecordIsDecodedAndKeyedByItsType) {
    feed({Msg(20364, 4).i16(2, 1), shop(2, 9001)});
    EXPECT_EQ(posted(), (Posts{{kShopData, 0}}));
    ASSERT_EQ(userLocalData.mapUserShopData.count(2), 1u);
    const tagUserShopData& s = userLocalData.mapUserShopData.at(2);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.offer[i].storeId, 9001u + i);
        EXPECT_EQ(s.offer[i].bought, static_cast<uint32_t>(i % 2));
    }
    EXPECT_EQ(s.spare1, 11u);
    EXPECT_EQ(s.spare2, 12u);
    EXPECT_EQ(s.refreshPrice, 50u);
    EXPECT_EQ(s.shopType, 2);
    EXPECT_EQ(s.refreshUsed, 2u);
    EXPECT_EQ(s.refreshMax, 10u);

    clearPosts();
    feed(Msg(20364, 4).i16(2, 0));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONSHOPCOMMONRESULT", 0}}));
}

// A new series replaces the map: shops 1 and 2 followed by 1 and 3 leave two entries, where
// merging would leave three. Four records make two posts, one per series.
TEST_F(TaskMessages, TwoCleanSeriesLeaveExactlyTheSecond) {
    feed({Msg(20364, 4).i16(2, 2), shop(1, 100), shop(2, 200)});
    feed({Msg(20364, 4).i16(2, 2), shop(1, 300), shop(3, 400)});
    ASSERT_EQ(userLocalData.mapUserShopData.size(), 2u);
    EXPECT_EQ(userLocalData.mapUserShopData.at(1).offer[0].storeId, 300u);
    EXPECT_EQ(userLocalData.mapUserShopData.at(3).offer[0].storeId, 400u);
    EXPECT_EQ(rec.count(kShopData), 2u);
}

// The second frame comes without a new head, yet it must replace shop 1 and post again.
TEST_F(TaskMessages, ARefreshedSingleShopIsAnnouncedEachTime) {
    feed({Msg(20364, 4).i16(2, 1), shop(1, 100)});
    feed(shop(1, 110));
    EXPECT_EQ(rec.count(kShopData), 2u);
    EXPECT_EQ(userLocalData.mapUserShopData.at(1).offer[0].storeId, 110u);
}

// ---------------------------------------------------------------- status and result replies

TEST_F(TaskMessages, StatusRepliesPostTheirStatus) {
    struct Case {
        int type;
        size_t size, offset;
        const char* name;
    };
    // Eight-byte replies hold the 16-bit status at byte 6 and four-byte replies at byte 2. It is
    // signed: read as unsigned, -2 would arrive as 65534.
    const Case cases[] = {
        {20361, 8, 6, "NOTIFICATIONBUYITEMRESULT"},    {20401, 8, 6, "NOTIFICATIONSTARLEVELRESULT"},
        {20441, 4, 2, "NOTIFICATIONGUIDESETSTEPRESULT"}, {20443, 4, 2, "NOTIFICATIONGUIDEGETPETRESULT"},
        {20463, 8, 6, "NOTIFICATIONBUYGIFTPACKRESULT"}, {20465, 4, 2, "NOTIFICATIONPAYAWARDRESULT"},
        {20467, 4, 2, "NOTIFICATIONBUYVITALITYRESULT"}, {20469, 4, 2, "NOTIFICATIONBUYKNAPSACKRESULT"},
        {20471, 4, 2, "NOTIFICATIONBUYARENARESULT"},    {20481, 4, 2, "NOTIFICATIONTYROGETRESULT"},
        {20483, 4, 2, "NOTIFICATIONTOMORROWRESULT"},
    };
    for (const auto& c : cases) {
        for (int status : {0, 3, -2}) {
            clearPosts();
            Msg p(c.type, c.size);
            if (c.offset == 6) p.i32(2, 0x55555555);   // bytes 2 to 5 are not read
            feed(p.i16(c.offset, status));
            EXPECT_EQ(posted(), (Posts{{c.name, status}})) << c.type;
        }
        clearPosts();
        feedRaw(Msg(c.type, c.size).resize(c.offset + 1));
        EXPECT_TRUE(posted().empty()) << c.type << " short";
    }
}

// These results arrive as objects, so observers unpack them. One that is not called leaves its
// vector empty, which the comparisons at the end catch.
TEST_F(TaskMessages, SynthesisAndExchangeResultsCarryTheirValues) {
    std::vector<int> synthesis, exchange;
    auto& center = engine::NotificationCenter::instance();
    center.addObserver(this, "NOTIFICATIONSYNTHESISRESULT", [&](const engine::Payload& p) {
        auto* r = p.as<SynthesisResult>();
        ASSERT_NE(r, nullptr);
        synthesis = {r->value, r->result};
    });
    center.addObserver(this, "NOTIFICATIONEXCHANGERESULT", [&](const engine::Payload& p) {
        auto* r = p.as<ExchangeResult>();
        ASSERT_NE(r, nullptr);
        exchange = {r->firstValue, r->secondValue, r->result};
    });
    feed({Msg(20381, 8).i32(2, 40017).i16(6, 4), Msg(20421, 10).i32(2, 3).i16(6, -2).i16(8, 1)});
    center.removeAllObservers(this);
    EXPECT_EQ(synthesis, (std::vector<int>{40017, 4}));
    EXPECT_EQ(exchange, (std::vector<int>{3, -2, 1}));
}

// The frames are cut below what their handlers need, some by a single byte, such as 89 of 90.
// Several name the stored task 701, so a handler that acted before checking the length would erase
// it or set its progress to 1. A removal may lack ids, but at 3 bytes even its count is
// incomplete.
TEST_F(TaskMessages, ShortPayloadsAreDroppedWithoutChangingAnything) {
    userLocalData.mapUserTask[701] = tagUserTask{701, 3, 1, 0, 0};
    userLocalData.dailyTaskOwned = 1;
    const Msg cases[] = {
        Msg(20341, 6).i32(2, 0).resize(5),
        task(20342, 702, 3, 1, 0).resize(23),
        task(20343, 702, 3, 1, 0).resize(10),
        task(20345, 701, 3, 1, 1).resize(23),
        removed(1, {701}).resize(3),
        Msg(20347, 8).i32(4, 701).resize(7),
        Msg(20364, 4).resize(3),
        shop(1, 100).resize(89),
        Msg(20381, 8).resize(7),
        Msg(20421, 10).resize(9),
    };
    for (const auto& c : cases) {
        clearPosts();
        feedRaw(c);
        EXPECT_TRUE(posted().empty()) << c.type();
    }
    ASSERT_EQ(userLocalData.mapUserTask.size(), 1u);
    EXPECT_EQ(userLocalData.mapUserTask.at(701).progress, 0);
    EXPECT_EQ(userLocalData.dailyTaskOwned, 1);
    EXPECT_TRUE(userLocalData.mapUserShopData.empty());
}
