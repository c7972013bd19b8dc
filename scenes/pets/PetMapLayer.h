#pragma once
// Stand-in until the pet atlas is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class PetMapLayer : public StandInWindow {
public:
    static PetMapLayer* create();
    bool init() override { return initStandIn("PetMapLayer"); }
    const char* typeName() const override { return "PetMapLayer"; }
};
