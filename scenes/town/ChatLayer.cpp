#include "scenes/town/ChatLayer.h"

bool ChatLayer::isShield = false;

ChatLayer* ChatLayer::create() { return engine::createWith<ChatLayer>(); }
