/*
 * Drives a TableView through a data source that counts cells and records the rows it is asked to
 * fill, and checks reuse, placement, reloading and touch. The fixture puts a 200 by 300 view at
 * (100, 100), so a world position in its tests is the view's own plus 100. Changes to the shared
 * source take effect at the next reloadData. The horizontal test builds its own table, and the
 * last test exercises TableLayout without any scene.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/TableView.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

// alive follows construction and destruction while made only rises, which separates the cells held
// now from all those allocated. Both are static, so SetUp has to zero them for each test.
struct CountedCell : TableViewCell {
    static int alive;
    static int made;
    CountedCell() { ++alive; ++made; }
    ~CountedCell() override { --alive; }
};
int CountedCell::alive = 0;
int CountedCell::made = 0;

// By default 100 rows of 50 make 5000 of content in a view 300 high, so the lowest container
// offset is 300 - 5000 = -4700.
struct Source : TableViewDataSource, TableViewDelegate {
    unsigned count = 100;
    float rowHeight = 50;
    std::vector<unsigned> filled;
    std::vector<int> touched;
    Size tableCellSizeForIndex(TableView*, unsigned) override { return Size(200, rowHeight); }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* t, unsigned idx) override {
        // Recorded before a cell is found, so filled lists each request in order, whether a reused
        // or a new cell answers it.
        filled.push_back(idx);
        TableViewCell* c = t->dequeueCell();
        // A cell is allocated only when there is none to reuse. It goes out autoreleased, so an
        // unretained one dies when the pool is drained at the next frame.
        if (!c) {
            c = new CountedCell();
            c->autorelease();
        }
        c->removeAllChildren();
        return c;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountedCell::alive = 0;
        CountedCell::made = 0;
        table = TableView::create(&source, Size(200, 300));
        table->setPosition(100, 100);
        table->setTableDelegate(&source);
        harness.runNode(table);
        harness.stepFrames(1);
    }
    // Bottom-left corner of a cell in world coordinates.
    Vec2 cellWorld(unsigned idx) {
        TableViewCell* c = table->cellAtIndex(idx);
        // A row without a cell gives a far-off point, so a position check on it fails instead of
        // dereferencing null.
        return c ? c->convertToWorldSpace(Vec2(0, 0)) : Vec2(-1e9f, -1e9f);
    }
    // Members are destroyed in reverse order of declaration, so this one must stay above the
    // harness.
    Source source;   // outlives the harness's teardown of the table
    test::Harness harness;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, ReuseKeepsAtMostTheVisibleCellsPlusOnePerSide) {
    table->reloadData();
    harness.stepFrames(1);
    const int visible = 300 / 50;
    // Walk the whole list in uneven steps, including big jumps, and back.
    std::vector<float> ys;
    // A step of 37 does not divide the row height of 50, so the view's edges fall at changing
    // places within a row. The walk ends at -4700 + 127 * 37 = -1, which is why 0 is added
    // separately.
    for (float y = table->minContainerOffset().y; y <= 0; y += 37) ys.push_back(y);
    ys.push_back(0);
    // From 0 to -4700 and then to -2500 no row stays in view, so each jump replaces the whole set
    // of cells.
    ys.push_back(table->minContainerOffset().y);
    ys.push_back(-2500);
    for (float y : ys) {
        table->setContentOffset(Vec2(0, y));
        harness.stepFrames(1);   // drains the autorelease pool
        EXPECT_LE(CountedCell::alive, visible + 2) << "offset " << y;
        // Six rows fit exactly, but an offset inside a row shows parts of seven: at -4663 the view
        // covers 4663 to 4963, which touches the rows starting at 4650 up to 4950.
        EXPECT_LE(table->builtCellCount(), static_cast<size_t>(visible + 1)) << "offset " << y;
    }
    EXPECT_LE(CountedCell::made, visible + 2);   // new cells only while the first screen filled
}

TEST_F(TableViewTest, TopDownPutsCellZeroAtTheTopAndUnbuiltRowsAreNull) {
    table->reloadData();
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    // Row 0 takes 4950 to 5000 in the container. At offset -4700 its bottom is 250 above the
    // view's own, which is world y 350.
    EXPECT_FLOAT_EQ(cellWorld(0).y, 100 + 300 - 50);
    EXPECT_FLOAT_EQ(cellWorld(5).y, 100);
    // Row 6 spans 4650 to 4700 and only meets the view's lower edge, which does not count as
    // visible. Index 100 is one past the end and gives null as well.
    EXPECT_EQ(table->cellAtIndex(6), nullptr);
    EXPECT_EQ(table->cellAtIndex(99), nullptr);
    EXPECT_EQ(table->cellAtIndex(100), nullptr);
}

TEST_F(TableViewTest, BottomUpPutsCellZeroAtTheBottom) {
    table->setVerticalFillOrder(TableView::VerticalFill::BottomUp);
    source.count = 3;   // shorter than the view: the list sits on the view's bottom edge
    table->reloadData();
    EXPECT_FLOAT_EQ(cellWorld(0).y, 100);
    EXPECT_FLOAT_EQ(cellWorld(1).y, 150);
    EXPECT_FLOAT_EQ(cellWorld(2).y, 200);

    source.count = 100;  // longer: the top of the list shows the last rows, cell 0 ends the container
    table->reloadData();
    EXPECT_EQ(table->offsetFromIndex(0), Vec2(0, 0));
    EXPECT_NE(table->cellAtIndex(99), nullptr);
    // With the order reversed, row 99 has the 4950 to 5000 place that row 0 has in a top-down
    // list.
    EXPECT_FLOAT_EQ(cellWorld(99).y, 100 + 300 - 50);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    table->setContentOffset(Vec2(0, 0));
    EXPECT_FLOAT_EQ(cellWorld(0).y, 100);
}

TEST_F(TableViewTest, ReloadKeepsTheOffsetWhenAskedAndResetsItOtherwise) {
    table->reloadData();
    table->setContentOffset(Vec2(0, -2000));
    // Taken while the table has 100 rows, so it is -4700. The count is set back to 100 before this
    // value is compared.
    const Vec2 top = table->minContainerOffset();
    table->reloadData(true);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -2000));
    // Offset -2000 shows 2000 to 2300 of the container. Row 54 lies at 5000 - 55 * 50 = 2250, so
    // it is the topmost row in view.
    ASSERT_NE(table->cellAtIndex(54), nullptr);   // rows at that offset are built again

    // Ten rows are 500 high, so the lowest offset becomes 300 - 500 = -200 and the kept -2000 is
    // pulled up to it.
    source.count = 10;  // shrinks: a kept offset is clamped to the new content
    table->reloadData(true);
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());

    source.count = 100;
    table->setContentOffset(Vec2(0, -2000));
    table->reloadData(false);
    EXPECT_EQ(table->getContentOffset(), top);
    EXPECT_NE(table->cellAtIndex(0), nullptr);
}

TEST_F(TableViewTest, UpdateCellRefillsOnlyABuiltRow) {
    table->reloadData();
    // Drops the rows that reloadData filled, so that only the requests made by updateCellAtIndex
    // remain.
    source.filled.clear();
    table->updateCellAtIndex(2);
    table->updateCellAtIndex(50);   // not built: nothing asked
    table->updateCellAtIndex(500);  // out of range
    EXPECT_EQ(source.filled, (std::vector<unsigned>{2}));
    ASSERT_NE(table->cellAtIndex(2), nullptr);
    EXPECT_EQ(table->cellAtIndex(2)->getIdx(), 2);
}

TEST_F(TableViewTest, TapReportsTheCellAndADragDoesNot) {
    table->reloadData();
    test::tapAt(Vec2(150, 100 + 300 - 25));    // row 0
    test::tapAt(Vec2(150, 100 + 300 - 75));    // row 1
    test::tapAt(Vec2(50, 100 + 300 - 25));     // left of the view
    EXPECT_EQ(source.touched, (std::vector<int>{0, 1}));

    source.touched.clear();
    // Dragging up by 100 moves the content up with the finger, which raises the offset above its
    // starting -4700.
    test::dragBetween(Vec2(150, 150), Vec2(150, 250), 5);
    EXPECT_TRUE(source.touched.empty());
    EXPECT_GT(table->getContentOffset().y, table->minContainerOffset().y);   // it scrolled instead
}

TEST_F(TableViewTest, CellTouchTestDecidesWhatCountsAsTouchingACell) {
    table->reloadData();
    // The point arrives in the cell's own space. The second tap lies inside the 200-wide cell, so
    // it is the predicate alone that rejects it.
    table->setCellTouchTest([](TableViewCell*, const Vec2& local) { return local.x < 100; });
    test::tapAt(Vec2(150, 375));   // local x 50
    test::tapAt(Vec2(250, 375));   // local x 150
    EXPECT_EQ(source.touched, (std::vector<int>{0}));
}

// Cell 0 is 120 wide and the others 60, so cell i after the first starts at 120 + 60 * (i - 1).
// Multiplying the index by one width would give wrong places.
struct WideSource : Source {
    Size tableCellSizeForIndex(TableView*, unsigned idx) override { return Size(idx == 0 ? 120 : 60, 300); }
};

TEST(TableViewHorizontal, CellsRunLeftToRightWithTheirOwnWidths) {
    WideSource source;
    test::Harness harness;
    TableView* table = TableView::create(&source, Size(200, 300));
    table->setDirection(ScrollDirection::Horizontal);
    table->setTableDelegate(&source);
    harness.runNode(table);
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(table->getContentSize(), Size(120 + 99 * 60, 300));
    EXPECT_EQ(table->offsetFromIndex(0), Vec2(0, 0));
    EXPECT_EQ(table->offsetFromIndex(2), Vec2(180, 0));
    EXPECT_NE(table->cellAtIndex(2), nullptr);     // 180..240 overlaps the view
    // Cell 3 starts at 240, beyond the view's right edge at 200.
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
    table->setContentOffset(Vec2(-1000, 0));       // shows 1000..1200: cells 15 to 18
    EXPECT_EQ(table->cellAtIndex(14), nullptr);
    EXPECT_NE(table->cellAtIndex(15), nullptr);
    EXPECT_NE(table->cellAtIndex(18), nullptr);
    EXPECT_EQ(table->cellAtIndex(19), nullptr);
    test::tapAt(Vec2(1030 - 1000, 150));           // inside cell 15 (1020..1080)
    EXPECT_EQ(source.touched, (std::vector<int>{15}));
}

TEST(TableLayout, RangesAndIndexes) {
    TableLayout l;
    // The starts come out as 0, 10, 30, 30 and 60: cell 2 has no size, so cell 3 begins at the
    // same place.
    l.setSizes({10, 20, 0, 30, -5});   // a negative size counts as none
    EXPECT_FLOAT_EQ(l.total(), 60);
    EXPECT_FLOAT_EQ(l.start(3), 30);
    struct Case { float from, to; long first, last; };
    // Ranges that only touch a cell's edge leave it out: 0 to 10 gives cell 0 alone, while 10.5
    // reaches into cell 1. From 30 the first is cell 3, not the empty cell 2 that shares its
    // start.
    const Case cases[] = {
        {0, 10, 0, 0},
        {0, 10.5f, 0, 1},
        {9.9f, 31, 0, 3},
        {30, 60, 3, 3},
        {60, 80, 0, -1},     // past the end: nothing
        {-20, 0, 0, -1},     // before the start
        {-5, 5, 0, 0},
    };
    for (const auto& c : cases) {
        long first, last;
        l.range(c.from, c.to, first, last);
        // An empty result is any pair with last below first, so only that order is checked and not
        // the exact values.
        if (c.last < c.first) {
            EXPECT_LT(last, first) << c.from << ".." << c.to;
        } else {
            EXPECT_EQ(first, c.first) << c.from << ".." << c.to;
            EXPECT_EQ(last, c.last) << c.from << ".." << c.to;
        }
    }
}

}  // namespace
