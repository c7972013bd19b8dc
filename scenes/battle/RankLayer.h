#pragma once
// Stand-in until the rankings is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class RankLayer : public StandInWindow {
public:
    static RankLayer* create();
    bool init() override { return initStandIn("RankLayer"); }
    const char* typeName() const override { return "RankLayer"; }
};
