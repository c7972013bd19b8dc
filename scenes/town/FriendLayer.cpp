#include "scenes/town/FriendLayer.h"

FriendLayer* FriendLayer::create() { return engine::createWith<FriendLayer>(); }
