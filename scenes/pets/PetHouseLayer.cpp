#include "scenes/pets/PetHouseLayer.h"

PetHouseLayer* PetHouseLayer::create() { return engine::createWith<PetHouseLayer>(); }
