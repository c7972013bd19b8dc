// Arena, lucky-cat, summon, atlas and ranking messages: lists at and past their bounds,
// ranking series over several messages, result objects and payload copies.
#include "net/ResultObjects.h"
#include "msg_frames.h"

using msgtest::Msg;

namespace {

// The announced count is written apart from the records, so a test can make the two disagree. The
// frame has a fixed size: 4 + 13 * 70 = 914 bytes, and a record with index 13 would begin right at
// its end, which is why the loop stops at 13 whatever is asked for.
Msg opponents(int announced, int records) {
    Msg m(20524, 914);
    m.i16(2, announced);
    for (int i = 0; i < records && i < 13; ++i) {
        size_t at = 4 + 70 * static_cast<size_t>(i);
        m.i32(at, 1000 + i).text(at + 4, "Rival" + std::to_string(i)).i32(at + 54, 2).i32(at + 58, 30 + i)
            .i32(at + 62, i + 1).i32(at + 66, 5);
    }
    return m;
}

// Five rows fill the frame exactly: 10 + 5 * 54 = 280. Each row carries i and -i, so swapped or
// unsigned reading of the two values shows up.
Msg history(int announced, int records) {
    Msg m(20522, 280);
    m.i16(2, announced).i32(4, 123456).i16(8, -1);
    for (int i = 0; i < records && i < 5; ++i) {
        size_t at = 10 + 54 * static_cast<size_t>(i);
        m.text(at, "Foe" + std::to_string(i)).i16(at + 50, i).i16(at + 52, -i);
    }
    return m;
}

// A ranking message of n rows, numbered from first.
Msg rankRows(int type, int total, int n, int first = 0) {
    // Unlike the two frames above, this one grows with n. The total counts the rows of the whole
    // series, n only those of this message.
    Msg m(type, 6 + 56 * static_cast<size_t>(n));
    m.i16(2, total).i16(4, n);
    for (int i = 0; i < n; ++i) {
        size_t at = 6 + 56 * static_cast<size_t>(i);
        // Values sit at the top of the unsigned 32-bit range, so row 29 has 0xFFFFFF1D, which a
        // signed read would turn negative.
        m.i16(at, 0x7777).text(at + 2, "P" + std::to_string(first + i)).i32(at + 52, 0xFFFFFF00u + static_cast<unsigned>(first + i));
    }
    return m;
}

Msg cat(int type, int id, int64_t time) { return Msg(type, 14).i32(2, id).i64(6, time); }
Msg atlas(int type, int petId, int state) { return Msg(type, 10).i32(2, petId).i32(6, state); }

class ArenaMessages : public msgtest::MessageTest {
public:
    // These observers copy the fields out of each payload object during the call, so the tests
    // compare plain values later and hold no pointer into a payload.
    void SetUp() override {
        MessageTest::SetUp();
        auto& center = engine::NotificationCenter::instance();
        // The lambda keeps only the pointer to the name. That is enough because string literals
        // live for the whole program.
        for (const char* name : {"NOTIFICATIONADDUSERLUCKYCAT", "NOTIFICATIONCHANGEUSERLUCKYCAT"})
            center.addObserver(this, name, [this, name](const engine::Payload& p) {
                auto* d = p.as<PacifyData>();
                // A failed ASSERT leaves only this lambda, not the test body, so the entry would
                // be missing from catData and its size check would fail as well.
                ASSERT_NE(d, nullptr);
                catData.push_back({name, d->catId, d->value});
            });
        center.addObserver(this, "NOTIFICATIONPACIFYLUCKYCATRESULT", [this](const engine::Payload& p) {
            auto* r = p.as<PacifyResult>();
            ASSERT_NE(r, nullptr);
            pacify = {r->result, r->reason};
        });
    }
    struct CatData { std::string name; int32_t catId; int64_t value; };
    std::vector<CatData> catData;
    // Starts at values no test sends, so a result that was never posted cannot pass for a real
    // one.
    std::pair<int, int> pacify{-100, -100};
};

}  // namespace

TEST_F(ArenaMessages, OpponentListIsReplacedWholeAndKeptWithinItsBound) {
    struct Case { int announced, records; size_t kept; };
    const Case cases[] = {
        {0, 0, 0},
        {3, 3, 3},
        {13, 13, 13},     // at the bound
        {14, 13, 13},     // past it: the frame holds 13
        {-1, 13, 0},
        {32767, 13, 13},
    };
    for (const auto& c : cases) {
        rec.clear();
        // Twenty stale rows are more than any case may keep, so appending to the old list or
        // overwriting only its front would leave the wrong size.
        userLocalData.vArenaUser.assign(20, tagArenaUser());
        feed(opponents(c.announced, c.records));
        EXPECT_EQ(userLocalData.vArenaUser.size(), c.kept) << c.announced;
        // Exactly one post is expected per frame, also for an empty list and for a negative count.
        EXPECT_EQ(postedNames(), std::vector<std::string>{"NOTIFICATIONUSERARENALISTRESULT"}) << c.announced;
    }
    // The last case kept 13 records, so this is record 12: id 1000 + 12, level 30 + 12, rank 12 +
    // 1.
    const tagArenaUser& last = userLocalData.vArenaUser.back();
    EXPECT_EQ(last.userId, 1012);
    EXPECT_EQ(last.nickname, "Rival12");
    EXPECT_EQ(last.level, 42);
    EXPECT_EQ(last.arenaRank, 13);
    EXPECT_EQ(last.title, 5);
}

TEST_F(ArenaMessages, HistoryKeepsAtMostFiveRowsAndItsTwoValues) {
    struct Case { int announced; size_t kept; };
    for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{6, 5}, Case{-3, 0}}) {
        // Nine old rows exceed the bound of five, so they must be gone even when the new list is
        // empty.
        userLocalData.vArenaBattle.assign(9, ArenaBattleUnit());
        feed(history(c.announced, 5));
        EXPECT_EQ(userLocalData.vArenaBattle.size(), c.kept) << c.announced;
    }
    EXPECT_EQ(userLocalData.arenaHistoryValue, 123456);
    EXPECT_EQ(userLocalData.arenaHistoryFlag, -1);
    feed(history(2, 2));
    EXPECT_EQ(userLocalData.vArenaBattle[1].name, "Foe1");
    EXPECT_EQ(userLocalData.vArenaBattle[1].value2, -1);
    // Four frames from the loop and one after it; the recorder is not cleared in between.
    EXPECT_EQ(rec.count("NOTIFICATIONUSERARENABATTLEHISTORYRESULT"), 5u);
}

TEST_F(ArenaMessages, FightResultSetsTheCooldownOnlyForAFightThatTookPlace) {
    userLocalData.arenaTime = 5000;
    // The 7 is a marker: for these statuses it must survive, so no cooldown is written at all,
    // although the result is still posted.
    for (int status : {2, -1}) {
        userLocalData.arenaCooldownEnd = 7;
        feed(Msg(20521, 4).i16(2, status));
        EXPECT_EQ(userLocalData.arenaCooldownEnd, 7) << status;
    }
    // Here the end is arenaTime plus 600, so 5000 gives 5600.
    for (int status : {0, 1}) {
        userLocalData.arenaCooldownEnd = 7;
        feed(Msg(20521, 4).i16(2, status));
        EXPECT_EQ(userLocalData.arenaCooldownEnd, 5600) << status;
    }
    EXPECT_EQ(rec.count("NOTIFICATIONUSERARENABATTLERESULT"), 4u);
    EXPECT_EQ(posted().back().second, 1);
    // The stamp is a wire int64: one at the end of the range stays there instead of wrapping.
    userLocalData.arenaTime = INT64_MAX - 5;
    feed(Msg(20521, 4).i16(2, 0));
    EXPECT_EQ(userLocalData.arenaCooldownEnd, INT64_MAX);
}

TEST_F(ArenaMessages, OpponentRecordReplacesTheOldName) {
    // The old name is longer than the new one, so any leftover tail would make the comparison
    // fail.
    userLocalData.arenaName = "A much longer earlier name";
    Msg m(20525, 84);
    m.text(2, "Kai").i32(52, 4).i32(56, 900);
    // The six seats take bytes 60 to 83 and end the 84-byte frame; seat 5 is read from offset 80.
    for (int i = 0; i < 6; ++i) m.i32(60 + 4 * i, 7000 + i);
    feed(m);
    EXPECT_EQ(userLocalData.arenaName, "Kai");
    EXPECT_EQ(userLocalData.arenaPhoto, 4);
    EXPECT_EQ(userLocalData.arenaValue, 900);
    EXPECT_EQ(userLocalData.arenaSeat[5], 7005);
    EXPECT_TRUE(posted().empty());
}

TEST_F(ArenaMessages, RankingSeriesPostsOnceWhenItsTotalHasArrived) {
    // The second message numbers its rows from 20, so P29 at index 29 proves that rows are
    // appended in order across messages.
    feed({rankRows(20601, 30, 20), rankRows(20601, 30, 10, 20)});
    EXPECT_EQ(rec.count("NOTIFICATIONUSERLEVELRANKRESULT"), 1u);
    ASSERT_EQ(userLocalData.vLevelRank.size(), 30u);
    EXPECT_EQ(userLocalData.vLevelRank[29].name, "P29");
    EXPECT_EQ(userLocalData.vLevelRank[29].value, 0xFFFFFF00u + 29);
    EXPECT_EQ(posted().back().second, 0);

    // The other two rankings count on their own; an empty one posts at once.
    feed({rankRows(20604, 0, 0), rankRows(20607, 36, 36)});
    EXPECT_EQ(rec.count("NOTIFICATIONILLUSTRATORANKRESULT"), 1u);
    EXPECT_EQ(rec.count("NOTIFICATIONUSERSTARRANKRESULT"), 1u);
    EXPECT_EQ(userLocalData.vStarRank.size(), 36u);
    EXPECT_TRUE(userLocalData.vIllustratorRank.empty());

    // More rows than announced still end the series, and the next series counts afresh.
    rec.clear();
    feed({rankRows(20601, 3, 5)});
    EXPECT_EQ(rec.count("NOTIFICATIONUSERLEVELRANKRESULT"), 1u);
    // Each message brings one row of two, so only the second may post. A count carried over from
    // the series before would end this one too early.
    feed({rankRows(20601, 2, 1), rankRows(20601, 2, 1)});
    EXPECT_EQ(rec.count("NOTIFICATIONUSERLEVELRANKRESULT"), 2u);
    // Rows pile up over the series: 30 + 5 + 2 = 37. A new series resets the count but does not
    // empty the list.
    EXPECT_EQ(userLocalData.vLevelRank.size(), 37u);

    feed(Msg(20605, 56));
    feed(Msg(20608, 56));
    EXPECT_EQ(rec.count("NOTIFICATIONUSERLEVELRANKRESULT"), 2u);
}

TEST_F(ArenaMessages, RankingRowsAreReadOnlyAsFarAsThePayloadHoldsThem) {
    // The header claims 30 rows, the payload holds two and a half.
    std::vector<uint8_t> p = rankRows(20604, 30, 3).payload();
    // 6 + 2 * 56 + 28 = 146 bytes, which cuts the third row in the middle.
    p.resize(6 + 56 * 2 + 28);
    // Offset 4 is the low byte of the row count; the high byte is already 0, so the header now
    // claims 30.
    p[4] = 30;
    feedRaw(20604, p);
    EXPECT_EQ(userLocalData.vIllustratorRank.size(), 2u);
    EXPECT_EQ(rec.count("NOTIFICATIONILLUSTRATORANKRESULT"), 0u);
    // A name without a terminator is cut inside its 50 bytes.
    Msg m = rankRows(20607, 1, 1);
    // Offset 8 is the name of row 0, after the 6-byte header and the row's first two bytes.
    m.text(8, std::string(50, 'n'));
    feed(m);
    EXPECT_EQ(userLocalData.vStarRank.back().name, std::string(49, 'n'));
}

TEST_F(ArenaMessages, LuckyCatsLoadAsAListAndChangesCarryTheirData) {
    feed(Msg(20541, 4).i16(2, 0));
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERLUCKYCATFINISH"), 1u);

    // Two cats are announced but three records come, one with a repeated id. The finish must still
    // be posted only once more.
    feed({Msg(20541, 4).i16(2, 2), cat(20542, 1, 100), cat(20542, 1, 999), cat(20542, 2, 200)});
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERLUCKYCATFINISH"), 2u);
    EXPECT_EQ(userLocalData.mapUserLuckyCat[1].time, 100);   // the first entry stays

    // The map keeps all 64 bits of a time, while the posted value has only the low 32: 0x1FFFFFFFF
    // becomes -1 and 0x80000000 becomes INT32_MIN.
    feed({cat(20543, 3, 0x1FFFFFFFFLL), cat(20544, 2, 0x80000000LL), cat(20544, 9, 5)});
    EXPECT_EQ(userLocalData.mapUserLuckyCat[3].time, 0x1FFFFFFFFLL);
    EXPECT_EQ(userLocalData.mapUserLuckyCat[2].time, 0x80000000LL);
    // count() is used because operator[] would itself insert the entry whose absence is checked.
    EXPECT_EQ(userLocalData.mapUserLuckyCat.count(9), 0u);
    ASSERT_EQ(catData.size(), 3u);
    EXPECT_EQ(catData[0].name, "NOTIFICATIONADDUSERLUCKYCAT");
    EXPECT_EQ(catData[0].value, -1);               // the low word, sign-extended
    EXPECT_EQ(catData[1].value, INT32_MIN);
    EXPECT_EQ(catData[2].name, "NOTIFICATIONCHANGEUSERLUCKYCAT");   // posted for an absent cat too
    EXPECT_EQ(catData[2].catId, 9);

    feed({Msg(20547, 6).i16(2, 1).i16(4, 3), Msg(20549, 4).i16(2, -4)});
    EXPECT_EQ(pacify, (std::pair<int, int>{1, 3}));
    EXPECT_EQ(posted().back(), (std::pair<std::string, int64_t>{"NOTIFICATIONPROVOLELUCKYCATRESULT", -4}));
}

TEST_F(ArenaMessages, AtlasListAndItsChanges) {
    feed({Msg(20581, 4).i16(2, 2), atlas(20582, 10, 1), atlas(20582, 11, 0)});
    EXPECT_EQ(rec.count("NOTIFICATIONUSERILLUSTRATORRESULT"), 1u);
    // The change for pet 12 comes before pet 12 is added, so it has no entry to act on and must
    // not be remembered: the later add sets state 0.
    feed({atlas(20584, 11, 1), atlas(20584, 12, 1), atlas(20583, 12, 0), atlas(20583, 10, 0)});
    EXPECT_EQ(userLocalData.mapUserIllustrator[11].state, 1u);
    EXPECT_EQ(userLocalData.mapUserIllustrator[12].state, 0u);
    EXPECT_EQ(userLocalData.mapUserIllustrator[10].state, 1u);   // an existing entry stays
    EXPECT_EQ(rec.count("NOTIFICATIONCHANGEUSERILLUSTRATOR"), 1u);   // not for the absent pet
    EXPECT_EQ(rec.count("NOTIFICATIONADDUSERILLUSTRATOR"), 2u);
    rec.clear();
    feed(Msg(20581, 4).i16(2, 0));
    EXPECT_EQ(rec.count("NOTIFICATIONUSERILLUSTRATORRESULT"), 1u);
}

TEST_F(ArenaMessages, SummonAnswersPassACopyOfTheirPayload) {
    Msg summoned = Msg(20563, 8).i16(2, 3).i16(4, 11).i16(6, -2);
    Msg prices = Msg(20701, 10).i32(2, 280).i32(6, 2520);
    feed({summoned, prices});
    ASSERT_NE(rec.last("NOTIFICATIONPETSUMMONRESULT"), nullptr);
    // The copy covers the whole payload, including the two bytes before the first field.
    EXPECT_EQ(rec.last("NOTIFICATIONPETSUMMONRESULT")->bytes,
              std::string(summoned.payload().begin(), summoned.payload().end()));
    EXPECT_EQ(rec.last("NOTIFICATIONPETCALLCONFIGRESULT")->bytes,
              std::string(prices.payload().begin(), prices.payload().end()));
    // The price message is both decoded into these fields and passed on as bytes.
    EXPECT_EQ(userLocalData.summonDiamondPrice, 280);
    EXPECT_EQ(userLocalData.summonTenPrice, 2520);
    feed(Msg(20527, 4).i16(2, 2));
    EXPECT_EQ(posted().back(), (std::pair<std::string, int64_t>{"NOTIFICATIONARENARANKREWARDRESULT", 2}));
}

TEST_F(ArenaMessages, ShortFramesAreDroppedWithoutChange) {
    // The two rows show that a dropped frame does not even clear the list it would replace.
    userLocalData.vArenaUser.assign(2, tagArenaUser());
    feedRaw(20524, {0x9C, 0x50});
    // Seven bytes hold the id but only the start of the 8-byte time; a full record has 14.
    feedRaw(20542, {0x9E, 0x50, 1, 0, 0, 0, 5});
    feedRaw(20601, {0xE9, 0x50, 1, 0});
    EXPECT_EQ(userLocalData.vArenaUser.size(), 2u);
    EXPECT_TRUE(userLocalData.mapUserLuckyCat.empty());
    EXPECT_TRUE(posted().empty());
}
