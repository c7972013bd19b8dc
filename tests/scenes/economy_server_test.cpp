// Each request the task window, the achievements and the shop send, against the local game
// server's default scenario, and what its answer does to the screen.
#include "economy_support.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/economy/AchievementTask.h"
#include "scenes/economy/PlotTask.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/economy/TMallPropLayer.h"

using namespace economy;

namespace {

class EconomyServer : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        ASSERT_TRUE(startServer(defaultScenario()));
    }
    void hold(const tagUserTask& t) { userLocalData.mapUserTask[static_cast<unsigned>(t.taskId)] = t; }
    bool answered() {
        return stepUntil([] { return !netDispatcher.isReplyAwaited(); }) &&
               stepUntil([&] { return !host_->getBlocker()->isBlocking(); });
    }
};

TEST_F(EconomyServer, TheStoryTabsCommitButtonClaimsItsTask) {
    hold(userTask(1, 1, 1, 1));
    hold(userTask(2, 1, 5, 3));
    TaskLayer* window = open(TaskLayer::create());
    PlotTask* plot = window->plotTab();
    ASSERT_TRUE(engine::test::tap(plot->commitButton()));
    ASSERT_TRUE(waitForRequest(20346));
    EXPECT_EQ(requestsOf(20346)[0].size(), 12u);
    EXPECT_EQ(le32(requestsOf(20346)[0], 8), 1);
    ASSERT_TRUE(stepUntil([&] { return window->stampLayer() != nullptr; }));
    EXPECT_EQ(userLocalData.mapUserTask.count(1), 0u);
    EXPECT_EQ(plot->rowCount(), 1);
    EXPECT_TRUE(answered());
}

TEST_F(EconomyServer, ThePopupsCommitGoesThroughWhileARequestIsPending) {
    hold(userTask(16, 1, 1, 1));
    engine::RefPtr<TaskLayer> popup(open(TaskLayer::createWithTaskID(16)));   // looked at after it went
    // Another request is under way: the scene blocks every touch but those on the button.
    engine::NotificationCenter::instance().post("NOTIFICATIONCANNOTTOUCH", engine::Payload::integer(1));
    ASSERT_TRUE(host_->getBlocker()->isBlocking());
    ASSERT_TRUE(engine::test::tap(popup->popupCommit()));
    ASSERT_TRUE(waitForRequest(20346));
    EXPECT_EQ(le32(requestsOf(20346)[0], 8), 16);
    ASSERT_TRUE(stepUntil([&] { return popup->getParent() == nullptr; }));
    EXPECT_FALSE(TaskLayer::isPoping);
    EXPECT_FALSE(TouchDispatcherLayerTop::getClickRect().containsPoint(engine::test::centreOf(host_)));
}

TEST_F(EconomyServer, AnAchievementsClaimButtonClaimsIt) {
    hold(userTask(21, 4, 10, 10));
    hold(userTask(23, 4, 5, 2));
    AchievementTask* window = open(AchievementTask::create());
    ASSERT_NE(window->claimButton(0), nullptr);
    engine::test::NotificationRecorder rec;
    ASSERT_TRUE(engine::test::tap(window->claimButton(0)));
    ASSERT_TRUE(waitForRequest(20346));
    EXPECT_EQ(le32(requestsOf(20346)[0], 8), 21);
    ASSERT_TRUE(stepUntil([&] { return window->rows().size() == 1; }));
    EXPECT_EQ(rec.count("achhade"), 1u);
    // The grey claim of an achievement still under way sends nothing.
    ASSERT_TRUE(answered());
    ASSERT_TRUE(engine::test::tap(window->claimButton(0)));
    settle(0.5);
    EXPECT_EQ(requestsOf(20346).size(), 1u);
}

TEST_F(EconomyServer, AChapterTaskAsksForItsBigChapterAndGoesOnWithTheAnswer) {
    // A story task to reach chapter 102, whose big chapter's chapters are not known yet.
    tagUserBigChapter big;
    big.id = 1;
    userLocalData.mapUserBigChapter[1] = big;
    hold(userTask(16, 1, 1, 0));
    TaskLayer* window = open(TaskLayer::create());
    ASSERT_EQ(window->plotTab()->rows().front().taskId, 16u);
    ASSERT_TRUE(engine::test::tap(window->plotTab()->goButton()));
    ASSERT_TRUE(waitForRequest(20212));
    EXPECT_EQ(le32(requestsOf(20212)[0], 8), 1);
    EXPECT_EQ(LevelScene::selectFlag, 2);
    EXPECT_EQ(LevelScene::selectChapterId, 102);
    EXPECT_EQ(TaskLayer::selectTaskId, 16);
    // The answer (chapters 101 and 102 cleared) comes back to the task window, which opens the
    // chapter map at the chapter.
    ASSERT_TRUE(stepUntil([&] { return engine::test::findByType<LevelScene>(running()) != nullptr; }));
    LevelScene* map = engine::test::findByType<LevelScene>(running());
    EXPECT_EQ(map->currentBigChapter(), 1);
    ASSERT_TRUE(stepUntil([&] { return engine::test::findByType<ExploreLayer>(running()) != nullptr; }));
    EXPECT_EQ(engine::test::findByType<ExploreLayer>(running())->groupIndex(), 1);
    EXPECT_EQ(userLocalData.vBigChapterFetched[0], 1);
}

TEST_F(EconomyServer, TheShopAsksForItsOffersAndAPurchaseRefreshesTheMoney) {
    TMallLayer* shop = open(TMallLayer::create());
    ASSERT_TRUE(waitForRequest(20362));
    EXPECT_EQ(requestsOf(20362)[0].size(), 8u);
    ASSERT_TRUE(stepUntil([&] { return shop->grid(1) && shop->grid(2); }));
    EXPECT_EQ(shop->grid(1)->offers().size(), 8u);
    EXPECT_EQ(shop->grid(2)->offers().size(), 8u);
    ASSERT_TRUE(answered());

    engine::test::NotificationRecorder rec;
    userLocalData.diamond = 20000;
    netDispatcher.BuyItem(1, 2);
    ASSERT_TRUE(stepUntil([&] { return rec.count("NOTIFICATIONBUYITEMRESULT") == 1; }));
    EXPECT_EQ(rec.count("TMD_NOTIFICATION_DIAMONDUPDATE"), 1u);
    EXPECT_EQ(shop->diamondLabel()->getString(), "2");
}

}  // namespace
