// The reply handlers of every message family. A family's file defines its register
// function (void registerXxxMessages(NetDispatcher&)); one line here adds it to every
// dispatcher. Explicit calls, because a self-registering object in a static library
// would be left out of the link.
#include "net/NetDispatcher.h"

void registerReplyFamilies(NetDispatcher& net) {
    (void)net;
}
