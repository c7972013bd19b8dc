#pragma once
// Stand-in until the daily sign-in and continuous-login rewards is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class DailyRewardsLayer : public StandInWindow {
public:
    static DailyRewardsLayer* create();
    bool init() override { return initStandIn("DailyRewardsLayer"); }
    const char* typeName() const override { return "DailyRewardsLayer"; }
};
