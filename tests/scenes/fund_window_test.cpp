// The new-server funds: the sale's window in local days, the two cards and their purchases
// against the local game server, and the rules panel.
#include "engine/Label.h"
#include "rewards_support.h"
#include "scenes/economy/FundDataGenerator.h"
#include "scenes/economy/FundItemLayer.h"
#include "scenes/economy/FundRuleShow.h"
#include "scenes/economy/NewServerFundLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "util/FormatText.h"

using namespace engine;
using namespace rewardtest;

namespace {

// The match is on the whole string, so a label that merely contains the text does not count.
// Hidden labels are passed over, which keeps a label that exists but is not shown from satisfying
// a test.
bool showsText(Node* root, const std::string& text) {
    std::vector<Label*> labels;
    test::findAllByType(root, labels);
    for (Label* l : labels)
        if (l->getString() == text && l->isVisible()) return true;
    return false;
}

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// A purchase answered by its status; a bought one first by a player record with the flags.
nlohmann::json purchaseAnswer(int status, int fund1, int fund2) {
    // The frames are kept in sending order and filed under the request type they answer. Status 0
    // gives two frames and any other status gives one, so a refusal never touches the bought flags
    // or the diamonds.
    nlohmann::json frames = nlohmann::json::array();
    if (status == 0)
        frames.push_back({{"type", 20103}, {"player", true}, {"fields", {{"fund1", fund1}, {"fund2", fund2}, {"diamond", 9000}}}});
    // The status goes last, so the flags and the diamond count have arrived by the time the window
    // hears how the purchase went.
    frames.push_back({{"type", 20463}, {"fields", {{"status", status}}}});
    return {{"20462", frames}};
}

}  // namespace

using Funds = RewardWindows;

TEST_F(Funds, TheSaleCoversTheOpeningDayAndTheSixAfterIt) {
    // The end is exclusive: local midnight after the seventh day. The dates hold first month,
    // first day, last month, last day, and name the last full day of sale. Opened on 3 May at
    // 21:00, the sale ends on 10 May at 00:00 and reads 5/3 to 5/9; the hour of opening makes no
    // difference.
    struct Case { const char* note; int64_t open; int64_t end; std::vector<int> dates; };
    const Case cases[] = {
        {"opened 3 May at 21:00", localTime(2027, 5, 3, 21), localTime(2027, 5, 10), {5, 3, 5, 9}},
        {"opened just after midnight", localTime(2027, 5, 3, 0, 0, 1), localTime(2027, 5, 10), {5, 3, 5, 9}},
        {"across the month's end", localTime(2027, 4, 28, 9), localTime(2027, 5, 5), {4, 28, 5, 4}},
        {"across the year's end", localTime(2027, 12, 29, 23, 59), localTime(2028, 1, 5), {12, 29, 1, 4}},
        {"past 2038", localTime(2040, 3, 1, 10), localTime(2040, 3, 8), {3, 1, 3, 7}},
    };
    for (const auto& c : cases) {
        userLocalData.serverOpenTime = c.open;
        // With both funds bought CanBuy is false whatever the time, so the flags are cleared to
        // let the clock alone decide below.
        userLocalData.fundBought1 = userLocalData.fundBought2 = 0;
        EXPECT_EQ(NewServerFundLayer::GetActivityEndTime(), c.end) << c.note;
        // Read after the getter has run, so the stored end must have followed this round's opening
        // time and not kept the previous one.
        EXPECT_EQ(NewServerFundLayer::ms_llActivityEndTime, c.end) << c.note;
        EXPECT_EQ(NewServerFundLayer::salePeriodText(c.open),
                  FormatText("%s%d%s%d%s-%d%s%d%s", text(10900), c.dates[0], text(10901), c.dates[1], text(10902),
                             c.dates[2], text(10901), c.dates[3], text(10902)))
            << c.note;
        gDeviceNow = c.end - 1;
        EXPECT_TRUE(NewServerFundLayer::CanBuy()) << c.note << ": the last second of the sale";
        gDeviceNow = c.end;
        EXPECT_TRUE(NewServerFundLayer::IsActivityEnded()) << c.note;
        EXPECT_FALSE(NewServerFundLayer::CanBuy()) << c.note;
    }
    // The server's clock, not the device's, decides.
    userLocalData.serverOpenTime = localTime(2027, 5, 3, 21);
    // Noon on 9 May is inside the sale by the device's clock. An offset of 86400 seconds makes it
    // noon on 10 May for the server, twelve hours past the end.
    gDeviceNow = localTime(2027, 5, 9, 12);
    userLocalData.serverTimeOffset = 86400;
    EXPECT_FALSE(NewServerFundLayer::CanBuy());
    // Back to no offset, which also keeps the bought-flag cases below inside the sale.
    userLocalData.serverTimeOffset = 0;
    EXPECT_TRUE(NewServerFundLayer::CanBuy());
    struct Bought { int16_t f1, f2; bool canBuy; };
    // One fund bought still leaves the other to sell, so only the pair of flags closes the sale.
    // Inside the period CanBuy is the exact opposite of IsBothFundBought, which is what lets one
    // expected value check both.
    for (const Bought& b : {Bought{1, 0, true}, Bought{0, 1, true}, Bought{1, 1, false}}) {
        userLocalData.fundBought1 = b.f1;
        userLocalData.fundBought2 = b.f2;
        EXPECT_EQ(NewServerFundLayer::CanBuy(), b.canBuy) << b.f1 << b.f2;
        EXPECT_EQ(NewServerFundLayer::IsBothFundBought(), !b.canBuy);
    }
}

TEST_F(Funds, TheCardsShowTheFixedFunds) {
    FundDataGenerator generator;
    const auto funds = FundDataGenerator::funds();
    const tagFundData& first = funds.at(FundTypeFirst);
    const tagFundData& second = funds.at(FundTypeSecond);
    EXPECT_EQ(first.price, 888u);
    EXPECT_EQ(second.price, 5000u);
    // The maps are compared whole, so a missing or an extra entry fails just as a wrong amount
    // does.
    const std::map<uint32_t, uint32_t> firstPays{{2, 88}, {3, 88}, {4, 88}, {5, 88}, {6, 88}, {7, 88}};
    const std::map<uint32_t, uint32_t> secondPays{{7, 1000}, {14, 1000}, {21, 1000}, {28, 2500}};
    EXPECT_EQ(first.payouts, firstPays);
    EXPECT_EQ(second.payouts, secondPays);

    userLocalData.serverOpenTime = gDeviceNow;
    // One fund bought and one not, set before the window is created, so a single window has to
    // show both states of a card.
    userLocalData.fundBought1 = 1;
    userLocalData.fundBought2 = 0;
    NewServerFundLayer* w = open(NewServerFundLayer::create());
    ASSERT_EQ(w->cards().size(), 2u);
    struct Case { size_t card; const tagFundData* fund; bool bought; };
    for (const Case& c : {Case{0, &first, true}, Case{1, &second, false}}) {
        FundItemLayer* card = w->cards()[c.card];
        EXPECT_EQ(card->data().type, c.fund->type);
        ASSERT_EQ(card->infoLines().size(), 4u);
        EXPECT_EQ(card->infoLines()[0]->getString(), text(10903) + std::to_string(c.fund->priceShown) + text(10907));
        // The gain is the difference of the two shown figures. The info lines use priceShown,
        // while the button's label below uses price, so the two fields must not be swapped.
        EXPECT_EQ(card->infoLines()[1]->getString(),
                  text(10904) + std::to_string(c.fund->totalReturnShown - c.fund->priceShown) + text(10907));
        EXPECT_EQ(card->infoLines()[2]->getString(), text(10905) + std::to_string(c.fund->totalReturnShown) + text(10907));
        EXPECT_EQ(card->priceLabel()->getString(), FormatText("%d%s", int(c.fund->price), text(10908)));
        EXPECT_EQ(card->buyButton()->isTouchEnabled(), !c.bought) << "a bought fund's button is grey";
        EXPECT_EQ(card->hint()->isVisible(), !c.bought);
    }
    EXPECT_EQ(w->periodLabel()->getString(), NewServerFundLayer::salePeriodText(userLocalData.serverOpenTime));
}

TEST_F(Funds, ShortOfDiamondsSaysSoAndSendsNothingEnoughSendsTheFund) {
    connect(scenarioWith(purchaseAnswer(0, 1, 0)));
    userLocalData.serverOpenTime = gDeviceNow;
    userLocalData.fundBought1 = userLocalData.fundBought2 = 0;
    // One diamond short of the first fund's price of 888; with exactly 888 further down the
    // purchase goes out, so the limit is inclusive.
    userLocalData.diamond = 887;
    test::NotificationRecorder rec;
    NewServerFundLayer* w = open(NewServerFundLayer::create());
    FundItemLayer* card = w->cards()[0];
    // Counted before the first tap and used again after the second, so finding exactly one request
    // later also proves that the tap without enough diamonds sent none.
    const size_t sent = requestCount();
    ASSERT_TRUE(test::tap(card->buyButton()));
    harness_.stepFrames(2);
    EXPECT_TRUE(showsText(w, text(10916)));
    // This wait is expected to run out, giving a wrongly sent request time to arrive.
    EXPECT_FALSE(server_->waitForRequests(sent + 1, 0.3));
    EXPECT_FALSE(card->purchasePending());

    userLocalData.diamond = 888;
    ASSERT_TRUE(test::tap(card->buyButton()));
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONBUYGIFTPACKRESULT"));
    const auto requests = requestsSince(sent);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, 20462);
    EXPECT_TRUE(requests[0].sizeOk);
    // Must stop the test when it fails, since the copy below would read past the end of a shorter
    // request.
    ASSERT_GE(requests[0].bytes.size(), 16u);
    // The eight bytes after the first eight are two little-endian 32-bit numbers: the fund, then
    // the count.
    const std::vector<uint8_t> body(requests[0].bytes.begin() + 8, requests[0].bytes.begin() + 16);
    EXPECT_EQ(body, (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0})) << "fund 1, once";
    EXPECT_FALSE(card->buyButton()->isTouchEnabled()) << "bought: grey";
    EXPECT_EQ(rec.count(PrimaryCity::CLOSEPRIMARYCITYEFFECT), 0u) << "one fund is left";
}

TEST_F(Funds, ARefusedPurchaseToastsAndLeavesTheButtonUsable) {
    struct Case { int status; int toast; };
    // A toast of 0 means that none is expected. Status 2 shows the same text as the window's own
    // check for too few diamonds, and status 7 has no text but must still free the button.
    for (const Case& c : {Case{2, 10916}, Case{1, 10917}, Case{7, 0}}) {
        connect(scenarioWith(purchaseAnswer(c.status, 0, 0)));
        userLocalData.serverOpenTime = gDeviceNow;
        userLocalData.fundBought1 = userLocalData.fundBought2 = 0;
        // More than the second fund's 5000, so the window's own check passes and the refusal comes
        // from the server.
        userLocalData.diamond = 9999;
        test::NotificationRecorder rec;
        NewServerFundLayer* w = open(NewServerFundLayer::create());
        FundItemLayer* card = w->cards()[1];
        ASSERT_TRUE(test::tap(card->buyButton()));
        ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONBUYGIFTPACKRESULT")) << c.status;
        harness_.stepFrames(2);
        if (c.toast) {
            EXPECT_TRUE(showsText(w, text(c.toast))) << c.status;
        }
        EXPECT_EQ(rec.count(NewServerFundLayer::NSF_NOTIFICATION_SHOWBUYFAILED), c.toast ? 1u : 0u) << c.status;
        EXPECT_TRUE(card->buyButton()->isTouchEnabled()) << c.status << ": the player may try again";
        EXPECT_TRUE(card->hint()->isVisible()) << c.status;
        EXPECT_FALSE(card->purchasePending());
        harness_.advance(3);   // the toast rises and goes
        const size_t sent = requestCount();
        ASSERT_TRUE(test::tap(card->buyButton()));
        // Checked straight after the tap, before any frame is stepped, so the answer cannot have
        // cleared it yet.
        EXPECT_TRUE(card->purchasePending());
        EXPECT_TRUE(server_->waitForRequests(sent + 1)) << c.status << ": a second try is sent";
        // The recorder still holds the first answer's post, so the wait is for two in all.
        ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONBUYGIFTPACKRESULT", 2));
        // Each round needs a server with its own scripted status. The window goes first, so it is
        // not there to hear the next round's posts; then the socket, the touch lock and the server
        // are reset, and the cleared flag lets connect start afresh.
        w->removeFromParent();
        harness_.stepFrames(1);
        netDispatcher.closeSocket();
        netDispatcher.NotifyCanTouch(1);
        server_.reset();
        connected_ = false;
    }
}

TEST_F(Funds, BuyingTheLastFundClosesTheGlowAndClosingEndsTheOffer) {
    // The answer carries both flags set, so this purchase leaves nothing for sale.
    connect(scenarioWith(purchaseAnswer(0, 1, 1)));
    userLocalData.serverOpenTime = gDeviceNow;
    userLocalData.fundBought1 = 1;
    userLocalData.fundBought2 = 0;
    userLocalData.diamond = 6000;
    test::NotificationRecorder rec;
    NewServerFundLayer* w = open(NewServerFundLayer::create());
    ASSERT_TRUE(test::tap(w->cards()[1]->buyButton()));
    ASSERT_TRUE(awaitPost(rec, PrimaryCity::CLOSEPRIMARYCITYEFFECT));
    EXPECT_EQ(rec.last(PrimaryCity::CLOSEPRIMARYCITYEFFECT)->integer, 4);
    EXPECT_FALSE(w->cards()[1]->buyButton()->isTouchEnabled());
    ASSERT_TRUE(test::tap(w->closeButton()));
    harness_.advance(0.4);
    EXPECT_EQ(w->getParent(), nullptr);
    // The offer is declared over on closing because both funds are bought; the test below closes
    // with funds left and expects no such post.
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 1u);
}

TEST_F(Funds, AnAnswerNoCardWaitsForChangesNothing) {
    userLocalData.serverOpenTime = gDeviceNow;
    userLocalData.fundBought1 = userLocalData.fundBought2 = 0;
    test::NotificationRecorder rec;
    NewServerFundLayer* w = open(NewServerFundLayer::create());
    for (int status : {0, 1, 2}) {
        // Posted directly, with no tap before it, so no card has a purchase pending. Even status 0
        // must then leave both buttons usable.
        NotificationCenter::instance().post("NOTIFICATIONBUYGIFTPACKRESULT", Payload::integer(status));
        harness_.stepFrames(1);
        for (FundItemLayer* card : w->cards()) EXPECT_TRUE(card->buyButton()->isTouchEnabled()) << status;
    }
    EXPECT_EQ(rec.count(NewServerFundLayer::NSF_NOTIFICATION_SHOWBUYFAILED), 0u);
    EXPECT_EQ(rec.count(PrimaryCity::CLOSEPRIMARYCITYEFFECT), 0u);
    ASSERT_TRUE(test::tap(w->closeButton()));
    harness_.advance(0.4);
    EXPECT_EQ(rec.count(PrimaryCity::ACTIVITYOVER), 0u) << "a fund is still for sale";
}

TEST_F(Funds, TheRulesOpenAndCloseByTheirButtonOrATapOutside) {
    userLocalData.serverOpenTime = gDeviceNow;
    NewServerFundLayer* w = open(NewServerFundLayer::create());
    // Both rounds use the same fund window, so the second also shows that the rules can be opened
    // again after being closed.
    for (bool outside : {false, true}) {
        ASSERT_TRUE(test::tap(w->rulesButton()));
        harness_.advance(0.4);
        FundRuleShow* rules = test::findByType<FundRuleShow>(w);
        ASSERT_NE(rules, nullptr);
        for (int id = FundRuleShow::kFirstText; id <= FundRuleShow::kLastText; ++id)
            EXPECT_TRUE(showsText(rules, text(id))) << id;
        // The point lies almost in the corner of the screen, away from the panel. The tap must
        // close the rules only and not the fund window beneath.
        if (outside) test::tapAt(Vec2(3, 3));
        else ASSERT_TRUE(test::tap(rules->closeButton()));
        harness_.advance(0.4);
        EXPECT_EQ(test::findByType<FundRuleShow>(w), nullptr) << (outside ? "a tap outside" : "its button");
        EXPECT_EQ(w->getParent(), scene_) << "the fund window stays";
    }
}
