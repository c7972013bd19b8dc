// The logged-in loading scene: it preloads the list of the scene the loader names next and
// opens that scene; the bar follows the target and a stale box flag does not hold it.
#include "loadscene_support.h"

#include "data/SceneResourceLists.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/WarScene.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ExtSprite.h"
#include "ui/SpriteButton.h"

using namespace loadtest;

namespace {

class LoadSceneJump : public LoadSceneTest {
protected:
    TextureManager2* loader() const { return TextureManager2::SharedTextureManager(); }
    // Runs the logged-in scene until it opens the next one; what the loader held at that moment.
    std::vector<std::string> runUntilOpened(int jumpChapter) {
        harness_.run(LoadScene::scene(jumpChapter, true));
        LoadScene* scene = nullptr;
        EXPECT_TRUE(stepUntil([&] {
            scene = find<LoadScene>();
            return scene && scene->nextSceneOpened();
        }));
        std::vector<std::string> keys;
        for (const char* key : {"PrimaryCity", "LevelScene", "WarScene"})
            if (loader()->hasLoadKey(key)) keys.push_back(key);
        return keys;
    }
};

}  // namespace

TEST_F(LoadSceneJump, ChapterMapPreloadsItsListAndOpensAtTheJumpChapter) {
    struct Case {
        int jumpChapter;
        int bigMap, group, difficulty;
    };
    const tagChapterData* row = dataDispatcher.GetChapterData(151);
    ASSERT_NE(row, nullptr);
    for (const Case& c : {Case{0, -1, -1, -1}, Case{151, row->BigMapID, row->ChapterGroup - 1, row->DifficultyType}}) {
        SCOPED_TRACE(c.jumpChapter);
        loader()->SetScene(JUMPSCENE_LEVELSCENE);
        EXPECT_EQ(runUntilOpened(c.jumpChapter), std::vector<std::string>{"LevelScene"});
        ASSERT_TRUE(stepUntil([&] { return showing<LevelScene>() && !showing<LoadScene>(); }));
        // A jump to a chapter opens the map with that chapter's stage panel; a bare jump, none.
        ExploreLayer* panel = find<ExploreLayer>();
        if (c.bigMap < 0) {
            EXPECT_EQ(panel, nullptr);
        } else {
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(find<LevelScene>()->currentBigChapter(), c.bigMap);
            EXPECT_EQ(panel->bigMapId(), c.bigMap);
            EXPECT_EQ(panel->groupIndex(), c.group);
            EXPECT_EQ(panel->difficulty(), c.difficulty);
        }
        engine::Director::instance().reset();
        loader()->resetForTest();
    }
}

TEST_F(LoadSceneJump, BattlePreloadsTheChaptersMonstersAndSeatPets) {
    const std::vector<int> monsters = userLocalData.GetChapterMonster(101);
    ASSERT_FALSE(monsters.empty());
    userLocalData.isArenaFight = true;
    userLocalData.dropResult.reward[0] = 99;
    loader()->SetScene(JUMPSCENE_WARSCENE);
    const std::vector<std::string> bones = userLocalData.GetMonsterAnimtion(monsters);
    ASSERT_FALSE(bones.empty());
    EXPECT_EQ(runUntilOpened(101), std::vector<std::string>{"WarScene"});
    // Every armature of the chapter's monsters is in the list.
    for (const auto& bone : bones) EXPECT_GT(loader()->imageRefs(sceneres::petPicture(bone)), 0) << bone;
    EXPECT_EQ(netDispatcher.currentChapter, 101);
    EXPECT_FALSE(userLocalData.isArenaFight);
    EXPECT_EQ(userLocalData.dropResult.reward[0], 0);
    ASSERT_TRUE(stepUntil([&] { return showing<WarScene>() && !showing<LoadScene>(); }));
}

TEST_F(LoadSceneJump, AStaleBoxFlagDoesNotHoldANewLoadingScene) {
    userLocalData.messageBoxShown = true;   // left by a box of the scene before
    loader()->SetScene(JUMPSCENE_PRIMARYCITY);
    EXPECT_EQ(runUntilOpened(0), std::vector<std::string>{"PrimaryCity"});
    EXPECT_TRUE(stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }));
}

TEST_F(LoadSceneJump, TheBarPassesItsTargetByOneAtMostAndWaitsUnderABox) {
    GameServerProcess::Options options;
    options.scenarioPath = scenarioPath("default.json");
    options.faults = {"silence"};
    auto server = startServer(options);
    ASSERT_TRUE(server->started());
    harness_.run(LoadScene::scene(0, false));
    LoadScene* scene = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        scene = find<LoadScene>();
        return scene && scene->phase() == LoadScene::Phase::Authenticating;
    }));
    harness_.advance(3);
    EXPECT_EQ(scene->targetPercent(), 5);
    EXPECT_EQ(scene->shownPercent(), 6);
    EXPECT_FALSE(scene->nextSceneOpened());

    userLocalData.messageBoxShown = true;
    LoadStruct allLoaded(10, 10);
    engine::NotificationCenter::instance().post("event_update", &allLoaded);
    harness_.advance(1);
    EXPECT_EQ(scene->targetPercent(), 100);
    EXPECT_EQ(scene->shownPercent(), 6);   // a box is up: the bar does not move
    userLocalData.messageBoxShown = false;
    harness_.advance(0.5);
    EXPECT_GT(scene->shownPercent(), 6);
    EXPECT_FALSE(scene->nextSceneOpened());   // not logged in: nothing opens
}

TEST_F(LoadSceneJump, TheHubsListLoadedAgainAtTheLoginsEndOpensTheHubOnlyOnceItIsIn) {
    // The first-pet choice starts the hub's list on a loading scene that logs in again; the
    // login's end loads the list once more, after the bar has run full on the first load.
    GameServerProcess::Options options;
    options.scenarioPath = scenarioPath("default.json");
    options.faults = {"silence"};
    auto server = startServer(options);
    ASSERT_TRUE(server->started());
    loader()->SetScene(JUMPSCENE_PRIMARYCITY);
    LoadScene* scene = LoadScene::Create(false, 0);
    ASSERT_NE(scene, nullptr);
    engine::Scene* next = engine::Scene::create();
    next->addChild(scene);
    scene->LoadPrimaryCityRes();
    harness_.run(next);
    ASSERT_TRUE(stepUntil([&] { return scene->shownPercent() >= 100; }));
    EXPECT_FALSE(scene->nextSceneOpened());

    scene->ReplaceScene();   // the chain has ended
    EXPECT_LT(scene->targetPercent(), 100);
    // A bound for a stuck load only: the hub's sheets and armatures load for real, slowly on a
    // loaded machine.
    ASSERT_TRUE(stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 120))
        << engine::test::dumpTree(running());
    PrimaryCity* hub = find<PrimaryCity>();
    ASSERT_NE(hub, nullptr);
    EXPECT_NE(hub->taskButton(), nullptr);
    ASSERT_NE(hub->building(PrimaryCity::kShop), nullptr);
    EXPECT_NE(hub->building(PrimaryCity::kShop)->getArmature(), nullptr);
}
