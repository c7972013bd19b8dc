#include "scenes/economy/TMallLayer.h"

TMallLayer* TMallLayer::create() { return engine::createWith<TMallLayer>(); }
