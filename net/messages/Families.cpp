// The reply handlers of every message family. A family's file defines its
// register function; one line here adds it to every dispatcher.
#include "net/NetDispatcher.h"

void registerReplyFamilies(ReplyTable& table) {
    (void)table;
}
