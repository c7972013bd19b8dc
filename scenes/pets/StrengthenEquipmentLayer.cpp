#include "scenes/pets/StrengthenEquipmentLayer.h"

StrengthenEquipmentLayer* StrengthenEquipmentLayer::create() { return engine::createWith<StrengthenEquipmentLayer>(); }

StrengthenEquipmentLayer* StrengthenEquipmentLayer::CreateToStrengthenEquipment(int tab) {
    return engine::createWith<StrengthenEquipmentLayer>(tab);
}
