#pragma once
// Stand-in until the pet detail screen is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class PetInfoLayer : public StandInWindow {
public:
    static PetInfoLayer* create();
    bool init() override { return initStandIn("PetInfoLayer"); }
    const char* typeName() const override { return "PetInfoLayer"; }
};
