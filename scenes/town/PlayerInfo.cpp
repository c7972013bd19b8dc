#include "scenes/town/PlayerInfo.h"

PlayerInfo* PlayerInfo::create() { return engine::createWith<PlayerInfo>(); }
