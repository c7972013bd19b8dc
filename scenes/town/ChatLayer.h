#pragma once
// Stand-in until the chat window is built: a window with its name that closes on its close
// button, a touch outside it or the back key. isShield hides world lines from the hub's
// ticker while set.
#include "ui/StandInWindow.h"

class ChatLayer : public StandInWindow {
public:
    static bool isShield;
    static ChatLayer* create();
    bool init() override { return initStandIn("ChatLayer"); }
    const char* typeName() const override { return "ChatLayer"; }
};
