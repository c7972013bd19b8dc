#include "scenes/economy/OnlineRewardsLayer.h"

OnlineRewardsLayer* OnlineRewardsLayer::create() { return engine::createWith<OnlineRewardsLayer>(); }
