#pragma once
// The icons of the bag and equipment screens: an item's picture in the frame of its quality, and
// the empty frame of a place that holds nothing (its back and border only).
#include "data/ConfigRecords.h"
#include "ui/ItemLayer.h"

namespace itemicons {

// The item's icon, or the empty frame without a row.
ItemLayer* create(const tagItemData* row);
ItemLayer* createEmpty();
// Turn an icon to an item or to the empty frame.
void show(ItemLayer* icon, const tagItemData* row);
void showEmpty(ItemLayer* icon);
// The item row's Quality as the icon's quality (1 to 5).
QualityType qualityOf(const tagItemData* row);

}  // namespace itemicons
