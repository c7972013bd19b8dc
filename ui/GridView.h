#pragma once
// A grid of equal cells in a scroll view that scrolls one way. Only the rows (columns) near the
// visible band exist as cell layers; the owner fills each new cell through ActiveAtIndex.
// Reports a tap on a cell and a drag that leaves a cell across the scroll direction.
#include <list>

#include "engine/Layer.h"
#include "engine/ScrollView.h"

class GridViewDelgate {
public:
    virtual ~GridViewDelgate() = default;
    virtual void ActiveAtIndex(void* grid, engine::Layer* cell, int index) {}   // fill a new cell
    virtual void DragAtIndex(void* grid, engine::Layer* cell, int index) {}     // left the cell sideways
    virtual void TouchAtIndex(void* grid, engine::Layer* cell, int index) {}    // a tap
};

struct tagGridLayer {
    int16_t index = 0;
    int16_t column = 0;
    int16_t row = 0;
    engine::Layer* layer = nullptr;
};

class GridView : public engine::LayerColor, public engine::ScrollViewDelegate, public GridViewDelgate {
public:
    static constexpr float kDragThreshold = 20;   // units across the scroll direction; also the tap limit

    static GridView* create();
    bool init() override;
    const char* typeName() const override { return "GridView"; }

    void SetGrid(const engine::Size& gridSize, float spacing, const engine::Size& cellSize, const engine::Size& viewSize,
                 int cellTag, engine::ScrollDirection direction);
    void SetGrid(const engine::Size& gridSize, float spacing, const engine::Size& cellSize, const engine::Size& viewSize,
                 engine::ScrollDirection direction) {
        SetGrid(gridSize, spacing, cellSize, viewSize, 0, direction);
    }
    void SetDelegate(GridViewDelgate* d) { delegate_ = d; }
    void SetIsDrag(bool dragOut) { dragOutMode_ = dragOut; }
    void SetViewTouchEnabled(bool on);
    void SetEnabled(bool on);

    void ReloadData();
    void Reload();
    void ResizeGrid(const engine::Size& gridSize);
    engine::Layer* GetCellLayer(const engine::Vec2& columnRow) const;
    engine::Vec2 GetContentOffset() const;
    void SetContentOffset(const engine::Vec2& offset, bool animated);
    int GetTouchGridIndex(engine::Touch* touch, engine::Layer** cell);

    // Touch and scroll view.
    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView*) override {}

    // For owners and tests.
    engine::ScrollView* scrollView() const { return scrollView_; }
    engine::Node* container() const { return container_; }
    int firstBand() const { return first_; }
    int lastBand() const { return last_; }
    const std::list<tagGridLayer>& cells() const { return cells_; }
    bool isDragging() const { return dragging_; }
    int cellCount() const { return cellCount_; }

private:
    bool vertical() const { return direction_ == engine::ScrollDirection::Vertical; }
    engine::Size containerSizeFor(const engine::Size& grid) const;
    void removeAllCells();

    int touchedIndex_ = -1;
    bool dragging_ = false;
    bool dragOutMode_ = false;
    bool viewTouchEnabled_ = true;
    engine::Vec2 savedOffset_;
    engine::Layer* touchedCell_ = nullptr;
    int cellTag_ = 0;
    GridViewDelgate* delegate_ = nullptr;
    engine::ScrollView* scrollView_ = nullptr;
    engine::LayerColor* container_ = nullptr;
    int first_ = -1, last_ = -1;
    int cellCount_ = 0;
    float spacing_ = 0;
    engine::Vec2 touchDown_;
    engine::Size gridSize_;   // columns, rows
    engine::Size cellSize_;
    engine::Size viewSize_;
    std::list<tagGridLayer> cells_;
    engine::ScrollDirection direction_ = engine::ScrollDirection::Vertical;
};
