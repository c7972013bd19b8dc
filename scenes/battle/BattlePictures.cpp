/*
 * Turns a bare name into a sprite: from the frame cache, else from the icon sheet whose name list
 * holds it, else from a file.
 */
#include "scenes/battle/BattlePictures.h"

#include "data/DataDispatcher.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace battlepics {

engine::Sprite* picture(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& frames = engine::SpriteFrameCache::instance();
    if (!frames.spriteFrameByName(name)) {
        for (const auto& [sheet, names] : dataDispatcher.iconFrameIndex)
            if (names.count(name)) {
                frames.addSpriteFramesWithFile(sheet + ".plist", sheet + ".png");
                break;
            }
    }
    // Asked again, because the sheet may not have supplied the frame.
    if (frames.spriteFrameByName(name)) return engine::Sprite::createWithSpriteFrameName(name);
    return engine::Sprite::create(name);
}

}  // namespace battlepics
