/*
 * Builds item icons and switches existing ones between an item and the empty frame, with a null
 * row standing for an empty place throughout.
 */
#include "scenes/pets/ItemIcons.h"

#include <algorithm>

#include "ui/GraySprite.h"
#include "util/ResourcePaths.h"

namespace itemicons {

// The clamp keeps the casts to QualityType and to a border type within 1 to 5: a Quality of 0
// becomes 1, 9 becomes 5, and a null row counts as 1.
QualityType qualityOf(const tagItemData* row) {
    return static_cast<QualityType>(row ? std::clamp(row->Quality, 1, 5) : 1);
}

ItemLayer* create(const tagItemData* row) {
    if (!row) return createEmpty();
    ItemLayer* icon = ItemLayer::Create(row->Icon, ItemTypeQualityBorder, ItemBackgroundNormal,
                                        static_cast<ITEMBORDERTYPE>(qualityOf(row)));
    if (icon) icon->setQuality(qualityOf(row));
    return icon;
}

ItemLayer* createEmpty() {
    ItemLayer* icon = ItemLayer::Create(res::frame_itemIcon10frameProp1_png, ItemBackgroundNormal, ItemBorder1);
    showEmpty(icon);
    return icon;
}

void show(ItemLayer* icon, const tagItemData* row) {
    if (!icon) return;
    if (!row) return showEmpty(icon);
    icon->setFrontBg(row->Icon);
    icon->setQuality(qualityOf(row));
}

void showEmpty(ItemLayer* icon) {
    // createEmpty passes its result on unchecked, so a failed creation arrives here as null.
    if (!icon) return;
    icon->setFrontBg(res::frame_itemIcon10frameProp1_png);
    icon->showQuality(false);
    // The border is the frame; a picture of the same frame under it would only be covered.
    if (GraySprite* picture = icon->picture()) picture->setVisible(false);
}

}  // namespace itemicons
