/*
 * Builds a sprite from a cached plate frame and centres a second cached frame on it as a child.
 * The plate is required and init fails without it, while a missing centre frame just leaves the
 * plate bare.
 */
#include "ui/BuildTitle.h"

#include "engine/SpriteFrameCache.h"

using namespace engine;

BuildTitle* BuildTitle::Create(std::string frameName, std::string centreFrameName) {
    return engine::createWith<BuildTitle>(std::move(frameName), std::move(centreFrameName));
}

bool BuildTitle::init(std::string frameName, std::string centreFrameName) {
    if (!SpriteFrameCache::instance().spriteFrameByName(frameName)) return false;
    if (!initWithSpriteFrameName(frameName)) return false;
    if (SpriteFrameCache::instance().spriteFrameByName(centreFrameName)) {
        if (Sprite* centre = Sprite::createWithSpriteFrameName(centreFrameName)) {
            // A child's position counts from the plate's lower left corner, hence half the plate's
            // size.
            centre->setPosition(Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
            addChild(centre);
        }
    }
    return true;
}
