// The help pages: the rows of "help.csv", the entries a topic shows, and its buttons.
#include "scenes/town/HelpTips.h"

#include "data/CSVParse.h"
#include "scenes/town/About.h"
#include "scenes/town/PopBoxLayer.h"
#include "town_support.h"

using namespace towntest;

namespace {
// The caption is derived from the name, so entries() can work out the expected texts from names
// alone.
helpData row(uint32_t id, uint32_t type, const char* name) {
    helpData r;
    r.ID = id;
    r.Type = type;
    r.Name = name;
    r.Caption = std::string("about ") + name;
    return r;
}
// Expected result of shownTexts(): each name followed by its caption, so {"c1"} becomes {"c1",
// "about c1"}.
std::vector<std::string> entries(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) {
        out.push_back(n);
        out.push_back(std::string("about ") + n);
    }
    return out;
}

class Help : public TownTest {
protected:
    HelpTips* openHelp() { return open(HelpTips::create()); }
};
}  // namespace

TEST(HelpRows, ColumnsAreReadByNameAndNumbersParsed) {
    CSVParse csv;
    // The header puts Caption first and ID third, so reading by position would mix the fields up.
    // The quoted caption holds a comma that must not split it, and a backslash with an "n" that
    // must turn into a line break. The last line has nothing but commas and still counts as a row.
    csv.initWithText("Caption,Type,ID,Name,Memo\n"
                     "\"Two lines,\\none more\",3,7,Pets,m\n"
                     "x,abc,8,Bad type,\n"
                     ",,,,\n");
    const std::vector<helpData> rows = HelpTips::parseRows(csv);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ID, 7u);
    EXPECT_EQ(rows[0].Type, 3u);
    EXPECT_EQ(rows[0].Name, "Pets");
    EXPECT_EQ(rows[0].Memo, "m");
    EXPECT_EQ(rows[0].Caption, "Two lines,\none more");
    EXPECT_EQ(rows[1].Type, 0u) << "a type that is not a number belongs to no topic";
    EXPECT_EQ(rows[2].ID, 0u);
}

TEST_F(Help, ATopicShowsItsConsecutiveRowsUpToFour) {
    HelpTips* help = openHelp();
    // Topic 1 is split on purpose: a1 and a2 stand at the start and a3 near the end, with topics 2
    // and 3 between them. Topics 4 and 17 have no rows at all.
    help->setRows({row(1, 1, "a1"), row(2, 1, "a2"), row(3, 2, "b1"), row(4, 2, "b2"), row(5, 2, "b3"),
                   row(6, 2, "b4"), row(7, 2, "b5"), row(8, 3, "c1"), row(9, 1, "a3"), row(10, 5, "e1")});
    struct Case { int type; std::vector<std::string> shown; };
    // The order of the cases matters, since they share one dialog. Topics 4 and 17 are expected to
    // show c1 because topic 3 was shown just before them, so moving a case changes what the next
    // ones must expect.
    const Case cases[] = {
        {2, entries({"b1", "b2", "b3", "b4"})},   // five rows: the first four
        {1, entries({"a1", "a2"})},               // a3 comes after another topic: not shown
        {3, entries({"c1"})},
        {4, entries({"c1"})},                     // no rows: the previous page stays
        {17, entries({"c1"})},
        {5, entries({"e1"})},
    };
    for (const Case& c : cases) {
        help->findTag(c.type);
        EXPECT_EQ(help->shownTexts(), c.shown) << "topic " << c.type;
    }
}

TEST_F(Help, OpensOnTheFirstTopicOfTheFileAndItsButtonsShowTheirTopics) {
    HelpTips* help = openHelp();
    ASSERT_FALSE(help->rows().empty()) << "help.csv is read";
    // The expected page is built from the file itself, so edits to its wording do not break the
    // test. It takes in every row of type 1, so it can match only while topic 1 has at most four
    // rows, all standing together.
    std::vector<std::string> first;
    for (const helpData& r : help->rows())
        if (r.Type == 1) {
            first.push_back(r.Name);
            first.push_back(r.Caption);
        }
    EXPECT_EQ(help->shownTexts(), first);
    EXPECT_EQ(help->numberOfCellsInTableView(help->table()), 16u);

    // The third button (topic 3) through the real dispatcher.
    StretchButton* third = buttonTagged(help->table(), 2);
    // Button tags count from 0 and topics from 1, so tag 2 is the button of topic 3. The buttons
    // are children of the table, not direct parts of the dialog.
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(engine::test::tap(third));
    ASSERT_GE(help->shownTexts().size(), 2u);
    EXPECT_EQ(help->shownTexts()[0], "融合说明1");
    // Each entry gives two texts, name and caption, so four entries make 8.
    EXPECT_EQ(help->shownTexts().size(), 8u) << "topic 3 has five rows; four are shown";
    EXPECT_TRUE(engine::test::checkLegibility(running()).ok()) << engine::test::checkLegibility(running()).text();

    // Closing takes the dialog off its parent, and the extra reference keeps it valid for the last
    // check.
    engine::RefPtr<HelpTips> keep(help);
    ASSERT_TRUE(engine::test::tap(buttonTagged(help, HelpTips::kCloseTag)));
    harness_->advance(0.3);
    EXPECT_EQ(help->getParent(), nullptr);
}

TEST_F(Help, ALongEntryScrollsInsideItsPanel) {
    HelpTips* help = openHelp();
    helpData longOne = row(1, 1, "long");
    // Forty times 34 characters adds 1360 to the caption, far more than the panel can show at
    // once. The second row puts another entry below the long one.
    for (int i = 0; i < 40; ++i) longOne.Caption += " many words of help text that wrap";
    help->setRows({longOne, row(2, 1, "after")});
    help->findTag(1);
    auto* view = dynamic_cast<engine::ScrollView*>(help->contentPanel()->getChildByTag(HelpTips::kContentTag));
    ASSERT_NE(view, nullptr);
    // The container is the part that moves inside the view. Being taller than the view is what
    // gives it something to scroll.
    EXPECT_GT(view->getContainer()->getContentSize().height, view->getViewSize().height);
    EXPECT_TRUE(engine::test::checkLegibility(running()).ok()) << engine::test::checkLegibility(running()).text();
}

TEST_F(Help, AboutShowsItsTextsAndItsButtonClosesIt) {
    engine::RefPtr<About> about(open(About::create()));
    // The labels are collected from anywhere below the dialog, and each expected text is looked
    // for among them. Their order and any further labels do not matter.
    std::vector<std::string> shown;
    std::vector<engine::Label*> labels;
    engine::test::findAllByType(about.get(), labels);
    for (engine::Label* l : labels) shown.push_back(l->getString());
    for (int id : About::kTexts) EXPECT_NE(std::find(shown.begin(), shown.end(), text(id)), shown.end()) << id;
    EXPECT_TRUE(engine::test::checkLegibility(running()).ok()) << engine::test::checkLegibility(running()).text();
    ASSERT_TRUE(engine::test::tap(buttonTagged(about.get(), About::kCloseTag)));
    harness_->advance(0.3);
    EXPECT_EQ(about->getParent(), nullptr);
}

TEST_F(Help, TheConfirmationBoxGoesAtOnceOnItsButtonAndHoldsTheScreenMeanwhile) {
    // Remembers which node takes a touch at this point before the box exists. The box must change
    // the answer while it is open and give the same node back when it is gone.
    const Node* before = engine::test::probeTouch(Vec2(100, 100));
    engine::RefPtr<PopBoxLayer> box(PopBoxLayer::createWithPopBoxLayer("ui2/character/chrBindSuccessTitle.png", "one",
                                                                       "two", "three"));
    ASSERT_TRUE(box);
    // The box is placed well away from the point (100, 100), so a touch there can be held only if
    // the box takes touches outside its own area.
    box->setPosition(853, 380);
    below_->addChild(box.get());
    harness_->stepFrames(1);
    // The lines count from 0 in the order of the arguments, so the third text is line(2).
    EXPECT_EQ(box->line(2)->getString(), "three");
    EXPECT_NE(engine::test::probeTouch(Vec2(100, 100)), before) << "a touch far from the box is held by it";
    ASSERT_TRUE(engine::test::tap(box->okButton()));
    // No frame is stepped after the tap, so a box that left with an animation would fail here. The
    // reference keeps it alive for the question.
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(engine::test::probeTouch(Vec2(100, 100)), before);
}
