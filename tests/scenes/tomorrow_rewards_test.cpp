// The next-day reward: the gift's icons from its table row, the due test on local days of the
// server's clock, and the claim against the local game server.
#include "rewards_support.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/economy/RewardsItemLayer.h"
#include "scenes/economy/TomorrowRewardsLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"

using namespace engine;
using namespace rewardtest;

namespace {
// A missing icon, an icon without a count label and a hidden label all give "", so a slot without
// a visible count fails its comparison instead of crashing the test.
std::string countOf(const ItemLayer* icon) {
    return icon && icon->countLabel() && icon->countLabel()->isVisible() ? icon->countLabel()->getString() : "";
}
}  // namespace

using TomorrowRewards = RewardWindows;

TEST_F(TomorrowRewards, TheGiftShowsGoldDiamondsThenItemsInThreeSlots) {
    auto& row = dataDispatcher.tomorrowAwardTable.at(1);
    // The row belongs to the global table and is overwritten by each case. It is written back
    // after the last one, as another test here relies on what the first day really gives.
    const tagTomorrowAwardData saved = row;
    const int a = 20001, b = 30001, c = 30003;
    ASSERT_NE(dataDispatcher.GetItems(a), nullptr);
    ASSERT_NE(dataDispatcher.GetItems(b), nullptr);
    ASSERT_NE(dataDispatcher.GetItems(c), nullptr);
    struct Slot { int itemId; int count; };
    struct Case {
        const char* note;
        int gold, diamond, item1, amount1, item2, amount2, item3, amount3;
        std::vector<Slot> slots;   // item id 0: a currency
    };
    // Gold, diamonds and the items are filled in that order without gaps. In the first case gold
    // and diamonds take two slots, which leaves one for item a, and b is dropped. In the last, 25
    // diamonds and five of c fill two slots and the third stays empty.
    const Case cases[] = {
        {"gold, diamonds and two items: the first item only", 1000, 10, a, 1, b, 2, 0, 0, {{0, 1000}, {0, 10}, {a, 1}}},
        {"only the second item: in the first slot", 0, 0, 0, 0, b, 4, 0, 0, {{b, 4}}},
        {"three items", 0, 0, a, 1, b, 2, c, 3, {{a, 1}, {b, 2}, {c, 3}}},
        {"diamonds and the third item", 0, 25, 0, 0, 0, 0, c, 5, {{0, 25}, {c, 5}}},
    };
    // This is the number of days already taken, so 0 makes the window show row 1, the one changed
    // here.
    userLocalData.tomorrowRewardDay = 0;
    for (const auto& k : cases) {
        row.Gold = k.gold;
        row.Diamond = k.diamond;
        row.Item1 = k.item1;
        row.Amount1 = k.amount1;
        row.Item2 = k.item2;
        row.Amount2 = k.amount2;
        row.Item3 = k.item3;
        row.Amount3 = k.amount3;
        TomorrowRewardsLayer* w = TomorrowRewardsLayer::create();
        ASSERT_EQ(w->icons().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // An empty slot and a currency both have item id 0. The count tells them apart, and it
            // is checked only for the slots a case fills.
            const int expectId = i < k.slots.size() ? k.slots[i].itemId : 0;
            EXPECT_EQ(RewardsItemLayer::itemIdOf(w->icons()[i]), expectId) << k.note << ", slot " << i;
            if (i < k.slots.size()) {
                EXPECT_EQ(countOf(w->icons()[i]), std::to_string(k.slots[i].count)) << k.note << ", slot " << i;
            }
        }
    }
    row = saved;
}

TEST_F(TomorrowRewards, DueWhenTheAwardDayIsNotAfterTheServersDay) {
    // Both times are cut down to their local midnight before they are compared. At 15:00 on 10
    // March an award at 23:59:59 the same day is due already, as both give the midnight of the
    // 10th. One at 00:00:01 on the 11th gives a later midnight and is not.
    const int64_t now = localTime(2027, 3, 10, 15, 0, 0);
    struct Case { const char* note; int64_t award; bool due; };
    const Case cases[] = {
        {"later today: both midnights equal", localTime(2027, 3, 10, 23, 59, 59), true},
        {"earlier today", localTime(2027, 3, 10, 0, 0, 0), true},
        {"yesterday", localTime(2027, 3, 9, 23, 0, 0), true},
        {"tomorrow just after midnight", localTime(2027, 3, 11, 0, 0, 1), false},
        {"tomorrow at midnight", localTime(2027, 3, 11, 0, 0, 0), false},
        {"past 2038: 64-bit days", localTime(2040, 1, 2, 8, 0, 0), false},
        {"never set", 0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(TomorrowRewardsLayer::isDue(c.award, now), c.due) << c.note;
    EXPECT_TRUE(TomorrowRewardsLayer::isDue(localTime(2040, 1, 2, 8), localTime(2040, 1, 2, 23))) << "past 2038, same day";

    // The window reads the server's clock: a device a day behind the server still sees it due.
    userLocalData.tomorrowRewardDay = 3;
    userLocalData.tomorrowRewardTime = localTime(2027, 3, 11, 9, 0, 0);
    // The offset is added to the device's clock. At 0 the server's date is still before the
    // award's, and 86400 seconds move it on by a day, so the same award time becomes due.
    userLocalData.serverTimeOffset = 0;
    TomorrowRewardsLayer* early = open(TomorrowRewardsLayer::create());
    EXPECT_FALSE(early->due());
    // The claim button and the grey one take turns in the same window: exactly one of them shows,
    // depending on whether the gift is due.
    EXPECT_FALSE(early->claimButton()->isVisible());
    EXPECT_TRUE(early->greyButton()->isVisible());
    EXPECT_EQ(early->stateLabel()->getString(), dataDispatcher.GetStringData(TomorrowRewardsLayer::kTomorrowText));
    early->removeFromParent();
    harness_.stepFrames(1);
    userLocalData.serverTimeOffset = 86400;
    TomorrowRewardsLayer* due = open(TomorrowRewardsLayer::create());
    EXPECT_TRUE(due->due());
    EXPECT_TRUE(due->claimButton()->isVisible());
    EXPECT_TRUE(due->hint()->isVisible());
    EXPECT_FALSE(due->greyButton()->isVisible());
    EXPECT_EQ(due->stateLabel()->getString(), dataDispatcher.GetStringData(TomorrowRewardsLayer::kDueText));
}

TEST_F(TomorrowRewards, ClaimingShowsTheNextDaysGiftAndClosesTheHubsGlow) {
    // The local server answers request 20482 with two messages in this order: first the player's
    // new count of days taken, then the result with status 0. The window can therefore show the
    // next gift as soon as it hears of the success.
    connect(scenarioWith({{"20482",
                           {{{"type", 20103}, {"player", true}, {"fields", {{"nextDayTaken", 2}}}},
                            {{"type", 20483}, {"fields", {{"status", 0}}}}}}}));
    userLocalData.tomorrowRewardDay = 1;
    userLocalData.tomorrowRewardTime = 0;
    test::NotificationRecorder rec;
    TomorrowRewardsLayer* w = open(TomorrowRewardsLayer::create());
    ASSERT_TRUE(w->due());
    // Noted just before the tap, so that requests sent while connecting or opening are not taken
    // for the claim.
    const size_t sent = requestCount();
    ASSERT_TRUE(test::tap(w->claimButton()));
    // The answer comes back over the connection, so the test has to wait for this post before it
    // looks at the window.
    ASSERT_TRUE(awaitPost(rec, PrimaryCity::CLOSEPRIMARYCITYEFFECT));
    const auto requests = requestsSince(sent);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().type, 20482);
    EXPECT_TRUE(requests.front().sizeOk);
    EXPECT_EQ(rec.last(PrimaryCity::CLOSEPRIMARYCITYEFFECT)->integer, 3);
    EXPECT_FALSE(w->due());
    EXPECT_FALSE(w->claimButton()->isVisible());
    EXPECT_TRUE(w->greyButton()->isVisible());
    EXPECT_EQ(w->stateLabel()->getString(), dataDispatcher.GetStringData(TomorrowRewardsLayer::kTomorrowText));
    // One day was taken at the start, so the claim was for day 2. The answer sets the count to 2,
    // and the window moves on to row 3.
    const tagTomorrowAwardData* third = dataDispatcher.getTomorrowAward(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(countOf(w->icons()[0]), std::to_string(third->Gold)) << "day 3's gift now";
    ASSERT_TRUE(test::tap(w->closeButton()));
    harness_.advance(0.4);
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 0u) << "the series goes on";
}

TEST_F(TomorrowRewards, ARefusedClaimChangesNothing) {
    // Only the result comes back, with a status other than 0 and no message about the player, so
    // the count of days taken stays at 1.
    connect(scenarioWith({{"20482", {{{"type", 20483}, {"fields", {{"status", 1}}}}}}}));
    userLocalData.tomorrowRewardDay = 1;
    userLocalData.tomorrowRewardTime = 0;
    test::NotificationRecorder rec;
    TomorrowRewardsLayer* w = open(TomorrowRewardsLayer::create());
    ASSERT_TRUE(test::tap(w->claimButton()));
    // Without this wait the checks below would pass simply because no answer had arrived yet.
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONTOMORROWRESULT"));
    EXPECT_TRUE(w->due());
    EXPECT_TRUE(w->claimButton()->isVisible());
    EXPECT_EQ(rec.count(PrimaryCity::CLOSEPRIMARYCITYEFFECT), 0u);
}

TEST_F(TomorrowRewards, AFinishedSeriesShowsNoGiftAndClosingEndsTheOffer) {
    // With 30 days taken there is no next gift. The award time of 0 counts as due by date, so it
    // is the missing gift that has to keep the claim button hidden.
    userLocalData.tomorrowRewardDay = 30;
    userLocalData.tomorrowRewardTime = 0;
    test::NotificationRecorder rec;
    TomorrowRewardsLayer* w = open(TomorrowRewardsLayer::create());
    for (ItemLayer* icon : w->icons()) EXPECT_EQ(RewardsItemLayer::itemIdOf(icon), 0);
    EXPECT_FALSE(w->claimButton()->isVisible()) << "nothing left to claim";
    // Closes through the back key and not the close button, so this way out has to end the offer
    // too. In the claim test above the series goes on, and closing posts nothing of the kind.
    Director::instance().keypadDispatcher().dispatchBack();
    harness_.advance(0.4);
    EXPECT_EQ(w->getParent(), nullptr);
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 1u);
}

TEST_F(TomorrowRewards, OnlyAnItemsIconOpensATip) {
    userLocalData.tomorrowRewardDay = 0;   // day 1: gold, diamonds, an item
    TomorrowRewardsLayer* w = open(TomorrowRewardsLayer::create());
    // These two asserts check what the test takes for granted about row 1: a currency in the first
    // slot and an item in the third. With other data the taps below would prove nothing.
    ASSERT_EQ(RewardsItemLayer::itemIdOf(w->icons()[0]), 0);
    ASSERT_NE(RewardsItemLayer::itemIdOf(w->icons()[2]), 0);
    for (size_t i : {size_t(0), size_t(1)}) {
        ASSERT_TRUE(test::tap(w->icons()[i]));
        harness_.advance(0.3);
        EXPECT_EQ(test::findByType<ItemBaseTips>(w), nullptr) << "currency slot " << i;
    }
    ASSERT_TRUE(test::tap(w->icons()[2]));
    harness_.advance(0.3);
    EXPECT_NE(test::findByType<ItemBaseTips>(w), nullptr);
}
