// The result panel: the rows of a drop, the win's stars and rolling amounts, the loss's
// buttons and their open levels, the way back to the chapter map or the hub, the level-up popup.
#include "battle_support.h"

#include "net/messages/LoginPlayerNotifications.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/PetCallLayer.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/StretchButton.h"
#include "util/ResourcePaths.h"

using namespace battletest;
using nlohmann::json;

namespace {

// Plays a battle against the local server until its result panel has settled, then checks the
// panel's rows, labels and buttons and the screens those buttons lead to. Tests that need nothing
// special in mid-battle go through resultOf; the others log in, fight and play step by step, so
// they can change state between the start and the result. The row test needs no battle, because it
// calls the static row builder directly. User data, the net dispatcher and a few static flags are
// shared by the whole process, so what a test writes there outlives it unless a SetUp or TearDown
// puts it back.
class BattleResult : public BattleTest {
protected:
    // The level-up test leaves m_tagSence at 1 and the guide test leaves guideNode at 5. Both are
    // reset here, or the next test would begin inside the guide or with the wrong popup origin.
    void TearDown() override {
        UpGradeLayer::m_tagSence = 0;
        userLocalData.guideNode = WarScene::kGuideFinishedStep;
        BattleTest::TearDown();
    }
    // The default battle to its result, and the result until its buttons are there.
    WarResult* resultOf(const json& scenario) {
        // Any step that fails gives nullptr, so callers must assert on the result before using it.
        if (!logIn(scenario)) return nullptr;
        if (!fight(101) || !playToResult()) return nullptr;
        WarResult* r = find<WarResult>();
        // The null test comes first because the lambda dereferences r. The bound of 10 is in
        // seconds of the game's clock, not real time.
        return r && play([&] { return r->isSettled(); }, 10) ? r : nullptr;
    }
    // Looks through the whole tree under the panel and skips hidden buttons, so nullptr means
    // either that no button has the tag or that it is not visible now.
    StretchButton* button(WarResult* r, int tag) const {
        std::vector<StretchButton*> all;
        engine::test::findAllByType<StretchButton>(r, all);
        for (StretchButton* b : all)
            if (b->getButtonTag() == tag && b->isVisible()) return b;
        return nullptr;
    }
    // The shortest lost battle: one turn with one skill, whose single target takes 900 and dies.
    // Outcome 0 marks the loss. It goes through withBattle, so the default drop still follows it
    // in the reply.
    static json lostBattle() {
        return json{{"outcome", 0},
                    {"records", json::array({json{{"turn", 1},
                                                  {"skills", json::array({json{{"skill", 1001}, {"seat", 0}, {"side", 2},
                                                                               {"functions", json::array({json{
                                                                                   {"function", 1001}, {"side", 2},
                                                                                   {"targets", json::array({json{{"seat", 0}, {"value", -900}, {"fraction", 0}, {"dies", 1}}})}}})}}})}}})}};
    }
};

// Amounts fill the reward slots by position, so a zero must be passed to skip a slot: {300, 0,
// 120, 80} puts 120 in reward[2]. Slots past the list keep their default, and amounts past the
// seventh are ignored.
tagDropResult drop(std::vector<int> amounts, std::vector<std::pair<int, int>> items) {
    tagDropResult d;
    for (size_t i = 0; i < amounts.size() && i < 7; ++i) d.reward[i] = amounts[i];
    for (auto [id, n] : items) d.items.push_back({id, n});
    return d;
}

}  // namespace

TEST_F(BattleResult, RowsOfADropTakeTheAmountsThatAreNotZeroThenTheItems) {
    struct Row {
        std::string value, icon;
        int type;
    };
    const tagItemData* stone = dataDispatcher.GetItems(20001);
    const tagItemData* potion = dataDispatcher.GetItems(30001);
    // The expected rows below read Icon and Type through these pointers, so both must be known
    // before the table of cases is built.
    ASSERT_TRUE(stone && potion);
    struct Case {
        const char* what;
        tagDropResult drop;
        std::vector<Row> rows;
    };
    // In the first case the zero in slot 1 gives no row, so player experience follows gold
    // directly. Item rows carry "-1" as their value because their count is part of the label. An
    // id without table data adds no row at all.
    const Case cases[] = {
        {"gold, experience of both kinds and two items",
         drop({300, 0, 120, 80}, {{20001, 2}, {30001, 1}}),
         {{"300", "icon/itemicon/gold.png", 0},
          {"120", "icon/itemicon/playerExp.png", 0},
          {"80", "icon/itemicon/petExp.png", 0},
          {"-1", stone->Icon, stone->Type},
          {"-1", potion->Icon, potion->Type}}},
        {"every amount, in the drop's order",
         drop({1, 2, 3, 4, 5, 6, 7}, {}),
         {{"1", "icon/itemicon/gold.png", 0}, {"2", "icon/itemicon/diamond.png", 0},
          {"3", "icon/itemicon/playerExp.png", 0}, {"4", "icon/itemicon/petExp.png", 0},
          {"5", "icon/itemicon/prestige.png", 0}, {"6", "icon/itemicon/ceshi.png", 0},
          {"7", "icon/itemicon/honor.png", 0}}},
        {"an item the tables do not know", drop({}, {{987654, 1}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<integrationData> rows = WarResult::getWinData(c.drop);
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].value, c.rows[i].value) << i;
            EXPECT_EQ(rows[i].icon, c.rows[i].icon) << i;
            EXPECT_EQ(rows[i].itemType, c.rows[i].type) << i;
        }
    }
    const std::vector<integrationData> rows = WarResult::getWinData(cases[0].drop);
    EXPECT_EQ(rows[0].label, text(951));
    // Row 3 is the first item, after the three amounts that are not zero. Its label is the item's
    // name followed by its count of 2, set into string 6214.
    EXPECT_EQ(rows[3].label, stone->Name + FormatText(text(6214), 2));
}

TEST_F(BattleResult, AWinShowsItsStarsThenRollsEachAmountToItsValue) {
    WarResult* r = resultOf(loadtest::scenarioJson("default.json"));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isWin());
    EXPECT_EQ(r->starCount(), 3);   // from the chapter record that came with the battle
    for (int i = 0; i < 3; ++i) ASSERT_NE(r->star(i), nullptr) << i;
    EXPECT_EQ(r->rowCount(), 4);   // 300 gold, 120 and 80 experience, two stones
    EXPECT_EQ(r->revealedRows(), 4);
    EXPECT_TRUE(r->replayButton()->isVisible());
    EXPECT_TRUE(r->okButton()->isVisible());
    // The item's row is written at once; each amount rolls, then settles on its value.
    EXPECT_EQ(r->valueLabel(3)->getString(), dataDispatcher.GetItems(20001)->Name + FormatText(text(6214), 2));
    // Allows 0.3 s for each of the three amounts and 0.1 s of slack, 1.0 s in all. Read earlier, a
    // label could still show a number on its way to the final one.
    harness_.advance(3 * 0.3 + 0.1);
    EXPECT_EQ(r->valueLabel(0)->getString(), "300");
    EXPECT_EQ(r->valueLabel(1)->getString(), "120");
    EXPECT_EQ(r->valueLabel(2)->getString(), "80");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(r->valueLabel(i)->isVisible()) << i;
}

TEST_F(BattleResult, EightRewardsShowFiveRows) {
    json s = loadtest::scenarioJson("default.json");
    // Frames without a type read as 0 and are passed over, so the battle's records stay as they
    // are and just the drop's frame is rewritten.
    for (auto& spec : s["replies"]["20160"])
        if (spec.value("type", 0) == 20220) {
            // The ready payload is taken out so that the named fields define the drop. Seven
            // amounts and one item make eight rows.
            spec.erase("payload");
            spec["fields"] = {{"reward1", 10}, {"reward2", 20}, {"reward3", 30}, {"reward4", 40}, {"reward5", 50},
                              {"reward6", 60}, {"reward7", 70}, {"items", 1}};
        }
    WarResult* r = resultOf(s);
    ASSERT_NE(r, nullptr);
    // The panel keeps all eight rows as data but lays out five, so rows().size() and rowCount()
    // differ here.
    EXPECT_EQ(r->rows().size(), 8u);
    EXPECT_EQ(r->rowCount(), 5);
    EXPECT_EQ(r->revealedRows(), 5);
    EXPECT_EQ(r->valueLabel(4)->getString().empty(), false);
}

TEST_F(BattleResult, TheGuideIsToldOfTheStarsTheFirstRowAndTheButtons) {
    struct Case {
        int guideStep;
        std::vector<int64_t> explained;
    };
    // Each case is a full session of its own. With the guide finished nothing may be explained; at
    // step 5 the posts must come as 1, 2, 3, in that order.
    for (const Case& c : {Case{WarScene::kGuideFinishedStep, {}}, Case{5, {1, 2, 3}}}) {
        SCOPED_TRACE(c.guideStep);
        // Created inside the loop, so the posts of one case do not count in the next. It also
        // hears the login and the battle, which is why the posts are filtered by name below.
        engine::test::NotificationRecorder rec;
        ASSERT_TRUE(logIn());
        ASSERT_NE(fight(101), nullptr);
        ASSERT_TRUE(playToStart());
        userLocalData.guideNode = c.guideStep;   // after the battle's player record, which sets it too
        ASSERT_TRUE(playToResult());
        WarResult* r = find<WarResult>();
        ASSERT_TRUE(play([&] { return r->isSettled(); }, 10));
        std::vector<int64_t> explained;
        for (const auto& p : rec.posts())
            if (p.name == NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN) explained.push_back(p.integer);
        EXPECT_EQ(explained, c.explained);
        // The next case starts a new server and logs in again, so this session has to end first.
        endSession(server_);
    }
}

TEST_F(BattleResult, ALevelGainedInTheBattleOpensTheLevelUpPopupAfterTheRows) {
    ASSERT_TRUE(logIn());
    WarScene* war = fight(101);
    ASSERT_NE(war, nullptr);
    ASSERT_TRUE(playToStart());
    // Posted by hand in mid-battle, as the default battle is not relied on to raise the level. The
    // scene just remembers it for now; the popup waits for the result panel.
    engine::NotificationCenter::instance().post(LoginPlayerNotification::kLevelChanged);
    EXPECT_TRUE(war->isLevelChanged());
    ASSERT_TRUE(playToResult());
    WarResult* r = find<WarResult>();
    ASSERT_TRUE(play([&] { return r->isSettled(); }, 10));
    // The popup is looked for one frame after the panel settles. It hangs on the battle scene, not
    // on the panel, so the search starts at war.
    harness_.stepFrames(1);
    UpGradeLayer* popup = engine::test::findByType<UpGradeLayer>(war);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), war);
    EXPECT_EQ(popup->getZOrder(), WarResult::kWindowZ);
    EXPECT_EQ(UpGradeLayer::m_tagSence, 1);
    // Opening the popup uses up the flag, so the same level gain does not count twice.
    EXPECT_FALSE(war->isLevelChanged());
}

TEST_F(BattleResult, OkAfterAWinOpensTheMapAtTheNextStage) {
    WarResult* r = resultOf(loadtest::scenarioJson("default.json"));
    ASSERT_NE(r, nullptr);
    // Asked after the win, so the stage just beaten already counts. The test means something only
    // if a next stage exists and can be fought, hence the assertions.
    const int next = userLocalData.GetNextChapterId(101);
    ASSERT_GT(next, 0);
    ASSERT_TRUE(userLocalData.CanFight(next));
    const tagChapterData* n = dataDispatcher.GetChapterData(next);
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(engine::test::tap(r->okButton()));
    // Waits until the battle scene has gone as well, since both can be showing during the change.
    // The panel belongs to that scene, so r must not be used from here on.
    ASSERT_TRUE(play([&] { return showing<LevelScene>() && !showing<WarScene>(); }, 5));
    LevelScene* map = find<LevelScene>();
    // The map opens with the stage panel of that stage's group and difficulty.
    ExploreLayer* panel = engine::test::findByType<ExploreLayer>(map);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(map->currentBigChapter(), n->BigMapID);
    EXPECT_EQ(panel->bigMapId(), n->BigMapID);
    // ChapterGroup counts from 1 and the panel's index from 0, so group 1 is index 0.
    EXPECT_EQ(panel->groupIndex(), n->ChapterGroup - 1);
    EXPECT_EQ(panel->difficulty(), n->DifficultyType);
    EXPECT_TRUE(TextureManager2::SharedTextureManager()->hasLoadKey(sceneres::kLevelSceneKey));
}

TEST_F(BattleResult, OkAfterALossLoadsTheMapAndOpensItAtTheStageFought) {
    WarResult* r = resultOf(withBattle(lostBattle()));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isWin());
    // The row count of a loss does not follow the drop: the same default drop gives 4 rows after a
    // win.
    EXPECT_EQ(r->rowCount(), WarResult::kMaxRows);
    const tagChapterData* stage = dataDispatcher.GetChapterData(101);
    ASSERT_TRUE(engine::test::tap(r->okButton()));
    ASSERT_TRUE(play([&] { return showing<LevelScene>() && !showing<WarScene>(); }, 5));
    LevelScene* map = find<LevelScene>();
    // The map opens with the stage panel of that stage's group and difficulty.
    ExploreLayer* panel = engine::test::findByType<ExploreLayer>(map);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(map->currentBigChapter(), stage->BigMapID);
    EXPECT_EQ(panel->bigMapId(), stage->BigMapID);
    EXPECT_EQ(panel->groupIndex(), stage->ChapterGroup - 1);
    EXPECT_EQ(panel->difficulty(), stage->DifficultyType);
    // The map's pictures were loaded before it opened.
    EXPECT_TRUE(TextureManager2::SharedTextureManager()->hasLoadKey(sceneres::kLevelSceneKey));
    EXPECT_GT(TextureManager2::SharedTextureManager()->imageRefs(res::ui2_explore_guankaL_png.str()), 0);
}

TEST_F(BattleResult, ALossSuggestsTheGrowthScreensOnceTheyAreOpen) {
    struct Case {
        int tag, feature;
        const char* window;
    };
    const Case cases[] = {
        {WarResult::kEquipmentTag, OPENLEVEL_150, "StrengthenEquipmentLayer"},
        {WarResult::kPetTag, OPENLEVEL_160, "PetHouseLayer"},
        {WarResult::kSummonTag, OPENLEVEL_80, "PetCallLayer"},
        {WarResult::kFormationTag, 0, "FormationLayer"},   // always open
    };
    WarResult* r = resultOf(withBattle(lostBattle()));
    ASSERT_NE(r, nullptr);
    for (const Case& c : cases) {
        // A feature of 0 has no entry to look up, so its open level is taken as 1.
        const int open = c.feature ? dataDispatcher.getOpenLevel(static_cast<OpenLevel>(c.feature))->Level : 1;
        // Tries both sides of the limit. If a screen opened at 15, level 14 would have to give the
        // toast and 15 the window. For the formation the lower level is 0 and is skipped.
        for (int level : {open - 1, open}) {
            if (level < 1) continue;
            SCOPED_TRACE(testing::Message() << c.window << " at level " << level);
            // The panel is already on show and is reused for all cases, so its buttons must check
            // the level at the tap, not when they were built.
            userLocalData.level = level;
            StretchButton* b = button(r, c.tag);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(engine::test::tap(b));
            harness_.stepFrames(1);
            engine::Node* opened = engine::test::findByTypeName(r, c.window);
            if (level >= open) {
                ASSERT_NE(opened, nullptr);
                EXPECT_EQ(opened->getParent(), r);
                EXPECT_EQ(opened->getZOrder(), WarResult::kWindowZ);
                // Removed, and given a frame to go, so that the window neither covers the next
                // button nor is found again in a later case.
                opened->removeFromParentAndCleanup(true);
                harness_.stepFrames(1);
            } else {
                EXPECT_EQ(opened, nullptr);
                EXPECT_EQ(toastOn(r), FormatText(text(15030), open));
            }
        }
    }
}

TEST_F(BattleResult, AnArenaWinWithoutRewardsShowsItsButtonsWithTheColourBar) {
    ASSERT_TRUE(logIn());
    // The arena screen has the records and the rival's pets before it opens the scene.
    userLocalData.isArenaFight = true;
    userLocalData.dropResult = tagDropResult();
    // Gives the seats 4, 5, 0, 0, 0, 0. Zero is an empty seat, which leaves the two enemy units
    // counted below.
    for (int i = 0; i < 6; ++i) userLocalData.arenaSeat[i] = i < 2 ? i + 4 : 0;
    // With no records there is nothing to replay, and the outcome set by hand decides the win.
    netDispatcher.battleRecords.clear();
    netDispatcher.battleOutcome = 1;
    // The scene is run directly because fight() would set isArenaFight back to false.
    harness_.run(WarScene::scene());
    ASSERT_TRUE(playToResult(10));
    WarScene* war = find<WarScene>();
    EXPECT_TRUE(war->isArenaBattle());
    EXPECT_EQ(war->units(TrendTypeEnemy).size(), 2u);
    EXPECT_EQ(war->entrancesExpected(), 3 + 2);   // the rival's pets enter from balls too
    // The steps below add up to 0.1 + 0.25 + 0.2 = 0.55 s, so the bound of 0.6 s fails if the
    // panel also waits for rows it does not have.
    WarResult* r = find<WarResult>();
    // The panel arrives in 0.1 s; its colour bar waits 0.25 s and grows in 0.2 s.
    ASSERT_TRUE(play([&] { return r->isSettled(); }, 0.6));
    EXPECT_TRUE(r->okButton()->isVisible());
    ASSERT_TRUE(engine::test::tap(r->okButton()));
    // SetUp cleared this flag, so the tap itself must have set it, before the hub opens.
    EXPECT_TRUE(PrimaryCity::isPVP);
    ASSERT_TRUE(play([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 30));
}
