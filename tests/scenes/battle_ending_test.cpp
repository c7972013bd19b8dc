// How battles end: a battle whose records cannot be had or shown takes the player back to
// the chapter map instead of holding the scene; records that show nothing still reach the
// result; the replay plays the same records again.
#include "battle_support.h"

using namespace battletest;
using nlohmann::json;

namespace {

// Battles here run on the BattleTest fixture; what it adds is a way to tell the box of a failed
// battle from the other message boxes on screen.
class BattleEnding : public BattleTest {
protected:
    // Collects the running scene's message layers and picks one by tag, since other boxes may be
    // open too. Null means the box is not up, which lets the tests poll this while frames run.
    MessageLayer* failureBox() const {
        std::vector<MessageLayer*> boxes;
        engine::test::findAllByType<MessageLayer>(running(), boxes);
        for (MessageLayer* b : boxes)
            if (b->getTag() == WarScene::kFailedBoxTag) return b;
        return nullptr;
    }
};

// One record of turn 1 holding a single skill. Side 1 is the player's; a nonzero chain marks the
// record as chained.
json step(int skill, int seat, int side, json functions, int chain = 0) {
    return json{{"turn", 1}, {"chain", chain},
                {"skills", json::array({json{{"skill", skill}, {"seat", seat}, {"side", side}, {"functions", functions}}})}};
}
// The functions of one skill: a single effect on a single seat of side 2, the monsters. A negative
// value is damage, and fraction is the health left afterwards, so 0.9 is seen by the watch as
// "health enemy 0 90".
json hit(int function, int seat, double value, double fraction, int dies = 0) {
    return json::array({json{{"function", function}, {"side", 2},
                             {"targets", json::array({json{{"seat", seat}, {"value", value}, {"fraction", fraction},
                                                           {"dies", dies}}})}}});
}

}  // namespace

TEST_F(BattleEnding, ABattleWithoutItsRecordsGoesBackToTheMap) {
    struct Case {
        const char* what;
        json reply;   // the frames answering the battle request
    };
    // Three ways for the records to be unusable: none at all, one where the header's count says 3,
    // and record frames that no header announced.
    const Case cases[] = {
        {"nothing but the end of the reply", json::array()},
        {"a header announcing more records than come",
         json::array({json{{"battle", json{{"outcome", 1}, {"count", 3},
                                           {"records", json::array({step(1001, 0, 1, hit(1001, 0, -10, 0.9))})}}}}})},
        {"records without a header",
         json::array({json{{"type", 20162}, {"fields", {{"skills", 1}, {"turn", 1}}}},
                      json{{"type", 20163}, {"fields", {{"skill", 1001}, {"seat", 0}, {"side", 1}, {"functions", 1}}}},
                      json{{"type", 20164}, {"fields", {{"function", 1001}, {"side", 2}, {"targets", 1}, {"seat1", 0}}}}})},
    };
    // Read up front, because the map that opens after the battle is compared with this row.
    const tagChapterData* stage = dataDispatcher.GetChapterData(101);
    ASSERT_NE(stage, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(logIn(withBattleReply(c.reply)));
        WarScene* war = fight(101);
        ASSERT_NE(war, nullptr);
        ASSERT_TRUE(play([&] { return failureBox() != nullptr; }, 20)) << engine::test::dumpTree(running());
        EXPECT_TRUE(war->battleFailed());
        EXPECT_EQ(failureBox()->getLabel()->getString(), text(WarScene::kBattleFailedText));
        // The battle failed before any of the player's units were placed.
        EXPECT_TRUE(war->units(TrendTypeOwn).empty());
        EXPECT_EQ(find<WarResult>(), nullptr);
        ASSERT_TRUE(engine::test::tap(failureBox()->getOkButton()));
        // Both conditions are needed: the map has to be showing and the battle scene gone before
        // the map is looked up. The war pointer is not used past this point.
        ASSERT_TRUE(play([&] { return showing<LevelScene>() && !showing<WarScene>(); }, 5));
        LevelScene* map = find<LevelScene>();
        // The map opens with the stage panel of that stage's group and difficulty.
        ExploreLayer* panel = engine::test::findByType<ExploreLayer>(map);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(map->currentBigChapter(), stage->BigMapID);
        EXPECT_EQ(panel->bigMapId(), stage->BigMapID);
        // ChapterGroup counts from 1 and the panel's index from 0, so group 1 is index 0.
        EXPECT_EQ(panel->groupIndex(), stage->ChapterGroup - 1);
        EXPECT_EQ(panel->difficulty(), stage->DifficultyType);
        EXPECT_TRUE(TextureManager2::SharedTextureManager()->hasLoadKey(sceneres::kLevelSceneKey));
        // Each case logs in with a reply of its own, so its session ends before the next one
        // starts.
        endSession(server_);
    }
}

TEST_F(BattleEnding, AnOutcomeNeitherWonNorLostGoesBackToTheMap) {
    // Outcome 1 is a win and 0 a loss; 2 is neither, though its single record is well formed.
    ASSERT_TRUE(logIn(withBattle(json{{"outcome", 2}, {"records", json::array({step(1001, 0, 1, hit(1001, 0, -10, 0.9))})}})));
    ASSERT_NE(fight(101), nullptr);
    ASSERT_TRUE(play([&] { return failureBox() != nullptr; }, 30));
    EXPECT_NE(watch_.firstTime("health enemy 0 90"), -1);   // the records were shown first
    EXPECT_EQ(find<WarResult>(), nullptr);
}

TEST_F(BattleEnding, RecordsThatShowNothingStillReachTheResult) {
    struct Case {
        const char* what;
        json records;
    };
    // Monsters stand on seats 0 to 3 and the player's pets on 0 to 2, so target seat 5 and
    // attacker seat 4 are empty. In the last case the chained record shows nothing and must not
    // hold up the one after it.
    const Case cases[] = {
        {"no records", json::array()},
        {"a talent, never shown", json::array({step(2011, 0, 1, hit(3, 0, -10, 0.9))})},
        {"a skill without a row", json::array({step(987654, 0, 1, hit(1001, 0, -10, 0.9))})},
        {"targets on empty seats", json::array({step(1001, 0, 1, hit(1001, 5, -10, 0.9))})},
        {"an attacker on an empty seat", json::array({step(1001, 4, 1, hit(1001, 0, -10, 0.9))})},
        {"a chained record of nothing before a shown one",
         json::array({step(2011, 0, 1, hit(3, 0, -10, 0.9), 1), step(1001, 0, 1, hit(1001, 0, -10, 0.8))})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(logIn(withBattle(json{{"outcome", 1}, {"records", c.records}})));
        ASSERT_NE(fight(101), nullptr);
        ASSERT_TRUE(playToResult(30)) << engine::test::dumpTree(running());
        // No monster dies in these records, so the win can come only from the reply's outcome.
        EXPECT_TRUE(find<WarResult>()->isWin());
        watch_.clear();
        endSession(server_);
    }
}

TEST_F(BattleEnding, ReplayPlaysTheSameRecordsAgainWithNewUnits) {
    ASSERT_TRUE(logIn());
    WarScene* war = fight(101);
    ASSERT_NE(war, nullptr);
    ASSERT_TRUE(playToResult());
    // Events from this index on belong to the replay.
    const size_t firstRun = watch_.events().size();
    const engine::RefPtr<PetSprite> before(war->units(TrendTypeEnemy).at(0));   // kept, so its address is not reused
    WarResult* result = find<WarResult>();
    // The replay button is tapped only once the panel has settled.
    ASSERT_TRUE(play([&] { return result->isSettled(); }, 10));
    EXPECT_FALSE(war->skipButton()->isVisible());
    ASSERT_TRUE(engine::test::tap(result->replayButton()));
    harness_.stepFrames(1);
    EXPECT_EQ(find<WarResult>(), nullptr);
    EXPECT_FALSE(war->isStopped());
    EXPECT_TRUE(war->skipButton()->isVisible());
    EXPECT_TRUE(war->speedButton()->isVisible());
    ASSERT_EQ(war->units(TrendTypeEnemy).size(), 4u);
    // The replay builds its units anew instead of reviving the old ones. The old one has left the
    // scene and lives on only through the reference held here.
    EXPECT_NE(war->units(TrendTypeEnemy).at(0), before.get());
    EXPECT_EQ(before->getParent(), nullptr);
    for (const auto& [seat, unit] : war->units(TrendTypeEnemy)) EXPECT_FALSE(unit->isDead()) << seat;
    ASSERT_TRUE(playToResult());
    // The second run shows what the first did: the same hits, the same deaths.
    std::vector<std::string> again;
    // The first run's events are left out, or they would satisfy the checks below by themselves.
    for (size_t i = firstRun; i < watch_.events().size(); ++i) again.push_back(watch_.events()[i].what);
    for (const char* e : {"health enemy 0 39", "health own 1 82", "dead enemy 0", "dead enemy 3", "number 420", "result"})
        EXPECT_NE(std::find(again.begin(), again.end(), e), again.end()) << e;
}

TEST_F(BattleEnding, ReplayDuringTheGuidesButtonStepKeepsTheButtonsHidden) {
    // A lost battle with one harmless hit, enough to reach a result that can be replayed.
    json lost = {{"outcome", 0}, {"records", json::array({step(1001, 0, 1, hit(1001, 0, -10, 0.9))})}};
    ASSERT_TRUE(logIn(withBattle(lost)));
    WarScene* war = fight(101);
    ASSERT_NE(war, nullptr);
    ASSERT_TRUE(playToStart());
    // Set once the battle has started, so the scene was built with its buttons showing and they
    // have to be hidden by hand.
    userLocalData.guideNode = WarScene::kGuideButtonsHiddenStep;
    war->showButtons(false);   // as the scene built them at this step
    ASSERT_TRUE(playToResult());
    WarResult* result = find<WarResult>();
    EXPECT_FALSE(result->isWin());
    ASSERT_TRUE(play([&] { return result->isSettled(); }, 10));
    ASSERT_TRUE(engine::test::tap(result->replayButton()));
    harness_.stepFrames(1);
    EXPECT_EQ(find<WarResult>(), nullptr);
    // Outside this guide step the same tap brings both buttons back, as the test above checks.
    EXPECT_FALSE(war->skipButton()->isVisible());
    EXPECT_FALSE(war->speedButton()->isVisible());
    // The guide step lives in global player data and would otherwise carry over into later tests.
    userLocalData.guideNode = WarScene::kGuideFinishedStep;
}
