// The buy dialog: the count the player types and its bounds, the total it costs (never read
// back from a box, never wrapping), the money and pet checks, and the purchase it sends.
#include "economy_support.h"
#include "scenes/economy/MallBuyLayer.h"
#include "scenes/economy/TMData.h"

using namespace economy;

namespace {

// Opens MallBuyLayer on rows of the store table and works it as a player would: a count is typed
// or stepped, then the buy button is tapped. The outcome is read from the labels, from the
// notification sent to the shop, or from the request the test server receives. Price and currency
// come from the row, while money and pets come from userLocalData, so each test sets those before
// it acts.
class BuyDialog : public EconomyTest {
protected:
    // The store table is shared through dataDispatcher, so the made-up row has to go or later
    // tests would find it.
    void TearDown() override {
        dataDispatcher.storeTable.erase(kCustom);
        EconomyTest::TearDown();
    }
    static constexpr int kCustom = 990;
    tagStoreData& row(int id) { return dataDispatcher.storeTable.at(id); }
    // Copies row 1 so that the fields not set here hold real values. The result refers to the row
    // inside the table, and a second call overwrites that same row.
    tagStoreData& custom(int price, int currency) {
        tagStoreData r = row(1);
        r.ID = kCustom;
        r.Price = price;
        r.CurrencyType = currency;
        return dataDispatcher.storeTable[kCustom] = r;
    }
    MallBuyLayer* dialogFor(tagStoreData& r) {
        MallBuyLayer* d = MallBuyLayer::create();
        EXPECT_TRUE(d->InitWithData(r));
        return open(d);
    }
    // Setting the text does not confirm it; the explicit editBoxReturn stands for the player
    // leaving the box, and the count is checked after that.
    void type(MallBuyLayer* d, const std::string& typed) {
        d->countBox()->setText(typed);
        d->editBoxReturn(d->countBox());
    }
    void pets(size_t n) { userLocalData.vUserPet.assign(n, tagUserPet()); }
};

TEST_F(BuyDialog, ATypedCountStaysWithinItsBoundsAndSetsTheTotal) {
    // Store 3 costs 300 gold.
    MallBuyLayer* d = dialogFor(row(3));
    EXPECT_EQ(d->countBox()->getText(), "1");
    EXPECT_EQ(d->totalLabel()->getString(), "300");
    struct Case { const char* typed; const char* count; const char* total; };
    // Each total is the bounded count times 300. Zero and an empty box become 1, "0007" is read as
    // 7, and "12345" is cut to 1234, which costs 370200.
    const Case cases[] = {
        {"0", "1", "300"}, {"", "1", "300"}, {"9999", "9999", "2999700"}, {"12", "12", "3600"},
        {"0007", "7", "2100"}, {"12345", "1234", "370200"},   // the box holds four digits
    };
    for (const auto& c : cases) {
        type(d, c.typed);
        EXPECT_EQ(d->countBox()->getText(), c.count) << c.typed;
        EXPECT_EQ(d->totalLabel()->getString(), c.total) << c.typed;
    }
    EXPECT_EQ(d->countBox()->getMaxLength(), 4);
    EXPECT_EQ(d->countBox()->getInputMode(), engine::EditBoxInputMode::Numeric);
}

TEST_F(BuyDialog, TheTotalNeverWraps) {
    MallBuyLayer* d = dialogFor(custom(2147483647, 2));
    type(d, "9999");
    // 2147483647 times 9999 is 21472688986353, which needs 45 bits. The ull suffixes keep the
    // expected product from wrapping as well.
    EXPECT_EQ(d->cost(), 2147483647ull * 9999ull);
    EXPECT_EQ(d->totalLabel()->getString(), "21472688986353");
    // The player's diamonds cannot cover it: the shop is told, nothing is bought.
    engine::test::NotificationRecorder rec;
    ASSERT_TRUE(engine::test::tap(d->button(MallBuyLayer::kBuyTag)));
    const auto* shortOf = rec.last(TMData::TMD_NOTIFICATION_POPUPWINDOW);
    ASSERT_NE(shortOf, nullptr);
    // 0 is the code for diamonds, the currency 2 of this row; gold is told as 1 and honour as 2.
    EXPECT_EQ(shortOf->integer, 0);

    MallBuyLayer* free = dialogFor(custom(-5, 1));
    EXPECT_EQ(free->totalLabel()->getString(), "0") << "a negative price costs nothing";
}

TEST_F(BuyDialog, PlusAndMinusKeepTheCountBetweenOneAndTheLargest) {
    MallBuyLayer* d = dialogFor(row(3));
    d->StrectButtonTouchEnded(MallBuyLayer::kLessTag, nullptr);
    EXPECT_EQ(d->count(), 1u);
    d->StrectButtonTouchEnded(MallBuyLayer::kMoreTag, nullptr);
    EXPECT_EQ(d->count(), 2u);
    EXPECT_EQ(d->totalLabel()->getString(), "600");
    type(d, "9999");
    EXPECT_EQ(d->count(), 9999u);
    // Typing ends at 9999 because the box holds four digits, but the button may go one further.
    // The first press gives 10000 and the second changes nothing.
    d->StrectButtonTouchEnded(MallBuyLayer::kMoreTag, nullptr);
    d->StrectButtonTouchEnded(MallBuyLayer::kMoreTag, nullptr);
    EXPECT_EQ(d->count(), 10000u);
}

TEST_F(BuyDialog, PetsNeverGoPastFifty) {
    // Store 99957 sells a pet for 300 diamonds.
    struct Case { size_t held; unsigned largest; };
    // The largest count is 50 less the pets held, but not below 1: 45 held leave 5, while 50 and
    // 60 held both give 1. A full player therefore still sees a count of 1, and the refusal has to
    // come from the buy button.
    for (const Case c : {Case{0, 50}, Case{45, 5}, Case{49, 1}, Case{50, 1}, Case{60, 1}}) {
        pets(c.held);
        MallBuyLayer* d = dialogFor(row(99957));
        EXPECT_EQ(d->largestCount(), c.largest) << c.held;
        type(d, "9");
        EXPECT_EQ(d->count(), std::min(9u, c.largest)) << c.held;
        d->removeFromParentAndCleanup(true);
    }
    pets(48);
    MallBuyLayer* d = dialogFor(row(99957));
    d->StrectButtonTouchEnded(MallBuyLayer::kMoreTag, nullptr);
    EXPECT_EQ(d->count(), 2u);
    d->StrectButtonTouchEnded(MallBuyLayer::kMoreTag, nullptr);
    EXPECT_EQ(d->count(), 2u) << "48 held and 2 bought make 50";
    // The press that was held back also shows text 6211, the same one a refused purchase shows.
    EXPECT_TRUE(showsText(d, dataDispatcher.GetStringData(6211)));
    // These ids sit at the edges of the pet goods: 99956 is just below the pet row 99957, and
    // 100033 is just above 100032.
    EXPECT_FALSE(MallBuyLayer::isPetGoods(99956));
    EXPECT_TRUE(MallBuyLayer::isPetGoods(100032));
    EXPECT_FALSE(MallBuyLayer::isPetGoods(100033));
}

TEST_F(BuyDialog, MoneyShortClosesTheDialogAndTellsTheShopWhich) {
    struct Case { int currency; int gold, diamonds, honour; int told; };
    const Case cases[] = {
        {1, 99, 1000, 1000, 1},    // gold
        {2, 1000, 99, 1000, 0},    // diamonds
        {3, 1000, 1000, 99, 2},    // honour
        {4, 99, 1000, 1000, -1},   // another currency reads gold, and tells nothing
    };
    // The price is 100 and only the balance under test holds 99, so the code told shows which
    // balance was read. Currency 4 is short on gold yet tells nothing, and the dialog closes all
    // the same.
    for (const auto& c : cases) {
        userLocalData.gold = c.gold;
        userLocalData.diamond = c.diamonds;
        userLocalData.honor = c.honour;
        engine::RefPtr<MallBuyLayer> d(dialogFor(custom(100, c.currency)));   // looked at after it went
        engine::test::NotificationRecorder rec;
        ASSERT_TRUE(engine::test::tap(d->button(MallBuyLayer::kBuyTag)));
        const auto* told = rec.last(TMData::TMD_NOTIFICATION_POPUPWINDOW);
        EXPECT_EQ(told ? static_cast<int>(told->integer) : -1, c.told) << c.currency;
        // Gives the dialog time to close before its parent is looked at.
        settle(0.3);
        EXPECT_EQ(d->getParent(), nullptr) << c.currency;
    }
}

TEST_F(BuyDialog, ThePurchaseCarriesTheStoreIdAndTheCountShown) {
    ASSERT_TRUE(startServer(defaultScenario()));
    struct Case { int storeId; size_t pets; const char* typed; bool returned; int sent; };
    const Case cases[] = {
        {3, 0, "25", true, 25},
        {3, 0, "12", false, 12},       // typed, not confirmed: the box's count is bought
        {99957, 49, "1", true, 1},
        {99957, 50, "1", true, -1},    // fifty pets: refused here, the dialog stays
    };
    // Enough money for every case, so that only the pet limit can refuse a purchase.
    userLocalData.gold = 1000000;
    userLocalData.diamond = 100000;
    for (const auto& c : cases) {
        pets(c.pets);
        engine::RefPtr<MallBuyLayer> d(dialogFor(row(c.storeId)));   // looked at after it went
        d->countBox()->setText(c.typed);
        if (c.returned) d->editBoxReturn(d->countBox());
        // Requests pile up over the cases, so each case compares with the number sent before its
        // own tap.
        const size_t before = requestsOf(20360).size();
        ASSERT_TRUE(engine::test::tap(d->button(MallBuyLayer::kBuyTag)));
        if (c.sent < 0) {
            // Leaves time for a request to arrive, so that an unchanged number means none was
            // sent.
            settle(0.3);
            EXPECT_EQ(requestsOf(20360).size(), before);
            EXPECT_EQ(d->getParent(), host_);
            EXPECT_TRUE(showsText(d.get(), dataDispatcher.GetStringData(6211)));
            d->removeFromParentAndCleanup(true);
            continue;
        }
        ASSERT_TRUE(waitForRequest(20360, before + 1)) << c.storeId;
        const std::vector<uint8_t> frame = requestsOf(20360).back();
        // The store id is read at byte 8 and the count at byte 12, four bytes each, which brings
        // the frame to 16.
        EXPECT_EQ(frame.size(), 16u);
        EXPECT_EQ(le32(frame, 8), c.storeId);
        EXPECT_EQ(le32(frame, 12), c.sent) << c.typed;
        // Waits for the reply, so that the next case does not start with a request still open.
        stepUntil([] { return !netDispatcher.isReplyAwaited(); });
        settle(0.3);
        EXPECT_EQ(d->getParent(), nullptr);
    }
}

}  // namespace
