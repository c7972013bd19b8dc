#pragma once
// Stand-in until the formation editor is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class FormationLayer : public StandInWindow {
public:
    static FormationLayer* create();
    bool init() override { return initStandIn("FormationLayer"); }
    const char* typeName() const override { return "FormationLayer"; }
};
