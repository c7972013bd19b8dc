/*
 * Checks TextureManager2 against the engine's own caches: lists of pictures, sprite sheets and
 * armatures are loaded under a ui and a key, then released, and the tests look at what the
 * texture, frame and armature caches still hold. The Loader fixture empties those caches around
 * each test and records progress reports, finished-armature notices and log lines in its members.
 * Asynchronous loads are driven by pump(), so an expectation placed before it tests what happens
 * inside the call itself. Reference counts read through imageRefs show how many keys share a
 * picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ArmatureDataManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/TestSupport.h"
#include "util/LoadStruct.h"
#include "util/MTNotificationQueue.h"
#include "util/TextureManager2.h"

namespace {

// Files written by the sample-resource generator.
const char* const kPetPng = "pet/qingyechong0.png";
const char* const kPetPlist = "pet/qingyechong0.plist";
const char* const kPetJson = "pet/qingyechong.ExportJson";
// This picture serves both as a plain image and as the sheet's texture, which is how the tests
// make two lists share one file.
const char* const kSheetPng = "effect/fanshang.pvr.ccz";
const char* const kSheetPlist = "effect/fanshang.plist";
const char* const kSheetFrame = "fanshang0.png";
const char* const kPicA = "ui2/general/GBg.png";
const char* const kPicB = "ui2/general/iconGold.png";

class Loader : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the initializer of tm asks for the shared
    // manager, and destroyed after the other members.
    engine::test::Harness harness;
    TextureManager2* tm = TextureManager2::SharedTextureManager();
    std::vector<std::pair<int, int>> progress;  // {total, done} per "event_update"
    int bonesDone = 0;
    std::vector<std::string> logLines;

    void SetUp() override {
        engine::FileUtils::instance().setSearchPaths({std::string(BUILD_DIR) + "/res/"});
        // Work left from an earlier test is drained before the reset, and the observers are added
        // only further down, so a late report cannot land in this test's progress.
        engine::TextureCache::instance().waitForAsyncLoads();
        engine::Director::instance().runMainThreadQueue();
        MTNotificationQueue::sharedInstance()->postNotifications();
        tm->resetForTest();
        engine::ArmatureDataManager::instance().removeAll();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        auto& nc = engine::NotificationCenter::instance();
        nc.addObserver(this, "event_update", [this](const engine::Payload& p) {
            auto* s = p.as<LoadStruct>();
            // The assertion returns from this lambda, not from the test: a payload of another type
            // records a failure and skips the dereference, while the test body runs on.
            ASSERT_NE(s, nullptr);
            progress.emplace_back(s->total, s->done);
        });
        nc.addObserver(this, "NOTIFICATIONBONEASYNADD", [this](const engine::Payload&) { ++bonesDone; });
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The sink and both observers capture this, so they must be gone before the fixture is
        // destroyed.
        engine::setLogSink(nullptr);
        engine::NotificationCenter::instance().removeAllObservers(this);
        tm->resetForTest();
        engine::ArmatureDataManager::instance().removeAll();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
    }
    // Lets every asynchronous load finish and delivers the queued reports.
    void pump() {
        // A round follows a load's path: wait for the loading, run what was queued for the main
        // thread, then post the reports. Rounds repeat because a callback may start further work.
        // The count is fixed and nothing checks that the queues are empty at the end.
        for (int i = 0; i < 50; ++i) {
            engine::TextureCache::instance().waitForAsyncLoads();
            engine::Director::instance().runMainThreadQueue();
            MTNotificationQueue::sharedInstance()->postNotifications();
        }
    }
    // The cache is asked by its own key, so the relative path has to go through keyForPath first.
    bool cached(const std::string& picture) {
        auto& cache = engine::TextureCache::instance();
        return cache.textureForKey(cache.keyForPath(picture)) != nullptr;
    }
    bool hasFrame(const char* name) { return engine::SpriteFrameCache::instance().spriteFrameByName(name) != nullptr; }
    bool hasPet() { return engine::ArmatureDataManager::instance().hasArmature("qingyechong"); }
    static LoadList petList() {
        LoadList l;
        l.AddBoneImage(kPetPng, kPetPlist, kPetJson);
        return l;
    }
    static LoadList sheetList() {
        LoadList l;
        l.AddFrameImage(kSheetPng, kSheetPlist);
        return l;
    }
};

// An armature counts as two steps, its picture and its bone data, hence a total of 2 for a list
// with one entry.
TEST_F(Loader, OneArmatureReportsDoneOneAndTwoOfTwo) {
    tm->addLoadList("ui", "pets", petList());
    pump();
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
    EXPECT_TRUE(hasPet());
    EXPECT_TRUE(cached(kPetPng));
    EXPECT_EQ(tm->imageRefs(kPetPng), 1);
}

TEST_F(Loader, ListWithoutPicturesCompletesAtOnce) {
    LoadList l = sheetList();
    // With the picture map emptied, only the frame entry is left, so the total is 1 and no picture
    // has to arrive first.
    l.getImageMap().clear();
    tm->addLoadList("ui", "sheet", l);
    EXPECT_TRUE(hasFrame(kSheetFrame));  // before any frame runs
    pump();
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(Loader, CachedPicturesCompleteInsideTheCall) {
    engine::TextureCache::instance().addImage(kPicA);
    LoadList l;
    l.AddImage(kPicA);
    tm->addLoadList("ui", "cached", l);
    // Read without pump(): a picture already in the cache must be counted before addLoadList
    // returns.
    EXPECT_EQ(tm->getDone(), 1);
}

TEST_F(Loader, SharedPictureStaysUntilBothKeysAreReleased) {
    LoadList plain;
    plain.AddImage(kSheetPng);
    tm->addLoadListSyn("ui", "plain", plain);
    tm->addLoadListSyn("ui", "sheet", sheetList());
    EXPECT_EQ(tm->imageRefs(kSheetPng), 2);

    // The count drops from 2 to 1 here, so neither the texture nor the frames cut from it may go
    // yet.
    tm->removeLoadListByKey("ui", "plain");
    EXPECT_TRUE(cached(kSheetPng));
    EXPECT_TRUE(hasFrame(kSheetFrame));
    tm->removeLoadListByKey("ui", "sheet");
    EXPECT_FALSE(cached(kSheetPng));
    EXPECT_FALSE(hasFrame(kSheetFrame));
}

// The reverse order of the test before: the frames go with the sheet's key, while the texture
// stays until the plain list lets go.
TEST_F(Loader, ReleasedSheetKeepsAPictureAnotherKeyHolds) {
    LoadList plain;
    plain.AddImage(kSheetPng);
    tm->addLoadListSyn("ui", "sheet", sheetList());
    tm->addLoadListSyn("ui", "plain", plain);
    tm->removeLoadListByKey("ui", "sheet");  // the sheet goes first this time
    EXPECT_FALSE(hasFrame(kSheetFrame));
    EXPECT_TRUE(cached(kSheetPng));
    tm->removeUiByKey("ui");
    EXPECT_FALSE(cached(kSheetPng));
}

TEST_F(Loader, AHeldSheetOutlivesTheListsThatNameIt) {
    // The tables hold their icon sheets for the whole run; a screen's list may name one too.
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheetPlist, kSheetPng);
    // The hold is by plist name and covers the texture too: releasing the hub list below must
    // leave both frames and picture.
    tm->holdSheet(kSheetPlist);
    tm->addLoadListSyn("hub", "hub", sheetList());
    tm->removeUiByKey("hub");
    EXPECT_TRUE(hasFrame(kSheetFrame));
    EXPECT_TRUE(cached(kSheetPng));
    // Once no longer held, a list's release takes it as before.
    tm->releaseSheet(kSheetPlist);
    // The earlier release already dropped this list, so it is loaded again to give the next
    // release something to take.
    tm->addLoadListSyn("hub", "hub", sheetList());
    tm->removeUiByKey("hub");
    EXPECT_FALSE(hasFrame(kSheetFrame));
    EXPECT_FALSE(cached(kSheetPng));
}

TEST_F(Loader, UnknownKeysReleaseNothing) {
    tm->addLoadListSyn("ui", "a", petList());
    // Three ways to miss: a known ui with an unknown key, both unknown, and an unknown ui as a
    // whole. None may touch the list registered as "a".
    tm->removeLoadListByKey("ui", "nope");
    tm->removeLoadListByKey("nope", "nope");
    tm->removeUiByKey("nope");
    EXPECT_TRUE(tm->loadKeysOf("nope").empty());
    EXPECT_TRUE(hasPet());
    EXPECT_EQ(tm->loadKeysOf("ui"), std::vector<std::string>{"a"});
    tm->removeUiByKey("ui");
    EXPECT_TRUE(tm->loadKeysOf("ui").empty());
    EXPECT_FALSE(hasPet());
}

TEST_F(Loader, RegisteringAKeyAgainReleasesTheEarlierList) {
    LoadList first, second;
    first.AddImage(kPicA);
    second.AddImage(kPicB);
    tm->addLoadListSyn("ui", "k", first);
    tm->addLoadListSyn("ui", "k", second);
    EXPECT_EQ(tm->imageRefs(kPicA), 0);
    EXPECT_FALSE(cached(kPicA));
    EXPECT_EQ(tm->imageRefs(kPicB), 1);
    EXPECT_EQ(tm->loadKeysOf("ui"), std::vector<std::string>{"k"});

    // Registration and loading are done as separate calls here. The count must stay at 1; at 2,
    // the single release below would leave the picture cached.
    tm->setUikey("ui", "k", second);  // the same list again, as a replayed battle does
    tm->addImageListSyn("k", second.getImageMap());
    EXPECT_EQ(tm->imageRefs(kPicB), 1);
    tm->removeUiByKey("ui");
    EXPECT_EQ(tm->imageRefs(kPicB), 0);
    EXPECT_FALSE(cached(kPicB));
}

TEST_F(Loader, AListLoadedAgainBeforeItsPicturesArriveReportsOnceAndLoadsEverything) {
    LoadList l = sheetList();
    l.AddImage(kPicA);
    l.AddImage(kPicB);
    tm->addLoadList("ui", "k", l);
    // The second call replaces the first under the same key. Pictures requested by the first must
    // not add steps of their own or raise a count to 2 when they arrive.
    tm->addLoadList("ui", "k", l);   // at once: the first load's pictures are still on their way
    pump();
    // Three pictures and a sheet: only the second load's steps, and complete only at the end.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 3}, {4, 4}}));
    EXPECT_TRUE(hasFrame(kSheetFrame));
    for (const char* p : {kPicA, kPicB, kSheetPng}) {
        EXPECT_TRUE(cached(p)) << p;
        EXPECT_EQ(tm->imageRefs(p), 1) << p;
    }
    tm->removeUiByKey("ui");
    EXPECT_FALSE(hasFrame(kSheetFrame));
    EXPECT_FALSE(cached(kPicA));
}

TEST_F(Loader, SynchronousLoadRestartsItsCounters) {
    tm->addLoadList("ui", "first", petList());
    pump();
    progress.clear();
    LoadList l = sheetList();
    l.AddImage(kPicA);
    // Two pictures and a sheet make 3 steps. Counters carried over from the armature's 2 would end
    // at 5 instead.
    tm->addLoadListSyn("ui", "second", l);
    pump();
    // Fatal on purpose, since back() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    for (const auto& [total, done] : progress) EXPECT_LE(done, total);
    EXPECT_EQ(progress.back(), std::make_pair(3, 3));
}

TEST_F(Loader, UnreadablePictureAdvancesProgressButIsNotCounted) {
    LoadList l;
    l.AddImage("ui2/general/noSuchPicture.png");
    l.AddImage(kPicA);
    tm->addLoadList("ui", "broken", l);
    pump();
    // The failed picture still counts as a step, otherwise progress would stop at 1 of 2 and a
    // waiting screen would never see the end.
    EXPECT_EQ(progress.back(), std::make_pair(2, 2));
    EXPECT_EQ(tm->imageRefs("ui2/general/noSuchPicture.png"), 0);
    EXPECT_EQ(tm->imageRefs(kPicA), 1);
    bool logged = false;
    for (const auto& line : logLines)
        if (line.find("noSuchPicture.png") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
    tm->removeUiByKey("ui");
    // Releasing a list with a picture that was never counted must not push its count below zero.
    EXPECT_EQ(tm->imageRefs("ui2/general/noSuchPicture.png"), 0);
}

TEST_F(Loader, KeyReleasedWhilePicturesLoadLeavesNothingCached) {
    LoadList l;
    l.AddImage(kPicA);
    l.AddImage(kPicB);
    tm->addLoadList("ui", "leaving", l);
    // Released before pump(), so the pictures arrive with no key to hold them and have to be
    // dropped again.
    tm->removeUiByKey("ui");  // the screen went away before its first picture arrived
    pump();
    EXPECT_FALSE(cached(kPicA));
    EXPECT_FALSE(cached(kPicB));
    EXPECT_EQ(tm->imageRefs(kPicA), 0);
}

TEST_F(Loader, AsynchronousArmaturesAreCountedLikeSynchronousOnes) {
    tm->addLoadListAsyn("async", petList());
    pump();
    EXPECT_EQ(bonesDone, 1);
    EXPECT_TRUE(hasPet());
    // The same armature now has two holders, so the first release below must keep it and the
    // second must remove it with its picture.
    tm->addLoadListSyn("ui", "sync", petList());
    tm->removeLoadListByKey("", "async");
    EXPECT_TRUE(hasPet());  // the other key still holds it
    EXPECT_TRUE(cached(kPetPng));
    tm->removeLoadListByKey("ui", "sync");
    EXPECT_FALSE(hasPet());
    EXPECT_FALSE(cached(kPetPng));
}

// This path handles armatures alone: with none in the list there is no notice, and the plain
// picture gets no reference.
TEST_F(Loader, AsynchronousListWithoutArmaturesPostsNothing) {
    LoadList l;
    l.AddImage(kPicA);
    tm->addLoadListAsyn("async", l);
    pump();
    EXPECT_EQ(bonesDone, 0);
    EXPECT_EQ(tm->imageRefs(kPicA), 0);
}

TEST_F(Loader, GetSceneReturnsTheCodeAndResetsCounters) {
    tm->addLoadList("ui", "pets", petList());
    pump();
    // The load above leaves the counters at 2 of 2, so the zeros below show a real reset; -1 is
    // expected back as JUMPSCENE_NONE.
    tm->SetScene(-1);
    EXPECT_EQ(tm->GetScene(), JUMPSCENE_NONE);
    EXPECT_EQ(tm->getTotal(), 0);
    EXPECT_EQ(tm->getDone(), 0);
    tm->SetScene(JUMPSCENE_PRIMARYCITY);
    EXPECT_EQ(tm->GetScene(), JUMPSCENE_PRIMARYCITY);
    tm->setFromScene("LevelScene");
    EXPECT_EQ(tm->getFromScene(), "LevelScene");
}

}  // namespace
