// The replay of a server battle on the manual clock: the order of attacks, health changes,
// deaths and the result; the split of a skill's damage over its hits and their timing; double
// speed; skipping; the two buttons' rules.
#include "battle_support.h"

using namespace battletest;

namespace {

constexpr double kFrame = 1.0 / 60;

class BattleReplay : public BattleTest {
protected:
    // Runs the default battle of chapter 101 at a speed and returns the watch's events.
    void playDefault(uint8_t speed) {
        ASSERT_TRUE(logIn());
        userLocalData.battleSpeed = speed;
        ASSERT_NE(fight(101), nullptr);
        ASSERT_TRUE(playToResult()) << engine::test::dumpTree(running());
    }
    bool before(const std::string& a, const std::string& b) const {
        const size_t ia = watch_.indexOf(a), ib = watch_.indexOf(b);
        return ia < watch_.events().size() && ib < watch_.events().size() && ia < ib;
    }
};

// One skill of our seat 0 (three hits, Frequency 3) on two monsters and a heal of our seat 1.
nlohmann::json threeHitBattle(int critOnFirst) {
    using nlohmann::json;
    json first = {{"seat", 0}, {"value", -10}, {"fraction", 0.5}, {"hit", critOnFirst}};
    return json{{"outcome", 1},
                {"records", json::array({json{{"turn", 1},
                                              {"skills", json::array({json{
                                                             {"skill", 10625}, {"seat", 0}, {"side", 1},
                                                             {"functions", json::array({
                                                                 json{{"function", 10625}, {"side", 2}, {"targets", json::array({first})}},
                                                                 json{{"function", 10625}, {"side", 2},
                                                                      {"targets", json::array({json{{"seat", 1}, {"value", -2}, {"fraction", 0.9}}})}},
                                                                 json{{"function", 10380}, {"side", 1},
                                                                      {"targets", json::array({json{{"seat", 1}, {"value", 30}, {"fraction", 1}}})}},
                                                             })}}})}}})}};
}

}  // namespace

TEST_F(BattleReplay, TheServersBattlePlaysInOrderToItsResult) {
    playDefault(0);
    const Event* failed = nullptr;
    // Turn 1: our front pet attacks, then the monster in front of it loses health, critically.
    EXPECT_TRUE(before("turn 1", "attack own 0 on"));
    EXPECT_TRUE(before("attack own 0 on", "health enemy 0 39"));
    EXPECT_NE(watch_.firstTime("mark on"), -1);
    EXPECT_EQ(watch_.firstTime("number 420"), watch_.firstTime("health enemy 0 39"));
    // Turn 2 starts when turn 1's timeline has ended: two skills side by side.
    EXPECT_TRUE(before("health enemy 0 39", "turn 2"));
    EXPECT_TRUE(before("turn 2", "attack enemy 1 on"));
    EXPECT_TRUE(before("turn 2", "attack own 2 on"));
    EXPECT_TRUE(before("attack enemy 1 on", "health own 1 82"));
    for (int seat = 0; seat < 4; ++seat) {
        const std::string dead = "dead enemy " + std::to_string(seat);
        EXPECT_TRUE(before("attack own 2 on", dead)) << dead;
        EXPECT_TRUE(before(dead, "result")) << dead;
    }
    for (int seat = 0; seat < 3; ++seat) EXPECT_EQ(watch_.firstTime("dead own " + std::to_string(seat)), -1) << seat;
    // The monster on seat 3 is missed: no number for it, a number for each of the others.
    std::vector<std::string> numbers = watch_.numbers();
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"150", "380", "420", "650", "700"}));
    WarResult* result = find<WarResult>();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isWin());
    EXPECT_TRUE(find<WarScene>()->isStopped());
    (void)failed;
}

TEST_F(BattleReplay, DoubleSpeedTakesHalfTheTime) {
    // Measured from the start of the replay: the balls' seat delays are not scaled.
    struct Run {
        double start, firstHit, result;
    };
    std::vector<Run> runs;
    for (uint8_t speed : {0, 1}) {
        SCOPED_TRACE(speed);
        playDefault(speed);
        runs.push_back({watch_.firstTime("replay"), watch_.firstTime("health enemy 0 39"), watch_.firstTime("result")});
        EXPECT_FLOAT_EQ(find<WarScene>()->speedFactor(), speed ? 0.5f : 1.0f);
        watch_.clear();
        endSession(server_);
    }
    ASSERT_EQ(runs.size(), 2u);
    const double normal = runs[0].result - runs[0].start, fast = runs[1].result - runs[1].start;
    EXPECT_GT(normal, 2.0);
    EXPECT_NEAR(fast, normal / 2, 3 * kFrame);
    EXPECT_NEAR(runs[1].firstHit - runs[1].start, (runs[0].firstHit - runs[0].start) / 2, 3 * kFrame);
}

TEST_F(BattleReplay, DamageIsSplitOverTheHitsTwelfthsOfASecondApart) {
    struct Case {
        uint8_t speed;
        double f;
    };
    for (const Case& c : {Case{0, 1.0}, Case{1, 0.5}}) {
        SCOPED_TRACE(c.speed);
        ASSERT_TRUE(logIn(withBattle(threeHitBattle(0))));
        userLocalData.battleSpeed = c.speed;
        ASSERT_NE(fight(101), nullptr);
        ASSERT_TRUE(playToResult());
        // 10 over three hits: 3, 3 and 4, with running sums 3, 6 and 10.
        const std::vector<double> threes = watch_.numberTimes("3");
        ASSERT_EQ(threes.size(), 2u);
        const std::vector<double> four = watch_.numberTimes("4");
        ASSERT_EQ(four.size(), 1u);
        const double step = 2.0 / 24 * c.f;
        EXPECT_NEAR(threes[1] - threes[0], step, kFrame + 1e-6);
        EXPECT_NEAR(four[0] - threes[1], step, kFrame + 1e-6);
        for (const char* sum : {"sum 3", "sum 6", "sum 10"}) EXPECT_FALSE(watch_.times(sum).empty()) << sum;
        // 2 over three hits: 1, 1 and a miss; that target is drawn one stagger (3/24 s) later.
        const std::vector<double> ones = watch_.numberTimes("1");
        ASSERT_EQ(ones.size(), 2u);
        EXPECT_NEAR(ones[0] - threes[0], 3.0 / 24 * c.f, kFrame + 1e-6);
        EXPECT_TRUE(watch_.numberTimes("0").empty());
        // A heal is one number, however many hits the skill has.
        EXPECT_EQ(watch_.numberTimes("+30").size(), 1u);
        watch_.clear();
        endSession(server_);
    }
}

TEST_F(BattleReplay, ACriticalMarkLastsAsLongAsTheHits) {
    for (uint8_t speed : {0, 1}) {
        SCOPED_TRACE(speed);
        ASSERT_TRUE(logIn(withBattle(threeHitBattle(1))));
        userLocalData.battleSpeed = speed;
        ASSERT_NE(fight(101), nullptr);
        ASSERT_TRUE(playToResult());
        const std::vector<double> on = watch_.times("mark on"), off = watch_.times("mark off");
        ASSERT_EQ(on.size(), 1u);
        ASSERT_GE(off.size(), 2u);   // off at the start, off again after the mark
        const double f = speed ? 0.5 : 1.0;
        EXPECT_NEAR(off[1] - on[0], 3 * 2.0 / 24 * f, 2 * kFrame);
        watch_.clear();
        endSession(server_);
    }
}

TEST_F(BattleReplay, SkipNeedsItsVipLevelAndJumpsToTheResult) {
    const int vipForSkip = [] {
        for (const auto& [key, row] : dataDispatcher.vipTable)
            if (row.SkillFight) return row.VIP;
        return 0;
    }();
    ASSERT_GT(vipForSkip, 0);
    struct Case {
        int vip;
        bool skips;
    };
    for (const Case& c : {Case{vipForSkip - 1, false}, Case{vipForSkip, true}}) {
        SCOPED_TRACE(c.vip);
        ASSERT_TRUE(logIn());
        WarScene* war = fight(101);
        ASSERT_NE(war, nullptr);
        // The battle's reply carries a player record; the VIP level is set after it.
        ASSERT_TRUE(play([&] { return watch_.firstTime("attack own 0 on") > 0; }));
        userLocalData.vip = c.vip;
        EXPECT_EQ(war->vipForSkip(), vipForSkip);
        ASSERT_TRUE(war->skipButton()->isEnabled());
        ASSERT_TRUE(engine::test::tap(war->skipButton()));
        harness_.stepFrames(1);
        if (!c.skips) {
            EXPECT_EQ(toastOn(war), FormatText(text(WarScene::kNeedsVipText), vipForSkip));
            EXPECT_EQ(find<WarResult>(), nullptr);
            EXPECT_TRUE(playToResult());
        } else {
            EXPECT_NE(find<WarResult>(), nullptr);
            for (const auto& [seat, unit] : war->units(TrendTypeEnemy)) EXPECT_TRUE(unit->isDead()) << seat;
            for (const auto& [seat, unit] : war->units(TrendTypeOwn)) EXPECT_FALSE(unit->isDead()) << seat;
            EXPECT_FALSE(war->skipButton()->isVisible());
            EXPECT_FALSE(war->speedButton()->isVisible());
            // Skipping once more, with the result open, changes nothing.
            war->SkipButtonClick(nullptr);
            std::vector<WarResult*> panels;
            engine::test::findAllByType<WarResult>(running(), panels);
            EXPECT_EQ(panels.size(), 1u);
        }
        watch_.clear();
        endSession(server_);
    }
}

TEST_F(BattleReplay, DoubleSpeedOpensAtItsLevelOrItsVipLevel) {
    const tagOpenLevelData* feature = dataDispatcher.getOpenLevel(OPENLEVEL_230);
    ASSERT_NE(feature, nullptr);
    const int vipForSpeed = [] {
        for (const auto& [key, row] : dataDispatcher.vipTable)
            if (row.SpeedFight) return row.VIP;
        return 0;
    }();
    ASSERT_GT(vipForSpeed, 0);
    struct Case {
        int level, vip;
        bool toggles;
    };
    const Case cases[] = {
        {feature->Level, 0, true},
        {feature->Level - 1, vipForSpeed, true},   // below the level, at the VIP level
        {feature->Level - 1, vipForSpeed - 1, false},
    };
    ASSERT_TRUE(logIn());
    WarScene* war = fight(101);
    ASSERT_NE(war, nullptr);
    ASSERT_TRUE(playToStart());   // the request's lock is off and the player record is in
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.vip);
        userLocalData.level = c.level;
        userLocalData.vip = c.vip;
        userLocalData.battleSpeed = 0;
        if (war->speedFactor() != 1.0f) war->FastButtonClick(nullptr);
        ASSERT_FLOAT_EQ(war->speedFactor(), 1.0f);
        ASSERT_TRUE(engine::test::tap(war->speedButton()));
        harness_.stepFrames(1);
        if (c.toggles) {
            EXPECT_FLOAT_EQ(war->speedFactor(), 0.5f);
            EXPECT_EQ(userLocalData.battleSpeed, 1);
            ASSERT_TRUE(engine::test::tap(war->speedButton()));
            EXPECT_FLOAT_EQ(war->speedFactor(), 1.0f);
            EXPECT_EQ(userLocalData.battleSpeed, 0);
        } else {
            EXPECT_FLOAT_EQ(war->speedFactor(), 1.0f);
            EXPECT_EQ(toastOn(war), FormatText(text(WarScene::kOpensAtLevelText), feature->Level));
        }
    }
}

TEST_F(BattleReplay, ReflectedDamageHitsTheAttackerWithItsOwnEffectAndIsNoTarget) {
    using nlohmann::json;
    // Our front pet strikes the monster in front; the monster's thorns send 30 back at it.
    json battle = {{"outcome", 1},
                   {"records", json::array({json{{"turn", 1},
                                                 {"skills", json::array({json{
                                                                {"skill", 1001}, {"seat", 0}, {"side", 1},
                                                                {"functions", json::array({
                                                                    json{{"function", 1001}, {"side", 2},
                                                                         {"targets", json::array({json{{"seat", 0}, {"value", -300}, {"fraction", 0.6}}})}},
                                                                    json{{"function", 0}, {"side", 1},
                                                                         {"targets", json::array({json{{"seat", 0}, {"value", -30}, {"fraction", 0.95}}})}},
                                                                })}}})}}})}};
    ASSERT_TRUE(logIn(withBattle(battle)));
    WarScene* war = fight(101);
    ASSERT_NE(war, nullptr);
    ASSERT_TRUE(playToResult());
    PetSprite* attacker = war->units(TrendTypeOwn).at(0);
    EXPECT_TRUE(attacker->IsReflectDamageEffect());
    EXPECT_FALSE(war->units(TrendTypeEnemy).at(0)->IsReflectDamageEffect());
    EXPECT_NE(watch_.firstTime("health own 0 95"), -1);
    EXPECT_EQ(watch_.numberTimes("30").size(), 1u);
    // The attacker ran to its target only: a reflected hit names no target of the skill.
    const tagBattleSkillRecord& record = netDispatcher.battleRecords.at(0).skills.at(0);
    const std::vector<PetSprite*> targets = war->GetBattleSkillTargets(&record);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], war->units(TrendTypeEnemy).at(0));
}
