// The process-wide globals, in one translation unit so that they are built in this
// order and destroyed in the reverse one. Their destructors touch no engine cache.
#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "net/NetDispatcher.h"

UserLocalData userLocalData;
DataDispatcher dataDispatcher;
NetDispatcher netDispatcher;   // starts the socket thread
