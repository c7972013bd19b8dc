#pragma once
// Stand-in until the funds window is built: a window with its name that closes on its close
// button, a touch outside it or the back key; and the sale's tests the hub's fund button
// follows.
#include <cstdint>

#include "ui/StandInWindow.h"

class NewServerFundLayer : public StandInWindow {
public:
    static int64_t ms_llActivityEndTime;   // the end of the sale, recomputed on each query

    static NewServerFundLayer* create();
    bool init() override { return initStandIn("NewServerFundLayer"); }
    const char* typeName() const override { return "NewServerFundLayer"; }

    // Local midnight at the start of the seventh day after the server's opening day.
    static int64_t GetActivityEndTime();
    static bool IsActivityEnded();
    static bool IsBothFundBought();
    static bool CanBuy();
};
