#include "scenes/economy/FortuneCatLayer.h"

FortuneCatLayer* FortuneCatLayer::create() { return engine::createWith<FortuneCatLayer>(); }
