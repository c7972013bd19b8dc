// Battle records and chapter messages: a whole battle assembled from its header, steps,
// skill uses and effects; big chapters, chapters, resets, challenge limits and sweeps.
#include <cmath>
#include <functional>

#include "msg_frames.h"

using msgtest::Msg;

namespace {

// A finished battle posts one of these two: the first when its records arrived as a header
// announced them, the second when a record came without the one it belongs to.
constexpr const char* kDone = "NOTIFICATIONGETCHAPTERWARRESULT";
constexpr const char* kError = "NOTIFICATIONGETCHAPTERWARRESULTERROR";

// The counts form a chain: the header announces steps, a step its skills, a skill its effects. The
// battle ends when the last announced piece has arrived.
Msg header(int records, int outcome = 1) { return Msg(20161, 10).i16(2, records).i16(4, 9).i16(6, outcome); }
Msg step(int skills, int chain = 0, int topBar = 1) { return Msg(20162, 10).i16(2, skills).i16(4, 8).i16(6, chain).i16(8, topBar); }
// The number of effects is the second argument but the last field on the wire, at offset 10.
Msg skill(int skillId, int functions, int position = 2, int side = 1) {
    return Msg(20163, 12).i32(2, skillId).i16(6, position).i16(8, side).i16(10, functions);
}
// An effect on n targets; target i gets recognisable values.
Msg effect(int functionId, int n, int side = 2) {
    // The frame always has room for six targets, in six parallel arrays at 8, 20, 38, 62, 86 and
    // 98, ending at 110. All six slots are filled whatever n says, so a test sees whether the
    // reader stops at n.
    Msg m(20164, 110);
    m.i32(2, functionId).i16(6, n).i16(32, side).i16(34, -1).i16(36, 6);
    for (size_t i = 0; i < 6; ++i) {
        m.i16(8 + 2 * i, i == 0 ? 1 : -7).i16(20 + 2 * i, static_cast<int>(10 + i));
        m.f32(38 + 4 * i, -100.5f - static_cast<float>(i)).f32(62 + 4 * i, 0.25f * static_cast<float>(i));
        // Only slot 5 has its flag set, so a final flag of 1 appears only when all six targets are
        // read.
        m.i16(86 + 2 * i, static_cast<int>(i)).i16(98 + 2 * i, i == 5 ? 1 : 0);
    }
    return m;
}

Msg bigChapter(int type, int id, int stars = 0) {
    Msg m(type, 38);
    m.i32(2, id);
    for (size_t i = 0; i < 6; ++i) m.i32(6 + 4 * i, static_cast<int>(i % 2));
    return m.i32(30, stars).i32(34, 1);
}
// The single byte at offset 10 moves the later fields to odd offsets. The three texts take 50
// bytes each from 17 to 166, and the third fills its field without a terminator.
Msg chapter(int type, int id, int stars, int resetFlag = 0) {
    Msg m(type, 168);
    m.i32(2, id).i32(6, stars).i8(10, 2).i16(11, 1).i16(13, 3).i16(15, 50).text(17, "first").text(67, "second")
        .text(117, std::string(50, 'x')).i8(167, resetFlag);
    return m;
}

class BattleChapterMessages : public msgtest::MessageTest {};

}  // namespace

TEST_F(BattleChapterMessages, ABattleIsAssembledAndCompletesOnceAfterItsLastEffect) {
    // The last skill has id 0 and its effect a count of -2. Both still count as arrived records,
    // otherwise the second step would never be complete.
    const std::vector<Msg> battle = {
        header(2),
        step(1, 1, 1), skill(1001, 1), effect(3001, 3),
        step(2, 0, 2), skill(1002, 1, 4, 2), effect(3002, 9), skill(0, 1), effect(0, -2),
    };
    // Five stale records must be gone when the battle ends with two.
    net->battleRecords.resize(5);   // a battle left from before
    for (size_t i = 0; i < battle.size(); ++i) {
        feed(battle[i]);
        // Nine messages make the battle, so the count must stay 0 up to index 7 and become 1 at
        // index 8.
        EXPECT_EQ(rec.count(kDone), i + 1 == battle.size() ? 1u : 0u) << "after message " << i;
    }
    EXPECT_EQ(rec.count(kError), 0u);
    EXPECT_EQ(net->battleRecordCount, 2);
    EXPECT_EQ(net->battleSecondValue, 9);
    EXPECT_EQ(net->battleOutcome, 1);
    ASSERT_EQ(net->battleRecords.size(), 2u);

    const tagBattleResultRecord& first = net->battleRecords[0];
    EXPECT_EQ(first.skillCount, 1);
    EXPECT_EQ(first.secondValue, 8);
    EXPECT_EQ(first.chainFlag, 1);
    EXPECT_EQ(first.topBarNumber, 1);
    ASSERT_EQ(first.skills.size(), 1u);
    const tagBattleSkillRecord& s = first.skills[0];
    EXPECT_EQ(s.skillId, 1001);
    EXPECT_EQ(s.attackerPosition, 2);
    EXPECT_EQ(s.attackerSide, 1);
    ASSERT_EQ(s.functions.size(), 1u);
    const tagBattleSkillFunctionResult& f = s.functions[0];
    EXPECT_EQ(f.functionId, 3001);
    EXPECT_EQ(f.targetSide, 2);
    EXPECT_EQ(f.buffValue, -1);
    EXPECT_EQ(f.secondValue, 6);
    // The type -7 is kept as sent, not mapped to another value. Three entries come out of six
    // filled slots because n is 3.
    EXPECT_EQ(f.resultTypes, (std::vector<ResultBuffType>{kResultBuffAdded, ResultBuffType(-7), ResultBuffType(-7)}));
    EXPECT_EQ(f.targetPositions, (std::vector<uint16_t>{10, 11, 12}));
    EXPECT_EQ(f.firstAmounts, (std::vector<float>{-100.5f, -101.5f, -102.5f}));
    EXPECT_EQ(f.healthChanges, (std::vector<float>{0.f, 0.25f, 0.5f}));
    EXPECT_EQ(f.displayValues, (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(f.flags, (std::vector<int16_t>{0, 0, 0}));

    const tagBattleResultRecord& second = net->battleRecords[1];
    ASSERT_EQ(second.skills.size(), 2u);
    EXPECT_EQ(second.skills[0].attackerSide, 2);
    const auto& six = second.skills[0].functions.at(0);   // n = 9: six targets
    EXPECT_EQ(six.targetPositions.size(), 6u);
    EXPECT_EQ(six.flags.back(), 1);
    EXPECT_TRUE(second.skills[1].functions.at(0).resultTypes.empty());   // n < 0: none
    EXPECT_EQ(second.skills[1].skillId, 0);
}

TEST_F(BattleChapterMessages, EffectValuesAreTakenBitForBit) {
    Msg e = effect(1, 1);
    // Offsets 38 and 62 are the first amount and the first health change of target 0; writing them
    // as integers sets the exact bits.
    e.i32(38, 0x7FC00001).i32(62, static_cast<int64_t>(0x80000000u));   // a NaN with payload, minus zero
    feed({header(1), step(1), skill(1, 1), e});
    const auto& f = net->battleRecords.at(0).skills.at(0).functions.at(0);
    uint32_t a, b;
    // The bits are compared as integers because a NaN is not equal to itself and minus zero equals
    // zero, so a float comparison could not check either value.
    std::memcpy(&a, &f.firstAmounts.at(0), 4);
    std::memcpy(&b, &f.healthChanges.at(0), 4);
    EXPECT_EQ(a, 0x7FC00001u);
    EXPECT_EQ(b, 0x80000000u);
}

TEST_F(BattleChapterMessages, BattlesThatCannotBeCompletedByTheRulesStillEnd) {
    struct Case {
        const char* what;
        std::vector<Msg> messages;
        std::vector<std::string> posts;
        size_t records;
    };
    // Empty pieces count toward the level above. With header(2), step(0) is already the first of
    // two records, so the battle ends with the effect of the second step. A skill with 0 effects
    // likewise uses up one of its step's skills. An effect without a skill ends the battle with an
    // error and keeps no record.
    const Case cases[] = {
        {"no steps", {header(0)}, {kDone}, 0},
        {"a negative number of steps", {header(-3)}, {kDone}, 0},
        {"a step without skills", {header(2), step(0), step(1), skill(5, 1), effect(1, 1)}, {kDone}, 2},
        {"a skill without effects", {header(1), step(2), skill(5, 0), skill(6, 1), effect(1, 1)}, {kDone}, 1},
        {"records before any header are taken with an error",
         {step(1), skill(5, 1), effect(1, 1)}, {kError}, 1},
        {"effects without a skill record", {header(1), effect(1, 1)}, {kError}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset is needed between cases: the one without a header would otherwise be judged by
        // counts left from the case before.
        net->initData();
        rec.clear();
        feed(c.messages);
        EXPECT_EQ(postedNames(), c.posts);
        EXPECT_EQ(net->battleRecords.size(), c.records);
    }
}

TEST_F(BattleChapterMessages, ANewHeaderStartsAnEmptyBattle) {
    feed({header(1), step(1), skill(1, 1), effect(1, 1)});
    ASSERT_EQ(net->battleRecords.size(), 1u);
    // No step follows, so the header alone must have emptied the records.
    feed(header(3, 0));
    EXPECT_TRUE(net->battleRecords.empty());
    EXPECT_EQ(net->battleOutcome, 0);
}

TEST_F(BattleChapterMessages, CampaignListsAndResults) {
    using Posts = std::vector<std::string>;
    // The functions are optional: before prepares state ahead of the messages, check looks at the
    // data once the posts have been compared.
    struct Case {
        const char* what;
        std::function<void(BattleChapterMessages&)> before;
        std::vector<Msg> messages;
        Posts posts;
        std::function<void(BattleChapterMessages&)> check;
    };
    const char* kBig = "NOTIFICATIONPROTOCOLGETCHAPTERSRESULT";
    const char* kChapters = "NOTIFICATIONGETCHAPTERFORBIGRSRESULT";
    const char* kLimits = "NOTIFICATIONPROTOCOLBIGCHAPTERALLCHANGLETIME";
    const char* kSweep = "NOTIFICATIONSWEEPRESULT";
    const Case cases[] = {
        {"no big chapters", nullptr, {Msg(20201, 4).i16(2, 0)}, {kBig}, nullptr},
        {"two big chapters, one sent twice", nullptr,
         {Msg(20201, 4).i16(2, 2), bigChapter(20202, 1, 5), bigChapter(20202, 1, 9), bigChapter(20202, 2)}, {kBig},
         [](BattleChapterMessages&) {
             // The repeated id 1 does not replace its entry: 5 stars stay, not 9.
             ASSERT_EQ(userLocalData.mapUserBigChapter.size(), 2u);
             const tagUserBigChapter& b = userLocalData.mapUserBigChapter.at(1);
             EXPECT_EQ(b.starTotal, 5);
             EXPECT_EQ(b.chestTaken[1], 1);
             EXPECT_EQ(b.state, 1);
         }},
        {"big chapter opened and changed", nullptr,
         {bigChapter(20204, 3, 1), bigChapter(20204, 3, 2), bigChapter(20206, 3, 7)}, {},
         [](BattleChapterMessages&) { EXPECT_EQ(userLocalData.mapUserBigChapter.at(3).starTotal, 7); }},
        {"chapters of a big chapter, count last",
         [](BattleChapterMessages& t) { t.net->GetChapterForBigId(1); },
         {chapter(20203, 101, 3), chapter(20203, 102, 1), Msg(20213, 8).i16(6, 2)}, {kChapters},
         [](BattleChapterMessages&) {
             // Both chapters arrive before their count, so the list can only be completed by the
             // count message itself.
             ASSERT_EQ(userLocalData.mapUserChapter.size(), 2u);
             const tagUserChapter& c = userLocalData.mapUserChapter.at(101);
             EXPECT_EQ(c.stars, 3);
             EXPECT_EQ(c.challengeTimes, 2);
             EXPECT_EQ(c.resetCount, 1);
             EXPECT_EQ(c.resetMax, 3);
             EXPECT_EQ(c.resetPrice, 50);
             EXPECT_EQ(c.firstClear1, "first");
             EXPECT_EQ(c.firstClear2, "second");
             EXPECT_EQ(c.firstClear3, std::string(49, 'x'));
         }},
        {"a count left from another big chapter does not end the list early",
         [](BattleChapterMessages& t) {
             // If the old count of 1 survived the request, chapter 201 alone would end the list.
             // The request has to discard it.
             t.net->chaptersExpected = 1;
             t.net->GetChapterForBigId(2);
         },
         {chapter(20203, 201, 1), chapter(20203, 202, 1), Msg(20213, 8).i16(6, 2)}, {kChapters}, nullptr},
        {"chapters while the task screen is open",
         [](BattleChapterMessages& t) {
             // With this flag set, the same end of the list is announced under another name.
             userLocalData.taskLayerShown = true;
             t.net->GetChapterForBigId(1);
         },
         {Msg(20213, 8).i16(6, 0)}, {"NOTIFICATIONGETCHAPTERSTOSHOW"}, nullptr},
        {"chapter updated by a reset", nullptr, {chapter(20207, 101, 2, 1), chapter(20207, 101, 3, 0)},
         {"NOTIFICATIONRESETCHAPTERTOFIGHRESULT"},
         [](BattleChapterMessages&) {
             // Both updates are stored, so the second one's 3 stars win, yet the pair yields a
             // single post. They differ in the flag byte at the end of the frame.
             EXPECT_EQ(userLocalData.mapUserChapter.at(101).stars, 3);
             EXPECT_EQ(userLocalData.unlockedChapter.chapterId, 101);
             EXPECT_EQ(userLocalData.unlockedChapter.stars, 3);
         }},
        {"no challenge limits", nullptr, {Msg(20209, 4).i16(2, 0)}, {kLimits}, nullptr},
        {"three challenge limits", nullptr,
         {Msg(20209, 4).i16(2, 3), Msg(20210, 7).i32(2, 101).i8(6, 5), Msg(20210, 7).i32(2, 102).i8(6, 250),
          Msg(20210, 7).i32(2, 101).i8(6, 1)},
         {kLimits},
         [](BattleChapterMessages&) {
             // This is a list, not a map, so the second limit for chapter 101 is kept as a third
             // entry.
             ASSERT_EQ(userLocalData.vChapterChallengeTime.size(), 3u);
             // The limit is one unsigned byte; read as signed, 250 would come out as -6.
             EXPECT_EQ(userLocalData.vChapterChallengeTime[1].maxTimes, 250);
         }},
        {"a sweep without items", nullptr, {Msg(20220, 34).i32(2, 10).i32(26, 7).i32(30, 0)}, {kSweep},
         [](BattleChapterMessages&) {
             // The rewards are seven 32-bit values from offset 2 to 29: index 0 is at 2, index 6
             // at 26. The item count follows at 30.
             EXPECT_EQ(userLocalData.dropResult.reward[0], 10);
             EXPECT_EQ(userLocalData.dropResult.reward[6], 7);
             EXPECT_TRUE(userLocalData.dropResult.items.empty());
         }},
        {"a sweep with two items", nullptr,
         {Msg(20220, 34).i32(30, 2), Msg(20221, 10).i32(2, 5).i32(6, 1), Msg(20221, 10).i32(2, 6).i32(6, 3)}, {kSweep},
         [](BattleChapterMessages&) {
             // The items come in messages of their own, and the result is posted only once, after
             // the announced two are there.
             ASSERT_EQ(userLocalData.dropResult.items.size(), 2u);
             EXPECT_EQ(userLocalData.dropResult.items[1].amount, 3);
         }},
        {"a sweep announcing a negative count", nullptr, {Msg(20220, 34).i32(30, -1)}, {kSweep}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net->initData();
        // The order matters: before runs after initData so that its state is not wiped, and ahead
        // of rec.clear so that anything its requests post is not counted.
        if (c.before) c.before(*this);
        rec.clear();
        feed(c.messages);
        std::vector<std::string> names;
        for (const auto& n : postedNames())
            if (n != "NOTIFICATIONCONNECTERROR") names.push_back(n);   // the builders above have no link
        EXPECT_EQ(names, c.posts);
        if (c.check) c.check(*this);
    }
}

TEST_F(BattleChapterMessages, AFirstClearUnlocksTheNextNormalChapterWhenTheLevelAllows) {
    // The last number of a row is the level it requires, the one before it the difficulty. Chapter
    // 990102 needs level 10, so clearing 990101 unlocks it at level 10 but not at 9.
    addChapterRow(990101, 1, 1, 0, 1);
    addChapterRow(990102, 1, 2, 0, 10);
    addChapterRow(990201, 2, 1, 1, 1);
    addChapterRow(990202, 2, 2, 1, 1);
    struct Case { int chapter; int level; int unlocked; };
    const Case cases[] = {
        {990101, 10, 990102},
        {990101, 9, 0},       // level below the next chapter's
        {990201, 50, 0},      // not of difficulty 0
        {4242, 50, 0},        // no table row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        net->initData();
        userLocalData.level = c.level;
        // The marker shows that the message writes 0 when nothing is unlocked, instead of leaving
        // the old value.
        net->unlockedChapterId = -5;
        feed(chapter(20205, c.chapter, 2));
        EXPECT_EQ(net->unlockedChapterId, c.unlocked);
        EXPECT_EQ(userLocalData.unlockedChapter.chapterId, c.chapter);
        EXPECT_EQ(userLocalData.unlockedChapter.stars, 2);
        // The cleared chapter is recorded in each case, even when it has no table row or unlocks
        // nothing.
        EXPECT_EQ(userLocalData.mapUserChapter.count(static_cast<unsigned>(c.chapter)), 1u);
    }
    // A chapter already recorded is not replaced by a first clear.
    feed(chapter(20205, 4242, 3));
    // There is no reset after the loop, so the 2 stars are those recorded by its last case.
    EXPECT_EQ(userLocalData.mapUserChapter.at(4242).stars, 2);
    EXPECT_TRUE(posted().empty());
}

TEST_F(BattleChapterMessages, ShortRepliesAreDropped) {
    // The skill announces two effects and has none yet, so the battle stays open and a short frame
    // that was accepted would change something.
    feed({header(1), step(1), skill(1, 2)});
    rec.clear();
    // The lengths cut into the fields: 7 bytes of 20161 split the outcome at offset 6, and 167
    // bytes of 20203 lack only the final flag byte.
    const std::pair<int, size_t> cases[] = {
        {20161, 7}, {20162, 9}, {20163, 11}, {20164, 109}, {20164, 2}, {20201, 3}, {20202, 37}, {20203, 167},
        {20205, 100}, {20207, 167}, {20209, 3}, {20210, 6}, {20213, 7}, {20220, 33}, {20221, 9}, {20206, 0},
    };
    for (const auto& [type, size] : cases) {
        std::vector<uint8_t> payload(size, 0);
        // This one has a real id and stars instead of zeros, so it is a believable chapter missing
        // nothing but its last byte.
        if (type == 20207) payload = chapter(20207, 7, 1, 1).resize(size).payload();
        feedRaw(type, payload);
    }
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(net->battleRecordCount, 1);
    EXPECT_TRUE(net->battleSkillOpen.functions.empty());
    EXPECT_TRUE(userLocalData.mapUserChapter.empty());
    EXPECT_TRUE(userLocalData.mapUserBigChapter.empty());
    // Longer than its fields: read as usual.
    feedRaw(20164, effect(1, 1).resize(200).payload());
    // It is the first of the two announced effects, so the skill is still open and the effect can
    // be seen here.
    EXPECT_EQ(net->battleSkillOpen.functions.size(), 1u);
}
