#include "scenes/economy/FirstRewardLayer.h"

FirstRewardLayer* FirstRewardLayer::create() { return engine::createWith<FirstRewardLayer>(); }
