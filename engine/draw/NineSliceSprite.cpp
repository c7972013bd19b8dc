/*
 * Stretches a picture to the node's content size while its corners keep their own size. The
 * factories lead to initWithSpriteFrame, which retains the frame and records its size as the
 * unstretched original. Drawing cuts that original into three columns and three rows at the cap
 * insets, places the cuts in the current content size and submits the resulting cells in one
 * triangle list.
 */
#include "engine/NineSliceSprite.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

NineSliceSprite* NineSliceSprite::create(const std::string& file) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) {
        log("nine-slice picture \"%s\" missing", file.c_str());
        return nullptr;
    }
    Size s = t->getContentSize();
    // The empty insets make draw divide the picture into thirds.
    return createWithSpriteFrame(SpriteFrame::createWithTexture(t, Rect(0, 0, s.width, s.height)), Rect());
}

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) {
        log("nine-slice picture \"%s\" missing", file.c_str());
        return nullptr;
    }
    Rect r = rect;
    // A rectangle without area selects the whole texture.
    if (r.size.width <= 0 || r.size.height <= 0) {
        Size s = t->getContentSize();
        r = Rect(0, 0, s.width, s.height);
    }
    return createWithSpriteFrame(SpriteFrame::createWithTexture(t, r), capInsets);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createWithInit<NineSliceSprite>(
        [&](NineSliceSprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!f) {
        log("nine-slice frame \"%s\" missing", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(f, capInsets);
}

bool NineSliceSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    insets_ = capInsets;
    // Has to come before setContentSize, since it fills original_. Swapping the frame later leaves
    // the content size alone, so a stretched node keeps its size.
    setSpriteFrame(frame);
    setContentSize(original_);
    return true;
}

NineSliceSprite::~NineSliceSprite() {
    if (frame_) frame_->release();
}

void NineSliceSprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Retaining first keeps the frame alive when the same one is set again and this node holds its
    // last reference.
    frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    original_ = frame->getRect().size;
}

void NineSliceSprite::draw(Renderer& r) {
    if (!frame_ || !frame_->getTexture()) return;
    Texture2D* tex = frame_->getTexture();
    float scale = Director::instance().getContentScaleFactor();
    if (scale <= 0) scale = 1;
    TextureRegion reg;
    reg.texW = float(std::max(1, tex->pixelsWide()));
    reg.texH = float(std::max(1, tex->pixelsHigh()));
    reg.rect = frame_->getRectInPixels();
    reg.rotated = frame_->isRotated();
    float W = original_.width, H = original_.height;
    if (W <= 0 || H <= 0) return;
    Rect in = insets_;
    // Insets without a centre area fall back to thirds: a 90 x 60 picture gets a centre of 30 x 20
    // at (30, 20).
    if (in.size.width <= 0 || in.size.height <= 0) in = Rect(W / 3, H / 3, W / 3, H / 3);
    // Source columns and rows as fractions of the picture (fy from the bottom).
    float sx[4] = {0, in.minX() / W, in.maxX() / W, 1};
    // Insets count down from the top while these fractions count up from the bottom, hence the
    // swap of maxY and minY. With H = 60 and insets from y 10 to 40, the cuts are at 0, 1/3, 5/6
    // and 1.
    float sy[4] = {0, 1 - in.maxY() / H, 1 - in.minY() / H, 1};
    const Size& size = getContentSize();
    float left = in.minX(), right = W - in.maxX(), bottom = H - in.maxY(), top = in.minY();
    // Corners shrink together when the size is smaller than the two caps.
    float kx = left + right > size.width && left + right > 0 ? size.width / (left + right) : 1;
    float ky = bottom + top > size.height && bottom + top > 0 ? size.height / (bottom + top) : 1;
    // With caps of 30 on both sides and a width of 40, kx is 2/3 and the columns fall at 0, 20,
    // 20, 40: the caps meet and the middle has no width.
    float dx[4] = {0, left * kx, size.width - right * kx, size.width};
    float dy[4] = {0, bottom * ky, size.height - top * ky, size.height};
    const Color3B& c = getDisplayedColor();
    uint8_t a = getDisplayedOpacity();
    bool pre = tex->hasPremultipliedAlpha();
    // Premultiplied textures need the tint scaled by opacity too, to match their blend function:
    // red 200 at opacity 128 becomes 100.
    Color4B color = pre ? Color4B(uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), a)
                        : Color4B(c.r, c.g, c.b, a);
    std::vector<Vertex> tris;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Drops cells without area, such as the middle column when the caps meet.
            if (dx[i + 1] <= dx[i] || dy[j + 1] <= dy[j]) continue;
            Vertex v[4];
            // Corners run bottom-left, bottom-right, top-left, top-right. The two triangles below
            // share the edge between corners 1 and 2.
            const int ci[4] = {i, i + 1, i, i + 1}, cj[4] = {j, j, j + 1, j + 1};
            for (int k = 0; k < 4; ++k) {
                v[k].x = dx[ci[k]];
                v[k].y = dy[cj[k]];
                v[k].color = color;
                reg.uv(sx[ci[k]], sy[cj[k]], v[k].u, v[k].v);
            }
            tris.insert(tris.end(), {v[0], v[1], v[2], v[2], v[1], v[3]});
        }
    }
    DrawState st;
    st.texture = tex;
    st.blend = pre ? BlendFunc::premultiplied() : BlendFunc::alpha();
    r.drawTriangles(st, nodeToWorldTransform(), tris.data(), tris.size());
}

}  // namespace engine
