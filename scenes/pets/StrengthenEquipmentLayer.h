#pragma once
// Stand-in until the pets and equipment screens are built: an empty window the hint dialog opens.
#include "ui/TouchDispatcherLayer.h"

class StrengthenEquipmentLayer : public TouchDispatcherLayer {
public:
    static StrengthenEquipmentLayer* create();
    bool init() override { return TouchDispatcherLayer::Init(true, true, 0); }
    const char* typeName() const override { return "StrengthenEquipmentLayer"; }
};
