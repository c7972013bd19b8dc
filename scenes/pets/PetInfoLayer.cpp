#include "scenes/pets/PetInfoLayer.h"

PetInfoLayer* PetInfoLayer::create() { return engine::createWith<PetInfoLayer>(); }
