#include "ui/BuildTitle.h"

#include "engine/SpriteFrameCache.h"

using namespace engine;

BuildTitle* BuildTitle::Create(std::string frameName, std::string centreFrameName) {
    auto* w = new BuildTitle();
    if (w->init(std::move(frameName), std::move(centreFrameName))) {
        w->autorelease();
        return w;
    }
    delete w;
    return nullptr;
}

bool BuildTitle::init(std::string frameName, std::string centreFrameName) {
    if (!SpriteFrameCache::instance().spriteFrameByName(frameName)) return false;
    if (!initWithSpriteFrameName(frameName)) return false;
    if (SpriteFrameCache::instance().spriteFrameByName(centreFrameName)) {
        if (Sprite* centre = Sprite::createWithSpriteFrameName(centreFrameName)) {
            centre->setPosition(Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
            addChild(centre);
        }
    }
    return true;
}
