// The scripted player's steps in a battle, headless, from the first blow of the default battle:
// what they press, that it did what a player would see, and that the tour arrives on the
// chapter map with every screen on the way legible.
#include "battle_support.h"

#include "app/AutoPlay.h"
#include "engine/testing/ScriptedPlayer.h"

using namespace battletest;

namespace {

class BattleAutoPlay : public BattleTest {};

TEST_F(BattleAutoPlay, TriesSkipDoublesReplaysAndGoesBackToTheChapterMap) {
    ASSERT_TRUE(logIn());
    // The hub's finished-task popups are claimed first, or the map would show them on return.
    ASSERT_TRUE(claimFinishedTasks());
    WarScene* war = fight(101);
    ASSERT_NE(war, nullptr);
    engine::RefPtr<engine::Node> keep(war);   // read after the scene has gone

    engine::test::ScriptedPlayer::Options o;
    o.goal = "LevelScene";
    o.windowOf = autoplay::windowOnShow;
    o.busy = autoplay::busy;
    o.ready = autoplay::ready;
    o.stuckSeconds = 60;
    std::vector<std::string> said;
    o.log = [&said](const std::string& line) { said.push_back(line); };
    // Back on the map the stage panel is open; the campaign's step after the battle closes it.
    std::vector<engine::test::PlayerStep> steps = autoplay::battleSteps();
    for (const engine::test::PlayerStep& s : autoplay::campaignSteps())
        if (s.what == "close the stage panel after the battle") steps.push_back(s);
    ASSERT_EQ(steps.size(), autoplay::battleSteps().size() + 1);
    engine::test::ScriptedPlayer player(o, steps);

    int results = 0;
    bool resultWasOpen = false;
    std::string toastAfterSkip;
    const double end = harness_.now() + 120;   // of the game's clock
    while (!player.finished() && harness_.now() < end) {
        harness_.stepFrames(1);
        netDispatcher.RunDispatcher();
        const bool open = find<WarResult>() != nullptr;
        if (open && !resultWasOpen) ++results;
        resultWasOpen = open;
        const size_t before = player.stepsTaken().size();
        player.afterFrame();
        if (before == 0 && player.stepsTaken().size() == 1) {
            harness_.stepFrames(1);
            toastAfterSkip = toastOn(war);
        }
    }
    std::string log;
    for (const std::string& l : said) log += l + "\n";
    ASSERT_TRUE(player.finished()) << log << engine::test::dumpTree(running());
    EXPECT_EQ(player.exitCode(), 0) << player.outcome() << "\n" << log;
    EXPECT_EQ(player.stepsTaken(), (std::vector<std::string>{"try to skip to the result", "double the battle's speed",
                                                            "replay the battle", "go back to the chapter map",
                                                            "close the stage panel after the battle"}))
        << log;
    // The default player is below the skip's VIP level: the skip says so and the fight goes
    // on, at the double speed the next tap chose, to its result; the replay plays to its own.
    EXPECT_LT(userLocalData.vip, war->vipForSkip());
    EXPECT_EQ(toastAfterSkip, FormatText(text(WarScene::kNeedsVipText), war->vipForSkip()));
    EXPECT_EQ(userLocalData.battleSpeed, 1);
    EXPECT_EQ(results, 2);
    EXPECT_TRUE(showing<LevelScene>()) << engine::test::dumpTree(running());
}

}  // namespace
