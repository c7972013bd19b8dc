#pragma once
// Stand-in until the activity centre is built: a window with its name that closes on its close
// button, a touch outside it or the back key; and the two tests the hub's activity button
// glows by.
#include "ui/StandInWindow.h"

class ExcellentActivity : public StandInWindow {
public:
    static ExcellentActivity* create();
    bool init() override { return initStandIn("ExcellentActivity"); }
    const char* typeName() const override { return "ExcellentActivity"; }

    // A feeding window of today is open and the player has not fed in it.
    static bool CanFeed();
    // Something can be taken: feeding now. The tier rewards of the accumulating activities
    // count once the activity centre that reckons them is built.
    static bool CanWithdraw();
};
