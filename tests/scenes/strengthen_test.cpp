// The strengthening tab headless: the equipment column and its order, the swallow list, the
// automatic fill, the preview against hand-worked experience and gold, and the swallow request
// answered by the local game server with its flight and new state.
#include "bag_support.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "scenes/pets/EquipOrderings.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"

using namespace bagtest;
using nlohmann::json;

namespace {

// A scripted server reply carrying just a status. With type 20191 it closes a swallow request: 0
// means done and 1 refused.
json status(int type, int value) { return {{"type", type}, {"fields", {{"status", value}}}}; }
// A scripted reply telling the client that this many units of an item are gone.
json removed(int uid, int amount) { return {{"type", 20184}, {"fields", {{"uid", uid}, {"amount", amount}}}}; }

// Every label's text under root, shown or blinking, joined.
std::string joined(engine::Node* root) {
    std::vector<engine::Label*> all;
    engine::test::findAllByType(root, all);
    std::string out;
    // The bar after every text lets a search match whole labels: "|3|" finds a label that is
    // exactly 3, and "2|→|3|(18)" finds four labels in a row.
    for (engine::Label* l : all) out += l->getString() + "|";
    return out;
}

// The screen keeps its selection, price, experience and chosen row in statics and globals, so the
// tests read them directly. Those values can outlive a screen, which is why tests that reopen it
// remove the old one and step a frame first.
class Strengthen : public BagTest {
protected:
    // The equipment 2101 (a good helmet at 100 experience: level 2, 20 into a span of 110), worn
    // and so the column's first row, and what it may swallow.
    void SetUp() override {
        BagTest::SetUp();
        addPieces();
    }
    // Static and separate from SetUp so that a test can call it again after resetPlayer().
    static void addPieces() {
        addPet(1001, 1, 20);
        // Arguments are unique id, item id, amount, wearer, strengthening level and experience.
        // This piece has to be added first: the cap test reaches it as the front of vUserItem.
        addItem(2101, 10202, 1, 1001, 2, 100);
        addItem(2102, 10102);               // quality 1, swallowed for 20 experience and 100 gold
        addItem(2104, 10301);               // quality 3: 60 experience, 300 gold
        addItem(2106, 100, 3);              // the stack: 30 experience and 100 gold a unit
        addItem(2109, 10102, 1, 0, 0, 500); // its own 500 experience go with it
    }

    // For players who own equipment and have the tab open; the tests that expect another tab or a
    // closed one call open() themselves.
    StrengthenEquipmentLayer* openScreen() {
        StrengthenEquipmentLayer* screen = open(StrengthenEquipmentLayer::create());
        EXPECT_EQ(StrengthenEquipmentLayer::tableSelectIndex, 0);
        return screen;
    }
    // Taps the first swallow slot. Returns null when the tap fails or no list appears.
    PropSwallowedList* openList(StrengthenEquipmentLayer* screen) {
        if (!tap(StrengthenLayer::vecPropAddItems.at(0))) return nullptr;
        advance(0.3);
        return engine::test::findByType<PropSwallowedList>(screen);
    }
    // Chooses the rows of those unique ids (a stack's id once per unit) and confirms.
    void swallowList(StrengthenEquipmentLayer* screen, const std::vector<int>& uids) {
        PropSwallowedList* list = openList(screen);
        ASSERT_NE(list, nullptr);
        // Marks the rows taken in this call, because the units of a stack are separate rows
        // sharing one id. For {2106, 2102, 2106} the second 2106 skips the first unit's row and
        // takes the next. Rows chosen earlier are skipped too, since toggling them would drop
        // them.
        std::vector<bool> used(list->rows().size(), false);
        for (int uid : uids) {
            bool found = false;
            for (size_t r = 0; r < list->rows().size() && !found; ++r)
                if (!used[r] && list->rows()[r].id == uid && !list->rowChosen(int(r))) {
                    list->toggleRow(int(r));
                    used[r] = found = true;
                }
            ASSERT_TRUE(found) << uid;
        }
        ASSERT_TRUE(tap(list->okButton()));
        advance(0.3);
    }
    // Null both when no child has the tag and when the child is not a PopupWindow.
    PopupWindow* popupOn(engine::Node* screen, int tag) { return dynamic_cast<PopupWindow*>(screen->getChildByTag(tag)); }
};

}  // namespace

TEST_F(Strengthen, ThePreviewCountsEachUnitsExperienceAndGold) {
    struct Case {
        std::vector<int> chosen;
        int64_t experience, gold;
        const char* levelLine;   // level, arrow, previewed level, cap
        const char* valueLine;   // the helmet's defence now and then
    };
    // The helmet's 100 experience is 20 into level 2, so level 2 starts at 80 and level 3 at 80 +
    // 110 = 190. Adding 80 gives 180 and stays at level 2, while adding 90 just reaches level 3.
    // The last row sums 60 + 20 + 30 + 520 = 630 experience and 300 + 100 + 100 + 100 = 600 gold.
    // Defence rises by 4 a level, so level 6 shows 44 + 16 = 60.
    const Case cases[] = {
        {{2102}, 20, 100, "2|→|2|(18)", "44|→|44"},
        {{2106, 2106, 2106}, 90, 300, "2|→|3|(18)", "44|→|48"},   // 190: exactly the total of level 3
        {{2104, 2102}, 80, 400, "2|→|2|(18)", "44|→|44"},
        {{2109}, 520, 100, "2|→|5|(18)", "44|→|56"},
        {{2104, 2102, 2106, 2109}, 630, 600, "2|→|6|(18)", "44|→|60"},
    };
    for (const Case& c : cases) {
        // Every case starts from an unswallowed set and full gold.
        resetPlayer();
        addPieces();
        StrengthenEquipmentLayer* screen = openScreen();
        ASSERT_EQ(ChooseProp::beStrengthenPropId, 2101);
        swallowList(screen, c.chosen);
        // Counts what the swallowed pieces give, without the helmet's own 100.
        EXPECT_EQ(PropSwallowedList::allBeSwalllowedExp, c.experience) << c.levelLine;
        EXPECT_EQ(g_gold, c.gold) << c.levelLine;
        const std::string panel = joined(g_propInfoLayer);
        EXPECT_NE(panel.find(c.levelLine), std::string::npos) << panel;
        EXPECT_NE(panel.find(c.valueLine), std::string::npos) << panel;
        // The plus sign and the number are separate labels, hence the bar between them.
        EXPECT_NE(panel.find("+|" + std::to_string(c.experience)), std::string::npos) << panel;
        EXPECT_FALSE(StrengthenLayer::btnSwallow->isGray());
        EXPECT_EQ(joined(StrengthenLayer::vecPropAddItems.at(0)).empty(), false);
        // The frame after removal lets the old screen go before the next case opens its own.
        screen->removeFromParent();
        harness_->stepFrames(1);
    }
}

// Gold is checked twice: when the preview is worked out, which greys the button, and again at the
// press, which shows a toast and sends nothing.
TEST_F(Strengthen, TooLittleGoldGreysTheButtonAndStopsAPress) {
    StrengthenEquipmentLayer* screen = openScreen();
    userLocalData.gold = 99;
    swallowList(screen, {2102});
    EXPECT_TRUE(StrengthenLayer::btnSwallow->isGray()) << "100 gold asked, 99 held";
    screen->removeFromParent();
    harness_->stepFrames(1);

    startServer(scenario({{"20190", json::array({status(20191, 1)})}}));
    // Undoes the 99 gold of the first half.
    resetPlayer();
    addPieces();
    screen = openScreen();
    swallowList(screen, {2102});
    ASSERT_FALSE(StrengthenLayer::btnSwallow->isGray());
    // Changed behind the screen's back: the button still looks live, so the check at the press has
    // to catch it.
    userLocalData.gold = 50;   // spent elsewhere since the preview
    ASSERT_TRUE(tap(StrengthenLayer::btnSwallow));
    EXPECT_EQ(toastOn(StrengthenLayer::btnSwallow), text(StrengthenLayer::kTextNoGold));
    // Gives a wrongly sent request time to reach the server before the log is found empty.
    harness_->stepFrames(10);
    EXPECT_TRUE(server_->requests().empty());
}

// After a refusal the selection stays, and its price must stay with it. Were g_gold left at 0, the
// second press would pass the gold check with 40 held against a price of 100.
TEST_F(Strengthen, ARefusalCountsTheSelectionAgainSoTheGoldCheckHolds) {
    startServer(scenario({{"20190", json::array({status(20191, 1)})}}));
    StrengthenEquipmentLayer* screen = openScreen();
    swallowList(screen, {2102});
    ASSERT_TRUE(tap(StrengthenLayer::btnSwallow));
    ASSERT_TRUE(answered(1));
    PopupWindow* refused = popupOn(screen, StrengthenLayer::kRefusedPopup);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->getLabel()->getString(), text(StrengthenLayer::kTextRefused));
    ASSERT_TRUE(tap(refused->getFirstButton()));
    // The selection and its figures are as before the press.
    ASSERT_EQ(PropSwallowedList::vectorChosenEquip.size(), 1u);
    EXPECT_EQ(g_gold, 100);
    EXPECT_EQ(PropSwallowedList::allBeSwalllowedExp, 20);
    // Now too poor for it: the next press is stopped by the figure counted again.
    userLocalData.gold = 40;
    ASSERT_TRUE(tap(StrengthenLayer::btnSwallow));
    EXPECT_EQ(toastOn(StrengthenLayer::btnSwallow), text(StrengthenLayer::kTextNoGold));
    harness_->stepFrames(10);
    // The one request is the refused one; the second press added none.
    EXPECT_EQ(requestsOf(20190).size(), 1u);
}

TEST_F(Strengthen, ASwallowSendsOneEntryPerItemWithItsUnitsAndFliesIntoTheEquipment) {
    // These figures differ from the preview on purpose. The chosen items would bring the helmet to
    // 100 + 20 + 2 × 30 = 180, still level 2, so level 3 on the panel can come from nowhere but
    // this reply.
    json strengthened = {{"type", 20186},
                         {"fields", {{"uid", 2101}, {"itemId", 10202}, {"amount", 1}, {"plus", 3},
                                     {"experience", 300}, {"petUid", 1001}}}};
    // The new equipment and the removals come before the closing status, so the player state is up
    // to date when the result is handled.
    startServer(scenario({{"20190", json::array({strengthened, removed(2102, 1), removed(2106, 2), status(20191, 0)})}}));
    StrengthenEquipmentLayer* screen = openScreen();
    // The stack's units are split around 2102 to show that the request sorts and merges them.
    swallowList(screen, {2106, 2102, 2106});
    ASSERT_TRUE(tap(StrengthenLayer::btnSwallow));
    ASSERT_TRUE(answered(1));
    const auto sent = requestsOf(20190);
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& b = sent[0].bytes;
    // The equipment id is at 8, the entry count at 12, the item ids from 14 and their amounts from
    // 214. Each list has room for 50 four-byte values, which ends the frame at 414.
    ASSERT_EQ(b.size(), 414u);
    EXPECT_EQ(le32(b, 8), 2101);
    // Counts entries, not units: three units were chosen but they make two entries.
    EXPECT_EQ(le16(b, 12), 2);
    EXPECT_EQ(le32(b, 14), 2102);    // ascending unique ids
    EXPECT_EQ(le32(b, 18), 2106);
    // Unused places in the list stay zero.
    EXPECT_EQ(le32(b, 22), 0);
    // Amounts run parallel to the ids, so this one belongs to 2102 and the next to 2106.
    EXPECT_EQ(le32(b, 214), 1);
    EXPECT_EQ(le32(b, 218), 2);      // two units of the stack in one entry

    ASSERT_NE(screen->synthesisInfo(), nullptr);
    StrengthenLayer* tab = StrengthenEquipmentLayer::strengthenLayer;
    ASSERT_NE(tab->effectLayer(), nullptr) << "the flight runs";
    EXPECT_TRUE(StrengthenLayer::btnSwallow->isGray());
    engine::ProgressTimer* bar = nullptr;
    // Bounded, so a flight that never ends fails the test instead of hanging it.
    for (int i = 0; i < 400 && tab->effectLayer(); ++i) harness_->stepFrames(1);
    ASSERT_EQ(tab->effectLayer(), nullptr) << "the flight ends";
    EXPECT_TRUE(PropSwallowedList::vectorChosenEquip.empty());
    // 300 experience: level 3, 110 into a span of 140; the level went up, so the bar runs to the
    // end and then from the start.
    const std::string panel = joined(g_propInfoLayer);
    EXPECT_NE(panel.find("|3|"), std::string::npos) << panel;
    bar = engine::test::findByType<engine::ProgressTimer>(g_propInfoLayer);
    ASSERT_NE(bar, nullptr);
    // Samples taken at once and after 0.8, 1.8 and 3.8 seconds: rising in the first run, lower
    // again once the second run has begun, then at rest.
    const float start = bar->getPercentage();
    advance(0.8);
    const float rising = bar->getPercentage();
    advance(1.0);
    const float again = bar->getPercentage();
    advance(2.0);
    EXPECT_GT(rising, start);
    EXPECT_LT(again, rising) << "back at the start after the end";
    // Level 3 starts at 190, so 300 experience is 110 into it: 110 / 140 is about 78.6 percent.
    EXPECT_NEAR(bar->getPercentage(), 110.0f / 140 * 100, 0.5f);
    EXPECT_NEAR(StrengthenLayer::percent1, 110.0f / 140 * 100, 0.5f);
    // The column lost nothing it lists and still shows the strengthened piece.
    EXPECT_EQ(ChooseProp::beStrengthenPropId, 2101);
    EXPECT_EQ(tab->column()->list().at(size_t(ChoosePet::petIndex)).id, 2101);
    EXPECT_EQ(tab->column()->list().at(size_t(ChoosePet::petIndex)).plusLevel, 3);
}

// Item 2104 has quality 3, which brings up a question before anything is sent. Declining sends
// nothing, and the next press asks again.
TEST_F(Strengthen, APreciousItemAsksFirst) {
    startServer(scenario({{"20190", json::array({status(20191, 1)})}}));
    StrengthenEquipmentLayer* screen = openScreen();
    swallowList(screen, {2104});
    ASSERT_TRUE(tap(StrengthenLayer::btnSwallow));
    PopupWindow* ask = popupOn(screen, StrengthenLayer::kConfirmPopup);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getLabel()->getString(), text(StrengthenLayer::kTextConfirm));
    // The second button declines and the first confirms.
    ASSERT_TRUE(tap(ask->getSecondButton()));
    harness_->stepFrames(10);
    EXPECT_TRUE(server_->requests().empty());
    ASSERT_TRUE(tap(StrengthenLayer::btnSwallow));
    ASSERT_TRUE(tap(popupOn(screen, StrengthenLayer::kConfirmPopup)->getFirstButton()));
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(requestsOf(20190).size(), 1u);
}

// The check box fills the slots by itself, behind a gate that either the VIP level or the player
// level can open.
TEST_F(Strengthen, TheAutomaticFillTakesGreenAndBlueBehindItsGate) {
    addItem(2110, 10203);            // quality 2, item level 11
    addItem(2111, 50201, 2);         // quality 2, item level 1
    addItem(2112, 10204, 1, 1001);   // worn: never swallowed
    StrengthenEquipmentLayer* screen = openScreen();
    auto* box = dynamic_cast<engine::MenuItem*>(StrengthenEquipmentLayer::strengthenLayer->checkBox());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(tap(box));
    // VIP 2 below the first VIP that fills (4), level 18 below the open level (22).
    EXPECT_EQ(toastOn(screen), "VIP4或22级开放");
    EXPECT_FALSE(StrengthenLayer::isChooseBlueProp);
    EXPECT_FALSE(StrengthenLayer::iconCheck->isVisible());

    // The level is still 18, so the VIP level alone opens the gate.
    userLocalData.vip = 4;
    ASSERT_TRUE(tap(box));
    EXPECT_TRUE(StrengthenLayer::isChooseBlueProp);
    EXPECT_TRUE(StrengthenLayer::iconCheck->isVisible());
    std::vector<int> taken;
    for (const auto& i : PropSwallowedList::vectorChosenEquip) taken.push_back(i.id);
    // Quality 3 (2104) and the worn 2112 are left out. The stacks 2111 and 2106 give one unit
    // each, as the gold shows: 200 for each blue piece and 100 for each green one.
    EXPECT_EQ(taken, (std::vector<int>{2110, 2111, 2102, 2106})) << "blue before green, four at most";
    EXPECT_EQ(g_gold, 200 + 200 + 100 + 100);
    EXPECT_FALSE(StrengthenLayer::btnSwallow->isGray());

    // Tapping again takes back the whole fill along with its price.
    ASSERT_TRUE(tap(box));
    EXPECT_FALSE(StrengthenLayer::isChooseBlueProp);
    EXPECT_TRUE(PropSwallowedList::vectorChosenEquip.empty());
    EXPECT_EQ(g_gold, 0);
    EXPECT_TRUE(StrengthenLayer::btnSwallow->isGray());
}

// At the cap the slots answer with a toast instead of the list, and the experience bar stands at
// 0, not full.
TEST_F(Strengthen, EquipmentAtTheCapTakesNothingMore) {
    // The front item is 2101, the first piece added.
    userLocalData.vUserItem.front().experience = 100000;   // past every level of the table
    StrengthenEquipmentLayer* screen = openScreen();
    const std::string panel = joined(g_propInfoLayer);
    EXPECT_NE(panel.find("18(Max)"), std::string::npos) << panel;
    EXPECT_TRUE(StrengthenLayer::strengthen_level_max);
    EXPECT_FALSE(canSwallow);
    ASSERT_TRUE(tap(StrengthenLayer::vecPropAddItems.at(2)));
    EXPECT_EQ(toastOn(screen), text(StrengthenLayer::kTextAtCap));
    EXPECT_EQ(engine::test::findByType<PropSwallowedList>(screen), nullptr);
    EXPECT_TRUE(StrengthenLayer::btnSwallow->isGray());
    engine::ProgressTimer* bar = engine::test::findByType<engine::ProgressTimer>(g_propInfoLayer);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercentage(), 0);
}

// The list works on vectorChosen, and vectorChosenEquip holds what was confirmed. Closing without
// confirming must copy the confirmed choice back, together with vecIndex.
TEST_F(Strengthen, TheListTakesFourAndItsCloseButtonPutsTheChoiceBack) {
    StrengthenEquipmentLayer* screen = openScreen();
    swallowList(screen, {2102, 2106});
    // Kept to compare with after the cancelled edit.
    const std::vector<int> indexBefore = PropSwallowedList::vecIndex;

    PropSwallowedList* list = openList(screen);
    ASSERT_NE(list, nullptr);
    std::vector<int> rowsOf2106, rowOf2102;
    for (size_t r = 0; r < list->rows().size(); ++r) {
        if (list->rows()[r].id == 2106) rowsOf2106.push_back(int(r));
        if (list->rows()[r].id == 2102) rowOf2102.push_back(int(r));
    }
    ASSERT_EQ(rowsOf2106.size(), 3u) << "one row per unit of the stack";
    // Reopening shows the confirmed choice: one unit of the stack, in its first row, and 2102.
    EXPECT_TRUE(list->rowChosen(rowsOf2106[0]));
    EXPECT_FALSE(list->rowChosen(rowsOf2106[1]));
    EXPECT_TRUE(list->rowChosen(rowOf2102[0]));
    // A real tap on a row chooses it.
    engine::TableViewCell* cell = list->table()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    const bool before = list->rowChosen(0);
    ASSERT_TRUE(tap(cell));
    EXPECT_NE(list->rowChosen(0), before);
    if (!before) list->toggleRow(0);   // back as it was
    // Two more units on top of the two confirmed rows make four, the most the list takes.
    list->toggleRow(rowsOf2106[1]);
    list->toggleRow(rowsOf2106[2]);
    EXPECT_EQ(PropSwallowedList::vectorChosen.size(), 4u);
    // Tries the first free row as a fifth choice; it is refused with a toast and the count stays
    // at four.
    for (size_t r = 0; r < list->rows().size(); ++r)
        if (!list->rowChosen(int(r))) {
            list->toggleRow(int(r));
            break;
        }
    EXPECT_EQ(toastOn(list), text(PropSwallowedList::kFullText));
    EXPECT_EQ(PropSwallowedList::vectorChosen.size(), 4u);
    // With this the edit has both added and dropped rows, so closing has to undo both kinds of
    // change.
    list->toggleRow(rowOf2102[0]);
    ASSERT_TRUE(tap(list->closeButton()));
    advance(0.3);

    std::vector<int> chosen;
    for (const auto& i : PropSwallowedList::vectorChosen) chosen.push_back(i.id);
    std::vector<int> confirmed;
    for (const auto& i : PropSwallowedList::vectorChosenEquip) confirmed.push_back(i.id);
    EXPECT_EQ(chosen, confirmed);
    EXPECT_EQ(PropSwallowedList::vecIndex, indexBefore);
    list = openList(screen);
    ASSERT_NE(list, nullptr);
    // The reopened list agrees with the restored choice: the two added units are off and 2102 is
    // on again.
    EXPECT_TRUE(list->rowChosen(rowsOf2106[0]));
    EXPECT_FALSE(list->rowChosen(rowsOf2106[1]));
    EXPECT_FALSE(list->rowChosen(rowsOf2106[2]));
    EXPECT_TRUE(list->rowChosen(rowOf2102[0]));
}

// The column sorts by worn, then quality, then strengthening level, and remembers its row between
// openings.
TEST_F(Strengthen, TheColumnListsWornFirstAndKeepsItsRow) {
    struct Piece { int uid, itemId, wornBy, plus; };
    const Piece pieces[] = {
        {3001, 10102, 0, 0}, {3002, 10201, 0, 0}, {3003, 10101, 1001, 4}, {3004, 10201, 0, 5}, {3005, 10301, 1001, 0},
        {3006, 10101, 1001, 1},
    };
    resetPlayer();
    addPet(1001, 1);
    for (const Piece& p : pieces) addItem(p.uid, p.itemId, 1, p.wornBy, p.plus);
    // Entry 2 is 3003, worn; entry 0 is 3001, unworn and of the same quality.
    EXPECT_TRUE(ChoosePet::EquipCompare(userLocalData.vUserItem[2], userLocalData.vUserItem[0])) << "worn first";
    StrengthenEquipmentLayer* screen = openScreen();
    std::vector<int> order;
    for (const auto& i : StrengthenEquipmentLayer::strengthenLayer->column()->list()) order.push_back(i.id);
    // Worn: quality 3, then two of quality 1 by strengthening level; unworn: quality 2 by level, then 1.
    EXPECT_EQ(order, (std::vector<int>{3005, 3003, 3006, 3004, 3002, 3001}));
    EXPECT_EQ(ChooseProp::beStrengthenPropId, 3005);

    // Index 3 is the fourth row, 3004 in the order above.
    StrengthenEquipmentLayer::strengthenLayer->column()->chooseRow(3);
    EXPECT_EQ(ChoosePet::petIndex, 3);
    EXPECT_EQ(ChooseProp::beStrengthenPropId, 3004);
    EXPECT_EQ(StrengthenLayer::mCurSelEquip.id, 3004);
    screen->removeFromParent();
    harness_->stepFrames(1);
    screen = openScreen();
    EXPECT_EQ(ChooseProp::beStrengthenPropId, 3004) << "the row chosen last time";
    // Index 5 is the sixth and last row, too far down to be restored.
    StrengthenEquipmentLayer::strengthenLayer->column()->chooseRow(5);
    screen->removeFromParent();
    harness_->stepFrames(1);
    screen = openScreen();
    EXPECT_EQ(ChoosePet::petIndex, 0) << "a remembered row past the fifth starts at the first";
    EXPECT_EQ(ChooseProp::beStrengthenPropId, 3005);
}

// Goes through a real touch, where the test above calls chooseRow() directly.
TEST_F(Strengthen, ATapOnAColumnRowChoosesItsEquipment) {
    StrengthenEquipmentLayer* screen = openScreen();
    ChoosePet* column = StrengthenEquipmentLayer::strengthenLayer->column();
    ASSERT_GE(column->list().size(), 2u);
    engine::TableViewCell* second = column->table()->cellAtIndex(1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(tap(second));
    EXPECT_EQ(ChoosePet::petIndex, 1);
    EXPECT_EQ(ChooseProp::beStrengthenPropId, column->list()[1].id);
    EXPECT_TRUE(canSellectCheck);
    (void)screen;
}

// The player holds just a stack of 50201, which is no equipment, so the strengthening tab has
// nothing to list.
TEST_F(Strengthen, WithoutEquipmentTheScreenOpensOnSynthesis) {
    resetPlayer();
    addItem(1, 50201, 2);
    StrengthenEquipmentLayer* screen = open(StrengthenEquipmentLayer::create());
    EXPECT_EQ(StrengthenEquipmentLayer::tableSelectIndex, 1);
    ASSERT_TRUE(tap(screen->tabs()->cards().at(0).card));
    EXPECT_EQ(toastOn(screen), text(StrengthenEquipmentLayer::kTextNoEquipment));
    // The static index and the tab strip keep their own selection; both must stay on synthesis
    // after the refused tap.
    EXPECT_EQ(StrengthenEquipmentLayer::tableSelectIndex, 1);
    EXPECT_EQ(screen->tabs()->selectedIndex(), 1);
}

TEST_F(Strengthen, ClosedTabsSayWhenTheyOpen) {
    // Set before the screen is made, and below both opening levels, so each tab answers with its
    // own toast.
    userLocalData.level = 9;   // strengthening opens at 10, synthesis at 16
    StrengthenEquipmentLayer* screen = open(StrengthenEquipmentLayer::create());
    ASSERT_TRUE(tap(screen->tabs()->cards().at(0).card));
    EXPECT_EQ(toastOn(screen), text(StrengthenEquipmentLayer::kTextStrengthenLevel) + "10");
    ASSERT_TRUE(tap(screen->tabs()->cards().at(1).card));
    EXPECT_EQ(toastOn(screen), "16级开放");
}

// Whichever way it closes, the screen must leave the tree, drop its back key handler and give
// touches back to whatever took them before.
TEST_F(Strengthen, ClosesEveryWayAndLeavesNoTouchBehind) {
    struct Way {
        const char* name;
        std::function<void(StrengthenEquipmentLayer*)> close;
    };
    const Way ways[] = {
        {"its close button", [](StrengthenEquipmentLayer* w) { ASSERT_TRUE(engine::test::tap(w->closeButton())); }},
        {"a tap outside its window", [](StrengthenEquipmentLayer*) { engine::test::tapAt(Vec2(4, 4)); }},
        {"the back key", [](StrengthenEquipmentLayer*) { engine::Director::instance().keypadDispatcher().dispatchBack(); }},
    };
    // The middle of a 1706 by 960 screen, a point the open window covers.
    const Vec2 centre(853, 480);
    for (const Way& way : ways) {
        // Remembers who takes a touch here without the window, for comparison once it has closed.
        const engine::Node* before = engine::test::probeTouch(centre);
        // This reference keeps the screen alive after it leaves the tree, so its parent and key
        // handler can still be asked about.
        engine::RefPtr<StrengthenEquipmentLayer> screen(openScreen());
        way.close(screen.get());
        advance(0.4);
        EXPECT_EQ(screen->getParent(), nullptr) << way.name;
        EXPECT_EQ(StrengthenEquipmentLayer::strengthenLayer, nullptr) << way.name;
        EXPECT_FALSE(engine::Director::instance().keypadDispatcher().hasDelegate(screen.get())) << way.name;
        EXPECT_EQ(engine::test::probeTouch(centre), before) << way.name;
        // Drops the last reference held here; the frame pointer and the selection are expected to
        // be cleared once the screen is gone.
        screen.reset();
        harness_->stepFrames(1);
        EXPECT_EQ(StrengthenEquipmentLayer::outerFrame, nullptr) << way.name;
        EXPECT_TRUE(PropSwallowedList::vectorChosenEquip.empty());
    }
}
