#include "ui/GraySprite.h"

using namespace engine;

GraySprite* GraySprite::create(const char* file) {
    auto* s = new GraySprite();
    if (file && s->initWithFile(file)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

GraySprite* GraySprite::createWithSpriteFrameName(const char* name) {
    auto* s = new GraySprite();
    if (name && s->initWithSpriteFrameName(name)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

GraySprite* GraySprite::createEmpty() {
    auto* s = new GraySprite();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool GraySprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return Sprite::initWithTexture(texture, rect);
}

void GraySprite::setGray(bool gray) {
    gray_ = gray;
    setShaderProgram(gray ? "grey" : "plain");
}
