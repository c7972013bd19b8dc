// The shop headless: which offers each shop lists, how prices and money read, the refresh
// rules, the answers to a purchase, the short-of-money popups, and the tabs by entry.
#include "economy_support.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/ItemCard.h"
#include "scenes/economy/MallBuyLayer.h"
#include "scenes/economy/TMData.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/economy/TMallPropLayer.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "util/FormatText.h"

using namespace economy;
using engine::Node;

namespace {

// Checks the shop from its offer lists up to the window. Offers in userLocalData.mapUserShopData
// are turned into row lists by TMData, the window shows them as cards in two grids, and taps or
// posted notifications lead to popups, toasts or requests to a local game server. Most window
// tests follow one course: openShop(), set the player's figures, act, then compare popups, toast
// text and the number of requests sent. Cases share one window, so popups must be gone before the
// next case, which expects an exact count.
std::string text(int id) { return dataDispatcher.GetStringData(id); }

// Fills the offer slots by position, so bought[i] belongs to ids[i]. A record has eight slots and
// further entries are dropped; slots without an id keep the record's defaults.
tagUserShopData shop(int type, std::vector<uint32_t> ids, std::vector<uint32_t> bought = {}) {
    tagUserShopData s;
    s.shopType = static_cast<int16_t>(type);
    for (size_t i = 0; i < ids.size() && i < 8; ++i) s.offer[i].storeId = ids[i];
    for (size_t i = 0; i < bought.size() && i < 8; ++i) s.offer[i].bought = bought[i];
    return s;
}

// Keeps the order of the rows, so a comparison checks the sorting as well as the content.
std::vector<int> idsOf(const std::vector<tagStoreData*>& rows) {
    std::vector<int> out;
    for (const tagStoreData* r : rows) out.push_back(r->ID);
    return out;
}

// Gives an empty string when no toast is up, so comparing with "" also states that none was shown.
std::string toastOn(Node* node) {
    Node* back = node ? node->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag) : nullptr;
    auto* label = back ? engine::test::findByType<engine::Label>(back) : nullptr;
    return label ? label->getString() : std::string();
}

// A price is shortened only when nothing is lost: 20000 reads 2W but 25000 stays in full. Money is
// cut down instead: 123456 reads 12 with the unit flag set, and the remainder is dropped. The
// 4290000000 case lies above the signed 32-bit range, so a signed conversion would show.
TEST(ShopFigures, PricesAndMoneyAsTheyRead) {
    struct Price { unsigned amount; const char* shown; };
    for (const Price c : {Price{20000, "2W"}, Price{10000, "1W"}, Price{25000, "25000"}, Price{9999, "9999"},
                          Price{0, "0"}, Price{4290000000u, "429000W"}})
        EXPECT_EQ(ItemCard::PriceText(c.amount), c.shown) << c.amount;
    struct Money { unsigned value; const char* shown; bool unit; };
    for (const Money c : {Money{9999, "9999", false}, Money{10000, "1", true}, Money{123456, "12", true},
                          Money{0, "0", false}}) {
        // Starts as the opposite of the expected value, so MoneyText has to write the flag in both
        // directions.
        bool unit = !c.unit;
        EXPECT_EQ(TMallLayer::MoneyText(c.value, &unit), c.shown) << c.value;
        EXPECT_EQ(unit, c.unit) << c.value;
    }
}

class Shop : public EconomyTest {
protected:
    // Starts a server on each call, so a test that calls it again must first take the old link and
    // server down. Figures the window should show from the start are set before the call.
    TMallLayer* openShop() {
        // EXPECT is used because ASSERT returns without a value and can't stand in a function that
        // returns a pointer.
        EXPECT_TRUE(startServer(defaultScenario()));
        TMallLayer* w = open(TMallLayer::create());
        // Both grids must exist before a test asks one for its cards or position.
        EXPECT_TRUE(stepUntil([&] { return w->grid(1) && w->grid(2); }));
        settle(0.1);
        return w;
    }
    // The popups on show over the shop.
    std::vector<PopupWindow*> popups(TMallLayer* w) const {
        // Looks at the direct children of the shop, so a popup opened on another node isn't
        // counted.
        std::vector<PopupWindow*> out;
        for (Node* n : w->getChildren())
            if (auto* p = dynamic_cast<PopupWindow*>(n)) out.push_back(p);
        return out;
    }
    void closePopups(TMallLayer* w) {
        // Walks the vector popups() built, not the child list, which changes with each removal.
        for (PopupWindow* p : popups(w)) p->removeFromParentAndCleanup(true);
    }
};

// Store ids decide the order, not offer slots: 7, 3, 21 comes out as 3, 7, 21. Shop 1 drops 101
// because that row belongs to shop 2, and 999 because no row has that id.
TEST_F(Shop, EachShopListsTheRowsOfItsTypeItOffersInStoreIdOrder) {
    struct Case { tagUserShopData props, honor; std::vector<int> propRows, honorRows; const char* why; };
    const Case cases[] = {
        {shop(1, {7, 3, 21}), shop(2, {101}), {3, 7, 21}, {101}, "offers in store-ID order"},
        {shop(1, {7, 101, 999}), shop(2, {3, 102}), {7}, {102},
         "a row of the other shop's type, or without a row, is not listed"},
        {shop(1, {}), shop(2, {}), {}, {}, "nothing offered"},
    };
    for (const auto& c : cases) {
        userLocalData.mapUserShopData.clear();
        userLocalData.mapUserShopData[1] = c.props;
        userLocalData.mapUserShopData[2] = c.honor;
        TMData::InitStoreData();
        EXPECT_EQ(idsOf(TMData::ms_vecStoreProp), c.propRows) << c.why;
        EXPECT_EQ(idsOf(TMData::ms_vecStoreHonor), c.honorRows) << c.why;
    }
    // Unlike the last case above, shop 1 now has no entry in the map at all, rather than one with
    // no offers.
    userLocalData.mapUserShopData.clear();
    userLocalData.mapUserShopData[2] = shop(2, {101});
    TMData::InitStoreData();
    EXPECT_TRUE(TMData::ms_vecStoreProp.empty()) << "a shop without a record lists nothing";
    EXPECT_EQ(idsOf(TMData::ms_vecStoreHonor), (std::vector<int>{101}));
}

// The result is max minus used, held between 0 and INT32_MAX. Both counts are unsigned, so 12 used
// of 10 would wrap to a huge number without the lower bound, and a maximum of 4294967295 wouldn't
// fit the signed result without the upper one.
TEST_F(Shop, RefreshesLeftNeverGoBelowNone) {
    struct Case { uint32_t used, max; int left; };
    for (const Case c : {Case{1, 10, 9}, Case{10, 10, 0}, Case{12, 10, 0}, Case{0, 4294967295u, INT32_MAX}}) {
        tagUserShopData s = shop(1, {});
        s.refreshUsed = c.used;
        s.refreshMax = c.max;
        userLocalData.mapUserShopData[1] = s;
        EXPECT_EQ(TMData::GetRefurbishCount(), c.left) << c.used << "/" << c.max;
    }
}

TEST_F(Shop, CardsShowTheirPriceAndWhetherTheyWereBought) {
    TMallLayer* w = openShop();
    TMallPropLayer* props = w->grid(1);
    // The offers run from 1 to 8, so card(i) shows store id i + 1; the card numbers below rely on
    // it.
    ASSERT_EQ(idsOf(props->offers()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Store 2 is bought in the scenario; store 3 costs 300 instead of 600.
    ItemCard* bought = props->card(1);
    ASSERT_NE(bought, nullptr);
    EXPECT_TRUE(ItemCard::IsPurchased(*bought->row()));
    // A bought card has the sold-out mark in place of its buy button, so code that taps
    // buyButton() must expect null.
    EXPECT_EQ(bought->buyButton(), nullptr);
    EXPECT_NE(bought->getChildByTag(ItemCard::kSoldOutTag), nullptr);
    ItemCard* cut = props->card(2);
    ASSERT_NE(cut, nullptr);
    EXPECT_NE(cut->getChildByTag(ItemCard::kPrevPriceTag), nullptr);
    EXPECT_TRUE(showsText(cut->getChildByTag(ItemCard::kPrevPriceTag), "600"));
    EXPECT_TRUE(showsText(cut->getChildByTag(ItemCard::kPriceTag), "300"));
    ItemCard* plain = props->card(0);
    // The old price is built for a reduced offer alone; at the usual price the node doesn't exist.
    EXPECT_EQ(plain->getChildByTag(ItemCard::kPrevPriceTag), nullptr);

    // A buy button opens the buy dialog for its offer over the shop.
    ASSERT_TRUE(engine::test::tap(plain->buyButton()));
    settle(0.3);
    MallBuyLayer* dialog = engine::test::findByType<MallBuyLayer>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->row()->ID, 1);
    EXPECT_EQ(dialog->getZOrder(), TMallLayer::kWindowZ);
}

TEST_F(Shop, MoneyReadsInTenThousandsFromTenThousandOn) {
    userLocalData.diamond = 123456;
    TMallLayer* w = openShop();
    // The scenario's login values are not sent here: the player's own figures stand.
    EXPECT_EQ(w->diamondLabel()->getString(), "12");
    Node* unit = w->diamondLabel()->getChildByTag(TMallLayer::kTenThousandTag);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->isVisible());
    // Changing the field doesn't redraw the label by itself here; the notification does, and the
    // new text is checked without stepping a frame.
    userLocalData.diamond = 9000;
    engine::NotificationCenter::instance().post(TMData::TMD_NOTIFICATION_DIAMONDUPDATE);
    EXPECT_EQ(w->diamondLabel()->getString(), "9000");
    EXPECT_FALSE(unit->isVisible());
    EXPECT_EQ(w->honorLabel()->getString(), "75");
}

TEST_F(Shop, TheVipBlockShowsTheLevelAndItsProgress) {
    TMallLayer* w = openShop();
    EXPECT_EQ(w->vipLabel()->getString(), "2");
    EXPECT_EQ(w->vipFigures()->getString(), "40/100");   // 1000: 400 into level 2's 1000
    EXPECT_FLOAT_EQ(w->vipBar()->getPercentage(), 40);
    // Level 2 starts at 600 (1000 less the 400 gained) and takes 1000, so level 3 starts at 1600.
    // 2400 is then 800 into it, and the figures show a tenth of the real values: 80 of 200.
    userLocalData.vip = 3;
    userLocalData.vipExperience = 2400;
    engine::NotificationCenter::instance().post("NOTIFICATIONDIAMONDADDED");
    EXPECT_EQ(w->vipLabel()->getString(), "3");
    EXPECT_EQ(w->vipFigures()->getString(), "80/200");
}

TEST_F(Shop, RefreshAsksFirstOrSaysWhyNot) {
    TMallLayer* w = openShop();
    // A popupText of 0 means a toast is expected and no popup. For shop 1 the VIP level is tested
    // before the refreshes left: level 0 is refused with none used, level 2 is refused at 10 used,
    // and at 3 used the question comes up. Shop 2 asks even at level 0 with shop 1's count used
    // up.
    struct Case { int shopType; int vip; uint32_t used; std::string toast; int popupText; };
    const Case cases[] = {
        {1, 0, 0, FormatText(text(18020), 1), 0},
        {1, 2, 10, text(18049), 0},
        {1, 2, 3, "", 18046},
        {2, 0, 10, "", 18047},   // the honour shop always asks
    };
    for (const auto& c : cases) {
        userLocalData.vip = c.vip;
        userLocalData.mapUserShopData[1].refreshUsed = c.used;
        w->tabs()->SetSelected(c.shopType == 1 ? TMallLayer::kFirstCard : TMallLayer::kSecondCard);
        // Counted before the tap, since the server's record carries over from earlier cases; the
        // popup alone must not raise it.
        const size_t sent = requestsOf(20363).size();
        ASSERT_TRUE(engine::test::tap(w->button(TMallLayer::kRefreshTag)));
        settle(0.3);
        std::vector<PopupWindow*> shown = popups(w);
        if (c.popupText == 0) {
            EXPECT_TRUE(shown.empty()) << c.toast;
            EXPECT_EQ(toastOn(w), c.toast);
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.popupText;
            EXPECT_EQ(shown[0]->getTag(), TMallLayer::kRefreshPopupTag);
            // Shop 1's question names the 7 refreshes left and the cost of 20; shop 2's names its
            // cost of 50.
            const std::string expected = c.shopType == 1 ? FormatText(text(18046), 10 - 3, 20u)
                                                         : FormatText(text(18047), 50u);
            EXPECT_EQ(shown[0]->getLabel()->getString(), expected);
        }
        closePopups(w);
        EXPECT_EQ(requestsOf(20363).size(), sent) << "asking sends nothing";
    }
}

// Each pair sits on either side of a limit: 19 and 20 diamonds for shop 1, 49 and 50 honour for
// shop 2. The accepted cases set the other currency to zero, and the refused ones leave plenty of
// it, so checking the wrong currency would fail.
TEST_F(Shop, YesOnARefreshSpendsOnlyWhatThePlayerHas) {
    TMallLayer* w = openShop();
    struct Case { int shopType; int diamonds, honour; bool sent; std::string toast; };
    const Case cases[] = {
        {1, 19, 75, false, text(15036)},
        {1, 20, 0, true, ""},
        {2, 500, 49, false, text(10318)},
        {2, 0, 50, true, ""},
    };
    for (const auto& c : cases) {
        userLocalData.diamond = c.diamonds;
        userLocalData.honor = c.honour;
        w->tabs()->SetSelected(c.shopType == 1 ? TMallLayer::kFirstCard : TMallLayer::kSecondCard);
        ASSERT_TRUE(engine::test::tap(w->button(TMallLayer::kRefreshTag)));
        settle(0.3);
        ASSERT_EQ(popups(w).size(), 1u);
        const size_t before = requestsOf(20363).size();
        ASSERT_TRUE(engine::test::tap(popups(w)[0]->getFirstButton()));
        if (c.sent) {
            ASSERT_TRUE(waitForRequest(20363, before + 1));
            // The shop type is a little-endian 16-bit value at byte 8 of the request.
            EXPECT_EQ(le16(requestsOf(20363).back(), 8), c.shopType);
        } else {
            settle(0.2);
            EXPECT_EQ(requestsOf(20363).size(), before);
            EXPECT_EQ(toastOn(w), c.toast);
        }
        EXPECT_TRUE(popups(w).empty()) << "the popup closes after its button";
        // Lets the reply arrive before the next case taps again. After a refusal nothing is
        // awaited, so the wait ends at once.
        stepUntil([] { return !netDispatcher.isReplyAwaited(); });
        settle(0.2);
    }
    // The honour refresh's new offers are listed (the scenario answers it by its payload).
    EXPECT_EQ(idsOf(w->grid(2)->offers()), (std::vector<int>{101, 102, 103, 104, 105, 106, 107, 108}));
    EXPECT_TRUE(ItemCard::IsPurchased(dataDispatcher.storeTable.at(101)));
}

// Posts the answers directly, without a purchase, so each status is tested by itself. Statuses 4
// and 5 offer a choice and have a second button; the others just inform. 42 stands for a status
// with no text of its own, which falls back to "ERROR".
TEST_F(Shop, EachPurchaseAnswerShowsItsPopup) {
    TMallLayer* w = openShop();
    struct Case { int status; bool yesNo; std::string text; };
    const Case cases[] = {
        {1, false, text(10312)},
        {2, false, text(10313)},
        {3, false, text(10314)},
        {4, true, text(10315) + "\n" + text(10305)},
        {5, true, text(10304) + "\n" + text(10305)},
        {6, false, text(10318) + "\n" + text(10320)},
        {7, false, text(18048)},
        {42, false, "ERROR"},
    };
    for (const auto& c : cases) {
        engine::NotificationCenter::instance().post(TaskShopNotification::kBuyItemResult, engine::Payload::status(int16_t(c.status)));
        std::vector<PopupWindow*> shown = popups(w);
        // Checked straight after the post with no frame stepped, as the popup is built while the
        // notification is handled.
        ASSERT_EQ(shown.size(), 1u) << c.status;
        EXPECT_EQ(shown[0]->getLabel()->getString(), c.text) << c.status;
        EXPECT_EQ(shown[0]->getSecondButton() != nullptr, c.yesNo) << c.status;
        closePopups(w);
    }
    // Created after the loop, so the count covers the success alone: it shows no popup but asks
    // the money labels to update.
    engine::test::NotificationRecorder rec;
    engine::NotificationCenter::instance().post(TaskShopNotification::kBuyItemResult, engine::Payload::status(0));
    EXPECT_TRUE(popups(w).empty());
    EXPECT_EQ(rec.count(TMData::TMD_NOTIFICATION_DIAMONDUPDATE), 1u);
}

// Only kind 0 leads to the recharge window. Kind 1 shows text 10315 with one button, while
// purchase status 4 shows the same text with a question added and two buttons, and its first
// button does top up.
TEST_F(Shop, ShortOfMoneyPopupsAndTheWayToTopUp) {
    TMallLayer* w = openShop();
    struct Case { int kind; bool yesNo; std::string text; bool yesTopsUp; };
    const Case cases[] = {
        {0, true, text(10304) + "\n" + text(10305), true},
        {1, false, text(10315), false},
        {2, false, text(10318) + "\n" + text(10320), false},
    };
    for (const auto& c : cases) {
        engine::NotificationCenter::instance().post(TMData::TMD_NOTIFICATION_POPUPWINDOW, engine::Payload::integer(c.kind));
        std::vector<PopupWindow*> shown = popups(w);
        ASSERT_EQ(shown.size(), 1u) << c.kind;
        EXPECT_EQ(shown[0]->getLabel()->getString(), c.text) << c.kind;
        EXPECT_EQ(shown[0]->getSecondButton() != nullptr, c.yesNo) << c.kind;
        ASSERT_TRUE(engine::test::tap(shown[0]->getFirstButton())) << c.kind;
        settle(0.3);
        Node* recharge = nullptr;
        for (Node* n : w->getChildren())
            if (std::string(n->typeName()) == "RechargeLayer") recharge = n;
        EXPECT_EQ(recharge != nullptr, c.yesTopsUp) << c.kind;
        if (recharge) {
            EXPECT_EQ(recharge->getZOrder(), TMallLayer::kWindowZ);
            // Taken away so that the next case's search can't find this one and pass or fail
            // because of it.
            recharge->removeFromParentAndCleanup(true);
        }
        EXPECT_TRUE(popups(w).empty()) << c.kind;
    }
    // A refused purchase's "not enough gold" asks too, and its Yes tops up (status 4).
    engine::NotificationCenter::instance().post(TaskShopNotification::kBuyItemResult, engine::Payload::status(4));
    ASSERT_TRUE(engine::test::tap(popups(w)[0]->getFirstButton()));
    bool toppedUp = false;
    for (Node* n : w->getChildren()) toppedUp = toppedUp || std::string(n->typeName()) == "RechargeLayer";
    EXPECT_TRUE(toppedUp);
}

// Here the recharge window replaces the shop: it is added to the shop's host at order 7. From a
// popup's Yes it opens on top of the shop instead, as a child at kWindowZ.
TEST_F(Shop, TheTopUpButtonLeavesForTheRechargeWindow) {
    TMallLayer* w = openShop();
    ASSERT_TRUE(engine::test::tap(w->button(TMallLayer::kTopUpTag)));
    EXPECT_EQ(w->getParent(), nullptr);
    Node* recharge = nullptr;
    for (Node* n : host_->getChildren())
        if (std::string(n->typeName()) == "RechargeLayer") recharge = n;
    ASSERT_NE(recharge, nullptr);
    EXPECT_EQ(recharge->getZOrder(), 7);
}

TEST_F(Shop, TheTabsByEntryAndByLevel) {
    struct Case { int buildNode, level; int firstShop; bool secondOpen; };
    const Case cases[] = {
        {9, 18, 1, true},     // the shop building: props first
        {10, 18, 2, true},    // the honour building: honour first
        {9, 14, 1, false},    // the second tab opens at level 15
    };
    for (const auto& c : cases) {
        // Set before the shop opens, because the building decides which shop is in front at that
        // moment.
        PrimaryCity::buildNode = c.buildNode;
        userLocalData.level = c.level;
        TMallLayer* w = openShop();
        EXPECT_EQ(w->frontShop(), c.firstShop) << c.buildNode;
        EXPECT_EQ(w->grid(c.firstShop)->getPosition(), TMallLayer::POSITION_ORIGIN);
        // The shops are numbered 1 and 2, so 3 less one gives the other. Both grids stay alive,
        // and the one behind is moved out of view rather than removed.
        EXPECT_EQ(w->grid(3 - c.firstShop)->getPosition(), TMallLayer::POSITION_OUT_OF_VIEW);
        EXPECT_TRUE(w->hint(c.firstShop)->isVisible());
        EXPECT_FALSE(w->hint(3 - c.firstShop)->isVisible());
        // The second card belongs to whichever shop isn't in front: shop 2 when entering from node
        // 9, shop 1 from node 10.
        ASSERT_TRUE(engine::test::tap(w->tabs()->cards()[TMallLayer::kSecondCard].card));
        if (c.secondOpen) {
            EXPECT_EQ(w->frontShop(), 3 - c.firstShop);
            EXPECT_EQ(w->grid(3 - c.firstShop)->getPosition(), TMallLayer::POSITION_ORIGIN);
        } else {
            // At level 14 the tap changes nothing but the toast, which names level 15.
            EXPECT_EQ(w->frontShop(), c.firstShop);
            EXPECT_EQ(toastOn(w), FormatText(text(15030), 15));
        }
        // The window goes first, then the socket, then the server, and the link is drained last,
        // so the next case's openShop() begins with nothing left over from this one.
        w->removeFromParentAndCleanup(true);
        netDispatcher.closeSocket();
        server_.reset();
        drainLink();
    }
}

}  // namespace
