// The chapter map as a returning player finds it: the ten places open or locked by the player's
// big chapters, a place's chapters fetched once per login before its stage panel opens, the
// three layers of the landscape moving together, the way back to the hub, the back key's exit
// question, and the badges and windows of the task, level and vitality events.
#include "campaign_support.h"
#include "engine/HostBridge.h"
#include "scenes/pets/FormationLayer.h"

using namespace campaigntest;
using engine::Payload;

namespace {

class CampaignMap : public CampaignTest {};

// A big-chapter record as the login's 20202 carries it (36 bytes after the type).
nlohmann::json bigChapterRecord(int id, int state, int stars = 0) {
    std::vector<uint8_t> b(36, 0);
    auto put = [&](size_t at, int v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, id);
    put(28, stars);
    put(32, state);
    std::string hex;
    char two[3];
    for (uint8_t c : b) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return {{"type", 20202}, {"payload", hex}};
}

nlohmann::json withBigChapters(std::initializer_list<std::pair<int, int>> records) {
    auto scenario = loadtest::scenarioJson("default.json");
    auto& replies = scenario["replies"]["20200"];
    replies = nlohmann::json::array();
    char count[5];
    std::snprintf(count, sizeof count, "%02x00", static_cast<int>(records.size()));
    replies.push_back({{"type", 20201}, {"payload", count}});
    for (const auto& [id, state] : records) replies.push_back(bigChapterRecord(id, state, 6));
    return scenario;
}

}  // namespace

TEST_F(CampaignMap, PlacesOpenAsThePlayersBigChaptersSay) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> records;   // big chapter id, state
        std::vector<int> open;
    };
    const Case cases[] = {
        {"the first, not cleared", {{1, 0}}, {1}},
        {"the first cleared opens the second", {{1, 1}}, {1, 2}},
        {"a record opens its own, not the next", {{1, 1}, {2, 1}, {3, 0}}, {1, 2, 3}},
        {"the highest cleared opens the next; a gap stays locked", {{1, 1}, {3, 1}}, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelScene* map = enterMap(withBigChapters(c.records));
        ASSERT_NE(map, nullptr);
        for (int id = 1; id <= LevelScene::kBigChapterCount; ++id) {
            const bool open = std::find(c.open.begin(), c.open.end(), id) != c.open.end();
            EXPECT_EQ(map->place(id) != nullptr, open) << id;
            EXPECT_EQ(map->starBadge(id) != nullptr, open) << id;
            EXPECT_EQ(map->lockedPlace(id) != nullptr, !open && id > 1) << id;
            if (ExtSprite* place = map->place(id)) {
                EXPECT_EQ(place->getButtonTag(), id);
                ASSERT_NE(place->getArmature(), nullptr) << id;
            }
        }
        // The badge counts the big chapter's stars over three for each of its chapters.
        std::vector<engine::Label*> labels;
        engine::test::findAllByType<engine::Label>(map->starBadge(1), labels);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front()->getString(), FormatText("%d/%d", userLocalData.GetUserStarCount(1),
                                                          dataDispatcher.getBigChapterStarCount(1)));
        endSession(server_);
    }
}

TEST_F(CampaignMap, AChaptersRecordsAreFetchedOncePerLoginBeforeItsPanelOpens) {
    LevelScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isScheduled(&LevelScene::Dispatcher));
    ASSERT_EQ(userLocalData.vBigChapterFetched.size(), 10u);
    EXPECT_EQ(userLocalData.vBigChapterFetched[0], 0) << "a login starts with nothing fetched";

    ExploreLayer* panel = openPanel(map, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(sent(20212), 1u);
    const auto asked = requestsOf(20212);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(le32(asked[0].bytes, kPayload + 2), 1);
    EXPECT_EQ(userLocalData.vBigChapterFetched[0], 1);
    // The furthest chapter the player may fight is 104, whose group is still locked behind
    // 103: the panel opens at the nearest open group below it.
    EXPECT_EQ(userLocalData.getMaxCanFightChapter(1), 104);
    EXPECT_EQ(panel->bigMapId(), 1);
    EXPECT_EQ(panel->groupIndex(), 3);
    EXPECT_EQ(panel->selectedGroup(), 2);
    EXPECT_EQ(panel->fightChapter(), 103);
    EXPECT_EQ(panel->getZOrder(), LevelScene::kPanelZ);

    // Closed and opened again: no second request.
    press(panel->button(ExploreLayer::kClose));
    animate();
    ASSERT_EQ(find<ExploreLayer>(), nullptr);
    ASSERT_NE(openPanel(map, 1), nullptr);
    EXPECT_EQ(sent(20212), 1u);
}

TEST_F(CampaignMap, ABigChapterWithoutAFightableChapterOpensItsPanelAtGroupZero) {
    LevelScene* map = enterMap(withBigChapters({{1, 1}, {2, 1}, {3, 1}}));
    ASSERT_NE(map, nullptr);
    // Big chapter 4 has no chapter rows: nothing to fight there.
    for (auto it = dataDispatcher.chapterTable.begin(); it != dataDispatcher.chapterTable.end();)
        it = it->second.BigMapID == 4 ? dataDispatcher.chapterTable.erase(it) : std::next(it);
    ASSERT_EQ(userLocalData.getMaxCanFightChapter(4), 0);
    ExploreLayer* panel = openPanel(map, 4);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->bigMapId(), 4);
    EXPECT_EQ(panel->groupIndex(), 0);
    EXPECT_TRUE(panel->groups().empty());
    EXPECT_EQ(panel->fightChapter(), -1);
}

TEST_F(CampaignMap, TheTwoOtherLayersFollowTheMapsFraction) {
    LevelScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    const float W = engine::Director::instance().getWinSize().width;
    engine::ScrollView* m = map->map();
    const float span = m->getContainer()->getContentSize().width - W;
    ASSERT_GT(span, 0);
    const float backSpan = map->backdrop()->getContainer()->getContentSize().width - W;
    const float frontSpan = map->overlay()->getContainer()->getContentSize().width - W;
    struct Case {
        const char* what;
        float offset;     // set on the map
        float expected;   // where the map stays
    };
    const Case cases[] = {
        {"150 past the left end stays 100 past it", 150, 100},
        {"inside the range", -span / 3, -span / 3},
        {"150 past the right end stays 100 past it", -(span + 150), -(span + 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->setContentOffset(Vec2(c.offset, 0), false);
        EXPECT_FLOAT_EQ(m->getContentOffset().x, c.expected);
        const float ratio = c.expected / span;
        EXPECT_NEAR(map->backdrop()->getContentOffset().x, backSpan * ratio, 0.01f);
        EXPECT_NEAR(map->overlay()->getContentOffset().x, frontSpan * ratio, 0.01f);
    }
    // A real drag past the left end ends up at most 100 past it, and springs back.
    m->setContentOffset(Vec2(0, 0), false);
    engine::test::dragBetween(Vec2(200, 300), Vec2(500, 300), 6);
    EXPECT_LE(m->getContentOffset().x, LevelScene::kOverscroll);
    harness_.advance(1);
    EXPECT_FLOAT_EQ(m->getContentOffset().x, 0);
}

TEST_F(CampaignMap, TheBackButtonAnswersNoTouchThroughAWindow) {
    LevelScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    ExploreLayer* panel = openPanel(map, 1);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(map->hasWindowOpen());
    press(map->button(LevelScene::kBack));
    harness_.stepFrames(2);
    EXPECT_TRUE(showing<LevelScene>());
    EXPECT_FALSE(showing<LoadScene>());
    EXPECT_EQ(find<ExploreLayer>(), panel);
}

TEST_F(CampaignMap, TheBackButtonGoesHomeThroughTheLoadingScene) {
    LevelScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    // It stays usable while a request holds the busy blocker.
    map->getBlocker()->SetAllowTouch(true, false);
    press(map->button(LevelScene::kBack));
    EXPECT_TRUE(showing<LoadScene>());
    EXPECT_EQ(TextureManager2::SharedTextureManager()->getFromScene(), "LevelScene");
    ASSERT_TRUE(stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 20));
}

TEST_F(CampaignMap, TheBackKeyAsksBeforeLeavingTheGame) {
    LevelScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    auto* fake = dynamic_cast<engine::FakeHost*>(engine::HostBridge::instance().host());
    ASSERT_NE(fake, nullptr);
    fake->addMethod("exit_game");

    map->keyBackClicked();
    auto* popup = dynamic_cast<PopupWindow*>(map->getChildByTag(LevelScene::kExitPopupTag));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getZOrder(), LevelScene::kWindowZ);
    EXPECT_EQ(popup->getLabel()->getString(), text(1015));
    // No: the question goes, the game stays.
    animate();
    press(popup->getSecondButton());
    animate();
    EXPECT_EQ(map->getChildByTag(LevelScene::kExitPopupTag), nullptr);
    EXPECT_TRUE(fake->callsOf("exit_game").empty());
    // Yes: the host's exit.
    map->keyBackClicked();
    popup = dynamic_cast<PopupWindow*>(map->getChildByTag(LevelScene::kExitPopupTag));
    ASSERT_NE(popup, nullptr);
    animate();
    press(popup->getFirstButton());
    EXPECT_EQ(fake->callsOf("exit_game").size(), 1u);
    EXPECT_TRUE(engine::Director::instance().isEnded());
}

TEST_F(CampaignMap, TaskAndFormationButtonsOpenTheirWindows) {
    LevelScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(TaskLayer::isPriCityCreate);
    press(map->button(LevelScene::kTask));
    TaskLayer* tasks = find<TaskLayer>();
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->getParent(), map);
    EXPECT_EQ(tasks->getZOrder(), 1);
    EXPECT_FALSE(map->taskAlert()->isVisible());
    animate();
    press(tasks->closeButton());
    animate();
    EXPECT_EQ(find<TaskLayer>(), nullptr);

    press(map->button(LevelScene::kFormation));
    FormationLayer* formation = find<FormationLayer>();
    ASSERT_NE(formation, nullptr);
    EXPECT_EQ(formation->getZOrder(), LevelScene::kWindowZ);
}

TEST_F(CampaignMap, LevelAndVitalityEventsReachTheMap) {
    LevelScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    auto& center = engine::NotificationCenter::instance();

    // A level-up shows its popup; at level 30 with the daily tasks newly opened, the daily
    // tasks are asked for once and their badge shows.
    userLocalData.level = 30;
    userLocalData.mapOpenedFeature[72] = tagOpenLevelData();
    center.post("NOTIFICATIONLEVELCHANGED");
    UpGradeLayer* up = find<UpGradeLayer>();
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->getZOrder(), LevelScene::kUpgradeZ);
    EXPECT_EQ(UpGradeLayer::m_tagSence, 2);
    EXPECT_EQ(userLocalData.mapOpenedFeature.count(72), 0u);
    EXPECT_TRUE(map->dailyBadge()->isVisible());
    ASSERT_TRUE(waitSent(20349));
    center.post("NOTIFICATIONLEVELCHANGED");
    harness_.stepFrames(10);
    EXPECT_EQ(sent(20349), 1u);

    // A vitality purchase answers with its text at the top of the window.
    center.post("NOTIFICATIONBUYVITALITYRESULT", Payload::status(2));
    EXPECT_EQ(toastOn(map), text(1012));
}
