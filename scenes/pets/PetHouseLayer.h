#pragma once
// Stand-in until the pets screens are built: the pet house window the hint dialog opens, naming
// itself; it closes on its close button, a tap outside and the back key.
#include "ui/StandInWindow.h"

class PetHouseLayer : public StandInWindow {
public:
    static PetHouseLayer* create();
    // Opened on a tab: 0 the pets, 1 fusion (the battle result opens the first).
    static PetHouseLayer* createWithIdx(int tab);
    bool init() override { return initStandIn("PetHouseLayer"); }
    bool init(int tab) {
        tab_ = tab;
        return initStandIn("PetHouseLayer");
    }
    int getTab() const { return tab_; }
    const char* typeName() const override { return "PetHouseLayer"; }

private:
    int tab_ = 0;
};
