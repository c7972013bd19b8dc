#include "scenes/economy/RechargeLayer.h"

RechargeLayer* RechargeLayer::create() { return engine::createWith<RechargeLayer>(); }
