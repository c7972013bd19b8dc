#pragma once
// Stand-in until the player-info panel is built: a window with its name that closes on its close button,
// a touch outside it or the back key.
#include "ui/StandInWindow.h"

class PlayerInfo : public StandInWindow {
public:
    static PlayerInfo* create();
    bool init() override { return initStandIn("PlayerInfo"); }
    const char* typeName() const override { return "PlayerInfo"; }
};
