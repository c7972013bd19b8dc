// The formation guide book's rows: the compiled table turned into lines of the string table.
#include <gtest/gtest.h>

#include "data/DataDispatcher.h"
#include "scenes/pets/FormationGuideBook.h"
#include "ui/kit_fixture.h"

namespace {

// Checks how the guide book builds its text lines and that opening it again keeps its static
// tables. Expected lines are put together from string table entries through t(), so they follow
// the loaded texts instead of fixed wording. The row and size maps are static and outlive a test,
// so a test that changes them has to put them back.
class FormationBookTest : public KitTest {};

std::string t(int id) { return dataDispatcher.GetStringData(id); }

TEST_F(FormationBookTest, LinesJoinTheirPairsAndDropAnEmptyFirstPair) {
    FormationGuideBook::initData();
    ASSERT_EQ(FormationGuideBook::m_mapBookCellInfo2.size(), 16u);
    struct Case {
        int row, line;
        std::string expected;
    };
    const Case cases[] = {
        {4, 0, t(320) + t(322) + "+" + t(322)},                         // third pair empty
        {4, 1, t(321) + t(323) + "+" + t(324) + "+" + t(325)},
        {7, 0, t(320) + t(322) + "+" + t(325) + t(326)},
        {17, 1, t(321) + t(327) + "+" + t(325) + t(327) + "+" + t(325)},   // a pair with only a range
        {19, 0, t(320) + t(322) + t(331) + "+" + t(322) + t(331) + "+" + t(322) + t(331)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormationGuideBook::lineText(FormationGuideBook::m_mapBookCellInfo2[c.row], c.line), c.expected)
            << c.row << "/" << c.line;
    tagCellInfo2 empty;
    empty.words[8] = 0;   // line 2 starts with neither type nor range
    empty.words[9] = 2;
    EXPECT_EQ(FormationGuideBook::lineText(empty, 1), "");
}

TEST_F(FormationBookTest, ABookBuiltTwiceReusesTheTableAndItsSizes) {
    FormationGuideBook* first = show(FormationGuideBook::create());
    ASSERT_NE(first, nullptr);
    FormationGuideBook::m_mapSize[0] = engine::Size(590, 61);   // would be reset by a rebuild
    FormationGuideBook* second = show(FormationGuideBook::create());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FormationGuideBook::m_mapSize[0].height, 61);
    // Puts the height back to 60, which the check of row 0 below expects.
    FormationGuideBook::m_mapSize[0] = engine::Size(590, 60);
    const float heights[] = {60, 260, 180, 40, 120, 120};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(second->tableCellSizeForIndex(second->table(), i).height, heights[i]) << i;
    EXPECT_EQ(second->numberOfCellsInTableView(second->table()), 20u);
}

}  // namespace
