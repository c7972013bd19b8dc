#pragma once
// Stand-in until the equipment screens are built: the strengthening window the hint dialog
// opens, naming itself; it closes on its close button, a tap outside and the back key.
#include "ui/StandInWindow.h"

class StrengthenEquipmentLayer : public StandInWindow {
public:
    static StrengthenEquipmentLayer* create();
    // Opened on a tab: 0 strengthening, 1 synthesis (the battle result opens the first).
    static StrengthenEquipmentLayer* CreateToStrengthenEquipment(int tab);
    bool init() override { return initStandIn("StrengthenEquipmentLayer"); }
    bool init(int tab) {
        tab_ = tab;
        return initStandIn("StrengthenEquipmentLayer");
    }
    int getTab() const { return tab_; }
    const char* typeName() const override { return "StrengthenEquipmentLayer"; }

private:
    int tab_ = 0;
};
