#pragma once
// The band under the battle: two halves meeting at the middle of the window's bottom edge,
// where the bar stands.
#include "engine/Sprite.h"

class WarBottomBar : public engine::Sprite {
public:
    static WarBottomBar* create();
    bool init() override;
    const char* typeName() const override { return "WarBottomBar"; }
};
