#include "scenes/pets/PetHouseLayer.h"

PetHouseLayer* PetHouseLayer::create() { return engine::createWith<PetHouseLayer>(); }

PetHouseLayer* PetHouseLayer::createWithIdx(int) { return create(); }
