#include "scenes/pets/FormationLayer.h"

FormationLayer* FormationLayer::create() { return engine::createWith<FormationLayer>(); }
