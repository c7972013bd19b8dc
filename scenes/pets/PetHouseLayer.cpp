#include "scenes/pets/PetHouseLayer.h"

PetHouseLayer* PetHouseLayer::create() { return engine::createWith<PetHouseLayer>(); }

PetHouseLayer* PetHouseLayer::createWithIdx(int tab) { return engine::createWith<PetHouseLayer>(tab); }
