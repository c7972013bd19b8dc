#pragma once
// Stand-in until the first-recharge reward is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class FirstRewardLayer : public StandInWindow {
public:
    static FirstRewardLayer* create();
    bool init() override { return initStandIn("FirstRewardLayer"); }
    const char* typeName() const override { return "FirstRewardLayer"; }
};
