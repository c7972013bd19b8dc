// The daily rewards window: the month's grid of days from the sign-in flags, today's sign-in,
// the continuous-login bar and its chests, against the local game server.
#include "rewards_support.h"
#include "scenes/economy/DailyContinusSingleLayer.h"
#include "scenes/economy/DailyRewardsLayer.h"
#include "scenes/economy/RewardsDailyItemLayer.h"
#include "ui/DailyContinusRewardTips.h"
#include "util/FormatText.h"

using namespace engine;
using namespace rewardtest;

namespace {

// Sign-in flags of a month, day 1 first; days past the list keep `rest`.
void setSignIn(uint8_t today, std::initializer_list<uint8_t> flags, uint8_t rest = 0) {
    // The whole array is filled before the list is written over its start, so no flag set by an
    // earlier test survives. The list has to fit the array, as the copy below checks no bounds.
    // With today 3 and flags {1, 0, 1}, days 1 and 3 hold 1 and the others hold `rest`.
    std::fill(std::begin(userLocalData.signInState), std::end(userLocalData.signInState), rest);
    size_t i = 0;
    for (uint8_t f : flags) userLocalData.signInState[i++] = f;
    userLocalData.signInToday = today;
}

// The threshold feeds the day, the title and the first value, while the index goes into the label
// alone. A chest for 5 days is worth 5000 in values[0].
tagDailyContinuousRewardData chest(uint8_t threshold, size_t index) {
    tagDailyContinuousRewardData c;
    c.day = threshold;
    c.title = FormatText(dataDispatcher.GetStringData(18037), int(threshold));
    c.label = dataDispatcher.GetEnglishStringData(18038) + std::to_string(index);
    c.values[0] = 1000 * threshold;
    return c;
}

// Each chest takes the list's size before it is added as its index, so {2, 5, 7} gives 0, 1, 2.
// The claimed flags are cleared and the target set to 7 here, so a test that wants a claimed chest
// or another target must set it after this call.
void setChests(std::initializer_list<uint8_t> thresholds, uint8_t signedDays) {
    userLocalData.vDailyContinuousReward.clear();
    for (uint8_t t : thresholds) userLocalData.vDailyContinuousReward.push_back(chest(t, userLocalData.vDailyContinuousReward.size()));
    std::fill(std::begin(userLocalData.continuousTaken), std::end(userLocalData.continuousTaken), 0);
    userLocalData.signInCount = signedDays;
    userLocalData.signInValue2 = 7;
}

// Words make a failed comparison readable. A value other than 1 or 2 reads as open.
const char* stateName(uint8_t s) { return s == 2 ? "signed" : s == 1 ? "missed" : "open"; }

}  // namespace

using DailyRewards = RewardWindows;

TEST_F(DailyRewards, TheGridMarksEachDayFromTheFlagsAndToday) {
    using S = uDailyShowInfo;
    struct Case {
        const char* note;
        uint8_t today;
        std::vector<uint8_t> flags;   // day 1 first; later days 0, or `rest`
        uint8_t rest;
        std::vector<std::pair<int, uint8_t>> expect;   // (day, state)
        unsigned counted;
        bool todaySigned;
    };
    // In the "no such day" case today is day 5: flags 2 and 255 on days 2 and 3 are neither signed
    // nor missed, so just days 1 and 4 count. In the case before it, a 7 on today itself does
    // count as signed.
    const Case cases[] = {
        {"signed 1-7, missed 8-9, today open", 10, {1, 1, 1, 1, 1, 1, 1, 0, 0}, 0,
         {{1, S::kSigned}, {7, S::kSigned}, {8, S::kMissed}, {9, S::kMissed}, {10, S::kOpen}, {31, S::kOpen}}, 7, false},
        {"today signed", 3, {1, 0, 1}, 0, {{1, S::kSigned}, {2, S::kMissed}, {3, S::kSigned}}, 2, true},
        {"any non-zero flag signs today", 2, {0, 7}, 0, {{1, S::kMissed}, {2, S::kSigned}}, 1, true},
        {"no such day: other flags before today stay open", 5, {1, 2, 255, 1}, 0,
         {{1, S::kSigned}, {2, S::kOpen}, {3, S::kOpen}, {4, S::kSigned}}, 2, false},
        {"days past the month's end stay open", 31, {}, 255, {{1, S::kOpen}, {30, S::kOpen}, {31, S::kSigned}}, 1, true},
        {"later days never count, whatever their flag", 1, {0, 1, 1}, 1, {{1, S::kOpen}, {2, S::kOpen}, {31, S::kOpen}}, 0,
         false},
    };
    for (const auto& c : cases) {
        // The flags are written by hand because setSignIn() takes an initializer list and cannot
        // accept the case's vector.
        std::fill(std::begin(userLocalData.signInState), std::end(userLocalData.signInState), c.rest);
        for (size_t i = 0; i < c.flags.size(); ++i) userLocalData.signInState[i] = c.flags[i];
        userLocalData.signInToday = c.today;
        // The sign-in count is left at 0, so the expected count of 7 in the first case can come
        // from the grid's flags alone.
        setChests({}, 0);
        DailyRewardsLayer* w = open(DailyRewardsLayer::create());
        ASSERT_NE(w, nullptr);
        // Checked before the loop below indexes by day - 1, with 31 as its highest day.
        ASSERT_EQ(w->days().size(), 31u);
        for (const auto& [day, state] : c.expect) {
            EXPECT_EQ(w->days()[size_t(day - 1)].day, day);
            EXPECT_STREQ(stateName(w->days()[size_t(day - 1)].state), stateName(state)) << c.note << ", day " << day;
        }
        EXPECT_EQ(w->signedInGrid(), c.counted) << c.note;
        EXPECT_EQ(w->todaySigned(), c.todaySigned) << c.note;
        EXPECT_EQ(w->countLabel()->getString(), FormatText(dataDispatcher.GetStringData(18036), int(c.counted))) << c.note;
        EXPECT_EQ(w->signInButton()->isTouchEnabled(), !c.todaySigned) << c.note;
        EXPECT_EQ(w->hint()->isVisible(), !c.todaySigned) << c.note;
        DailySingleLayer* first = w->dayCell(1);
        ASSERT_NE(first, nullptr) << "the grid's first row is built";
        // Signed and missed days both carry a mark; an open day has none.
        EXPECT_EQ(first->mark() != nullptr, first->info().state != S::kOpen) << c.note;
        EXPECT_EQ(first->number()->getString(), "1");
        w->removeFromParent();
        harness_.stepFrames(1);
    }
}

TEST_F(DailyRewards, SigningInTodayMarksTheDayAndGreysTheButton) {
    connect();
    setSignIn(10, {1, 1, 1, 1, 1, 1, 1, 0, 0});
    setChests({2, 5, 7}, 7);
    // Created before the tap, so the reply's notification cannot slip by unrecorded.
    test::NotificationRecorder rec;
    DailyRewardsLayer* w = open(DailyRewardsLayer::create());
    EXPECT_EQ(w->signedInGrid(), 7u);
    const size_t sent = requestCount();
    ASSERT_TRUE(test::tap(w->signInButton()));
    ASSERT_TRUE(awaitPost(rec, "NotificationResponseTodaySigninResult"));
    const auto requests = requestsSince(sent);
    ASSERT_FALSE(requests.empty());
    // Just the first request is checked, which leaves room for others to follow the sign-in.
    EXPECT_EQ(requests.front().type, 20942);
    EXPECT_TRUE(requests.front().sizeOk);
    EXPECT_EQ(w->days()[9].state, uDailyShowInfo::kSigned);
    EXPECT_EQ(w->signedInGrid(), 8u);
    EXPECT_TRUE(w->todaySigned());
    EXPECT_FALSE(w->signInButton()->isTouchEnabled());
    EXPECT_FALSE(w->hint()->isVisible());
    EXPECT_EQ(w->countLabel()->getString(), FormatText(dataDispatcher.GetStringData(18036), 8));
    // 8 days of a target of 7 would be about 114 percent, so the expected value is capped at 100.
    EXPECT_FLOAT_EQ(w->bar()->getPercentage(), 100.0f * 8 / 7 > 100 ? 100.0f : 100.0f * 8 / 7);
}

TEST_F(DailyRewards, ARefusedSignInLeavesTheWindowAsItWas) {
    // The server answers the sign-in with status 2. The notification is still posted, and the test
    // waits for it so that the checks below run after the refusal has been handled, not before.
    connect(scenarioWith({{"20942", {{{"type", 20943}, {"fields", {{"status", 2}}}}}}}));
    setSignIn(10, {1, 1, 1, 1, 1, 1, 1, 0, 0});
    setChests({}, 7);
    test::NotificationRecorder rec;
    DailyRewardsLayer* w = open(DailyRewardsLayer::create());
    ASSERT_TRUE(test::tap(w->signInButton()));
    ASSERT_TRUE(awaitPost(rec, "NotificationResponseTodaySigninResult"));
    EXPECT_EQ(w->days()[9].state, uDailyShowInfo::kOpen);
    EXPECT_EQ(w->signedInGrid(), 7u);
    EXPECT_TRUE(w->signInButton()->isTouchEnabled());
    EXPECT_TRUE(w->hint()->isVisible());
}

TEST_F(DailyRewards, AChestShortOfItsDaysShowsItsTipAndSendsNothing) {
    connect();
    setSignIn(10, {1, 1, 1, 1});
    setChests({2, 5, 7}, 4);
    // This has to follow setChests(), which clears the claimed flags.
    userLocalData.continuousTaken[0] = 1;   // the two-day chest is claimed
    DailyRewardsLayer* w = open(DailyRewardsLayer::create());
    ASSERT_EQ(w->chests().size(), 3u);
    EXPECT_NE(w->chests()[0]->stamp(), nullptr) << "claimed";
    EXPECT_EQ(w->chests()[0]->glow(), nullptr);
    EXPECT_EQ(w->chests()[1]->stamp(), nullptr);
    EXPECT_EQ(w->chests()[1]->glow(), nullptr) << "4 of 5 days: not claimable";
    const size_t sent = requestCount();
    for (size_t i : {size_t(0), size_t(1)}) {   // claimed, then short of days
        ASSERT_TRUE(test::tap(w->chests()[i]->chest()));
        harness_.advance(0.3);
        DailyContinusRewardTips* tip = test::findByType<DailyContinusRewardTips>(w);
        ASSERT_NE(tip, nullptr) << "chest " << i;
        // The tip is removed so that the next round's search cannot find this one again.
        tip->removeFromParent();
        harness_.stepFrames(1);
    }
    // The wait is meant to time out: one request beyond `sent` would make it return true.
    EXPECT_FALSE(server_->waitForRequests(sent + 1, 0.3)) << "a tip only";
}

TEST_F(DailyRewards, AClaimableChestIsClaimedWithItsThreshold) {
    connect(scenarioWith({{"20953", {{{"type", 20954}, {"fields", {{"status", 0}, {"day", 5}}}}}}}));
    setSignIn(10, {1, 1, 1, 1, 1});
    setChests({2, 5, 7}, 5);
    userLocalData.continuousTaken[0] = 1;
    test::NotificationRecorder rec;
    DailyRewardsLayer* w = open(DailyRewardsLayer::create());
    EXPECT_NE(w->chests()[1]->glow(), nullptr) << "5 of 5 days, not claimed: it glows";
    const size_t sent = requestCount();
    ASSERT_TRUE(test::tap(w->chests()[1]->chest()));
    ASSERT_TRUE(awaitPost(rec, "NotificationResponseDailyContinusRewardResult"));
    const auto requests = requestsSince(sent);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, 20953);
    EXPECT_TRUE(requests[0].sizeOk);
    ASSERT_GE(requests[0].bytes.size(), 10u);
    // The chest's index is 1 and its threshold 5, so this byte shows which of them is sent.
    EXPECT_EQ(requests[0].bytes[8], 5) << "the threshold, then 0";
    EXPECT_EQ(requests[0].bytes[9], 0);
    EXPECT_EQ(test::findByType<DailyContinusRewardTips>(w), nullptr);
    ASSERT_EQ(w->chests().size(), 3u);
    EXPECT_NE(w->chests()[1]->stamp(), nullptr) << "redrawn claimed";
    EXPECT_EQ(w->chests()[1]->glow(), nullptr);
}

TEST_F(DailyRewards, OnlyFiveChestsTakePartAndTheBarFollowsTheTarget) {
    setSignIn(10, {1, 1, 1});
    setChests({1, 2, 3, 4, 5, 6}, 3);
    userLocalData.signInValue2 = 0;   // no target: an empty bar, not a division by zero
    DailyRewardsLayer* w = open(DailyRewardsLayer::create());
    EXPECT_EQ(w->chests().size(), 5u);
    EXPECT_FLOAT_EQ(w->bar()->getPercentage(), 0.0f);
    for (size_t i = 0; i < w->chests().size(); ++i)
        EXPECT_EQ(w->chests()[i]->chest() != nullptr, true);
    w->removeFromParent();
    harness_.stepFrames(1);

    // The first window is already gone, so the second reads the new target as it opens: 3 of 12
    // days is 25 percent.
    userLocalData.signInValue2 = 12;
    w = open(DailyRewardsLayer::create());
    EXPECT_FLOAT_EQ(w->bar()->getPercentage(), 25.0f);
    test::NotificationRecorder rec;
    ASSERT_TRUE(test::tap(w->closeButton()));
    harness_.advance(0.4);
    EXPECT_EQ(w->getParent(), nullptr);
}
