#pragma once
// Stand-in until the pets screens are built: the pet house window the hint dialog opens, naming
// itself; it closes on its close button, a tap outside and the back key.
#include "ui/StandInWindow.h"

class PetHouseLayer : public StandInWindow {
public:
    static PetHouseLayer* create();
    // Opened on one of its pages (the battle result opens the first).
    static PetHouseLayer* createWithIdx(int page);
    bool init() override { return initStandIn("PetHouseLayer"); }
    const char* typeName() const override { return "PetHouseLayer"; }
};
