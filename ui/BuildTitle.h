#pragma once
// The name plate of a hub building: a plate frame with an optional centred frame on it.
#include <string>

#include "engine/Sprite.h"

class BuildTitle : public engine::Sprite {
public:
    static BuildTitle* Create(std::string frameName, std::string centreFrameName);
    bool init() override { return engine::Sprite::init(); }
    bool init(std::string frameName, std::string centreFrameName);
    const char* typeName() const override { return "BuildTitle"; }
};
