#pragma once
// Stand-in until pet summoning is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class PetCallLayer : public StandInWindow {
public:
    static PetCallLayer* create();
    bool init() override { return initStandIn("PetCallLayer"); }
    const char* typeName() const override { return "PetCallLayer"; }
};
