/*
 * Gives the player-state tests a known world: empty configuration tables, a settable clock and a
 * fresh UserLocalData for each test. The tables sit in the global dataDispatcher, so UserStateTest
 * clears them on both sides of a test and the add helpers write rows straight into them. PostLog
 * records notifications for as long as it is in scope.
 */
#pragma once
// Small configuration tables for the player-state rules, and a clock the test sets.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"

namespace usertest {

inline int64_t gNow = 1'800'000'000;
// Reads gNow at each call, so a test moves time by assigning to it.
inline int64_t testClock() { return gNow; }

// Clears every table this file fills, before and after each test.
inline void clearTables() {
    dataDispatcher.itemTable.clear();
    dataDispatcher.petTable.clear();
    dataDispatcher.chapterTable.clear();
    dataDispatcher.bigChapterTable.clear();
    dataDispatcher.taskTable.clear();
    dataDispatcher.vipTable.clear();
    dataDispatcher.levelExperienceTable.clear();
    dataDispatcher.openLevelTable.clear();
    dataDispatcher.fuseGoldTable.clear();
    dataDispatcher.strengthenGoldTable.clear();
}

// Returns the row inside the table, so a caller can set further fields on it; the reference is
// dead once the table is cleared. Adding the same id again overwrites the whole row.
inline tagItemData& addItem(int id, int type, int seat = 0, int level = 0, int quality = 0) {
    tagItemData row;
    row.ID = id;
    row.Type = type;
    row.Seat = seat;
    row.Level = level;
    row.Quality = quality;
    return dataDispatcher.itemTable[id] = row;
}

inline tagChapterData& addChapter(int id, int bigMap, int group, int difficulty = 0, int level = 0) {
    tagChapterData row;
    row.ID = id;
    row.BigMapID = bigMap;
    row.ChapterGroup = group;
    row.DifficultyType = difficulty;
    row.Level = level;
    return dataDispatcher.chapterTable[id] = row;
}

inline void addBigChapter(int id) {
    tagBigChapterData row;
    row.ID = id;
    dataDispatcher.bigChapterTable[id] = row;
}

inline void addVip(unsigned vip, int knapsack, int friends, int vitality) {
    tagVipData row;
    row.VIP = static_cast<int>(vip);
    row.KnapsackAmount = knapsack;
    row.FriendAmount = friends;
    row.Vitality = vitality;
    dataDispatcher.vipTable[vip] = row;
}

inline tagTaskData& addTask(int id, int taskClass, int node = 0, int value = 0, int countType = 1) {
    tagTaskData row;
    row.ID = id;
    row.TaskClass = taskClass;
    row.TaskNode = node;
    row.TaskValue = value;
    row.TaskCountType = countType;
    return dataDispatcher.taskTable[id] = row;
}

// Builds the record without storing it; the caller puts it into the player's state.
inline tagUserChapter record(int chapterId, int stars) {
    tagUserChapter r;
    r.chapterId = chapterId;
    r.stars = stars;
    return r;
}

// Every post of the notification centre while it lives.
class PostLog {
public:
    PostLog() {
        // The listener holds this object's address, so the log has to stay where it was
        // constructed, and the destructor has to unregister it before that address goes stale.
        id_ = engine::NotificationCenter::instance().addPostListener(
            [this](const std::string& name, const engine::Payload& p) { posts.emplace_back(name, p.asInteger(-999)); });
    }
    ~PostLog() { engine::NotificationCenter::instance().removePostListener(id_); }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& p : posts) n += p.first == name;
        return n;
    }
    std::vector<std::pair<std::string, int64_t>> posts;

private:
    int id_ = 0;
};

class UserStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearTables();
        // The clock is a global too, so a test that moved it would otherwise pass its time on to
        // the next.
        gNow = 1'800'000'000;
        UserLocalData::setLocalClock(&testClock);
    }
    void TearDown() override {
        UserLocalData::setLocalClock(nullptr);
        clearTables();
    }
    // Constructed with the fixture, so its constructor runs before SetUp has cleared the tables
    // and set the clock.
    UserLocalData user;
};

}  // namespace usertest
