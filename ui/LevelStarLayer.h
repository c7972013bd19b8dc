#pragma once
// The star-count badge of a chapter: icon on a border, "got/total" after a star on a plate below.
#include <string>

#include "engine/Sprite.h"

class LevelStarLayer : public engine::Sprite {
public:
    static LevelStarLayer* Create(std::string iconFile, int got, int total);
    bool init() override { return engine::Sprite::init(); }
    bool init(std::string iconFile, int got, int total);
    const char* typeName() const override { return "LevelStarLayer"; }
};
