#include "scenes/pets/PetCallLayer.h"

PetCallLayer* PetCallLayer::create() { return engine::createWith<PetCallLayer>(); }
