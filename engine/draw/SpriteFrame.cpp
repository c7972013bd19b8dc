/*
 * Describes a rectangle of a texture with its rotation flag, offset and original size, and holds a
 * counted reference to that texture. The create functions all end in initWithTexture, which stores
 * the values as given.
 */
#include "engine/SpriteFrame.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) return nullptr;
    return createWithTexture(t, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    return createWithInit<SpriteFrame>(
        [&](SpriteFrame* f) { return f->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    setTexture(texture);
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

void SpriteFrame::setTexture(Texture2D* texture) {
    // Retaining the new texture before releasing the old one keeps it alive when both are the same
    // object. Null is accepted and leaves the frame without a texture.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

Rect SpriteFrame::getRectInPixels() const {
    float s = Director::instance().getContentScaleFactor();
    // A scale of zero or less counts as 1. At scale 2, a rectangle at (10, 20) sized 30 by 40
    // becomes (20, 40) sized 60 by 80.
    if (s <= 0) s = 1;
    return Rect(rect_.origin.x * s, rect_.origin.y * s, rect_.size.width * s, rect_.size.height * s);
}

}  // namespace engine
