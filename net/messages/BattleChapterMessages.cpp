#include "net/NetDispatcher.h"

void registerBattleChapterMessages(NetDispatcher& net) { (void)net; }
