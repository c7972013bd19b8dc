// The process-wide globals, in one translation unit so that they are built in this
// order and destroyed in the reverse one.
#include "data/DataDispatcher.h"

DataDispatcher dataDispatcher;
