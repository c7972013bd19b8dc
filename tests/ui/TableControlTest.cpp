/*
 * Builds tab strips, selects and disables their cards by touch and from code, and compares the
 * delegate calls with the strip's own state. The delegate writes each call into one log, so both
 * the calls and their order are checked, and the tests clear that log between steps. Selection
 * shows in three places that must agree: the card's z order, its selected flag and the visibility
 * of its content layer.
 */
#include "kit_fixture.h"
#include "ui/PopUpButton.h"
#include "ui/TableControl.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
struct Tabs : TableControlDelgate {
    std::vector<std::string> log;
    void UnselectCardChange(int card, Node* content) override {
        log.push_back("unselect " + std::to_string(card) + (content ? " with content" : ""));
    }
    void SelectCardChange(int card, Node* content) override {
        log.push_back("select " + std::to_string(card) + (content ? " with content" : ""));
    }
    void TouchDisabledCard(int card) override { log.push_back("disabled " + std::to_string(card)); }
};
}  // namespace

class TabStrip : public KitTest {
protected:
    // Builds a strip with its lower left corner at the origin, in which the cards share one pair
    // of pictures: the normal one, then the selected one.
    TableControl* strip(int cards) {
        TableControl* t = TableControl::create();
        std::vector<TabPictures> pictures(cards, {res::ui_tabNone_png.str(), res::ui_tabSelected_png.str()});
        EXPECT_TRUE(t->initWithBackground(10, 0, 4, Size(600, 300), res::ui2_general_tipsBorder_png, pictures));
        t->setAnchorPoint(Vec2(0, 0));
        t->setPosition(Vec2(0, 0));
        for (int i = 0; i < cards; ++i) {
            Node* content = Node::create();
            // Kept as bare pointers for comparing only; the nodes themselves are handed to the
            // strip.
            contents.push_back(content);
            t->SetContent(i, content);
        }
        // Set last, so that the building and the first selection of card 0 leave the log empty.
        t->SetDelegate(&tabs);
        return show(t);
    }
    PopUpButton* card(TableControl* t, int i) { return t->cards()[i].card; }
    Tabs tabs;
    std::vector<Node*> contents;
};

TEST_F(TabStrip, BuiltWithCardZeroSelectedAndItsZOrders) {
    TableControl* t = strip(3);
    ASSERT_EQ(t->cardCount(), 3);
    EXPECT_EQ(t->selectedIndex(), 0);
    EXPECT_EQ(card(t, 0)->getZOrder(), TableControl::kSelectedCardZ);
    // A card at rest has z order 100 less its index, so earlier cards overlap later ones: 99 for
    // card 1, 98 for card 2.
    EXPECT_EQ(card(t, 1)->getZOrder(), 99);
    EXPECT_EQ(card(t, 2)->getZOrder(), 98);
    // The resting order is remembered while the card is raised for being selected, so that it can
    // go back to it.
    EXPECT_EQ(t->cards()[0].zOrder, 100);
    for (const auto& c : t->cards()) {
        EXPECT_EQ(c.contentLayer->getZOrder(), TableControl::kContentZ);
        EXPECT_EQ(c.content->getZOrder(), TableControl::kContentZ);
    }
    EXPECT_TRUE(t->cards()[0].contentLayer->isVisible());
    EXPECT_FALSE(t->cards()[1].contentLayer->isVisible());
    EXPECT_EQ(t->GetContent(1), contents[1]);
    EXPECT_EQ(t->GetContent(7), nullptr);

    // Cards hang from the top edge, left to right with the gap between them.
    const float w = card(t, 0)->getContentSize().width;
    EXPECT_EQ(card(t, 0)->getPosition(), Vec2(10, t->getContentSize().height));
    EXPECT_EQ(card(t, 1)->getPosition(), Vec2(10 + w + 4, t->getContentSize().height));
    // The size given at creation covers the content alone; the row of cards adds its height on top
    // of the 300.
    EXPECT_FLOAT_EQ(t->getContentSize().height, card(t, 0)->getContentSize().height + 300);
}

TEST_F(TabStrip, SelectingByTouchAndFromCode) {
    TableControl* t = strip(3);
    ASSERT_TRUE(test::tap(card(t, 1)));
    // The old card is reported before the new one, and each call carries that card's own content.
    EXPECT_EQ(tabs.log, (std::vector<std::string>{"unselect 0 with content", "select 1 with content"}));
    tabs.log.clear();
    t->SetSelected(0);
    EXPECT_EQ(tabs.log, (std::vector<std::string>{"unselect 1 with content", "select 0 with content"}));
    EXPECT_EQ(card(t, 0)->getZOrder(), 102);
    // Card 1 has dropped from the raised order to its resting 99.
    EXPECT_EQ(card(t, 1)->getZOrder(), 99);
    EXPECT_TRUE(card(t, 0)->isSelected());
    EXPECT_FALSE(card(t, 1)->isSelected());
    EXPECT_TRUE(t->cards()[0].contentLayer->isVisible());
    EXPECT_FALSE(t->cards()[1].contentLayer->isVisible());

    tabs.log.clear();
    t->SetSelected(0);   // the current card again: only the select call repeats
    EXPECT_EQ(tabs.log, (std::vector<std::string>{"select 0 with content"}));
    tabs.log.clear();
    // Valid indices for three cards are 0 to 2. Both 3 and -1 are ignored without a call to the
    // delegate.
    t->SetSelected(3);   // past the last card
    t->SetTableCardEnabled(-1, false);
    EXPECT_TRUE(tabs.log.empty());
}

TEST_F(TabStrip, DisabledCardOnlyReports) {
    TableControl* t = strip(3);
    t->SetTableCardEnabled(2, false);
    EXPECT_FALSE(card(t, 2)->isEnabled());
    test::tap(card(t, 2));
    EXPECT_EQ(tabs.log, (std::vector<std::string>{"disabled 2"}));
    EXPECT_EQ(t->selectedIndex(), 0);
    EXPECT_FALSE(card(t, 2)->isSelected());
    tabs.log.clear();
    // Selecting from code meets the same bar as a touch: the delegate hears of the disabled card,
    // and card 0 stays selected and raised.
    t->SetSelected(2);
    EXPECT_EQ(tabs.log, (std::vector<std::string>{"disabled 2"}));
    EXPECT_EQ(t->selectedIndex(), 0);
    EXPECT_EQ(card(t, 0)->getZOrder(), 102);
}

TEST_F(TabStrip, CardCaptionAndMissingPictures) {
    TableControl* t = strip(2);
    Node* caption = Node::create();
    // The caption becomes a child of the card, 12 from its left edge and halfway up.
    t->SetCardContent(1, caption, 12);
    EXPECT_EQ(caption->getParent(), card(t, 1));
    EXPECT_EQ(caption->getPosition(), Vec2(12, card(t, 1)->getContentSize().height / 2));

    TableControl* broken = TableControl::create();
    // Without its background picture the strip fails to build. A card whose pictures are missing
    // is merely left out, so the strip below succeeds with no cards.
    EXPECT_FALSE(broken->initWithBackground(0, 0, 0, Size(10, 10), "no-such.png", {}));
    TableControl* missingCard = TableControl::create();
    EXPECT_TRUE(missingCard->initWithBackground(0, 0, 0, Size(10, 10), res::ui2_general_tipsBorder_png,
                                                {{"no-such.png", "no-such-either.png"}}));
    EXPECT_EQ(missingCard->cardCount(), 0);
}
