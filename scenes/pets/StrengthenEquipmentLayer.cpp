#include "scenes/pets/StrengthenEquipmentLayer.h"

StrengthenEquipmentLayer* StrengthenEquipmentLayer::create() { return engine::createWith<StrengthenEquipmentLayer>(); }
