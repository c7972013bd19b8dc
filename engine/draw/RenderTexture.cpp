/*
 * Gives a scene node a texture that can be drawn into and shows it through an internal sprite.
 * begin or beginWithClear pushes the texture as the renderer's target, visitNode draws nodes into
 * it, and end pops it; drawing_ keeps pushes and pops paired.
 */
#include "engine/RenderTexture.h"

#include <cmath>

#include "engine/Director.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    return createWithInit<RenderTexture>([&](RenderTexture* rt) { return rt->initWithSize(width, height); });
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || !Node::init()) return false;
    float scale = Director::instance().getContentScaleFactor();
    if (scale <= 0) scale = 1;
    // Converts points to pixels: 100 points at scale 1.5 make 150 pixels. The minimum of 1 keeps a
    // small scale from rounding a side to zero.
    int pw = std::max(1, int(std::lround(width * scale))), ph = std::max(1, int(std::lround(height * scale)));
    texture_ = new Texture2D();
    texture_->initWithPixels(pw, ph, std::vector<uint8_t>(size_t(pw) * size_t(ph) * 4, 0), true);
    sprite_ = Sprite::createWithTexture(texture_);
    // The sprite is not added as a child, so this node holds its own reference until the
    // destructor.
    sprite_->retain();
    sprite_->setBlendFunc(BlendFunc::premultiplied());
    setContentSize(Size(float(width), float(height)));
    sprite_->setAnchorPoint(Vec2(0, 0));
    return true;
}

RenderTexture::~RenderTexture() {
    // An open pass must end before the release, because the renderer's target stack still refers
    // to the texture.
    if (drawing_) end();
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
}

Renderer& RenderTexture::renderer() const { return Director::instance().renderer(); }

void RenderTexture::begin() {
    if (drawing_) return;
    renderer().pushRenderTarget(texture_, nullptr);
    drawing_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    if (drawing_) return;
    Color4F c{r, g, b, a};
    renderer().pushRenderTarget(texture_, &c);
    drawing_ = true;
}

void RenderTexture::end() {
    if (!drawing_) return;
    renderer().popRenderTarget();
    drawing_ = false;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    bool was = drawing_;
    if (was) end();
    beginWithClear(r, g, b, a);
    end();
    // begin passes no clear colour, so the interrupted pass resumes on the freshly cleared
    // contents.
    if (was) begin();
}

void RenderTexture::visitNode(Node* node) {
    if (!node) return;
    Renderer& r = renderer();
    Node* parent = node->getParent();
    // Cancels the ancestors' transforms: under a parent at (100,0), a node at (10,0) is drawn at
    // 10 and not at 110.
    r.pushWorldAdjust(parent ? parent->nodeToWorldTransform().inverse() : Affine());
    node->visit(r);
    r.popWorldAdjust();
}

Color4B RenderTexture::readPixel(int x, int y) {
    Color4B out(0, 0, 0, 0);
    if (drawing_) {
        if (renderer().readPixel(x, y, out)) return out;
        return Color4B(0, 0, 0, 0);
    }
    // Here y counts from the bottom, while texture rows count from the top: with 64 rows, y 0
    // reads row 63.
    return texture_->pixelAt(x, texture_->pixelsHigh() - 1 - y);
}

void RenderTexture::visit(Renderer& r) {
    if (!isVisible()) return;
    // The sprite stands in this node's space.
    r.pushWorldAdjust(nodeToWorldTransform());
    sprite_->visit(r);
    r.popWorldAdjust();
    Node::visit(r);
}

}  // namespace engine
