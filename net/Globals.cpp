// The server link, built after the player's state and the tables it fills (their priorities are
// 1001 and 1002) and destroyed before them.
#include "net/NetDispatcher.h"

NetDispatcher netDispatcher __attribute__((init_priority(1003)));   // starts the socket thread
