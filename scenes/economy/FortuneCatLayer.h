#pragma once
// Stand-in until the lucky cat window is built: a window naming itself that the task window's go buttons
// open; it closes on its close button, a tap outside and the back key.
#include "ui/StandInWindow.h"

class FortuneCatLayer : public StandInWindow {
public:
    static FortuneCatLayer* create();
    bool init() override { return initStandIn("FortuneCatLayer"); }
    const char* typeName() const override { return "FortuneCatLayer"; }
};
