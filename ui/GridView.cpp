/*
 * Shows a grid of cells in a scroll view and keeps layers only for the rows or columns near the
 * visible part. SetGrid comes first and builds the container; ReloadData, also run on scrolling,
 * drops bands that left the view and creates new ones, asking the delegate to fill each cell
 * through ActiveAtIndex. first_ and last_ remember the band range already built, and cells_ holds
 * the live layers. Touches are turned back into a cell index and reported as a tap or a drag.
 */
#include "ui/GridView.h"

#include <cmath>

#include "engine/Director.h"

using namespace engine;

GridView* GridView::create() {
    return engine::createWith<GridView>();
}

bool GridView::init() {
    if (!LayerColor::initWithColor(Color4B(255, 0, 0, 0))) return false;
    delegate_ = nullptr;
    first_ = last_ = -1;
    setTouchEnabled(true);
    return true;
}

Size GridView::containerSizeFor(const Size& grid) const {
    const float cols = std::floor(grid.width), rows = std::floor(grid.height);
    // Spacing also surrounds the outer cells: 3 columns of 100 with spacing 10 give 3 * 100 + 4 *
    // 10 = 340.
    return Size(cols * cellSize_.width + (cols + 1) * spacing_, rows * cellSize_.height + (rows + 1) * spacing_);
}

void GridView::SetGrid(const Size& gridSize, float spacing, const Size& cellSize, const Size& viewSize, int cellTag,
                       ScrollDirection direction) {
    spacing_ = spacing;
    cellTag_ = cellTag;
    gridSize_ = Size(std::floor(gridSize.width), std::floor(gridSize.height));
    cellSize_ = cellSize;
    cellCount_ = static_cast<int>(gridSize_.width * gridSize_.height);
    viewSize_ = viewSize;
    direction_ = direction;
    const Size content = containerSizeFor(gridSize_);

    if (scrollView_) {   // configured again: start over
        removeAllCells();
        scrollView_->removeFromParentAndCleanup(true);
        scrollView_ = nullptr;
    }
    container_ = LayerColor::create(Color4B(0, 0, 0, 0), content.width, content.height);
    container_->ignoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2(0, 0));
    scrollView_ = ScrollView::create(viewSize, container_);
    ignoreAnchorPointForPosition(false);
    setContentSize(viewSize);
    scrollView_->setDirection(direction);
    addChild(scrollView_, 1);
    container_->setContentSize(content);

    if (vertical()) {
        // Offset y is negative while content hangs below the view: content 800 in a view of 300
        // starts at -500, which shows the top row.
        scrollView_->setContentOffset(Vec2(0, -(content.height - viewSize.height)), false);
        scrollView_->setContentSize(Size(viewSize.width, content.height));
    } else {
        scrollView_->setContentOffset(Vec2(0, 0), false);
        scrollView_->setContentSize(Size(content.width, viewSize.height));
    }
    // Attached after the starting offset is set, so that placing it does not already run
    // ReloadData. SetGrid itself creates no cells.
    scrollView_->setDelegate(this);
    scrollView_->setTouchEnabled(viewTouchEnabled_);
}

void GridView::SetViewTouchEnabled(bool on) {
    viewTouchEnabled_ = on;
    if (scrollView_) scrollView_->setTouchEnabled(on);
}

void GridView::SetEnabled(bool on) {
    setTouchEnabled(on);
    // A scroll view switched off through SetViewTouchEnabled stays off when the grid is enabled
    // again.
    if (scrollView_ && viewTouchEnabled_) scrollView_->setTouchEnabled(on);
}

// Adds and removes bands but does not refresh a cell that is still in range; Reload does that. A
// band is a row when scrolling vertically, otherwise a column.
void GridView::ReloadData() {
    if (!scrollView_ || !container_) return;
    const Size content = container_->getContentSize();
    const bool v = vertical();
    const float pitch = v ? cellSize_.height + spacing_ : cellSize_.width + spacing_;
    if (!(pitch > 0)) return;
    const int visible = static_cast<int>(std::ceil((v ? viewSize_.height : viewSize_.width) / pitch));
    const Vec2 offset = scrollView_->getContentOffset();
    const float scrolled = v ? (content.height - viewSize_.height) + offset.y : -offset.x;
    // With pitch 110, view 300 and 250 scrolled: visible = ceil(2.73) = 3, first = ceil(2.27) - 1
    // = 2, last = 5. last may lie past the grid's end; such bands are skipped below.
    const int first = scrolled > 0 ? static_cast<int>(std::ceil(scrolled / pitch)) - 1 : 0;
    const int last = first + visible;

    for (auto it = cells_.begin(); it != cells_.end();) {
        const int band = v ? it->row : it->column;
        if (band < first || band > last) {
            it->layer->removeFromParentAndCleanup(true);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }

    const int columns = static_cast<int>(gridSize_.width), rows = static_cast<int>(gridSize_.height);
    const int bands = v ? rows : columns;
    for (int b = first; b <= last; ++b) {
        // Compares with the range of the previous run, which is why first_ and last_ are updated
        // only after the loop.
        const bool builtBefore = first_ != -1 && b >= first_ && b <= last_;
        if (builtBefore || b >= bands || b < 0) continue;
        const int across = v ? columns : rows;
        for (int k = 0; k < across; ++k) {
            const int c = v ? k : b, r = v ? b : k;
            const float x = c * cellSize_.width + c * spacing_ + spacing_;
            // The anchor is the cell's top left corner, and y counts down from the top: height
            // 800, cell 100, spacing 10 puts row 2 at 800 - 200 - 20 - 10 = 570.
            const float y = v ? content.height - r * cellSize_.height - r * spacing_ - spacing_
                              : viewSize_.height - r * cellSize_.height - r * spacing_ - spacing_;
            LayerColor* cell = LayerColor::create(Color4B(0, 0, 0, 0), cellSize_.width, cellSize_.height);
            if (!cell) continue;
            cell->ignoreAnchorPointForPosition(false);
            cell->setAnchorPoint(Vec2(0, 1));
            cell->setPosition(Vec2(x, y));
            cell->setTag(cellTag_);
            container_->addChild(cell);
            tagGridLayer record;
            // Vertical grids number row by row, horizontal ones column by column. In 4 columns by
            // 3 rows, column 1 row 2 is 1 + 2 * 4 = 9 or 1 * 3 + 2 = 5. The int16_t limits the
            // grid to 32768 cells.
            record.index = static_cast<int16_t>(v ? c + r * columns : c * rows + r);
            record.column = static_cast<int16_t>(c);
            record.row = static_cast<int16_t>(r);
            record.layer = cell;
            cells_.push_back(record);
            if (delegate_) delegate_->ActiveAtIndex(this, cell, record.index);
        }
    }
    first_ = first;
    last_ = last;
}

void GridView::removeAllCells() {
    if (container_) container_->removeAllChildren(true);
    cells_.clear();
    first_ = last_ = -1;
    touchedCell_ = nullptr;
    touchedIndex_ = -1;
}

void GridView::Reload() {
    for (auto& c : cells_) c.layer->removeFromParentAndCleanup(true);
    cells_.clear();
    // Back to -1, or ReloadData would take the old range as built and create nothing there.
    first_ = last_ = -1;
    touchedCell_ = nullptr;
    touchedIndex_ = -1;
    ReloadData();
}

void GridView::ResizeGrid(const Size& gridSize) {
    gridSize_ = Size(std::floor(gridSize.width), std::floor(gridSize.height));
    cellCount_ = static_cast<int>(gridSize_.width * gridSize_.height);
    if (!scrollView_ || !container_) return;
    Size content = containerSizeFor(gridSize_);
    if (vertical()) {
        const float oldHeight = scrollView_->getContentSize().height;
        content.height = std::max(content.height, viewSize_.height);
        container_->setContentSize(Size(viewSize_.width, content.height));
        scrollView_->setContentSize(Size(viewSize_.width, content.height));
        const float growth = content.height - oldHeight;
        const Vec2 o = scrollView_->getContentOffset();
        // Growing from 800 to 1020 moves y from -500 to -720, which keeps the same distance from
        // the top.
        scrollView_->setContentOffset(Vec2(o.x, o.y - growth), false);   // rows on screen stay put
    } else {
        content.width = std::max(content.width, viewSize_.width);
        container_->setContentSize(Size(content.width, viewSize_.height));
        scrollView_->setContentSize(Size(content.width, viewSize_.height));
    }
    // In a vertical grid a cell's y depends on the content height, so cells built for the old size
    // would be misplaced; all are made anew.
    removeAllCells();
    ReloadData();
}

Layer* GridView::GetCellLayer(const Vec2& columnRow) const {
    for (const auto& c : cells_)
        if (c.column == static_cast<int>(columnRow.x) && c.row == static_cast<int>(columnRow.y)) return c.layer;
    return nullptr;
}

Vec2 GridView::GetContentOffset() const { return scrollView_ ? scrollView_->getContentOffset() : Vec2(); }

void GridView::SetContentOffset(const Vec2& offset, bool animated) {
    if (scrollView_) scrollView_->setContentOffset(offset, animated);
}

// Returns -1 outside the view, in the spacing between cells and where no cell is built. cell can
// be set even when -1 is returned, for a touch in the spacing beside it.
int GridView::GetTouchGridIndex(Touch* touch, Layer** cell) {
    if (!touch || !getParent() || !scrollView_ || !container_) return -1;
    const Vec2 inParent = getParent()->convertToNodeSpace(touch->getLocation());
    if (!boundingBox().containsPoint(inParent)) return -1;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const Vec2 o = scrollView_->getContentOffset();
    const float H = container_->getContentSize().height;
    const float colPitch = spacing_ + cellSize_.width, rowPitch = spacing_ + cellSize_.height;
    if (!(colPitch > 0) || !(rowPitch > 0)) return -1;
    const int column = static_cast<int>((local.x - o.x) / colPitch);
    const int row = static_cast<int>((H + o.y - local.y) / rowPitch);
    const int columns = static_cast<int>(gridSize_.width), rows = static_cast<int>(gridSize_.height);
    const int index = vertical() ? column + row * columns : column * rows + row;
    for (const auto& c : cells_) {
        if (c.column != column || c.row != row) continue;
        if (cell) *cell = c.layer;
        return c.layer->boundingBox().containsPoint(Vec2(local.x - o.x, local.y - o.y)) ? index : -1;
    }
    return -1;
}

void GridView::registerWithTouchDispatcher() {
    // The last argument leaves touches unswallowed, so the scroll view can follow the same finger.
    Director::instance().touchDispatcher().addTargetedDelegate(static_cast<TargetedTouchDelegate*>(this), 0, false);
    registered_ = true;
}

bool GridView::touchBegan(Touch* touch) {
    if (!isVisible()) return false;
    touchDown_ = touch->getLocation();
    touchedCell_ = nullptr;
    touchedIndex_ = GetTouchGridIndex(touch, &touchedCell_);
    if (touchedIndex_ < 0) touchedCell_ = nullptr;
    return true;
}

void GridView::touchMoved(Touch* touch) {
    if (!isVisible() || !touchedCell_) return;
    const Vec2 p = touch->getLocation();
    // Only movement across the scroll direction counts as a drag; movement along it is scrolling.
    const float across = vertical() ? std::fabs(p.x - touchDown_.x) : std::fabs(p.y - touchDown_.y);
    if (across <= kDragThreshold) return;
    if (dragOutMode_ && !dragging_) {
        dragging_ = true;
        savedOffset_ = GetContentOffset();
    }
    Layer* cell = touchedCell_;
    const int index = touchedIndex_;
    touchedCell_ = nullptr;   // once per touch
    touchedIndex_ = -1;
    if (delegate_) delegate_->DragAtIndex(this, cell, index);
}

void GridView::touchEnded(Touch* touch) {
    if (!isVisible()) return;
    if (dragging_ && viewTouchEnabled_ && scrollView_) scrollView_->setTouchEnabled(true);
    dragging_ = false;
    const Vec2 p = touch->getLocation();
    if (std::fabs(p.x - touchDown_.x) < kDragThreshold && std::fabs(p.y - touchDown_.y) < kDragThreshold) {
        Layer* cell = nullptr;
        // The cell is looked up again at the lifting point, so the tap goes to what lies there
        // now.
        const int index = GetTouchGridIndex(touch, &cell);
        if (index >= 0 && cell && delegate_) delegate_->TouchAtIndex(this, cell, index);
    }
    touchedCell_ = nullptr;
    touchedIndex_ = -1;
}

void GridView::touchCancelled(Touch*) {
    if (!isVisible()) return;
    if (dragging_ && viewTouchEnabled_ && scrollView_) scrollView_->setTouchEnabled(true);
    dragging_ = false;
    touchedCell_ = nullptr;
    touchedIndex_ = -1;
}

void GridView::scrollViewDidScroll(ScrollView* view) {
    if (!dragging_) {
        ReloadData();
        return;
    }
    // While a cell is dragged out the offset is held at savedOffset_. The comparison stops endless
    // recursion, since setting the offset can call this method again.
    if (view && view->getContentOffset() != savedOffset_) view->setContentOffset(savedOffset_, false);
}
