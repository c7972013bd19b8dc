/*
 * Shows a rectangle of a texture as a node, with trimmed and rotated atlas frames, flipping,
 * tinting and an optional shader program. The create functions lead through the init overloads to
 * the one taking texture, rectangle and rotation, and setTextureRect derives the content size and
 * the picture's place within it. draw fills a quad from that state and passes it to the renderer,
 * while alphaAtPoint uses the same texture mapping to look up one pixel. The sprite holds
 * references to its texture and program, which the setters exchange and the destructor releases.
 */
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ShaderCache.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

// Maps a place in the picture, fx and fy from 0 to 1 with fy upward, to texture coordinates with v
// downward. For origin (10,20) and size 30 by 40 in a texture of 100 by 100, the bottom left
// corner gives u 0.1 and v 0.6.
void TextureRegion::uv(float fx, float fy, float& u, float& v) const {
    if (!rotated) {
        u = (rect.origin.x + fx * rect.size.width) / texW;
        v = (rect.origin.y + (1 - fy) * rect.size.height) / texH;
    } else {
        // Stored turned clockwise: the picture's left edge runs along the region's top.
        u = (rect.origin.x + fy * rect.size.height) / texW;
        // The rectangle keeps its unturned size, so width and height trade places: 30 by 40 covers
        // 40 across and 30 down. The bottom left corner from the example above now gives u 0.1 and
        // v 0.2.
        v = (rect.origin.y + fx * rect.size.width) / texH;
    }
}

namespace {
float contentScale() {
    float s = Director::instance().getContentScaleFactor();
    return s > 0 ? s : 1;
}
}  // namespace

Sprite* Sprite::create() { return createWith<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    return createWithInit<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createWithInit<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWithInit<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createWithInit<Sprite>([&](Sprite* s) {
        return rotated ? s->initWithTexture(texture, rect, true) : s->initWithTexture(texture, rect);
    });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWithInit<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithInit<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

// A null texture is accepted on this path and gives a sprite that draws nothing, whereas
// initWithTexture with a texture alone refuses null.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    Size s = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, s.width, s.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    flipX_ = flipY_ = false;
    // Must be reset before setTextureRect, which adds it to the picture's position.
    frameOffset_ = Vec2();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) {
        log("sprite: picture \"%s\" missing", file.c_str());
        return false;
    }
    return initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) {
        log("sprite: picture \"%s\" missing", file.c_str());
        return false;
    }
    return initWithTexture(t, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect())) return false;
    // Runs after the init, which clears the frame offset and assumes an unrotated, untrimmed
    // rectangle; this call puts in the frame's real values.
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        log("sprite: frame \"%s\" missing", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
    if (program_) program_->release();
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void Sprite::setTextureRect(const Rect& rect) {
    // A plain rectangle has no trimmed border, so the offset of an earlier frame must not shift
    // it.
    frameOffset_ = Vec2();
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    // Centres the trimmed picture in the untrimmed area and adds the frame offset. With widths 100
    // and 60 and an offset of 5, the left edge lies at 20 + 5 = 25; flipped in x it lies at 100 -
    // 25 - 60 = 15.
    unflippedOffset_ = Vec2(frameOffset_.x + (untrimmedSize.width - rect.size.width) / 2,
                            frameOffset_.y + (untrimmedSize.height - rect.size.height) / 2);
    offsetPosition_ = unflippedOffset_;
    if (flipX_) offsetPosition_.x = untrimmedSize.width - unflippedOffset_.x - rect.size.width;
    if (flipY_) offsetPosition_.y = untrimmedSize.height - unflippedOffset_.y - rect.size.height;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Stored first, because setTextureRect reads it.
    frameOffset_ = frame->getOffset();
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Offset, rotation and original size are not compared, so frames that differ only in those
    // count as the same.
    return frame && frame->getTexture() == texture_ && frame->getRect() == rect_;
}

SpriteFrame* Sprite::displayFrame() const {
    // frameOffset_ is kept free of flipping, so the frame describes the unflipped picture.
    return SpriteFrame::createWithTexture(texture_, rect_, rectRotated_, frameOffset_, getContentSize());
}

void Sprite::setFlipX(bool f) {
    if (f == flipX_) return;
    flipX_ = f;
    // Recomputes the offset, since a mirrored trimmed picture sits at the opposite side of its
    // area. The mirroring of the pixels happens in buildQuad.
    setTextureRect(rect_, rectRotated_, getContentSize());
}

void Sprite::setFlipY(bool f) {
    if (f == flipY_) return;
    flipY_ = f;
    setTextureRect(rect_, rectRotated_, getContentSize());
}

void Sprite::setShaderProgram(ShaderProgram* program) {
    // There is no test for the same program, so retaining must come first: releasing first could
    // destroy the object about to be stored.
    if (program) program->retain();
    if (program_) program_->release();
    program_ = program;
}

bool Sprite::setShaderProgram(const std::string& name) {
    ShaderProgram* p = ShaderCache::instance().programForKey(name);
    if (!p) {
        log("shader program \"%s\" unknown", name.c_str());
        return false;
    }
    setShaderProgram(p);
    return true;
}

BlendFunc Sprite::getBlendFunc() const {
    // A blend set explicitly wins; otherwise it follows whether the texture's alpha is
    // premultiplied.
    if (blendSet_) return blend_;
    return texture_ && texture_->hasPremultipliedAlpha() ? BlendFunc::premultiplied() : BlendFunc::alpha();
}

TextureRegion Sprite::region() const {
    TextureRegion r;
    float s = contentScale();
    if (texture_) {
        // At least 1, because uv divides by it.
        r.texW = float(std::max(1, texture_->pixelsWide()));
        r.texH = float(std::max(1, texture_->pixelsHigh()));
    }
    // rect_ is in points and the texture size in pixels: at scale 2, an x of 10 becomes 20.
    r.rect = Rect(rect_.origin.x * s, rect_.origin.y * s, rect_.size.width * s, rect_.size.height * s);
    r.rotated = rectRotated_;
    return r;
}

Color4B Sprite::quadColor() const {
    const Color3B& c = getDisplayedColor();
    uint8_t a = getDisplayedOpacity();
    // With premultiplied pixels the tint must be scaled by opacity too: red 200 at opacity 128
    // becomes 100.
    if (texture_ && texture_->hasPremultipliedAlpha())
        return Color4B(uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), a);
    return Color4B(c.r, c.g, c.b, a);
}

void Sprite::buildQuad(Vertex q[4]) const {
    float x0 = offsetPosition_.x, y0 = offsetPosition_.y;
    float x1 = x0 + rect_.size.width, y1 = y0 + rect_.size.height;
    TextureRegion reg = region();
    // Corner order is bottom left, bottom right, top left, top right, as Renderer::drawQuad needs.
    const float fx[4] = {0, 1, 0, 1}, fy[4] = {0, 0, 1, 1};
    const float px[4] = {x0, x1, x0, x1}, py[4] = {y0, y0, y1, y1};
    Color4B color = quadColor();
    for (int i = 0; i < 4; ++i) {
        // Flipping swaps only the texture coordinates; the positions already include the shifted
        // offset.
        float ffx = flipX_ ? 1 - fx[i] : fx[i];
        float ffy = flipY_ ? 1 - fy[i] : fy[i];
        q[i].x = px[i];
        q[i].y = py[i];
        q[i].color = color;
        reg.uv(ffx, ffy, q[i].u, q[i].v);
    }
}

uint8_t Sprite::alphaAtPoint(const Vec2& local) const {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return 0;
    float fx = (local.x - offsetPosition_.x) / rect_.size.width;
    float fy = (local.y - offsetPosition_.y) / rect_.size.height;
    // The trimmed border around the picture counts as transparent.
    if (fx < 0 || fx > 1 || fy < 0 || fy > 1) return 0;
    if (flipX_) fx = 1 - fx;
    if (flipY_) fy = 1 - fy;
    float u, v;
    TextureRegion reg = region();
    reg.uv(fx, fy, u, v);
    // At the far edge u is 1, which would give column 64 in a texture 64 wide; the limit makes it
    // 63.
    int x = std::min(texture_->pixelsWide() - 1, int(std::floor(u * texture_->pixelsWide())));
    int y = std::min(texture_->pixelsHigh() - 1, int(std::floor(v * texture_->pixelsHigh())));
    return texture_->alphaAt(x, y);
}

void Sprite::draw(Renderer& r) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    Vertex q[4];
    buildQuad(q);
    DrawState st;
    st.texture = texture_;
    st.program = program_;
    st.blend = getBlendFunc();
    r.drawQuad(st, nodeToWorldTransform(), q);
}

// Gives the bounds of the picture without its trimmed border; world is left untouched on false.
bool Sprite::drawnArea(Rect& world) const {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return false;
    const Rect drawn(offsetPosition_.x, offsetPosition_.y, rect_.size.width, rect_.size.height);
    world = nodeToWorldTransform().apply(drawn);
    return true;
}

bool Sprite::paintsOpaque() const {
    if (!texture_ || quadColor().a != 255) return false;
    // No program counts as the default one. Other kinds are refused, as their output is not known
    // to cover fully.
    if (program_ && program_->kind() != ShaderProgram::Kind::Default && program_->kind() != ShaderProgram::Kind::Plain)
        return false;
    const BlendFunc b = getBlendFunc();
    // At alpha 1 these factors become one for the source and zero for the destination, so the old
    // pixel is replaced entirely.
    if (b.dst != kBlendOneMinusSrcAlpha || (b.src != kBlendSrcAlpha && b.src != kBlendOne)) return false;
    // A tilted picture does not fill the upright rectangle that drawnArea reports.
    if (!isAxisAligned(nodeToWorldTransform())) return false;
    // The whole picture: filtering at the rectangle's edges may reach the pixels around it.
    return texture_->isOpaque();
}

}  // namespace engine
