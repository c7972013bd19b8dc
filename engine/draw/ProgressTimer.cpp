/*
 * Shows part of a sprite according to a percentage, as a bar or a radial sweep, and provides
 * actions that animate that percentage. The sprite is retained as a source of texture, quad,
 * colour and blending, and the timer builds its own vertices from it. Both shapes are computed as
 * fractions of the content size and then mapped into the sprite's quad. The actions go through
 * setPercentage, so its clamping applies to them as well.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createWithInit<ProgressTimer>([&](ProgressTimer* p) { return p->initWithSprite(sprite); });
}

// A null sprite is accepted: the content size is then empty and draw returns early until setSprite
// supplies one.
bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // Retain comes before release so that setting the current sprite again, for instance to pick
    // up its new size, cannot destroy it.
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float p) { percentage_ = std::clamp(p, 0.f, 100.f); }

void ProgressTimer::setMidpoint(const Vec2& m) {
    midpoint_ = Vec2(std::clamp(m.x, 0.f, 1.f), std::clamp(m.y, 0.f, 1.f));
}

void ProgressTimer::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (sprite_) sprite_->setOpacity(o);
}

// draw takes its base colour from the sprite, so a colour stored on the node alone would not show.
void ProgressTimer::setColor(const Color3B& c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

// Returns the visible part of the bar in 0..1 units. With midpoint (0, 0.5), rate (1, 0) and 25
// percent, the extents are 0.25 and 1. Centring gives x from -0.125 to 0.125, which slides to
// 0..0.25, so the bar grows from the left at full height.
Rect ProgressTimer::barFraction() const {
    float alpha = percentage_ / 100.f;
    // The shown extent on each axis: the full size where the rate is 0, the percentage where it is 1.
    float ex = (1 - rate_.x) + alpha * rate_.x, ey = (1 - rate_.y) + alpha * rate_.y;
    float minX = midpoint_.x - ex / 2, maxX = midpoint_.x + ex / 2;
    float minY = midpoint_.y - ey / 2, maxY = midpoint_.y + ey / 2;
    // A range that sticks out is slid back inside, not cut, so its length still matches the
    // percentage when the midpoint is near an edge.
    if (minX < 0) { maxX -= minX; minX = 0; }
    if (maxX > 1) { minX -= maxX - 1; maxX = 1; }
    if (minY < 0) { maxY -= minY; minY = 0; }
    if (maxY > 1) { minY -= maxY - 1; maxY = 1; }
    minX = std::max(0.f, minX), minY = std::max(0.f, minY);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void ProgressTimer::draw(Renderer& r) {
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0) return;
    Vertex full[4];
    sprite_->buildQuad(full);  // bl, br, tl, tr of the sprite's picture
    Color4B color = sprite_->quadColor();
    {
        uint8_t a = getDisplayedOpacity();
        color.a = uint8_t(color.a * a / 255);
        if (sprite_->getTexture()->hasPremultipliedAlpha()) {
            color.r = uint8_t(color.r * a / 255), color.g = uint8_t(color.g * a / 255), color.b = uint8_t(color.b * a / 255);
        }
    }
    Size cs = getContentSize();
    // Fractions of the content map into the drawn quad (which may be trimmed inside it).
    float qx0 = full[0].x, qy0 = full[0].y, qx1 = full[3].x, qy1 = full[3].y;
    // Maps a content fraction to a vertex, clamped to the quad. With a content width of 100 and a
    // quad from 20 to 80, fraction 0.5 lands halfway at 50, while 0.1 is held at the quad's left
    // edge, 20. A quad without width or height yields 0, avoiding a division by zero.
    auto vertexAt = [&](float fx, float fy) {
        float x = fx * cs.width, y = fy * cs.height;
        float lx = qx1 > qx0 ? std::clamp((x - qx0) / (qx1 - qx0), 0.f, 1.f) : 0;
        float ly = qy1 > qy0 ? std::clamp((y - qy0) / (qy1 - qy0), 0.f, 1.f) : 0;
        Vertex v;
        v.x = qx0 + lx * (qx1 - qx0);
        v.y = qy0 + ly * (qy1 - qy0);
        // Bilinear over the corner coordinates keeps flips and rotation.
        float u0 = full[0].u + (full[1].u - full[0].u) * lx, v0 = full[0].v + (full[1].v - full[0].v) * lx;
        float u1 = full[2].u + (full[3].u - full[2].u) * lx, v1 = full[2].v + (full[3].v - full[2].v) * lx;
        v.u = u0 + (u1 - u0) * ly;
        v.v = v0 + (v1 - v0) * ly;
        v.color = color;
        return v;
    };
    DrawState st;
    st.texture = sprite_->getTexture();
    st.program = sprite_->getShaderProgram();
    st.blend = sprite_->getBlendFunc();
    Affine world = nodeToWorldTransform();
    if (type_ == Type::Bar) {
        Rect f = barFraction();
        // A part starting at 0 with width 0.25 moves to 0.75. An axis with rate 0 is fully shown,
        // so it needs no mirroring.
        if (reverse_) {
            // Mirror the shown part about the midpoint of the axes that change.
            if (rate_.x > 0) f.origin.x = 1 - f.origin.x - f.size.width;
            if (rate_.y > 0) f.origin.y = 1 - f.origin.y - f.size.height;
        }
        // Same corner order as buildQuad: bottom-left, bottom-right, top-left, top-right.
        Vertex q[4] = {vertexAt(f.minX(), f.minY()), vertexAt(f.maxX(), f.minY()), vertexAt(f.minX(), f.maxY()),
                       vertexAt(f.maxX(), f.maxY())};
        r.drawQuad(st, world, q);
        return;
    }
    // Radial: a clockwise sweep from twelve o'clock around the midpoint, through the edge.
    float sweep = percentage_ / 100.f * 2 * float(M_PI);
    // The number of steps is fixed, so smaller sweeps get finer ones: 5.625 degrees each at 100
    // percent, half that at 50.
    const int steps = 64;
    std::vector<Vertex> tris;
    Vertex centre = vertexAt(midpoint_.x, midpoint_.y);
    auto edgePoint = [&](float angle) {
        // Sine for x and cosine for y put angle 0 straight up and make growing angles run
        // clockwise; negating dx turns the sweep the other way.
        float dx = std::sin(angle), dy = std::cos(angle);
        if (reverse_) dx = -dx;
        // Walk from the midpoint to the unit square's border.
        float tx = dx > 0 ? (1 - midpoint_.x) / dx : dx < 0 ? -midpoint_.x / dx : 1e9f;
        float ty = dy > 0 ? (1 - midpoint_.y) / dy : dy < 0 ? -midpoint_.y / dy : 1e9f;
        // The nearer border is the one hit first. Straight up from (0.5, 0.5), tx is the 1e9
        // placeholder for an axis without movement and ty is 0.5, giving the point (0.5, 1).
        float t = std::min(tx, ty);
        return vertexAt(midpoint_.x + dx * t, midpoint_.y + dy * t);
    };
    // Each triangle starts at the edge point where the previous one ended, so the fan has no gaps.
    Vertex prev = edgePoint(0);
    for (int i = 1; i <= steps; ++i) {
        float a = sweep * float(i) / steps;
        Vertex next = edgePoint(a);
        tris.push_back(centre);
        tris.push_back(prev);
        tris.push_back(next);
        prev = next;
    }
    r.drawTriangles(st, world, tris.data(), tris.size());
}

ProgressTo* ProgressTo::create(float duration, float percent) {
    return createWithInit<ProgressTo>([&](ProgressTo* a) {
        a->to_ = percent;
        return a->initWithDuration(duration);
    });
}

// from_ is not copied, because startWithTarget reads it afresh from the target.
ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

// The start value is taken when the action begins, not when it is created, so it continues from
// whatever percentage the timer shows by then. A target of another type is left alone, here and in
// update.
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* p = dynamic_cast<ProgressTimer*>(target)) from_ = p->getPercentage();
}

// Interpolates between unclamped ends: going from 0 to 150, t = 0.5 gives 75, and the timer is
// full from t = 2/3 onwards.
void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    return createWithInit<ProgressFromTo>([&](ProgressFromTo* a) {
        a->from_ = fromPercent;
        a->to_ = toPercent;
        return a->initWithDuration(duration);
    });
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }

// from_ is the value given at creation, so the timer jumps to it when the action starts, whatever
// it showed before.
void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace engine
