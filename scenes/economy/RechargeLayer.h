#pragma once
// Stand-in until the recharge packages is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class RechargeLayer : public StandInWindow {
public:
    static RechargeLayer* create();
    bool init() override { return initStandIn("RechargeLayer"); }
    const char* typeName() const override { return "RechargeLayer"; }
};
