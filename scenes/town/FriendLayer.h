#pragma once
// Stand-in until the friends window is built: a window with its name that closes on its close
// button, a touch outside it or the back key. The friends window posts FRIENDREQUEST with the
// number of pending requests for the hub's badge.
#include "ui/StandInWindow.h"

class FriendLayer : public StandInWindow {
public:
    static constexpr const char* FRIENDREQUEST = "FRIENDREQUEST";
    static FriendLayer* create();
    bool init() override { return initStandIn("FriendLayer"); }
    const char* typeName() const override { return "FriendLayer"; }
};
