// The player's state and the configuration tables, built before the server link and destroyed
// after it (the priorities order them across translation units). Their destructors touch no
// engine cache.
#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"

UserLocalData userLocalData __attribute__((init_priority(1001)));
DataDispatcher dataDispatcher __attribute__((init_priority(1002)));
