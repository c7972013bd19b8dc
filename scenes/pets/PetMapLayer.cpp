#include "scenes/pets/PetMapLayer.h"

PetMapLayer* PetMapLayer::create() { return engine::createWith<PetMapLayer>(); }
