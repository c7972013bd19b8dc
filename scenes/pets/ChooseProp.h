#pragma once
// The marker's content beside the chosen row of the equipment column (an empty layer that
// takes no touch), and the step that shows a chosen piece of equipment on the strengthening tab.
#include "engine/Layer.h"

class ChooseProp : public engine::Layer {
public:
    static constexpr float kWidth = 150;
    static constexpr float kHeight = 600;

    static int beStrengthenPropId;   // unique id of the equipment being strengthened; 0 none

    static ChooseProp* create();
    bool init() override;
    const char* typeName() const override { return "ChooseProp"; }

    // Shows the equipment of that unique id on the strengthening tab: its icon, its level and
    // attribute now and after the confirmed selection, and the swallow button's state.
    static void showStrengthenInfo(int uid);
};
