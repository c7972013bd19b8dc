#pragma once
// Stand-in until the arena is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class PKLayer : public StandInWindow {
public:
    static PKLayer* create();
    bool init() override { return initStandIn("PKLayer"); }
    const char* typeName() const override { return "PKLayer"; }
};
