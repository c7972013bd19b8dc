#pragma once
// Stand-in until the shop is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class TMallLayer : public StandInWindow {
public:
    static TMallLayer* create();
    bool init() override { return initStandIn("TMallLayer"); }
    const char* typeName() const override { return "TMallLayer"; }
};
