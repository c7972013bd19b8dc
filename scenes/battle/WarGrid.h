#pragma once
// The battlefield's invisible grid: columns by rows of cells centred 120 units below the
// window's middle. It draws nothing; the battle asks it where a cell lies. Coordinates are
// screen coordinates, y growing downwards from the window's top edge.
#include "engine/Sprite.h"

class WarGrid : public engine::Sprite {
public:
    static constexpr float kCentreDrop = 120;

    static WarGrid* create(const engine::Size& gridSize, const engine::Size& cellSize);
    bool initGrid(const engine::Size& gridSize, const engine::Size& cellSize);
    const char* typeName() const override { return "WarGrid"; }

    const engine::Size& gridSize() const { return gridSize_; }
    const engine::Size& cellSize() const { return cellSize_; }
    const engine::Size& windowSize() const { return winSize_; }
    const engine::Vec2& centre() const { return centre_; }
    const engine::Vec2& topLeft() const { return topLeft_; }
    bool isDebug() const { return debug_; }

private:
    engine::Size gridSize_;
    engine::Size cellSize_;
    engine::Size winSize_;
    engine::Vec2 centre_;
    engine::Vec2 topLeft_;
    bool debug_ = false;
};
