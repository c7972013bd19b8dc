/*
 * Gives DialogLayer functions that call the screens' own create functions, so registering builds
 * no screen; that happens only when a factory is called.
 */
#include "app/ScreenFactories.h"

#include "scenes/pets/KnapsackLayer.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "ui/DialogLayer.h"

void registerScreenFactories() {
    DialogLayer::setScreenFactory(DialogPetHouseFull, [] { return PetHouseLayer::create(); });
    DialogLayer::setScreenFactory(DialogEquipmentFull, [] { return StrengthenEquipmentLayer::create(); });
    DialogLayer::setScreenFactory(DialogKnapsackFull, [] { return KnapsackLayer::Create(0); });
}
