/*
 * Builds sprites from a file, a sprite frame name or nothing, and turns them grey by switching the
 * shader program, so the picture itself stays untouched.
 */
#include "ui/GraySprite.h"

using namespace engine;

GraySprite* GraySprite::create(const char* file) {
    // A null name gives null here, before it could reach initWithFile.
    if (!file) return nullptr;
    return createWithInit<GraySprite>([&](GraySprite* s) { return s->initWithFile(file); });
}

GraySprite* GraySprite::createWithSpriteFrameName(const char* name) {
    if (!name) return nullptr;
    return createWithInit<GraySprite>([&](GraySprite* s) { return s->initWithSpriteFrameName(name); });
}

GraySprite* GraySprite::createEmpty() { return createWith<GraySprite>(); }

bool GraySprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return Sprite::initWithTexture(texture, rect);
}

void GraySprite::setGray(bool gray) {
    gray_ = gray;
    setShaderProgram(gray ? "grey" : "plain");
}
