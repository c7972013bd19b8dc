// The synthesis tab headless: the maximum a recipe allows, the quantity popup's rules, the
// request answered by the local game server and the choice kept across the lists rebuilt.
#include <climits>

#include "bag_support.h"
#include "net/ResultObjects.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/pets/CountDialog.h"
#include "ui/GraySprite.h"

using namespace bagtest;
using nlohmann::json;

namespace {

// Both helpers build messages for the local server to play back. The order in a scenario's array
// matters: a removal listed before the result belongs to the same answer to one request.
json removed(int uid, int amount) { return {{"type", 20184}, {"fields", {{"uid", uid}, {"amount", amount}}}}; }
json result(int value) { return {{"type", 20381}, {"fields", {{"value", 10201}, {"result", value}}}}; }

// Sets just the two fields the maximum cases vary. Everything else keeps the defaults of
// tagUserItem.
tagUserItem held(int itemId, int amount) {
    tagUserItem i;
    i.itemId = itemId;
    i.amount = amount;
    return i;
}

class Synthesis : public BagTest {
protected:
    // Put the items in the bag before calling this, as the tests here do. The argument 1 selects
    // the synthesis tab, and the static index is checked so that a screen opened on another tab
    // fails here rather than in a later step.
    StrengthenEquipmentLayer* openTab() {
        StrengthenEquipmentLayer* screen = open(StrengthenEquipmentLayer::CreateToStrengthenEquipment(1));
        EXPECT_EQ(StrengthenEquipmentLayer::tableSelectIndex, 1);
        return screen;
    }
    // Posts the result straight to the listeners, so a test can show any reply code without a
    // server or a request.
    void postResult(int value) {
        postResultObject<SynthesisResult>(TaskShopNotification::kSynthesisResult, [&](SynthesisResult& r) { r.result = value; });
    }
};

}  // namespace

TEST_F(Synthesis, TheMaximumSkipsUnneededAndMissingMaterials) {
    struct Case {
        std::vector<std::pair<int, int>> pairs;   // (material, amount), up to four
        std::vector<tagUserItem> owned;
        int maximum;
        const char* why;
    };
    // Each counted pair allows held / needed, rounded down, and the smallest wins: stacks of 3 and
    // 4 make 7, and 7 / 2 gives 3. A pair with no material or an amount of 0 or less is skipped,
    // and if no pair counts the maximum is 1. Two stacks of INT_MAX would overflow a plain int
    // sum, hence the saturating case.
    const Case cases[] = {
        {{{20001, 2}}, {held(20001, 5)}, 2, "five stones, two a piece"},
        {{{20001, 2}}, {held(20001, 1)}, 0, "short"},
        {{{20001, 2}}, {held(20001, 3), held(20001, 4)}, 3, "stacks add up"},
        {{{20001, 0}}, {held(20001, 5)}, 1, "a material needed 0 times sets no bound, nor divides by 0"},
        {{{20001, 2}, {20002, 0}, {20003, 3}}, {held(20001, 7), held(20003, 9)}, 3, "the least of the counted pairs"},
        {{{20001, 2}, {20003, 3}}, {held(20001, 7)}, 0, "a material not held"},
        {{{0, 5}}, {held(20001, 5)}, 1, "no material in the pair"},
        {{}, {}, 1, "a recipe of gold alone"},
        {{{20001, -2}}, {held(20001, 5)}, 1, "a negative amount from the table"},
        {{{20001, 1}}, {held(20001, INT_MAX), held(20001, INT_MAX)}, INT_MAX, "held amounts saturate"},
        {{{20001, 1}}, {held(20001, -40)}, 0, "a negative stack holds nothing"},
    };
    for (const Case& c : cases) {
        tagSynthesisData r;
        // The recipe keeps its pairs in numbered fields, so these arrays let pair i be written by
        // index. A case with more than four pairs would write past their end.
        int* items[] = {&r.AttachedItem1, &r.AttachedItem2, &r.AttachedItem3, &r.AttachedItem4};
        int* amounts[] = {&r.Amount1, &r.Amount2, &r.Amount3, &r.Amount4};
        for (size_t i = 0; i < c.pairs.size(); ++i) {
            *items[i] = c.pairs[i].first;
            *amounts[i] = c.pairs[i].second;
        }
        EXPECT_EQ(StrengthenEquipmentLayer::maxQuantity(r, c.owned), c.maximum) << c.why;
    }
}

TEST_F(Synthesis, TheQuantityIsHeldBetweenOneAndTheMaximum) {
    struct Case { int typed, maximum, held; };
    // The lower bound wins over the upper one: with a maximum of 0, a typed 5 still gives 1. A
    // quantity of 1 therefore doesn't prove that one can be made.
    const Case cases[] = {{0, 3, 1}, {-5, 3, 1}, {2, 3, 2}, {3, 3, 3}, {4, 3, 3}, {INT_MAX, 3, 3}, {5, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(StrengthenEquipmentLayer::clampQuantity(c.typed, c.maximum), c.held) << c.typed << " of " << c.maximum;
}

TEST_F(Synthesis, EnoughForOneSendsOneWithoutAsking) {
    startServer(scenario({{"20380", json::array({result(0)})}}));
    addItem(2105, 50201, 6);
    // At two stones a piece, three stones allow 3 / 2 = 1. With just one possible quantity there
    // is nothing to ask.
    addItem(2002, 20001, 3);
    StrengthenEquipmentLayer* screen = openTab();
    ASSERT_EQ(screen->synthesisEntries().size(), 1u);
    EXPECT_FALSE(screen->synthesizeButton()->isGray());
    ASSERT_TRUE(tap(screen->synthesizeButton()));
    EXPECT_EQ(screen->quantityPopup(), nullptr);
    ASSERT_TRUE(answered(1));
    const auto sent = requestsOf(20380);
    ASSERT_EQ(sent.size(), 1u);
    // The request body holds little-endian 32-bit values: the chosen entry's id at offset 8 and
    // the quantity at offset 12.
    EXPECT_EQ(le32(sent[0].bytes, 8), 2105);
    EXPECT_EQ(le32(sent[0].bytes, 12), 1);
}

TEST_F(Synthesis, ThePopupAllowsOneToTheMaximumAndSendsWhatItHolds) {
    startServer(scenario({{"20380", json::array({result(0)})}}));
    addItem(2105, 50201, 6);
    addItem(2002, 20001, 7);   // three weapons' worth at two stones each
    StrengthenEquipmentLayer* screen = openTab();
    struct Step { int button; const char* typed; bool pressReturn; const char* field; };
    // The steps share one popup, so each starts from the text the step before left. Minus at 1 and
    // plus at 3 change nothing, while a typed 12 becomes 3 once return is pressed.
    const Step steps[] = {
        {CountDialog::kMinus, nullptr, false, "1"},
        {CountDialog::kPlus, nullptr, false, "2"},
        {CountDialog::kPlus, nullptr, false, "3"},
        {CountDialog::kPlus, nullptr, false, "3"},
        {0, "0", true, "1"},
        {0, "12", true, "3"},
        {0, "2", true, "2"},
        {CountDialog::kMax, nullptr, false, "3"},
        {0, "-8", false, "-8"},   // not yet returned: the confirm holds it
    };
    ASSERT_TRUE(tap(screen->synthesizeButton()));
    advance(0.3);
    CountDialog* popup = screen->quantityPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(screen->maximumQuantity(), 3);
    EXPECT_EQ(popup->field()->getText(), "1");
    for (const Step& s : steps) {
        // Button 0 marks a typing step, so this table relies on no real button having the value 0.
        if (s.button) {
            ASSERT_TRUE(tap(popup->button(s.button)));
        } else if (s.pressReturn) {
            type(popup->field(), s.typed);
        } else {
            // Setting the text directly skips the return key, so the field keeps the raw "-8"
            // until the confirm button is tapped.
            popup->field()->setText(s.typed);
        }
        EXPECT_EQ(popup->field()->getText(), s.field) << (s.typed ? s.typed : "a button");
    }
    ASSERT_TRUE(tap(popup->button(CountDialog::kConfirm)));
    EXPECT_EQ(screen->quantityPopup(), nullptr);
    ASSERT_TRUE(answered(1));
    // The confirm clamps the pending -8 to 1 before sending.
    EXPECT_EQ(le32(requestsOf(20380).back().bytes, 12), 1);

    // Typed past the maximum and confirmed without the return key: the maximum goes.
    ASSERT_TRUE(tap(screen->synthesizeButton()));
    advance(0.3);
    ASSERT_NE(screen->quantityPopup(), nullptr);
    screen->quantityPopup()->field()->setText("99999");
    ASSERT_TRUE(tap(screen->quantityPopup()->button(CountDialog::kConfirm)));
    // The count covers both requests of this test, so the second answer is number two. The
    // scripted reply removes no stones, and the maximum is still 7 / 2 = 3.
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(le32(requestsOf(20380).back().bytes, 12), 3);
}

TEST_F(Synthesis, ShortMaterialsShowRedAndGreyTheButton) {
    addItem(2107, 41001, 3);    // needs one star stone, none held
    StrengthenEquipmentLayer* screen = openTab();
    EXPECT_TRUE(screen->synthesizeButton()->isGray());
    std::vector<engine::CharMapLabel*> amounts;
    // The search is limited to the info node, and the single label found there reads held/needed.
    engine::test::findAllByType(screen->synthesisInfo()->getChildByTag(StrengthenEquipmentLayer::kInfoTag), amounts);
    ASSERT_EQ(amounts.size(), 1u);
    EXPECT_EQ(amounts[0]->getString(), "0/1");
    EXPECT_EQ(amounts[0]->getColor(), engine::Color3B(255, 0, 0));
}

TEST_F(Synthesis, TheChoiceFollowsItsEntryOrTheLastOneAcrossTheReplies) {
    // The removal comes before the result, so the chosen weapon is already gone when the success
    // is shown.
    startServer(scenario({{"20380", json::array({removed(2116, 1), result(0)})}}));
    addItem(2115, 50201, 1);
    addItem(2116, 50202, 1);
    addItem(2117, 50301, 1);
    addItem(2002, 20001, 9);
    StrengthenEquipmentLayer* screen = openTab();
    ASSERT_EQ(screen->synthesisEntries().size(), 3u);
    // Quality 3 first, then the two of quality 2 by id.
    EXPECT_EQ(screen->synthesisEntries()[0].id, 2117);
    engine::Layer* last = screen->synthesisGrid()->GetCellLayer(Vec2(2, 0));
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(tap(last));
    ASSERT_EQ(screen->selectedEntry(), 2);
    // The scripted removal names 2116, so the test means something only if that is the entry
    // chosen.
    ASSERT_EQ(screen->synthesisEntries()[2].id, 2116);
    ASSERT_TRUE(tap(screen->synthesizeButton()));
    advance(0.3);
    ASSERT_NE(screen->quantityPopup(), nullptr) << "nine stones make four";
    ASSERT_TRUE(tap(screen->quantityPopup()->button(CountDialog::kConfirm)));
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(screen->synthesisEntries().size(), 2u);
    // Index 2 no longer exists in a list of two, so the choice falls back to index 1.
    EXPECT_EQ(screen->selectedEntry(), 1) << "past the new end: the last entry";
    ASSERT_NE(screen->synthesisEffect(), nullptr) << "the balls fly";
    // The frame limit makes an effect that never ends fail the next check instead of hanging the
    // test.
    for (int i = 0; i < 300 && screen->synthesisEffect(); ++i) harness_->stepFrames(1);
    EXPECT_EQ(screen->synthesisEffect(), nullptr);
    EXPECT_TRUE(screen->synthesisInfo()->isVisible());
}

TEST_F(Synthesis, WithNothingToMakeThePanelAndGridAreEmpty) {
    addItem(2002, 20001, 9);
    StrengthenEquipmentLayer* screen = openTab();
    EXPECT_TRUE(screen->synthesisEntries().empty());
    EXPECT_TRUE(screen->synthesizeButton()->isGray());
    std::vector<ItemLayer*> cells;
    engine::test::findAllByType(screen->synthesisGrid(), cells);
    // Without this check, a grid with no cells would pass the loop below untested.
    ASSERT_FALSE(cells.empty());
    for (ItemLayer* cell : cells) EXPECT_FALSE(cell->picture()->isVisible()) << "an empty frame";
    for (ItemLayer* m : screen->materialIcons()) EXPECT_FALSE(m->picture()->isVisible());
}

TEST_F(Synthesis, RefusalsAndAFullBagAreToldOnTheScreen) {
    addItem(2105, 50201, 6);
    addItem(2002, 20001, 2);
    StrengthenEquipmentLayer* screen = openTab();
    struct Case { int result; int textId; };
    for (const Case& c : {Case{1, 214}, Case{2, 215}, Case{4, 216}}) {
        postResult(c.result);
        EXPECT_EQ(toastOn(screen->synthesizeButton()), text(c.textId)) << c.result;
    }
    screen->removeFromParent();
    harness_->stepFrames(1);

    userLocalData.bagCapacity = 0;   // the VIP's 20 only
    // The weapon and the stones from above are still in the bag, so 18 more entries make 20 and
    // fill it.
    for (int i = 0; i < 18; ++i) addItem(3000 + i, 20002, 1);
    screen = openTab();
    // Two stones are enough for one piece, so the refusal that follows comes from the lack of room
    // and not from short materials.
    ASSERT_FALSE(screen->synthesizeButton()->isGray());
    ASSERT_TRUE(tap(screen->synthesizeButton()));
    EXPECT_EQ(toastOn(screen), text(243));
}
