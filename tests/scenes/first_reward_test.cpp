// The first-recharge reward: its six rewards, the button before and after the first payment,
// and the claim against the local game server.
#include "rewards_support.h"
#include "scenes/economy/FirstRewardLayer.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/BaseTips.h"
#include "ui/ItemLayer.h"
#include "util/ResourcePaths.h"

using namespace engine;
using namespace rewardtest;

namespace {
// Checks the first-payment window by its button, its label and the notifications it posts. The
// value of firstPayState decides what the button does: at 0 it opens the recharge window, at 1 it
// sends the claim to the server. Tests set the state before opening the window and start a
// recorder before that, so posts made during opening are counted too. textureOf loads a picture to
// compare its texture with the label's by pointer, which relies on one picture giving one shared
// texture.
Texture2D* textureOf(const res::Path& picture) {
    Sprite* s = Sprite::create(picture);
    return s ? s->getTexture() : nullptr;
}
}  // namespace

class FirstReward : public RewardWindows {
protected:
    void SetUp() override {
        RewardWindows::SetUp();
        // Read after the base SetUp, so TearDown puts back the value that the base left, and does
        // so before the base TearDown runs.
        saved_ = userLocalData.firstPayState;
    }
    void TearDown() override {
        userLocalData.firstPayState = saved_;
        RewardWindows::TearDown();
    }
    int16_t saved_ = 0;
};

TEST_F(FirstReward, SixFixedRewardsInTheirCells) {
    const std::vector<FIRSTREWARDDATA> data = FirstRewardLayer::getData();
    // Pairs of item id and count, in the order of the cells.
    const std::pair<int, int> expected[] = {{5000, 1}, {223, 2}, {1301, 6}, {1703, 2}, {100, 2}, {105, 1}};
    ASSERT_EQ(data.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(data[i].itemId, expected[i].first) << i;
        EXPECT_EQ(data[i].count, expected[i].second) << i;
        const tagItemData* item = dataDispatcher.GetItems(expected[i].first);
        // An item missing from the table is expected to give an empty icon name instead of failing
        // here.
        EXPECT_EQ(data[i].icon, item ? item->Icon : std::string()) << i;
    }
    userLocalData.firstPayState = 0;
    FirstRewardLayer* w = open(FirstRewardLayer::create());
    for (int i = 0; i < 6; ++i) {
        // Three cells to a row, as (column, row): reward 4 is at (1, 1).
        Layer* cell = w->grid()->GetCellLayer(Vec2(float(i % 3), float(i / 3)));
        ASSERT_NE(cell, nullptr) << i << "\n" << test::dumpTree(w->grid());
        EXPECT_NE(test::findByType<ItemLayer>(cell), nullptr) << i;
    }
    Layer* cell = w->grid()->GetCellLayer(Vec2(0, 0));
    ASSERT_TRUE(test::tap(cell));
    harness_.advance(0.3);
    EXPECT_NE(test::findByType<BaseTips>(w), nullptr) << "a tap on a reward opens its tip";
}

TEST_F(FirstReward, BeforeThePaymentTheButtonOpensTheRechargeOnTheWindow) {
    userLocalData.firstPayState = 0;
    test::NotificationRecorder rec;
    FirstRewardLayer* w = open(FirstRewardLayer::create());
    ASSERT_NE(w->buttonLabel(), nullptr);
    EXPECT_EQ(w->buttonLabel()->getTexture(), textureOf(res::ui2_character_chrRecharge_png));
    ASSERT_TRUE(test::tap(w->mainButton()));
    harness_.advance(0.4);
    RechargeLayer* recharge = test::findByType<RechargeLayer>(w);
    ASSERT_NE(recharge, nullptr);
    EXPECT_EQ(recharge->getParent(), w);
    EXPECT_EQ(recharge->getZOrder(), FirstRewardLayer::kRechargeZ);

    // A payment made meanwhile turns the button to claiming, without reopening.
    userLocalData.firstPayState = 1;
    // The state is changed before the post, and the label is checked straight after it with no
    // frame stepped, so the window must update inside the notification itself.
    NotificationCenter::instance().post("NOTIFICATIONPAYFIRST", Payload::integer(0));
    EXPECT_EQ(w->buttonLabel()->getTexture(), textureOf(res::ui2_character_chrGetBonus_png));
    // The recorder has run since before the window opened, so this is the one such post of opening
    // and payment together.
    EXPECT_EQ(rec.count(PrimaryCity::OPENPRIMARYCITYEFFECT), 1u);
    ASSERT_TRUE(test::tap(recharge->closeButton()));   // the recharge lies over the window
    harness_.advance(0.6);
    EXPECT_EQ(test::findByType<RechargeLayer>(w), nullptr);
    ASSERT_TRUE(test::tap(w->closeButton()));
    harness_.advance(0.4);
    EXPECT_EQ(w->getParent(), nullptr);
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 0u) << "closed without claiming";
}

TEST_F(FirstReward, AfterThePaymentTheButtonClaimsOnce) {
    connect();
    userLocalData.firstPayState = 1;
    test::NotificationRecorder rec;
    FirstRewardLayer* w = open(FirstRewardLayer::create());
    // Counted after the window is open and just before the tap, so that the first request after
    // this mark is the claim and not one from connecting or opening.
    const size_t sent = requestCount();
    ASSERT_TRUE(test::tap(w->mainButton()));
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONPAYAWARDRESULT"));
    const auto requests = requestsSince(sent);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().type, 20464);
    EXPECT_TRUE(requests.front().sizeOk);
    EXPECT_TRUE(w->claimed());
    EXPECT_FALSE(w->mainButton()->isTouchEnabled()) << "grey";
    EXPECT_FALSE(w->hint()->isVisible());
    // Guards the next line, which reads through the pointer.
    ASSERT_NE(rec.last(PrimaryCity::CLOSEPRIMARYCITYEFFECT), nullptr);
    EXPECT_EQ(rec.last(PrimaryCity::CLOSEPRIMARYCITYEFFECT)->integer, 2);
    // Leaves by the back key. After a claim, closing posts ACTIVITYOVER once; the test that closes
    // without claiming expects none.
    Director::instance().keypadDispatcher().dispatchBack();
    harness_.advance(0.4);
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 1u);
}

TEST_F(FirstReward, ARefusedClaimLeavesTheButtonActive) {
    // Makes the server answer request 20464 with a 20465 whose status is 1, which the window must
    // treat as a refusal: nothing is marked as claimed and the button can be tapped again.
    connect(scenarioWith({{"20464", {{{"type", 20465}, {"fields", {{"status", 1}}}}}}}));
    userLocalData.firstPayState = 1;
    test::NotificationRecorder rec;
    FirstRewardLayer* w = open(FirstRewardLayer::create());
    ASSERT_TRUE(test::tap(w->mainButton()));
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONPAYAWARDRESULT"));
    EXPECT_FALSE(w->claimed());
    EXPECT_TRUE(w->mainButton()->isTouchEnabled());
    EXPECT_TRUE(w->hint()->isVisible());
    EXPECT_EQ(rec.count(PrimaryCity::CLOSEPRIMARYCITYEFFECT), 0u);
}
