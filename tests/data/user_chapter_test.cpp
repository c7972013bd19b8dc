/*
 * Checks how chapter progress, unlocking and star counts are worked out from a player's level and
 * records, against one small table of eight chapters on two big maps. The fixture fills the table
 * before each test; the test then sets the level and the records and compares what the user object
 * answers. Chapter records and big-chapter records are separate maps, and each helper replaces
 * only its own. Most tests run a list of cases on the same user object, so state a case does not
 * set carries over from the one before.
 */
#include "user_fixture.h"

using namespace usertest;

namespace {
// Big map 1: group 1 = 101, 102, 103 (101 needs level 1, 103 level 5), group 2 = 104, 105, and a hard
// chapter 111 in group 3. Big map 2: group 1 = 201, 202. Big chapters 1, 2, 3.
class ChapterRules : public UserStateTest {
protected:
    // Level 10 is above the 5 that 103 asks for, so its level gate stays open unless a test lowers
    // the level.
    void SetUp() override {
        UserStateTest::SetUp();
        addChapter(101, 1, 1, 0, 1);
        addChapter(102, 1, 1);
        addChapter(103, 1, 1, 0, 5);
        addChapter(104, 1, 2);
        addChapter(105, 1, 2);
        addChapter(111, 1, 3, 1);
        addChapter(201, 2, 1);
        addChapter(202, 2, 1);
        for (int id : {1, 2, 3}) addBigChapter(id);
        user.level = 10;
    }
    // Clears first, so a case never sees the chapters of the previous one. An id listed twice
    // keeps its last stars.
    void records(std::initializer_list<std::pair<int, int>> list) {
        user.mapUserChapter.clear();
        for (auto [id, stars] : list) user.mapUserChapter[id] = record(id, stars);
    }
    // State 1 stands for cleared; state 0 is a record that exists but is not cleared. The other
    // fields keep their defaults, so a star total set earlier is gone after this call.
    void bigRecords(std::initializer_list<std::pair<int, int>> list) {  // id, state
        user.mapUserBigChapter.clear();
        for (auto [id, state] : list) {
            tagUserBigChapter r;
            r.id = id;
            r.state = state;
            user.mapUserBigChapter[id] = r;
        }
    }
};

// "101:2" unlocked with two stars, "103:L" locked.
std::vector<std::string> shown(const std::vector<tagChapter>& list) {
    // A locked entry prints L in place of its stars, so stars from a record behind a gap do not
    // show up in the comparison.
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(std::to_string(e.chapter->ID) + ":" + (e.locked ? "L" : std::to_string(e.stars)));
    return out;
}

// Keeps list order and length, so a missing or extra big chapter fails the comparison too.
std::vector<bool> lockedBig(const std::vector<tagBigChapter>& list) {
    std::vector<bool> out;
    for (const auto& e : list) out.push_back(e.locked);
    return out;
}
}  // namespace

TEST_F(ChapterRules, GroupUnlocksUpToTheFirstChapterWithoutRecord) {
    struct Case { std::initializer_list<std::pair<int, int>> recs; std::vector<std::string> expect; };
    const Case cases[] = {
        {{}, {"101:0", "102:L", "103:L"}},
        {{{101, 3}}, {"101:3", "102:0", "103:L"}},
        {{{101, 2}, {103, 3}}, {"101:2", "102:0", "103:L"}},  // 103's record does not count after a gap
        {{{101, 1}, {102, 2}, {103, 3}}, {"101:1", "102:2", "103:3"}},
    };
    for (const auto& c : cases) {
        records(c.recs);
        EXPECT_EQ(shown(user.GetChapterDataGroup(1, 1)), c.expect);
    }
    EXPECT_TRUE(user.GetChapterDataGroup(9, 1).empty());
}

// This list runs across groups, unlike the single-group query. At level 5 with 101 and 102
// recorded, 103 is open with no stars and 104 of group 2 closes the list as its first locked
// entry; at level 4 the list already stops at 103. Passing false for the last argument leaves out
// that locked tail.
TEST_F(ChapterRules, MapListEndsAtTheFirstLockedChapter) {
    struct Case { const char* what; int level; std::initializer_list<std::pair<int, int>> recs; bool keepLast;
                  std::vector<std::string> expect; };
    const Case cases[] = {
        {"fresh player", 10, {}, true, {"101:0", "102:L"}},
        {"fresh player, last dropped", 10, {}, false, {"101:0"}},
        {"level too low for the first", 0, {}, true, {"101:L"}},
        {"a starred record opens the next", 10, {{101, 2}}, true, {"101:2", "102:0", "103:L"}},
        {"level gate on 103", 4, {{101, 2}, {102, 1}}, true, {"101:2", "102:1", "103:L"}},
        {"open 103 at level 5", 5, {{101, 2}, {102, 1}}, true, {"101:2", "102:1", "103:0", "104:L"}},
        {"hard chapters are not listed", 10, {{101, 1}, {102, 1}, {103, 1}, {104, 1}, {105, 1}}, true,
         {"101:1", "102:1", "103:1", "104:1", "105:1"}},
    };
    for (const auto& c : cases) {
        // Level and records are both set in each round, because either would otherwise leak in
        // from the previous case.
        user.level = c.level;
        records(c.recs);
        EXPECT_EQ(shown(user.GetChapterDataById(1, c.keepLast)), c.expect) << c.what;
    }
}

// A cleared chapter does not always open its neighbour: with 1 cleared and 3 merely recorded, 2
// stays locked. With only 1 cleared, 2 opens.
TEST_F(ChapterRules, BigChapterLocks) {
    struct Case { const char* what; std::initializer_list<std::pair<int, int>> recs; std::vector<bool> locked; };
    const Case cases[] = {
        {"no records: only the first", {}, {false, true, true}},
        {"first not cleared", {{1, 0}}, {false, true, true}},
        {"first cleared opens the second", {{1, 1}}, {false, false, true}},
        {"a record opens its own", {{1, 0}, {2, 0}}, {false, false, true}},
        {"a record opens only itself; the gap before it stays locked", {{1, 1}, {3, 0}}, {false, true, false}},
        {"the highest cleared opens the next", {{1, 1}, {2, 1}}, {false, false, false}},
    };
    for (const auto& c : cases) {
        bigRecords(c.recs);
        EXPECT_EQ(lockedBig(user.GetBigChapterData()), c.locked) << c.what;
    }
}

TEST_F(ChapterRules, StarsAndTheBigChapterToFight) {
    // Map 1 has 3 + 2 stars in group 1 and 1 in group 2, so 6 in all; the 3 stars of 201 belong to
    // map 2 and must not be added.
    records({{101, 3}, {102, 2}, {104, 1}, {201, 3}});
    EXPECT_EQ(user.GetUserStarCount(1), 6);
    EXPECT_EQ(user.GetUserStarCount(1, 1), 5);
    EXPECT_EQ(user.GetUserStarCount(1, 2), 1);
    EXPECT_EQ(user.GetUserStarCount(3), 0);
    tagUserBigChapter b;
    b.id = 3;
    b.starTotal = 17;
    user.mapUserBigChapter[3] = b;
    EXPECT_EQ(user.GetUserStarCount(3), 17) << "no chapter stars: the big chapter's total";

    struct Case { std::initializer_list<std::pair<int, int>> recs; int expect; };
    // The answer is the highest recorded id, plus one when that one is cleared, and at most 10: 9
    // cleared gives 10, and 10 cleared stays 10. The table's three big chapters do not limit it.
    const Case cases[] = {{{}, 0}, {{{1, 0}}, 1}, {{{1, 1}}, 2}, {{{1, 1}, {2, 0}}, 2}, {{{10, 1}}, 10}, {{{9, 1}}, 10}};
    for (const auto& c : cases) {
        bigRecords(c.recs);
        EXPECT_EQ(user.getCanfightBigChapter(), c.expect);
    }
}

TEST_F(ChapterRules, NextChapterAndTheChapterTheMapOpensOn) {
    records({});
    EXPECT_EQ(user.GetNextChapterId(999), 999) << "an unknown id comes back";
    EXPECT_EQ(user.GetNextChapterId(101), 104) << "group 2's first open chapter";
    EXPECT_EQ(user.GetNextChapterId(104), 111) << "group 3 counts every difficulty";
    EXPECT_EQ(user.GetNextChapterId(111), 201) << "past the last group: group 1 of the next big map";
    // With 104 recorded, the first chapter of group 2 without a record is 105, so the same
    // question about 101 now gets a different answer.
    records({{104, 1}});
    EXPECT_EQ(user.GetNextChapterId(101), 105);

    struct Case { const char* what; int bigMap, level; std::initializer_list<std::pair<int, int>> recs; int expect; };
    const Case cases[] = {
        {"no record: first chapter of group 1", 1, 10, {}, 101},
        {"no record on map 2", 2, 10, {}, 201},
        {"the one after the record, then the next group", 1, 10, {{101, 1}}, 104},
        {"the next chapter's level is not reached", 1, 4, {{101, 1}, {102, 1}}, 104},
        {"the next group lies on another map", 1, 10, {{101, 1}, {102, 1}, {103, 1}, {104, 1}, {105, 1}, {111, 1}}, 111},
        {"map 0: the last of every chapter", 0, 10, {}, 111},
        {"an empty map", 7, 10, {}, 0},
    };
    for (const auto& c : cases) {
        user.level = c.level;
        records(c.recs);
        EXPECT_EQ(user.getMaxCanFightChapter(c.bigMap), c.expect) << c.what;
    }
}

TEST_F(ChapterRules, FightSweepAndFinish) {
    user.level = 4;
    // One star on 101 is enough both to open 102 for a fight and to sweep 101 itself; 102 has no
    // record yet, so it can be fought but not swept.
    records({{101, 1}});
    EXPECT_TRUE(user.CanFight(102));
    EXPECT_FALSE(user.CanFight(103)) << "level 5 needed";
    EXPECT_FALSE(user.CanFight(999));
    EXPECT_TRUE(user.CanSweep(101));
    EXPECT_FALSE(user.CanSweep(102));

    // Finishing is judged per difficulty. 111 is the only hard chapter of map 1, so its record
    // alone completes difficulty 1, while the five normal chapters now have none.
    records({{111, 3}});
    EXPECT_TRUE(user.isFinishBigChapter(1, 1));
    EXPECT_FALSE(user.isFinishBigChapter(1, 0));
    EXPECT_FALSE(user.isFinishBigChapter(1, 2)) << "no chapter of that difficulty";

    // The previous records call removed 101, so this indexing creates its record anew. Times used
    // come from that record, the maximum from the separate list; a chapter found in neither, like
    // 102, gives 0 for both.
    user.mapUserChapter[101].challengeTimes = 4;
    user.vChapterChallengeTime.push_back({101, 10});
    user.vChapterChallengeTime.push_back({101, 20});
    EXPECT_EQ(user.GetChapterChallengeTime(101), 4);
    EXPECT_EQ(user.GetChapterChallengeTime(102), 0);
    EXPECT_EQ(user.GetChapterMaxChallengeTime(101), 10) << "the first entry counts";
    EXPECT_EQ(user.GetChapterMaxChallengeTime(102), 0);
}
