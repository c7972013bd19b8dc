// The battle transition: its background, one drawn frame before the load, the effect sheets
// and the list under "WarScene", then the battle scene.
#include "loadscene_support.h"

#include "data/SceneResourceLists.h"
#include "scenes/battle/WarScene.h"
#include "scenes/entry/BlackScreenScene.h"

using namespace loadtest;

namespace {

// Drives the battle transition frame by frame: start() stages a BlackScreenScene that leads to
// "WarScene", and the tests step the harness on through the load to the change of scene. The guide
// node and the chapter id decide which background is expected. The frame counts matter, because
// start() has already used the first frame when it returns.
class Transition : public LoadSceneTest {
protected:
    static LoadList petList() {
        LoadList list;
        list.AddBoneImage("pet/qingyechong0.png", "pet/qingyechong0.plist", "pet/qingyechong.ExportJson");
        return list;
    }
    // Gives the dispatcher the same chapter id as the scene, then steps exactly one frame, so the
    // caller sees the screen before its load.
    BlackScreenScene* start(LoadList list, int chapterId) {
        netDispatcher.currentChapter = chapterId;
        harness_.run(BlackScreenScene::scene("WarScene", list, chapterId));
        harness_.stepFrames(1);
        return find<BlackScreenScene>();
    }
};

}  // namespace

TEST_F(Transition, TheGuideBattleAlwaysShowsItsOwnBackground) {
    userLocalData.guideNode = 2;
    // Lies outside the 1 to 3 that other battles choose from, so finding 7 again shows that the
    // guide battle left the index alone.
    userLocalData.battleMapIndex = 7;
    BlackScreenScene* s = start(petList(), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->backgroundPicture(), "map/war/jianzhu3.jpg");
    EXPECT_EQ(userLocalData.battleMapIndex, 7);
}

TEST_F(Transition, OtherBattlesShowAMapOfTheirBigChapterAndLeaveItsIndex) {
    userLocalData.guideNode = 10;
    const tagChapterData* chapter = dataDispatcher.GetChapterData(101);
    ASSERT_NE(chapter, nullptr);
    const tagBigChapterData* big = dataDispatcher.GetBigChapterData(chapter->BigMapID);
    ASSERT_NE(big, nullptr);
    // Any index from 1 to 3 is accepted, so the expected map is worked out from the one chosen;
    // six rounds give different choices a chance to turn up.
    for (int i = 0; i < 6; ++i) {
        BlackScreenScene* s = start(petList(), 101);
        ASSERT_NE(s, nullptr);
        const int index = userLocalData.battleMapIndex;
        ASSERT_TRUE(index >= 1 && index <= 3) << index;
        const std::string expected = index == 1 ? big->ChapterMap1 : index == 2 ? big->ChapterMap2 : big->ChapterMap3;
        EXPECT_EQ(s->backgroundPicture(), expected);
        engine::Director::instance().reset();
    }
}

TEST_F(Transition, DrawsOneFrameThenLoadsEverythingAndOpensTheBattle) {
    userLocalData.guideNode = 10;
    BlackScreenScene* s = start(petList(), 101);
    ASSERT_NE(s, nullptr);
    // The frame it came on stage in was drawn with the background and nothing loaded.
    EXPECT_NE(s->getChildByTag(BlackScreenScene::kBackgroundTag), nullptr);
    EXPECT_FALSE(s->loaded());
    EXPECT_FALSE(engine::ArmatureDataManager::instance().hasArmature("qingyechong"));

    // The second frame does the whole load; the battle takes over only in the third.
    harness_.stepFrames(1);
    EXPECT_TRUE(s->loaded());
    EXPECT_NE(engine::SpriteFrameCache::instance().spriteFrameByName("fanshang0.png"), nullptr);
    EXPECT_TRUE(engine::ArmatureDataManager::instance().hasArmature("qingyechong"));
    EXPECT_TRUE(TextureManager2::SharedTextureManager()->hasLoadKey(sceneres::kWarSceneKey));
    harness_.stepFrames(1);
    EXPECT_TRUE(showing<WarScene>());
    EXPECT_FALSE(showing<BlackScreenScene>());
    // The list stays registered for the battle and its result screen.
    EXPECT_TRUE(TextureManager2::SharedTextureManager()->hasLoadKey(sceneres::kWarSceneKey));
}

TEST_F(Transition, AnUnknownChapterLeavesTheScreenBlackButStillOpensTheBattle) {
    userLocalData.guideNode = 10;
    BlackScreenScene* s = start(LoadList(), 987654);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->backgroundPicture(), "");
    EXPECT_EQ(s->getChildByTag(BlackScreenScene::kBackgroundTag), nullptr);
    // One frame for the load and one for the change of scene, as with a known chapter.
    harness_.stepFrames(2);
    EXPECT_TRUE(showing<WarScene>());
}
