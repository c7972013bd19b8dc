/*
 * Makes icon cells in two steps: the icon's sheet is loaded if needed, and only then is the cell
 * created from it.
 */
#include "scenes/town/SocialIcons.h"

#include "engine/SpriteFrameCache.h"

namespace social {

void ensureIconSheet(const std::string& icon) {
    const std::string sheet = ItemLayer::getTextureName(icon);
    auto& frames = engine::SpriteFrameCache::instance();
    // A single frame stands for the whole sheet.
    if (!sheet.empty() && !frames.spriteFrameByName(sheet + "colorPropFrame1.png"))
        frames.addSpriteFramesWithFile(sheet + ".plist", sheet + ".png");
}

ItemLayer* iconCell(const std::string& icon, ITEMBACKGROUND background, ITEMBORDERTYPE border) {
    ensureIconSheet(icon);
    return ItemLayer::Create(icon, background, border);
}

}  // namespace social
