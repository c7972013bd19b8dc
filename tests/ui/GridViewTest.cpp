/*
 * Checks a grid that builds cells only for the bands near its view, a band being a row when it
 * scrolls vertically and a column when it scrolls horizontally. The recorder keeps the indexes the
 * grid asks to fill, reports as tapped or reports as dragged out. Tests move the offset or send
 * touches, then compare those lists with the cells that exist. The expected numbers follow from a
 * pitch of 110: a cell of 100 plus a spacing of 10.
 */
#include <set>

#include "kit_fixture.h"
#include "ui/GridView.h"

using namespace engine;

namespace {
struct Recorder : GridViewDelgate {
    std::vector<int> filled, dragged, tapped;
    void ActiveAtIndex(void*, Layer*, int i) override { filled.push_back(i); }
    void DragAtIndex(void*, Layer*, int i) override { dragged.push_back(i); }
    void TouchAtIndex(void*, Layer*, int i) override { tapped.push_back(i); }
};

// Collapses the cells to their distinct row numbers, so one comparison shows both a row that was
// not built and one that should have been dropped.
std::set<int> rowsOf(const GridView* g) {
    std::set<int> rows;
    for (const auto& c : g->cells()) rows.insert(c.row);
    return rows;
}
}  // namespace

class Grid : public KitTest {
protected:
    // 4 x 10 cells of 100 x 100, spacing 10, in a view of 450 x 330 at the window's origin.
    GridView* makeVertical(int rows = 10) {
        GridView* g = GridView::create();
        // Size(4, rows) is columns by rows, and 7 is the tag the cell layers carry. The delegate
        // must be set before ReloadData, which asks it to fill the cells.
        g->SetGrid(Size(4, rows), 10, Size(100, 100), Size(450, 330), 7, ScrollDirection::Vertical);
        g->setAnchorPoint(Vec2(0, 0));
        g->setPosition(Vec2(0, 0));
        g->SetDelegate(&rec);
        show(g);
        g->ReloadData();
        return g;
    }
    Recorder rec;
};

TEST_F(Grid, VerticalBandAtTheTopAndAfterScrolling) {
    GridView* g = makeVertical();
    // Spacing also runs along the outer edges: 4 * 100 + 5 * 10 = 450 wide and 10 * 100 + 11 * 10
    // = 1110 high.
    EXPECT_EQ(g->container()->getContentSize(), Size(450, 1110));
    EXPECT_EQ(g->firstBand(), 0);
    EXPECT_EQ(g->lastBand(), 3);
    EXPECT_EQ(rowsOf(g), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(rec.filled.size(), 16u);

    Layer* cell = g->GetCellLayer(Vec2(2, 1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getTag(), 7);
    // x is 10 + 2 * 110 = 230. y counts down from the container's top: 1110 - 10 - 110 = 990.
    EXPECT_EQ(cell->getPosition(), Vec2(230, 990));   // its top-left corner
    EXPECT_EQ(cell->getAnchorPoint(), Vec2(0, 1));
    for (const auto& c : g->cells()) {
        if (c.column == 2 && c.row == 1) {
            EXPECT_EQ(c.index, 6);
        }
    }

    rec.filled.clear();
    // Adding to y scrolls down the list. After 220 units row 0 is dropped and row 4 is built, so
    // only indexes 16 to 19 are filled; rows 1 to 3 keep their cells.
    g->SetContentOffset(Vec2(0, g->GetContentOffset().y + 220), false);
    EXPECT_EQ(g->firstBand(), 1);
    EXPECT_EQ(g->lastBand(), 4);
    EXPECT_EQ(rowsOf(g), (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(rec.filled, (std::vector<int>{16, 17, 18, 19}));
    EXPECT_EQ(g->GetCellLayer(Vec2(0, 0)), nullptr);
}

TEST_F(Grid, BandArithmeticAsATable) {
    struct Case { float scrolled; int first, last; };
    // The first band is ceil(scrolled / 110) - 1, but not below 0, and the last is three further
    // on. For 111 the quotient rounds up to 2, which gives bands 1 to 4; for 780 it rounds up to
    // 8, which gives 7 to 10.
    const Case cases[] = {
        {0, 0, 3},      // at the top
        {1, 0, 3},      // ceil(1 / 110) - 1
        {110, 0, 3},    // exactly one pitch
        {111, 1, 4},
        {220, 1, 4},
        {780, 7, 10},   // the bottom: row 10 does not exist and is not built
    };
    GridView* g = makeVertical();
    for (const auto& c : cases) {
        // -780 is the offset at the top of the list: the view's 330 minus the container's 1110.
        g->SetContentOffset(Vec2(0, -780 + c.scrolled), false);
        g->ReloadData();
        EXPECT_EQ(g->firstBand(), c.first) << c.scrolled;
        EXPECT_EQ(g->lastBand(), c.last) << c.scrolled;
        std::set<int> expected;
        for (int r = c.first; r <= c.last && r < 10; ++r) expected.insert(r);
        EXPECT_EQ(rowsOf(g), expected) << c.scrolled;
        EXPECT_LE(g->cells().size(), 16u) << "never more than visible + 1 rows";
    }
}

TEST_F(Grid, HorizontalGridIndexesColumnByColumn) {
    GridView* g = GridView::create();
    g->SetGrid(Size(6, 3), 10, Size(100, 100), Size(330, 340), ScrollDirection::Horizontal);
    g->SetDelegate(&rec);
    show(g);
    g->ReloadData();
    EXPECT_EQ(g->firstBand(), 0);
    EXPECT_EQ(g->lastBand(), 3);
    // Indexes run down a column first, three to a column, so column 2, row 1 is 2 * 3 + 1 = 7, not
    // the 8 that counting along rows of six would give.
    for (const auto& c : g->cells()) EXPECT_EQ(c.index, c.column * 3 + c.row);
    Layer* cell = g->GetCellLayer(Vec2(2, 1));
    ASSERT_NE(cell, nullptr);
    // One row and two spacings below the top edge: 340 - 120 = 220.
    EXPECT_EQ(cell->getPosition(), Vec2(230, 340 - 100 - 10 - 10));
    bool found = false;
    for (const auto& c : g->cells())
        if (c.column == 2 && c.row == 1) found = c.index == 7;
    EXPECT_TRUE(found);

    // Paging sideways: 220 units to the left builds column 4 and drops column 0.
    rec.filled.clear();
    g->SetContentOffset(Vec2(-220, 0), false);
    EXPECT_EQ(g->firstBand(), 1);
    EXPECT_EQ(g->lastBand(), 4);
    EXPECT_EQ(rec.filled, (std::vector<int>{12, 13, 14}));
    EXPECT_EQ(g->GetCellLayer(Vec2(0, 0)), nullptr);
}

TEST_F(Grid, TapAgainstDragOutThresholds) {
    // Column 2, row 1 at the top of the list: centre (280, 160) in the window.
    struct Case { float dx; bool tap; bool drag; const char* what; };
    const Case cases[] = {
        {0, true, false, "a plain tap"},
        {19, true, false, "19 units sideways still taps"},
        {20, false, false, "20 units is neither a tap nor a drag-out"},
        {25, false, true, "25 units sideways drags the item out"},
        {-25, false, true, "either side"},
    };
    makeVertical();
    for (const auto& c : cases) {
        rec.tapped.clear();
        rec.dragged.clear();
        test::dragBetween(Vec2(280, 160), Vec2(280 + c.dx, 160), 5);
        // The two checks work as a pair: the list must hold exactly one 6 or be empty. A wrong
        // index or a repeated call fails in either case.
        EXPECT_EQ(rec.tapped == std::vector<int>{6}, c.tap) << c.what;
        EXPECT_EQ(rec.tapped.empty(), !c.tap) << c.what;
        EXPECT_EQ(rec.dragged == std::vector<int>{6}, c.drag) << c.what << " (once per touch)";
        EXPECT_EQ(rec.dragged.empty(), !c.drag) << c.what;
    }
    rec.tapped.clear();
    // Column 1 ends at x = 220 and column 2 starts at 230, so 225 hits neither.
    test::tapAt(Vec2(225, 160));   // in the spacing between columns 1 and 2
    EXPECT_TRUE(rec.tapped.empty());
}

TEST_F(Grid, DragOutModeHoldsTheListStill) {
    GridView* g = makeVertical();
    g->SetIsDrag(true);
    const Vec2 before = g->GetContentOffset();
    auto& touches = Director::instance().touchDispatcher();
    touches.touchDown(0, Vec2(280, 160));
    touches.touchMove(0, Vec2(305, 160));   // 25 sideways: drag-out begins
    EXPECT_TRUE(g->isDragging());
    // The finger now travels 140 units upward in all. Outside drag-out mode that would scroll the
    // list; here the offset must not change.
    touches.touchMove(0, Vec2(305, 260));
    touches.touchMove(0, Vec2(305, 300));
    EXPECT_EQ(g->GetContentOffset(), before);
    touches.touchUp(0, Vec2(305, 300));
    EXPECT_FALSE(g->isDragging());
    EXPECT_EQ(rec.dragged, std::vector<int>{6});
    EXPECT_TRUE(rec.tapped.empty());

    // Without drag-out mode the same finger scrolls the list.
    g->SetIsDrag(false);
    touches.touchDown(0, Vec2(280, 160));
    touches.touchMove(0, Vec2(305, 160));
    touches.touchMove(0, Vec2(305, 360));
    touches.touchMove(0, Vec2(305, 560));
    touches.touchUp(0, Vec2(305, 560));
    EXPECT_NE(g->GetContentOffset(), before);
    EXPECT_GE(g->lastBand(), 4) << "the finger's scroll built the rows that came into view";
}

TEST_F(Grid, ResizeKeepsTheContainerAtLeastAsHighAsTheView) {
    GridView* g = makeVertical();
    rec.filled.clear();
    g->ResizeGrid(Size(4, 2));
    // Two rows need only 2 * 100 + 3 * 10 = 230, so the height is held at the view's 330. The new
    // size also refills the cells without a separate reload.
    EXPECT_EQ(g->container()->getContentSize(), Size(450, 330));
    EXPECT_EQ(g->cellCount(), 8);
    EXPECT_EQ(rec.filled.size(), 8u);
    EXPECT_EQ(rowsOf(g), (std::set<int>{0, 1}));

    g->ResizeGrid(Size(4, 12));
    EXPECT_EQ(g->container()->getContentSize(), Size(450, 12 * 100 + 13 * 10));
    // The container grew from 330 to 1330, yet the top rows are still the ones built, so the list
    // did not jump to another place.
    EXPECT_EQ(rowsOf(g), (std::set<int>{0, 1, 2, 3})) << "the rows on screen stay in place";

    rec.filled.clear();
    g->Reload();
    EXPECT_EQ(rec.filled.size(), 16u);
}
