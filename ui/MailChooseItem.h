#pragma once
// The row of the mail list (declared with the row base in ChooseItem.h).
#include "ui/ChooseItem.h"
