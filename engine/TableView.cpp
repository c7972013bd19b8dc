/*
 * Shows a long list by keeping cells only for the indices in the visible band. reloadData asks the
 * source for the sizes, which TableLayout turns into start distances; scrolling then goes through
 * didScroll to layoutCells, which frees the cells outside the band and asks the source for the new
 * ones. used_ and freed_ hold one reference per cell, and a cell moves between them as it leaves
 * or is reused. Touches are followed on top of ScrollView's handling, to tell a tap on a cell from
 * a drag.
 */
#include "engine/TableView.h"

#include <algorithm>

namespace engine {

TableViewCell* TableViewCell::create() {
    auto* c = new TableViewCell();
    c->autorelease();
    return c;
}

// ---- layout arithmetic ----

void TableLayout::setSizes(std::vector<float> extents) {
    extents_ = std::move(extents);
    // One entry more than there are cells: sizes 40, 0, 60 give starts 0, 40, 40, 100, so the last
    // entry is the end of the list.
    starts_.assign(extents_.size() + 1, 0);
    for (size_t i = 0; i < extents_.size(); ++i) {
        float e = extents_[i] > 0 ? extents_[i] : 0;   // a negative size from the data source counts as none
        extents_[i] = e;
        starts_[i + 1] = starts_[i] + e;
    }
}

size_t TableLayout::indexAt(float distance) const {
    if (extents_.empty()) return 0;
    // The last cell whose start is at or before the distance.
    auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, distance);
    // Among starts 0, 40, 40 a distance of 40 finds index 2, past the empty cell; a distance
    // before the first start gives 0 and one beyond the end gives the last cell.
    if (it == starts_.begin()) return 0;
    return std::min(static_cast<size_t>(it - starts_.begin()) - 1, extents_.size() - 1);
}

void TableLayout::range(float from, float to, long& first, long& last) const {
    first = 0;
    last = -1;
    if (extents_.empty() || to <= from || to <= 0 || from >= total()) return;
    first = static_cast<long>(indexAt(std::max(0.f, from)));
    last = first;
    while (last + 1 < static_cast<long>(extents_.size()) && starts_[last + 1] < to) ++last;
    // Skip empty cells at the front that end exactly where the band starts.
    while (first < last && starts_[first + 1] <= from) ++first;
}

// ---- table view ----

TableView* TableView::create(TableViewDataSource* source, const Size& viewSize, Node* container) {
    return createWithInit<TableView>([&](TableView* t) {
        if (!t->initWithViewSize(viewSize, container)) return false;
        t->source_ = source;
        return true;
    });
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container)) return false;
    direction_ = ScrollDirection::Vertical;
    return true;
}

TableView::~TableView() {
    for (auto* c : used_) c->release();
    for (auto* c : freed_) c->release();
}

void TableView::setTableDelegate(TableViewDelegate* d) {
    tableDelegate_ = d;
    setDelegate(d);
}

void TableView::setVerticalFillOrder(VerticalFill f) {
    if (fill_ == f) return;
    fill_ = f;
    if (!used_.empty()) reloadData(true);
}

void TableView::recomputeLayout() {
    unsigned n = source_ ? source_->numberOfCellsInTableView(this) : 0;
    std::vector<float> extents;
    extents.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        Size s = source_->tableCellSizeForIndex(this, i);
        extents.push_back(vertical() ? s.height : s.width);
    }
    layout_.setSizes(std::move(extents));
    // The container is at least the view, so a short list sits at its fill edge.
    if (vertical()) setContentSize(Size(viewSize_.width, std::max(layout_.total(), viewSize_.height)));
    else setContentSize(Size(std::max(layout_.total(), viewSize_.width), viewSize_.height));
}

Vec2 TableView::offsetFromIndex(unsigned idx) const {
    if (idx >= layout_.count()) return Vec2();
    if (!vertical()) return Vec2(layout_.start(idx), 0);
    if (fill_ == VerticalFill::BottomUp) return Vec2(0, layout_.start(idx));
    // In a container 200 high with cells of 40, index 0 sits at y 160 and index 1 at 120, counting
    // down from the top.
    return Vec2(0, getContentSize().height - layout_.start(idx) - layout_.extent(idx));
}

void TableView::placeCell(TableViewCell* cell, unsigned idx) {
    cell->setIdx(static_cast<int>(idx));
    cell->ignoreAnchorPointForPosition(false);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getContentSize() == Size() && source_) cell->setContentSize(source_->tableCellSizeForIndex(this, idx));
    if (cell->getParent() != container_) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        container_->addChild(cell);
    }
    // A cell the source returns twice is retained once, to match the one release its entry gets.
    if (std::find(used_.begin(), used_.end(), cell) == used_.end()) {
        cell->retain();
        used_.push_back(cell);
    }
}

void TableView::freeCell(TableViewCell* cell) {
    auto it = std::find(used_.begin(), used_.end(), cell);
    if (it == used_.end()) return;
    used_.erase(it);   // its reference moves to the free list
    // A recycled cell must not receive the tap of a touch that began on its former row.
    if (touchedCell_ == cell) touchedCell_ = nullptr;
    cell->removeFromParentAndCleanup(true);
    cell->reset();
    freed_.push_back(cell);
}

TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    TableViewCell* c = freed_.front();
    freed_.erase(freed_.begin());
    c->autorelease();   // hands the free list's reference to the caller
    return c;
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    for (auto* c : used_)
        if (c->getIdx() == static_cast<int>(idx)) return c;
    return nullptr;
}

void TableView::layoutCells() {
    // The source may scroll the table while it makes a cell; a nested pass would change used_ and
    // freed_ under the loops below.
    if (laying_ || !container_) return;
    laying_ = true;
    Vec2 o = getContentOffset();
    float from, to;
    if (!vertical()) {
        from = -o.x;
        to = -o.x + viewSize_.width;
    } else if (fill_ == VerticalFill::BottomUp) {
        from = -o.y;
        to = -o.y + viewSize_.height;
    } else {
        float h = getContentSize().height;
        // These distances run from the top edge: container 500, view 200, offset -300 gives the
        // band 0 to 200, and offset 0 gives 300 to 500.
        from = h + o.y - viewSize_.height;
        to = h + o.y;
    }
    long first, last;
    layout_.range(from, to, first, last);
    // Hand back the cells that left the band first, so the data source can reuse them.
    std::vector<TableViewCell*> leaving;
    for (auto* c : used_)
        if (c->getIdx() < first || c->getIdx() > last || c->getIdx() >= static_cast<long>(layout_.count()))
            leaving.push_back(c);
    for (auto* c : leaving) freeCell(c);
    for (long i = first; i <= last && source_; ++i) {
        if (cellAtIndex(static_cast<unsigned>(i))) continue;
        TableViewCell* cell = source_->tableCellAtIndex(this, static_cast<unsigned>(i));
        if (!cell) continue;
        auto f = std::find(freed_.begin(), freed_.end(), cell);
        if (f != freed_.end()) {   // taken back without dequeueCell
            // Left on the free list, the cell could be dequeued for another row while it is shown;
            // autorelease gives up the list's reference after placeCell has taken its own.
            freed_.erase(f);
            cell->autorelease();
        }
        placeCell(cell, static_cast<unsigned>(i));
    }
    laying_ = false;
}

void TableView::reloadData(bool keepOffset) {
    std::vector<TableViewCell*> all = used_;
    for (auto* c : all) freeCell(c);
    recomputeLayout();
    // Clamped against the sizes just read, since the list may be shorter now. Without keepOffset a
    // vertical table starts at its top: content 500 in a view of 200 gives -300.
    Vec2 offset = keepOffset ? clampOffset(getContentOffset(), 0)
                             : (vertical() ? Vec2(0, minContainerOffset().y) : Vec2(0, 0));
    animating_ = false;
    velocity_ = Vec2();
    // Set directly rather than by moveContainerTo, whose didScroll would lay out the cells a
    // second time.
    if (container_) container_->setPosition(offset);
    layoutCells();
    ScrollView::didScroll();
}

void TableView::updateCellAtIndex(unsigned idx) {
    if (!source_ || idx >= layout_.count()) return;
    TableViewCell* old = cellAtIndex(idx);
    if (!old) return;
    // Freed before the source is asked, so dequeueCell can hand the same cell back. The row's
    // extent is not read again; a changed size needs reloadData.
    freeCell(old);
    TableViewCell* cell = source_->tableCellAtIndex(this, idx);
    if (!cell) return;
    auto f = std::find(freed_.begin(), freed_.end(), cell);
    if (f != freed_.end()) {
        freed_.erase(f);
        cell->autorelease();
    }
    placeCell(cell, idx);
}

void TableView::didScroll() {
    layoutCells();
    ScrollView::didScroll();
}

TableViewCell* TableView::cellAtWorldPoint(const Vec2& world) const {
    for (auto* c : used_) {
        Vec2 local = c->convertToNodeSpace(world);
        const Size& s = c->getContentSize();
        // Edges are inclusive, so a point on the border of two cells goes to the one earlier in
        // used_.
        if (local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height) return c;
    }
    return nullptr;
}

bool TableView::touchBegan(Touch* touch) {
    if (!ScrollView::touchBegan(touch)) return false;
    touchedCell_ = cellAtWorldPoint(touch->getLocation());
    if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellHighlight(this, touchedCell_);
    return true;
}

void TableView::touchMoved(Touch* touch) {
    ScrollView::touchMoved(touch);
    // The move that crosses the threshold does not scroll yet, so the cell is still in place to
    // lose its highlight; with touchedCell_ null this happens once per touch.
    if (touchMoved_ && touchedCell_) {
        TableViewCell* c = touchedCell_;
        touchedCell_ = nullptr;
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, c);
    }
}

void TableView::touchEnded(Touch* touch) {
    if (touch != touch_) return;
    TableViewCell* cell = touchedCell_;
    touchedCell_ = nullptr;
    bool tap = !touchMoved_;
    ScrollView::touchEnded(touch);
    if (!cell) return;
    RefPtr<TableViewCell> keep(cell);   // the delegate may reload the table
    if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell);
    // The unhighlight callback may have reloaded the table, so the tap counts only if the cell
    // still shows its index.
    if (!tap || cellAtIndex(static_cast<unsigned>(std::max(0, cell->getIdx()))) != cell) return;
    Vec2 local = cell->convertToNodeSpace(touch->getLocation());
    if (touchTest_ && !touchTest_(cell, local)) return;
    // Within the drag threshold the finger can still slip onto a neighbour, which is no tap.
    if (!touchTest_ && cellAtWorldPoint(touch->getLocation()) != cell) return;
    if (tableDelegate_) tableDelegate_->tableCellTouched(this, cell);
}

void TableView::touchCancelled(Touch* touch) {
    if (touch != touch_) return;
    TableViewCell* cell = touchedCell_;
    touchedCell_ = nullptr;
    ScrollView::touchCancelled(touch);
    // A cancelled touch ends the highlight but never reports a tap.
    if (cell && tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell);
}

}  // namespace engine
