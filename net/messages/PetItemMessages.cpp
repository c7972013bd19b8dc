#include "net/NetDispatcher.h"

void registerPetItemMessages(NetDispatcher& net) { (void)net; }
