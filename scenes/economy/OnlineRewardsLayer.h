#pragma once
// Stand-in until the online reward is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class OnlineRewardsLayer : public StandInWindow {
public:
    static OnlineRewardsLayer* create();
    bool init() override { return initStandIn("OnlineRewardsLayer"); }
    const char* typeName() const override { return "OnlineRewardsLayer"; }
};
