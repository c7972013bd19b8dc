// The battle's screens drawn by the GL backend on an offscreen surface at two screen shapes:
// mid-battle with numbers flying, the close-up of a strong skill, the scripted guide battle,
// both result panels and the box of a battle that cannot be shown. Each is saved as a PNG
// (under the build directory, for a look) and must pass the legibility check.
#include "battle_support.h"
#include "scenes/town/NGLayer.h"

#include "engine/GlRenderer.h"
#include "engine/Screenshot.h"
#include "engine/testing/Legibility.h"

using namespace battletest;
using nlohmann::json;

namespace {

struct Shape {
    int width, height;
};

class BattleScreens : public BattleTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        const Shape s = GetParam();
        auto& view = engine::Director::instance().view();
        view.setFrameSize(static_cast<float>(s.width), static_cast<float>(s.height));
        view.setDesignResolutionSize(static_cast<float>(s.width), static_cast<float>(s.height),
                                     engine::ResolutionPolicy::NoBorder);
        // Kept to the end of the run, in storage that outlives the exit handlers.
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        auto& context = contexts[s.width == 1280 ? 1 : 0];
        if (!context) context = engine::OffscreenGlContext::create(s.width, s.height).release();
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        context_ = context;
        dir_ = std::string(BUILD_DIR) + "/battle-shots/" + std::to_string(s.width) + "x" + std::to_string(s.height) + "/";
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        BattleTest::TearDown();
        engine::Director::instance().setRenderer(nullptr);
    }
    // The login runs headless (its many frames are not what these tests look at); the battle
    // is drawn by the GL backend from the fight on.
    bool logIn(const nlohmann::json& scenario) {
        if (!BattleTest::logIn(scenario)) return false;
        context_->makeCurrent();
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        return true;
    }
    bool logIn() { return logIn(loadtest::scenarioJson("default.json")); }

    // The frame just drawn is saved; what the player sees of it (or of the window on show) is read.
    void shoot(const std::string& name, const engine::Node* window = nullptr) {
        harness_.stepFrames(1);
        EXPECT_TRUE(engine::saveScreenshot(dir_ + name + ".png")) << name;
        engine::test::LegibilityOptions options;
        options.within = window;
        const engine::test::LegibilityReport report = engine::test::checkLegibility(running(), options);
        EXPECT_TRUE(report.ok()) << name << " at " << GetParam().width << "x" << GetParam().height << ":\n"
                                 << report.text();
    }
    void tapChecked(const engine::Node* button) {
        engine::test::LegibilityReport report;
        report.scene = engine::test::sceneName(running());
        engine::test::checkTappable(button, report);
        EXPECT_TRUE(report.ok()) << report.text();
        engine::test::tap(button);
    }

    std::string dir_;
    engine::OffscreenGlContext* context_ = nullptr;
};

// Our front pet's three-hit skill with its close-up, on two monsters.
json closeUpBattle() {
    return json{{"outcome", 1},
                {"records", json::array({json{{"turn", 1},
                                              {"skills", json::array({json{
                                                             {"skill", 10625}, {"seat", 0}, {"side", 1},
                                                             {"functions", json::array({json{
                                                                 {"function", 10625}, {"side", 2},
                                                                 {"targets", json::array({json{{"seat", 0}, {"value", -900}, {"fraction", 0.2}, {"hit", 1}},
                                                                                          json{{"seat", 1}, {"value", -640}, {"fraction", 0.4}}})}}})}}})}}})}};
}

}  // namespace

TEST_P(BattleScreens, AServerBattleFromTheFirstBlowToItsResult) {
    ASSERT_TRUE(logIn());
    ASSERT_NE(fight(101), nullptr);
    ASSERT_TRUE(playToStart());
    shoot("battle-start");
    // Mid-battle: the first number has just come up over the monster.
    // Shots are taken once the screen's short shake after a hit is over and the running sums have
    // gone; the numbers are still flying then.
    ASSERT_TRUE(play([&] { return watch_.firstTime("number 420") > 0; }));
    harness_.advance(0.42);
    shoot("battle-hit");
    ASSERT_TRUE(play([&] { return watch_.firstTime("turn 2") > 0; }));
    ASSERT_TRUE(play([&] { return watch_.firstTime("number 150") > 0; }));
    harness_.advance(0.25);   // the last hits land 0.1 s later, the result 0.3 s later
    shoot("battle-second-turn");
    ASSERT_TRUE(playToResult());
    WarResult* result = find<WarResult>();
    ASSERT_TRUE(play([&] { return result->isSettled(); }, 10));
    harness_.advance(1.5);   // the amounts have rolled to their values
    shoot("result-win", result);
    tapChecked(result->okButton());
}

TEST_P(BattleScreens, TheCloseUpOfAStrongSkill) {
    ASSERT_TRUE(logIn(withBattle(closeUpBattle())));
    ASSERT_NE(fight(101), nullptr);
    ASSERT_TRUE(playToStart());
    // The band is open for 0.875 s from the skill's start (after its attack effect).
    ASSERT_TRUE(play([&] {
        WarScene* w = find<WarScene>();
        for (engine::Node* c : w->battleLayer()->getChildren())
            if (c->getZOrder() == WarScene::kCloseUpZ && c->isVisible()) return true;
        return false;
    }, 10));
    harness_.advance(0.4);
    // The close-up dims the field on purpose: what is read is the close-up itself.
    const engine::Node* closeUp = nullptr;
    for (engine::Node* c : find<WarScene>()->battleLayer()->getChildren())
        if (c->getZOrder() == WarScene::kCloseUpZ) closeUp = c;
    shoot("battle-closeup", closeUp);
    ASSERT_TRUE(playToResult());
}

TEST_P(BattleScreens, ALostBattleAndItsSuggestions) {
    json lost = {{"outcome", 0},
                 {"records", json::array({json{{"turn", 1},
                                               {"skills", json::array({json{{"skill", 1001}, {"seat", 0}, {"side", 2},
                                                                            {"functions", json::array({json{
                                                                                {"function", 1001}, {"side", 2},
                                                                                {"targets", json::array({json{{"seat", 0}, {"value", -900}, {"fraction", 0}, {"dies", 1}}})}}})}}})}}})}};
    ASSERT_TRUE(logIn(withBattle(lost)));
    ASSERT_NE(fight(101), nullptr);
    ASSERT_TRUE(playToResult());
    WarResult* result = find<WarResult>();
    ASSERT_TRUE(play([&] { return result->isSettled(); }, 10));
    harness_.advance(1.2);   // the band has faded in
    shoot("result-loss", result);
    tapChecked(result->replayButton());
}

TEST_P(BattleScreens, TheGuideBattle) {
    ASSERT_TRUE(logIn());
    userLocalData.warSeat = tagUserWarSeat();
    userLocalData.warSeat.seat[1] = 1001;
    userLocalData.guideNode = WarScene::kGuideBattleStep;
    NGLayer::ms_node = 1;   // the guide leaves for its battle from node 1
    netDispatcher.battleRecords.clear();
    ASSERT_NE(fight(0), nullptr);
    ASSERT_TRUE(playToStart());
    ASSERT_TRUE(play([&] { return watch_.firstTime("number") > 0; }, 20));
    harness_.advance(0.42);
    shoot("guide-battle");
    userLocalData.guideNode = WarScene::kGuideFinishedStep;
    NGLayer::ms_node = NGNODE_NONE;
}

TEST_P(BattleScreens, ABattleThatCannotBeShown) {
    ASSERT_TRUE(logIn(withBattleReply(json::array())));
    WarScene* war = fight(101);
    ASSERT_NE(war, nullptr);
    ASSERT_TRUE(play([&] { return war->battleFailed(); }, 10));
    harness_.advance(0.5);
    shoot("battle-failed");
}

INSTANTIATE_TEST_SUITE_P(Shapes, BattleScreens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });
