// The bag window headless: its tabs and grids, the rules of its buttons and count dialog, and its
// requests answered by the local game server, the lists rebuilt from the replies.
#include <climits>

#include "bag_support.h"
#include "engine/CharMapLabel.h"
#include "scenes/economy/TreasureBagShow.h"
#include "scenes/economy/TreasureItem.h"
#include "scenes/pets/CountDialog.h"
#include "scenes/pets/KnapsackLayer.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"

using namespace bagtest;
using nlohmann::json;

namespace {

// A reply that carries nothing but a result code. In these scenarios 0 means the request was
// accepted and 2 that a use was refused.
json status(int type, int value) { return {{"type", type}, {"fields", {{"status", value}}}}; }
json removed(int uid, int amount) { return {{"type", 20184}, {"fields", {{"uid", uid}, {"amount", amount}}}}; }
// The amount is what the record holds afterwards, not the difference: using one potion of four is
// answered with 3. The type tells a changed stack (20186) from a new record (20183).
json changed(int type, int uid, int itemId, int amount) {
    return {{"type", type}, {"fields", {{"uid", uid}, {"itemId", itemId}, {"amount", amount}}}};
}

class Knapsack : public BagTest {
protected:
    KnapsackLayer* openBag(int tab = 0) { return open(KnapsackLayer::Create(tab)); }

    // The helpers that assert return void, as the ASSERT macros require. A failed assertion leaves
    // just the helper, and the calling test runs on with the failure recorded.
    void chooseTab(KnapsackLayer* bag, int tab) {
        ASSERT_TRUE(tap(bag->tabs()->cards().at(size_t(tab)).card));
        ASSERT_EQ(bag->currentTab(), tab);
    }
    // Taps the cell of the record with that unique id in the tab on show.
    void choose(KnapsackLayer* bag, int uid) {
        const auto& list = bag->list(bag->currentTab());
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].id == uid) {
                // The grid is four cells wide and is addressed by column, then row: the record at
                // index 6 lies in column 2 of row 1.
                engine::Layer* cell = bag->grid(bag->currentTab())->GetCellLayer(Vec2(float(i % 4), float(i / 4)));
                ASSERT_NE(cell, nullptr) << uid;
                ASSERT_TRUE(tap(cell));
                ASSERT_EQ(bag->selectedIndex(), int(i)) << uid;
                return;
            }
        FAIL() << "no record " << uid << " in tab " << bag->currentTab();
    }
    // Null both when no child has the tag and when that child is not a popup window, so the tests
    // can use it to check for absence too.
    PopupWindow* popup(KnapsackLayer* bag, int tag) {
        return dynamic_cast<PopupWindow*>(bag->getChildByTag(tag));
    }
    // The Yes of a popup of the window.
    void yes(KnapsackLayer* bag, int tag) {
        PopupWindow* p = popup(bag, tag);
        ASSERT_NE(p, nullptr) << tag;
        ASSERT_TRUE(tap(p->getFirstButton()));
    }
    // Copies the row of item 30001, which must exist, so that fields not given here keep plausible
    // values. The item table is shared by the tests: an id added here must also be in the list
    // that TearDown erases.
    void addRow(int id, int type, int useType, int useLevel, int price, int synthesis = 0) {
        tagItemData row = *dataDispatcher.GetItems(30001);
        row.ID = id;
        row.Type = type;
        row.UseType = useType;
        row.UseLeve = useLevel;
        row.SellingPrice = price;
        row.SynthesisID = synthesis;
        dataDispatcher.itemTable[id] = row;
    }
    void TearDown() override {
        for (int id : {40, 51, 29998, 29999}) dataDispatcher.itemTable.erase(id);
        BagTest::TearDown();
    }
};

}  // namespace

// Tab 0 gathers what the other tabs hold, and item 50201 besides, which appears in no other tab.
// Records are ordered by item id, then by record id: 10101 gives 9, 20001 gives 3, 30001 gives 4
// and 7, and 50201 gives 5.
TEST_F(Knapsack, TabsHoldTheirTypesInItemThenRecordOrder) {
    addItem(7, 30001, 2);
    addItem(3, 20001, 5);
    addItem(9, 10101);
    addItem(4, 30001, 1);
    addItem(5, 50201, 2);
    addItem(6, 40001);       // a pet contract (type 4): in no tab
    addItem(8, 99999);       // no row: in no tab
    KnapsackLayer* bag = openBag();
    auto ids = [&](int tab) {
        std::vector<int> out;
        for (const auto& i : bag->list(tab)) out.push_back(i.id);
        return out;
    };
    EXPECT_EQ(ids(0), (std::vector<int>{9, 3, 4, 7, 5}));
    EXPECT_EQ(ids(1), (std::vector<int>{3}));
    EXPECT_EQ(ids(2), (std::vector<int>{4, 7}));
    EXPECT_EQ(ids(3), (std::vector<int>{9}));
    // Opened on the first record of the first tab.
    EXPECT_EQ(bag->nameLabel()->getString(), dataDispatcher.GetItems(10101)->Name);
    chooseTab(bag, 2);
    EXPECT_EQ(bag->selectedIndex(), 0);
    // The grid on show takes touches and the one left behind gives them up; otherwise a tap could
    // choose a record in a hidden tab.
    EXPECT_TRUE(bag->grid(2)->isTouchEnabled());
    EXPECT_FALSE(bag->grid(0)->isTouchEnabled());
    EXPECT_EQ(bag->nameLabel()->getString(), dataDispatcher.GetItems(30001)->Name);
}

TEST_F(Knapsack, OpensOnTheAskedTabOnlyWhenItIsAllOrMaterials) {
    struct Case {
        int asked, shown;
    };
    // Tabs 0 and 1 are honoured. The existing tabs 2 and 3, like the out-of-range -1, fall back to
    // 0.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) {
        KnapsackLayer* bag = openBag(c.asked);
        ASSERT_NE(bag, nullptr);
        EXPECT_EQ(bag->currentTab(), c.shown) << "asked for " << c.asked;
        bag->removeFromParent();
        advance(0.5);
    }
}

TEST_F(Knapsack, GridsHaveTheRoomOrTheRecordsRoundedToARow) {
    struct Case { size_t records; unsigned room; int cells; };
    // The larger of room and records decides, and records beyond the room are rounded up to a full
    // row of four: 13 records in a room of 40 give 40 cells, while 41 or 42 give 44. The room of
    // 4000000000 does not fit a signed int, so the bound has to be applied before any narrowing.
    const Case cases[] = {
        {13, 40, 40}, {42, 40, 44}, {40, 40, 40}, {0, 120, 120}, {41, 40, 44},
        {5, 4000000000u, KnapsackLayer::kMaxCells},   // a room from the server is drawn up to the bound
    };
    for (const Case& c : cases)
        EXPECT_EQ(KnapsackLayer::cellsFor(c.records, c.room), c.cells) << c.records << " in " << c.room;

    userLocalData.bagCapacity = 20;   // with the VIP's 20: room for 40
    for (int i = 0; i < 13; ++i) addItem(100 + i, 20001, 1);
    KnapsackLayer* bag = openBag();
    EXPECT_EQ(bag->grid(0)->cellCount(), 40);
    bag->removeFromParent();
    // The first 13 records are still in the player state, so the loop goes on from there to 42
    // with fresh ids. That is two more than the room, hence eleven rows.
    for (int i = 13; i < 42; ++i) addItem(100 + i, 20001, 1);
    bag = openBag();
    EXPECT_EQ(bag->grid(0)->cellCount(), 44);
}

TEST_F(Knapsack, UseAndSellButtonsFollowTheItemsRules) {
    addRow(40, 3, 1, 1, 10);     // usable from VIP 5
    addRow(51, 3, 1, 1, 10);     // no VIP rule
    addRow(29998, 3, 0, 1, 0);   // not usable, not for sale
    // This row has two grounds for a grey use button, level 30 and recipe 7. The case at level 18
    // meets both and the case at level 30 leaves the recipe alone; its price of 10 keeps it for
    // sale in both.
    addRow(29999, 3, 1, 30, 10, 7);
    struct Case { int itemId; int vip; int level; bool useGrey; bool sellGrey; const char* why; };
    const Case cases[] = {
        {40, 4, 18, true, false, "item 40 needs VIP 5"},
        {40, 5, 18, false, false, "VIP 5 uses item 40"},
        {51, 0, 18, false, false, "item 51 has no VIP rule"},
        {29998, 9, 50, true, true, "use type 0 and no price"},
        {29999, 9, 18, true, false, "use level 30 above the player's and a recipe"},
        {29999, 9, 30, true, false, "a recipe alone greys it"},
        {30001, 0, 1, false, false, "a potion"},
    };
    for (const Case& c : cases) {
        // Record id 1 is added again in every case, so the player is reset first; VIP and level
        // are then set before the window opens and works out its buttons.
        resetPlayer();
        userLocalData.vip = c.vip;
        userLocalData.level = c.level;
        addItem(1, c.itemId, 3);
        KnapsackLayer* bag = openBag();
        EXPECT_EQ(bag->useButton()->isGray(), c.useGrey) << c.why;
        EXPECT_EQ(bag->sellButton()->isGray(), c.sellGrey) << c.why;
        bag->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(Knapsack, AnEmptyTabShowsAnEmptyPanelWithGreyButtons) {
    addItem(1, 30001, 2);
    KnapsackLayer* bag = openBag();
    // The potion belongs to tabs 0 and 2, so tab 3 is empty although the bag is not.
    chooseTab(bag, 3);
    EXPECT_FALSE(bag->nameLabel()->isVisible());
    EXPECT_TRUE(bag->useButton()->isGray());
    EXPECT_TRUE(bag->sellButton()->isGray());
    // The tap itself reports success even on a grey button. What counts is that no dialog follows,
    // although the bag's one stack holds two and would otherwise ask for a count.
    EXPECT_TRUE(tap(bag->useButton()));
    EXPECT_EQ(bag->countDialog(), nullptr) << "a grey button takes no tap";
}

TEST_F(Knapsack, SalePriceNeverOverflows) {
    struct Case { int count; int price; int64_t gold; };
    const Case cases[] = {
        {3, 20, 60},
        {INT_MAX, INT_MAX, int64_t(INT_MAX) * INT_MAX},
        {5, -7, 0},          // a negative price from the table sells for nothing
        {-2, 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KnapsackLayer::salePrice(c.count, c.price), c.gold) << c.count << " x " << c.price;

    // The largest stack at the largest price takes the same product through the whole window:
    // count dialog, pending price and the text of the question.
    addRow(29999, 2, 0, 1, INT_MAX);
    addItem(1, 29999, INT_MAX);
    KnapsackLayer* bag = openBag();
    ASSERT_TRUE(tap(bag->sellButton()));
    advance(0.3);
    ASSERT_NE(bag->countDialog(), nullptr);
    ASSERT_TRUE(tap(bag->countDialog()->button(CountDialog::kMax)));
    ASSERT_TRUE(tap(bag->countDialog()->button(CountDialog::kConfirm)));
    // Confirming the count does not sell yet. It opens the sale question, and the window keeps the
    // price as pending until that is answered.
    PopupWindow* sale = popup(bag, KnapsackLayer::kSalePopup);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(bag->pendingPrice(), int64_t(INT_MAX) * INT_MAX);
    EXPECT_NE(sale->getLabel()->getString().find("4611686014132420609"), std::string::npos)
        << sale->getLabel()->getString();
}

// The return key rewrites the field into the range from 1 to the stack: 5 of 3 becomes 3, while 0,
// -4 and an empty field become 1. Confirming without it leaves the text alone but holds the count
// that is sent to the same range, so "9" of 4 stays "9" and 4 is sent. The eleven-digit entry is
// too large for a 32-bit int and must still end at the stack of 5.
TEST_F(Knapsack, CountsAreHeldToTheStackInEveryTab) {
    startServer(scenario({{"20185", json::array({status(20192, 0)})}, {"20193", json::array({status(20194, 0)})}}));
    struct Case {
        int tab;
        int itemId;
        int amount;
        bool sell;
        const char* typed;
        bool pressReturn;
        const char* field;   // after the return key (or as typed without it)
        int sent;
    };
    const Case cases[] = {
        {0, 30001, 3, false, "5", true, "3", 3},
        {0, 30001, 3, false, "0", true, "1", 1},
        {0, 30001, 3, false, "-4", true, "1", 1},
        {2, 30001, 3, false, "7", true, "3", 3},          // the props tab as the first
        {2, 30001, 4, false, "", true, "1", 1},
        {2, 30001, 4, false, "9", false, "9", 4},         // confirmed without the return key
        {1, 20001, 5, true, "99999999999", true, "5", 5},
        {1, 20001, 5, true, "3", true, "3", 3},
        {3, 10101, 2, true, "2", true, "2", 2},
        {3, 10101, 2, true, "-1", false, "-1", 1},
    };
    // Each case gets a record id of its own, so the id read from the request proves that this
    // case's record was sent and not one left from an earlier case.
    int uid = 500;
    for (const Case& c : cases) {
        resetPlayer();
        addItem(++uid, c.itemId, c.amount);
        KnapsackLayer* bag = openBag();
        if (c.tab != 0) chooseTab(bag, c.tab);
        // Taken before the dialog opens, so that before + 1 below waits for the one request this
        // case makes.
        const size_t before = server_->requests().size();
        ASSERT_TRUE(tap(c.sell ? bag->sellButton() : bag->useButton())) << c.typed;
        advance(0.3);
        CountDialog* dialog = bag->countDialog();
        ASSERT_NE(dialog, nullptr) << c.typed;
        // The dialog starts from a different count for each purpose: the whole stack for a use, a
        // single piece for a sale.
        EXPECT_EQ(dialog->field()->getText(), c.sell ? "1" : std::to_string(c.amount));
        if (c.pressReturn) {
            type(dialog->field(), c.typed);
        } else {
            // Closes the keyboard without the return key, so the typed text reaches the confirm
            // button uncorrected.
            dialog->field()->openKeyboard();
            dialog->field()->setText(c.typed);
            dialog->field()->closeKeyboard();
        }
        EXPECT_EQ(dialog->field()->getText(), c.field) << "tab " << c.tab << ", typed " << c.typed;
        ASSERT_TRUE(tap(dialog->button(CountDialog::kConfirm)));
        EXPECT_EQ(bag->countDialog(), nullptr);
        if (c.sell) {
            PopupWindow* sale = popup(bag, KnapsackLayer::kSalePopup);
            ASSERT_NE(sale, nullptr);
            const std::string price = std::to_string(int64_t(c.sent) * dataDispatcher.GetItems(c.itemId)->SellingPrice);
            // The bracket before the count and the question mark after it pin the match to the
            // count; a bare "3" could also be found among the digits of the price.
            EXPECT_NE(sale->getLabel()->getString().find("]" + std::to_string(c.sent) + "?"), std::string::npos)
                << sale->getLabel()->getString();
            EXPECT_NE(sale->getLabel()->getString().find(price), std::string::npos) << sale->getLabel()->getString();
            yes(bag, KnapsackLayer::kSalePopup);
        }
        ASSERT_TRUE(answered(before + 1)) << c.typed;
        // For a sale the request leaves after the Yes, not after the count dialog. The last
        // request of the type is this case's; it carries the record id at byte 8 and the count at
        // byte 12.
        const auto sent = requestsOf(c.sell ? 20193 : 20185);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(le32(sent.back().bytes, 8), uid);
        EXPECT_EQ(le32(sent.back().bytes, 12), c.sent) << "tab " << c.tab << ", typed " << c.typed;
        bag->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(Knapsack, TheDialogsButtonsStepWithinTheStack) {
    struct Case { int tab; int itemId; int amount; bool sell; std::vector<int> presses; const char* field; };
    // The sale dialog starts at 1 and the use dialog at the whole stack. Minus at 1 stays at 1,
    // two presses of plus reach 3, max followed by plus stays at 5, and two presses of minus bring
    // a use of 4 down to 2. In the equipment tab the second plus is held at the stack of 2.
    const Case cases[] = {
        {1, 20001, 5, true, {CountDialog::kMinus}, "1"},
        {1, 20001, 5, true, {CountDialog::kPlus, CountDialog::kPlus}, "3"},
        {1, 20001, 5, true, {CountDialog::kMax, CountDialog::kPlus}, "5"},
        {0, 30001, 4, false, {CountDialog::kMinus, CountDialog::kMinus}, "2"},
        {3, 10101, 2, true, {CountDialog::kPlus, CountDialog::kPlus}, "2"},   // the equipment tab goes up too
    };
    for (const Case& c : cases) {
        resetPlayer();
        addItem(1, c.itemId, c.amount);
        KnapsackLayer* bag = openBag();
        if (c.tab != 0) chooseTab(bag, c.tab);
        ASSERT_TRUE(tap(c.sell ? bag->sellButton() : bag->useButton()));
        advance(0.3);
        ASSERT_NE(bag->countDialog(), nullptr);
        for (int press : c.presses) ASSERT_TRUE(tap(bag->countDialog()->button(press)));
        EXPECT_EQ(bag->countDialog()->field()->getText(), c.field) << "tab " << c.tab;
        ASSERT_TRUE(tap(bag->countDialog()->button(CountDialog::kClose)));
        EXPECT_EQ(bag->countDialog(), nullptr);
        bag->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(Knapsack, AStackOfOneIsUsedAtOnceUnlessTheBagIsFull) {
    // The answer holds a status but no change to the record, so potion 1 stays in the player state
    // after its use. The second half of the test counts on that.
    startServer(scenario({{"20185", json::array({status(20192, 0)})}}));
    addItem(1, 30001, 1);
    KnapsackLayer* bag = openBag();
    ASSERT_TRUE(tap(bag->useButton()));
    EXPECT_EQ(bag->countDialog(), nullptr);
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(requestsOf(20185).size(), 1u);
    EXPECT_EQ(le32(requestsOf(20185).back().bytes, 12), 1);
    bag->removeFromParent();

    userLocalData.bagCapacity = 0;   // room for the VIP's 20 only
    // These 19 records and the potion left from above make 20, exactly the room, which already
    // counts as full.
    for (int i = 0; i < 19; ++i) addItem(10 + i, 30001, 1);
    bag = openBag();
    ASSERT_TRUE(tap(bag->useButton()));
    EXPECT_EQ(toastOn(bag), text(243));
    // Gives a wrongly sent request time to reach the server before the count is checked again.
    harness_->stepFrames(10);
    EXPECT_EQ(requestsOf(20185).size(), 1u) << "nothing is sent with a full bag";
}

TEST_F(Knapsack, BagRoomIsBoughtWithFiftyDiamondsOnceItsFeatureIsOpen) {
    // The new player state comes before the status, so it is in place when the window hears of the
    // success. With vip 0 the VIP adds nothing to the room, which is therefore exactly the 104 of
    // bagCapacity.
    json room = {{"type", 20103}, {"player", true}, {"fields", {{"bagCapacity", 104}, {"vip", 0}, {"diamond", 0}}}};
    startServer(scenario({{"20468", json::array({room, status(20469, 0)})}}));
    struct Case { int level; int diamonds; bool asked; bool sent; };
    // One case for each outcome: level 11 is just below the 12 at which the feature opens, so a
    // toast replaces the question; 49 diamonds get the question but are one short; 50 are exactly
    // enough.
    const Case cases[] = {{11, 500, false, false}, {18, 49, true, false}, {18, 50, true, true}};
    for (const Case& c : cases) {
        resetPlayer();
        userLocalData.level = c.level;
        userLocalData.diamond = c.diamonds;
        KnapsackLayer* bag = openBag();
        const size_t before = requestsOf(20468).size();
        ASSERT_TRUE(tap(bag->buyRoomButton()));
        PopupWindow* room = popup(bag, KnapsackLayer::kRoomPopup);
        EXPECT_EQ(room != nullptr, c.asked) << c.level << ", " << c.diamonds;
        if (!c.asked) {
            // The toast hangs on the button itself and not on the window, and it ends with the
            // level that is needed.
            EXPECT_EQ(toastOn(bag->buyRoomButton()), text(244) + "12");
        } else {
            EXPECT_EQ(room->getLabel()->getString(), text(208) + "4" + text(209) + "50" + text(210));
            yes(bag, KnapsackLayer::kRoomPopup);
            if (c.sent) {
                ASSERT_TRUE(answered(server_->requests().size()));
                EXPECT_EQ(requestsOf(20468).size(), before + 1);
                // The room the reply brought shows in the count and the grid.
                EXPECT_EQ(userLocalData.getMaxItemCount(), 104u);
                EXPECT_EQ(bag->grid(0)->cellCount(), 104);
                std::vector<engine::CharMapLabel*> digits;
                engine::test::findAllByType(bag->frame()->getChildByTag(KnapsackLayer::kCountTag), digits);
                // The count under the grid is made of two digit labels; the second shows the room
                // after a slash.
                ASSERT_EQ(digits.size(), 2u);
                EXPECT_EQ(digits[1]->getString(), "/104");
            } else {
                PopupWindow* none = popup(bag, KnapsackLayer::kNoDiamondsPopup);
                ASSERT_NE(none, nullptr);
                EXPECT_EQ(none->getLabel()->getString(), text(211));
                yes(bag, KnapsackLayer::kNoDiamondsPopup);
                EXPECT_EQ(popup(bag, KnapsackLayer::kNoDiamondsPopup), nullptr);
            }
        }
        // Covers both refusals, the low level and the missing diamonds: some frames pass first, so
        // that a request sent by mistake would be counted.
        harness_->stepFrames(5);
        if (!c.sent) {
            EXPECT_EQ(requestsOf(20468).size(), before);
        }
        bag->removeFromParent();
        harness_->stepFrames(1);
    }
}

// The chosen record is the last of three, at index 2. Once the reply removes it two are left and
// index 2 would point past the end, so the choice moves back to 1 and the panel shows item 20002.
TEST_F(Knapsack, SellingMovesTheChoiceBackWhenItsRecordGoes) {
    startServer(scenario({{"20193", json::array({removed(3003, 1), status(20194, 0)})}}));
    addItem(3001, 20001, 1);
    addItem(3002, 20002, 1);
    addItem(3003, 20003, 1);
    KnapsackLayer* bag = openBag(1);
    choose(bag, 3003);
    ASSERT_TRUE(tap(bag->sellButton()));
    // A stack of one skips the count dialog, so the sale question follows the tap directly and the
    // request carries a count of 1.
    yes(bag, KnapsackLayer::kSalePopup);
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(le32(requestsOf(20193).back().bytes, 8), 3003);
    EXPECT_EQ(le32(requestsOf(20193).back().bytes, 12), 1);
    ASSERT_EQ(bag->list(1).size(), 2u);
    // The reply rebuilds the first tab too, although tab 1 is on show.
    ASSERT_EQ(bag->list(0).size(), 2u);
    EXPECT_EQ(bag->selectedIndex(), 1);
    EXPECT_EQ(bag->nameLabel()->getString(), dataDispatcher.GetItems(20002)->Name);
    EXPECT_FALSE(bag->sellButton()->isGray());
}

// With no record left there is no earlier one to fall back to, so the panel must end as in a tab
// that was empty from the start: no name and both buttons grey.
TEST_F(Knapsack, SellingTheOnlyRecordLeavesAnEmptyPanel) {
    startServer(scenario({{"20193", json::array({removed(3001, 1), status(20194, 0)})}}));
    addItem(3001, 20001, 1);
    KnapsackLayer* bag = openBag(1);
    ASSERT_TRUE(tap(bag->sellButton()));
    yes(bag, KnapsackLayer::kSalePopup);
    ASSERT_TRUE(answered(1));
    EXPECT_TRUE(bag->list(1).empty());
    EXPECT_FALSE(bag->nameLabel()->isVisible());
    EXPECT_TRUE(bag->useButton()->isGray());
    EXPECT_TRUE(bag->sellButton()->isGray());
}

TEST_F(Knapsack, UsingOpensTheRewardBagWithWhatItGave) {
    // The replies arrive in the order the window depends on: first the potion stack at its new
    // amount and the new stones, then the status that ends the use and brings up the reward
    // window.
    startServer(scenario({{"20185", json::array({changed(20186, 2108, 30001, 3), changed(20183, 2201, 20002, 3),
                                                  status(20192, 0)})}}));
    addItem(2108, 30001, 4);
    KnapsackLayer* bag = openBag();
    ASSERT_TRUE(tap(bag->useButton()));
    advance(0.3);
    ASSERT_NE(bag->countDialog(), nullptr);
    // The dialog opens at the whole stack of 4, so the count has to be typed to use a single
    // potion.
    type(bag->countDialog()->field(), "1");
    ASSERT_TRUE(tap(bag->countDialog()->button(CountDialog::kConfirm)));
    ASSERT_TRUE(answered(1));
    advance(1);
    TreasureBagShow* shown = TreasureBag::getInstance()->popup();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(TreasureBag::getInstance()->getParent(), bag);
    // The potion stack changed as well, but it was spent, not gained, so the new stones are the
    // one item in the reward window.
    ASSERT_EQ(shown->items().size(), 1u);
    EXPECT_EQ(shown->items()[0]->id(), 20002u);
    EXPECT_EQ(shown->items()[0]->count(), 3u);
    // The lists follow the replies: the potions went down by one, the stones came in.
    ASSERT_EQ(bag->list(0).size(), 2u);
    // Item order puts the stones (20002) before the potions (30001), so the new record takes index
    // 0 and the older stack moves to 1.
    EXPECT_EQ(bag->list(0)[0].itemId, 20002);
    EXPECT_EQ(bag->list(0)[1].amount, 3);
    ASSERT_TRUE(tap(shown->okButton()));
    harness_->stepFrames(1);
    EXPECT_EQ(TreasureBag::getInstance()->popup(), nullptr);
    // The rewards are gathered in static storage, which outlives the window. OK has to empty it,
    // or the next use would show these stones again.
    EXPECT_EQ(TreasureBagShow::GetTreasureBagSize(), 0u);
}

// The request is still sent, since the refusal is the server's. Status 2 turns into a toast on the
// use button, and no reward window may open, as nothing was received.
TEST_F(Knapsack, ARefusedUseExplainsItselfOnTheButtonAndOpensNothing) {
    startServer(scenario({{"20185", json::array({status(20192, 2)})}}));
    addItem(2108, 30001, 1);
    KnapsackLayer* bag = openBag();
    ASSERT_TRUE(tap(bag->useButton()));
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(toastOn(bag->useButton()), text(215));
    EXPECT_EQ(TreasureBag::getInstance()->popup(), nullptr);
}

TEST_F(Knapsack, ClosesEveryWayAndLeavesNoTouchBehind) {
    struct Way {
        const char* name;
        std::function<void(KnapsackLayer*)> close;
    };
    const Way ways[] = {
        {"its close button", [](KnapsackLayer* w) { ASSERT_TRUE(engine::test::tap(w->closeButton())); }},
        {"a tap outside its window", [](KnapsackLayer*) { engine::test::tapAt(Vec2(4, 4)); }},
        {"the back key", [](KnapsackLayer*) { engine::Director::instance().keypadDispatcher().dispatchBack(); }},
    };
    addItem(1, 30001, 2);
    const Vec2 centre(853, 480);
    for (const Way& way : ways) {
        // Notes what takes a touch at this point before the window exists. The same answer after
        // closing shows that the window left nothing in the way.
        const engine::Node* before = engine::test::probeTouch(centre);
        // The reference keeps the layer alive after it leaves the scene; without it the checks on
        // its parent and its delegates could read a destroyed object.
        engine::RefPtr<KnapsackLayer> bag(openBag());
        engine::test::tapAt(centre);
        advance(0.3);
        EXPECT_EQ(bag->getParent(), scene_) << "a tap inside keeps it open";
        way.close(bag.get());
        // The window leaves the scene after its closing animation, so the parent is checked once
        // that has had time to run.
        advance(0.4);
        EXPECT_EQ(bag->getParent(), nullptr) << way.name;
        EXPECT_FALSE(engine::Director::instance().touchDispatcher().hasDelegate(static_cast<engine::Layer*>(bag.get())))
            << way.name;
        EXPECT_FALSE(engine::Director::instance().keypadDispatcher().hasDelegate(bag.get())) << way.name;
        EXPECT_EQ(engine::test::probeTouch(centre), before) << way.name;
    }
}
