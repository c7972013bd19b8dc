#include "scenes/economy/DailyRewardsLayer.h"

DailyRewardsLayer* DailyRewardsLayer::create() { return engine::createWith<DailyRewardsLayer>(); }
