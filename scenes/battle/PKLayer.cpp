#include "scenes/battle/PKLayer.h"

PKLayer* PKLayer::create() { return engine::createWith<PKLayer>(); }
