#pragma once
// The orderings of the strengthening and synthesis lists (for std::sort; each is a strict weak
// order). Items without an item.csv row count as quality and level 0.
#include "data/UserRecords.h"

// Unworn before worn; then higher Quality, higher item Level, higher strengthening level; then
// the lower unique id, so equal items keep one order.
bool compEquipList(const tagUserItem& a, const tagUserItem& b);
// Higher Quality, then higher item Level.
bool compEquipChooed(const tagUserItem* a, const tagUserItem* b);
