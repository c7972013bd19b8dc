#pragma once
// A list on a scroll view: only the cells that touch the visible band exist;
// the data source makes them (reusing cells handed back by dequeueCell()).
#include <functional>
#include <vector>

#include "engine/ScrollView.h"

namespace engine {

class TableView;

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    const char* typeName() const override { return "TableViewCell"; }
    int getIdx() const { return idx_; }
    void setIdx(int i) { idx_ = i; }
    void reset() { idx_ = -1; }

private:
    int idx_ = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, unsigned idx) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* table) { return Size(); }
    // Return a cell (new, or from table->dequeueCell()) filled for idx.
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
};

// Cell geometry along the scroll axis: pure arithmetic, no nodes.
class TableLayout {
public:
    void setSizes(std::vector<float> extents);   // one extent per cell along the axis
    size_t count() const { return extents_.size(); }
    float total() const { return starts_.empty() ? 0 : starts_.back(); }
    float start(size_t i) const { return starts_[i]; }        // distance from the first cell's edge
    float extent(size_t i) const { return extents_[i]; }
    // The cell covering a distance from the first cell's edge (clamped to the cells).
    size_t indexAt(float distance) const;
    // Cells overlapping [from, to); first > last when none.
    void range(float from, float to, long& first, long& last) const;

private:
    std::vector<float> extents_;
    std::vector<float> starts_;   // count + 1 entries
};

class TableView : public ScrollView {
public:
    enum class VerticalFill { TopDown, BottomUp };

    static TableView* create(TableViewDataSource* source, const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);
    ~TableView() override;
    const char* typeName() const override { return "TableView"; }

    void setDataSource(TableViewDataSource* s) { source_ = s; }
    TableViewDataSource* getDataSource() const { return source_; }
    void setTableDelegate(TableViewDelegate* d);
    TableViewDelegate* getTableDelegate() const { return tableDelegate_; }
    void setVerticalFillOrder(VerticalFill f);
    VerticalFill getVerticalFillOrder() const { return fill_; }

    // Asks the data source again. keepOffset false: back to the start (the top
    // of a vertical list, the left of a horizontal one); true: the offset stays,
    // clamped to the new content.
    void reloadData(bool keepOffset = false);
    // Rebuilds one cell if it is on show.
    void updateCellAtIndex(unsigned idx);
    // The built cell for idx, or null when that row is not built.
    TableViewCell* cellAtIndex(unsigned idx) const;
    // A cell handed back by scrolling, or null; the data source refills it.
    TableViewCell* dequeueCell();
    size_t builtCellCount() const { return used_.size(); }
    size_t freeCellCount() const { return freed_.size(); }
    // Where cell idx sits in the container (its bottom-left corner).
    Vec2 offsetFromIndex(unsigned idx) const;

    // Decides whether a tap at a point (in the cell's space) counts as touching
    // the cell. Default: any point of the cell.
    using CellTouchTest = std::function<bool(TableViewCell* cell, const Vec2& local)>;
    void setCellTouchTest(CellTouchTest t) { touchTest_ = std::move(t); }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

protected:
    void didScroll() override;
    void layoutCells();
    void recomputeLayout();
    void placeCell(TableViewCell* cell, unsigned idx);
    void freeCell(TableViewCell* cell);
    TableViewCell* cellAtWorldPoint(const Vec2& world) const;
    bool vertical() const { return direction_ != ScrollDirection::Horizontal; }

    TableViewDataSource* source_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFill fill_ = VerticalFill::TopDown;
    TableLayout layout_;
    std::vector<TableViewCell*> used_;    // on show, retained
    std::vector<TableViewCell*> freed_;   // handed back, retained
    TableViewCell* touchedCell_ = nullptr;
    CellTouchTest touchTest_;
    bool laying_ = false;
};

}  // namespace engine
