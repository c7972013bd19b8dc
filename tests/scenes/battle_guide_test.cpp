// The new player's scripted first battle: its fixed records, and its replay to the end and
// back to the hub through the loading scene, with or without the player's pet on war seat 2.
#include "battle_support.h"

#include "scenes/battle/GuideBattle.h"
#include "scenes/town/NGLayer.h"

using namespace battletest;

namespace {

class GuideBattle : public BattleTest {
protected:
    void TearDown() override {
        NGLayer::ms_node = NGNODE_NONE;
        BattleTest::TearDown();
    }
};

// Every entry of the records: (record, skill, attacker side, attacker seat, function, target side, target seat).
struct Entry {
    int record, skill, side, seat, function, targetSide, target;
};
std::vector<Entry> entriesOf(const std::vector<tagBattleResultRecord>& records) {
    std::vector<Entry> out;
    for (size_t r = 0; r < records.size(); ++r)
        for (const tagBattleSkillRecord& s : records[r].skills)
            for (const tagBattleSkillFunctionResult& f : s.functions)
                for (uint16_t t : f.targetPositions)
                    out.push_back({static_cast<int>(r + 1), s.skillId, s.attackerSide, s.attackerPosition, f.functionId,
                                   f.targetSide, t});
    return out;
}

}  // namespace

TEST(GuideBattleRecords, FourteenStepsOverThreeTurnsWithThePlayersPetOnSeatFour) {
    const std::vector<tagBattleResultRecord> records = guidebattle::records(1003);
    ASSERT_EQ(records.size(), 14u);
    const std::vector<int> turns{1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].topBarNumber, turns[i]) << i;
        EXPECT_EQ(records[i].chainFlag, 0) << i;
        EXPECT_EQ(records[i].skillCount, static_cast<int16_t>(records[i].skills.size())) << i;
        for (const auto& s : records[i].skills) EXPECT_EQ(s.functionCount, static_cast<int16_t>(s.functions.size()));
    }
    // The player's pet strikes in steps 4 and 11 with its own attack, as skill and as effect.
    for (int step : {4, 11}) {
        const tagBattleSkillRecord& s = records[static_cast<size_t>(step - 1)].skills.at(0);
        EXPECT_EQ(s.skillId, 1003) << step;
        EXPECT_EQ(s.attackerPosition, guidebattle::kPlayerPetSeat);
        EXPECT_EQ(s.functions.at(0).functionId, 1003);
    }
    // Steps 8 and 11 end with a buff phase that lowers the poison's counter to one turn.
    for (int step : {8, 11}) {
        const tagBattleSkillRecord& buff = records[static_cast<size_t>(step - 1)].skills.at(1);
        EXPECT_EQ(buff.skillId, 0);
        EXPECT_EQ(buff.functions.at(0).resultTypes.at(0), kResultBuffCountLowered);
        EXPECT_EQ(buff.functions.at(0).buffValue, 1);
    }
    // Who dies: the monster on seat 4 in step 8, those on 1, 3 and 5 in step 14; no pet of ours.
    std::vector<std::pair<int, int>> deaths;
    for (size_t r = 0; r < records.size(); ++r)
        for (const auto& s : records[r].skills)
            for (const auto& f : s.functions)
                for (size_t i = 0; i < f.flags.size(); ++i)
                    if (f.flags[i]) {
                        EXPECT_EQ(s.attackerSide, 1);
                        deaths.emplace_back(static_cast<int>(r + 1), f.targetPositions[i]);
                    }
    EXPECT_EQ(deaths, (std::vector<std::pair<int, int>>{{8, 4}, {14, 1}, {14, 3}, {14, 5}}));
    const tagChapterData stage = guidebattle::stage();
    EXPECT_EQ((std::vector<int>{stage.SeatFrist, stage.SeatSecond, stage.SeatThird, stage.SeatFourth, stage.SeatFifth,
                                stage.SeatSixth}),
              (std::vector<int>{0, 1003, 0, 10003, 2001, 1001}));
}

TEST(GuideBattleRecords, WithoutThePlayersPetNothingNamesItsSeat) {
    const std::vector<tagBattleResultRecord> records = guidebattle::records(0);
    ASSERT_EQ(records.size(), 14u);   // the steps stay, so the turns still count up
    EXPECT_TRUE(records[3].skills.empty());
    EXPECT_TRUE(records[10].skills.empty());
    for (const Entry& e : entriesOf(records)) {
        EXPECT_FALSE(e.side == 1 && e.seat == guidebattle::kPlayerPetSeat) << "step " << e.record;
        const bool ownSide = (e.side == 1) == (e.targetSide == 1);
        EXPECT_FALSE(ownSide && e.target == guidebattle::kPlayerPetSeat) << "step " << e.record;
    }
    // Everything else is as with the pet: the monsters still die as before.
    EXPECT_EQ(records[7].skills.at(0).functions.size(), 2u);
    EXPECT_EQ(records[13].skills.at(0).functions.size(), 3u);
}

TEST_F(GuideBattle, PlaysToItsEndAndGoesBackToTheHub) {
    struct Case {
        const char* what;
        std::vector<int> seats;   // the unique pet ids of war seats 1 to 6
        int ownUnits;
    };
    const Case cases[] = {
        {"pet on war seat 2", {0, 1001, 0, 0, 0, 0}, 2},
        {"pet on war seat 1 only", {1002, 0, 0, 0, 0, 0}, 2},
        {"no pet on any seat", {0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(logIn());
        for (int i = 0; i < 6; ++i) userLocalData.warSeat.seat[i] = c.seats[static_cast<size_t>(i)];
        userLocalData.guideNode = WarScene::kGuideBattleStep;
        NGLayer::ms_node = 7;
        netDispatcher.battleRecords.clear();
        const size_t requestsBefore = server_->requests().size();
        WarScene* war = fight(0);
        ASSERT_NE(war, nullptr);
        EXPECT_TRUE(war->isGuideBattle());
        EXPECT_EQ(war->topBar(), nullptr);
        EXPECT_EQ(war->skipButton(), nullptr);
        ASSERT_NE(war->background(), nullptr);
        EXPECT_EQ(netDispatcher.battleRecords.size(), 14u);
        ASSERT_TRUE(playToStart());
        EXPECT_EQ(war->units(TrendTypeOwn).size(), static_cast<size_t>(c.ownUnits));
        EXPECT_EQ(war->entrancesExpected(), c.ownUnits);   // the monsters come without balls
        EXPECT_NE(war->units(TrendTypeOwn).count(1), 0u);   // pet 219
        // Every step plays: the monsters fall, ours stand, then the hub after 0.8 s.
        ASSERT_TRUE(play([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 120))
            << engine::test::dumpTree(running());
        for (int seat : {1, 3, 4, 5}) EXPECT_NE(watch_.firstTime("dead enemy " + std::to_string(seat)), -1) << seat;
        EXPECT_EQ(watch_.firstTime("dead own"), -1);
        EXPECT_EQ(NGLayer::ms_node, 8);
        // The guide battle asks the server for nothing.
        for (size_t i = requestsBefore; i < server_->requests().size(); ++i)
            EXPECT_NE(server_->requests()[i].type, 20160);
        watch_.clear();
        endSession(server_);
    }
}
