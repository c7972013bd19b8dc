#include "net/NetDispatcher.h"

void registerLoginPlayerMessages(NetDispatcher& net) { (void)net; }
