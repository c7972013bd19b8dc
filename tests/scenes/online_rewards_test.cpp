// The online reward: which stage and reward it shows, its countdown on the server's clock, and
// the claims against the local game server.
#include "rewards_support.h"
#include "scenes/economy/OnlineRewardsLayer.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ItemLayer.h"

using namespace engine;
using namespace rewardtest;

namespace {
// Drives the reward window from three shared inputs: the claimed stage and reference time in
// userLocalData, the stage rows in dataDispatcher, and the device clock gDeviceNow. The window
// offers the stage after the claimed one, so these must be set before it is created. Claims run
// against a scripted local server, and their outcome is read from the window and from recorded
// notifications. The table size serves as the last stage number, which holds while stages count
// from 1 without gaps.
int lastStage() { return static_cast<int>(dataDispatcher.tyroTable.size()); }
}  // namespace

using OnlineRewards = RewardWindows;

TEST_F(OnlineRewards, CountdownOrLiveButtonFromTheReferenceTime) {
    // Stage 2 waits 300 s in the sample table.
    ASSERT_EQ(dataDispatcher.getTyro(2)->IntervalTime, 300);
    // The remaining time is the interval less the time since the reference, held between 0 and the
    // interval. With 100 s gone it is 300 - 100 = 200, shown as 3:20. At -50 the plain difference
    // would be 350 and is held at 300. A null label marks the rows where the button is live.
    struct Case { int64_t referenceAgo; int remaining; const char* label; const char* note; };
    const Case cases[] = {
        {100, 200, "3:20", "a third of the way"},
        {299, 1, "0:01", "one second left"},
        {300, 0, nullptr, "just due"},
        {5000, 0, nullptr, "long due: live at once"},
        {-50, 300, "5:00", "a reference ahead of the server's clock waits the interval, no more"},
        {-(int64_t(1) << 40), 300, "5:00", "far ahead: no overflow, no wrap"},
    };
    for (const auto& c : cases) {
        userLocalData.onlineRewardStage = 1;
        // Set relative to the server's clock, so the rows hold whatever the time is when the test
        // runs.
        userLocalData.onlineRewardTime = userLocalData.getTimestamp() - c.referenceAgo;
        OnlineRewardsLayer* w = open(OnlineRewardsLayer::create());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->stage(), 2) << c.note;
        EXPECT_EQ(w->remaining(), c.remaining) << c.note;
        if (c.label) {
            EXPECT_TRUE(w->countdownLabel()->isVisible()) << c.note;
            EXPECT_EQ(w->countdownLabel()->getString(), c.label) << c.note;
            EXPECT_FALSE(w->claimButton()->isTouchEnabled()) << c.note;
            EXPECT_FALSE(w->claimCaption()->isVisible()) << c.note;
            EXPECT_FALSE(w->hint()->isVisible()) << c.note;
        } else {
            EXPECT_FALSE(w->countdownLabel()->isVisible()) << c.note;
            EXPECT_TRUE(w->claimButton()->isTouchEnabled()) << c.note;
            EXPECT_TRUE(w->claimCaption()->isVisible()) << c.note;
            EXPECT_TRUE(w->hint()->isVisible()) << c.note;
        }
        // Each row gets its own window, and the old one leaves the scene before the next opens.
        w->removeFromParent();
        harness_.stepFrames(1);
    }
}

TEST_F(OnlineRewards, CountsDownOnTheServerClockAndTheButtonComesAlive) {
    userLocalData.onlineRewardStage = 1;
    userLocalData.serverTimeOffset = 7200;   // the server runs two hours ahead of the device
    // The reference is on the server's clock. A window that used the device's time would find it
    // 7100 s ahead, hold the wait at the full interval and show 5:00 instead of 3:20.
    userLocalData.onlineRewardTime = userLocalData.getTimestamp() - 100;
    OnlineRewardsLayer* w = open(OnlineRewardsLayer::create());
    EXPECT_EQ(w->countdownLabel()->getString(), "3:20");

    // The clock jumps 65 s while only 0.31 s of frames run. The label must follow the clock, 200 -
    // 65 = 135 or 2:15, so a window that counted its own ticks would fail here.
    gDeviceNow += 65;
    harness_.advance(0.31);
    EXPECT_EQ(w->countdownLabel()->getString(), "2:15");
    test::NotificationRecorder rec;
    test::tap(w->claimButton());
    // This test connects to no server, so an attempt to send would show up as a connect error.
    EXPECT_EQ(rec.count("NOTIFICATIONCONNECTERROR"), 0u) << "still counting: the tap sends nothing";

    // 65 + 135 = 200 uses up exactly what was left at the start.
    gDeviceNow += 135;
    harness_.advance(0.31);
    EXPECT_EQ(w->remaining(), 0);
    EXPECT_FALSE(w->countdownLabel()->isVisible());
    EXPECT_TRUE(w->claimButton()->isTouchEnabled());
    EXPECT_TRUE(w->hint()->isVisible());
    EXPECT_FALSE(w->isScheduled(&OnlineRewardsLayer::second)) << "the tick stops at 0";
}

TEST_F(OnlineRewards, TheRewardIsTheFirstNonZeroOfGoldDiamondsAndItem) {
    // A reference into the shared table, so the edits below reach the window. The copy in saved
    // puts the row back for later tests.
    auto& row = dataDispatcher.tyroTable.at(1);
    const tagTyroPlayerData saved = row;
    const tagItemData* item = dataDispatcher.GetItems(saved.Item);
    ASSERT_NE(item, nullptr);
    struct Case { int gold, diamond, itemId, amount; std::string icon; int shownAmount, shownItem; };
    // The first row fills all three kinds and gold wins. Amount counts only for the item, as in
    // the third row, and the shown item id stays 0 for gold and diamonds.
    const Case cases[] = {
        {500, 5, saved.Item, 1, rewardparts::goldIcon(), 500, 0},
        {0, 5, saved.Item, 1, rewardparts::diamondIcon(), 5, 0},
        {0, 0, saved.Item, 3, item->Icon, 3, saved.Item},
    };
    for (const auto& c : cases) {
        row.Gold = c.gold;
        row.Diamond = c.diamond;
        row.Item = c.itemId;
        row.Amount = c.amount;
        // No stage claimed means stage 1 is offered, the row being edited.
        userLocalData.onlineRewardStage = 0;
        OnlineRewardsLayer* w = OnlineRewardsLayer::create();
        EXPECT_EQ(w->rewardIcon(), c.icon);
        EXPECT_EQ(w->rewardAmount(), c.shownAmount);
        EXPECT_EQ(w->rewardItemId(), c.shownItem);
        ASSERT_NE(w->rewardIconLayer(), nullptr);
    }
    row = saved;
}

TEST_F(OnlineRewards, ClaimsAStageThenTheLastAndClosingEndsTheOffer) {
    const int last = lastStage();
    // The test starts at last - 2 claimed stages, which must not be negative.
    ASSERT_GE(last, 2);
    // The server counts the claim in a player push before its answer, as a live server does.
    connect(scenarioWith({{"20480",
                           {{{"type", 20103}, {"player", true}, {"fields", {{"onlineStage", last - 1}}}},
                            {{"type", 20481}, {"fields", {{"status", 0}}}}}}}));
    userLocalData.onlineRewardStage = static_cast<int16_t>(last - 2);
    // A reference of 0 is long past, so the button is live at once.
    userLocalData.onlineRewardTime = 0;
    test::NotificationRecorder rec;
    OnlineRewardsLayer* w = open(OnlineRewardsLayer::create());
    EXPECT_EQ(w->stage(), last - 1);
    const size_t sent = requestCount();
    ASSERT_TRUE(test::tap(w->claimButton()));
    // Waiting for the post also lets the player push be handled first, and that push is what moves
    // the window on to the next stage.
    ASSERT_TRUE(awaitPost(rec, PrimaryCity::CLOSEPRIMARYCITYEFFECT));
    const auto requests = requestsSince(sent);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().type, 20480);
    EXPECT_TRUE(requests.front().sizeOk);
    EXPECT_EQ(w->stage(), last);
    // The post carries 0 while stages remain and 100 after the last claim below.
    EXPECT_EQ(rec.last(PrimaryCity::CLOSEPRIMARYCITYEFFECT)->integer, 0);

    // The script belongs to the running server, so the second claim needs a new server and a new
    // connection. The old socket and the fixture's flag are cleared before connect() is called
    // again.
    server_->stop();
    connected_ = false;
    netDispatcher.closeSocket();
    netDispatcher.NotifyCanTouch(1);
    connect(scenarioWith({{"20480",
                           {{{"type", 20103}, {"player", true}, {"fields", {{"onlineStage", last}}}},
                            {{"type", 20481}, {"fields", {{"status", 0}}}}}}}));
    // Without this the wait below would be satisfied by the post of the first claim.
    rec.clear();
    ASSERT_TRUE(test::tap(w->claimButton()));
    ASSERT_TRUE(awaitPost(rec, PrimaryCity::CLOSEPRIMARYCITYEFFECT));
    EXPECT_EQ(rec.last(PrimaryCity::CLOSEPRIMARYCITYEFFECT)->integer, 100);
    EXPECT_TRUE(w->allDone());
    EXPECT_NE(w->finishedPicture(), nullptr);
    EXPECT_EQ(w->rewardIconLayer(), nullptr);
    EXPECT_TRUE(w->claimButton()->isVisible());
    EXPECT_FALSE(w->claimButton()->isTouchEnabled()) << "grey and untouchable";
    EXPECT_FALSE(w->countdownLabel()->isVisible());
    EXPECT_FALSE(w->hint()->isVisible());

    // Finishing the last stage does not end the activity by itself; the post comes once the window
    // is closed.
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 0u);
    ASSERT_TRUE(test::tap(w->closeButton()));
    harness_.advance(0.4);
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 1u);
    EXPECT_EQ(w->getParent(), nullptr);
}

TEST_F(OnlineRewards, ARefusedClaimChangesNothingAndClosingMidOfferPostsNothing) {
    // The script answers with status 3 and sends no player push, so the claimed stage stays 0.
    connect(scenarioWith({{"20480", {{{"type", 20481}, {"fields", {{"status", 3}}}}}}}));
    userLocalData.onlineRewardStage = 0;
    userLocalData.onlineRewardTime = 0;
    test::NotificationRecorder rec;
    OnlineRewardsLayer* w = open(OnlineRewardsLayer::create());
    ASSERT_TRUE(test::tap(w->claimButton()));
    // A refusal brings no CLOSEPRIMARYCITYEFFECT, so the test waits for the result notification
    // instead.
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONTYROGETRESULT"));
    EXPECT_EQ(w->stage(), 1);
    EXPECT_TRUE(w->claimButton()->isTouchEnabled());
    EXPECT_EQ(rec.count(PrimaryCity::CLOSEPRIMARYCITYEFFECT), 0u);
    Director::instance().keypadDispatcher().dispatchBack();
    harness_.advance(0.4);
    EXPECT_EQ(w->getParent(), nullptr) << "the back key closes it";
    // Stage 1 is still on offer, so closing must not announce the end of the activity.
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 0u);
}
