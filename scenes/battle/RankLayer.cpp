#include "scenes/battle/RankLayer.h"

RankLayer* RankLayer::create() { return engine::createWith<RankLayer>(); }
