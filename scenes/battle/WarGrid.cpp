/*
 * Works out the grid's centre and first corner once, at creation, from the window size.
 */
#include "scenes/battle/WarGrid.h"

#include "engine/Director.h"

using namespace engine;

WarGrid* WarGrid::create(const Size& gridSize, const Size& cellSize) {
    return engine::createWithInit<WarGrid>([&](WarGrid* g) { return g->initGrid(gridSize, cellSize); });
}

bool WarGrid::initGrid(const Size& gridSize, const Size& cellSize) {
    if (!Sprite::init()) return false;
    gridSize_ = gridSize;
    cellSize_ = cellSize;
    winSize_ = Director::instance().getWinSize();
    centre_ = Vec2(winSize_.width / 2, winSize_.height / 2 + kCentreDrop);
    // Half the grid back from the centre: 4 columns 100 wide start 200 to its left.
    topLeft_ = Vec2(centre_.x - gridSize.width / 2 * cellSize.width, centre_.y - gridSize.height / 2 * cellSize.height);
    setContentSize(winSize_);
    debug_ = false;
    return true;
}
