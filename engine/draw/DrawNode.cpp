/*
 * Collects coloured triangles in tris_ and draws them all in one call. Each shape is reduced to
 * addTriangle(), with dots as the round ends of segments and segments as the borders of polygons.
 * Shapes add up from call to call, and later ones are drawn over earlier ones.
 */
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
Color4B toBytes(const Color4F& c) {
    // Clamped before the cast, as a value above 1 would not fit a byte; 0.5 gives 128.
    auto b = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return Color4B(b(c.r), b(c.g), b(c.b), b(c.a));
}
}  // namespace

DrawNode* DrawNode::create() { return createWith<DrawNode>(); }

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    Color4B col = toBytes(color);
    tris_.push_back(Vertex{a.x, a.y, col, 0, 0});
    tris_.push_back(Vertex{b.x, b.y, col, 0, 0});
    tris_.push_back(Vertex{c.x, c.y, col, 0, 0});
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    const int segments = 32;
    // A fan of 32 triangles around the centre.
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * float(M_PI) * i / segments, a1 = 2 * float(M_PI) * (i + 1) / segments;
        addTriangle(pos, pos + Vec2(std::cos(a0), std::sin(a0)) * radius, pos + Vec2(std::cos(a1), std::sin(a1)) * radius,
                    color);
    }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    // Without a length there is no direction to divide by, so the segment becomes a dot.
    if (len <= 0) {
        drawDot(from, radius, color);
        return;
    }
    // The normal, scaled to the radius: from (0,0) to (10,0) with radius 2 it is (0,2), giving a
    // bar 4 high.
    Vec2 n(-d.y / len * radius, d.x / len * radius);
    addTriangle(from + n, from - n, to + n, color);
    addTriangle(to + n, from - n, to - n, color);
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& fill) {
    const Vec2 pts[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(pts, 4, fill, 0, fill);
}

void DrawNode::drawPolygon(const Vec2* points, size_t count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    if (!points || count < 3) return;
    // The fan from points[0] fills convex outlines correctly; four points give the triangles 0-1-2
    // and 0-2-3.
    if (fill.a > 0)
        for (size_t i = 1; i + 1 < count; ++i) addTriangle(points[0], points[i], points[i + 1], fill);
    if (borderWidth > 0 && borderColor.a > 0)
        for (size_t i = 0; i < count; ++i) drawSegment(points[i], points[(i + 1) % count], borderWidth, borderColor);
}

void DrawNode::draw(Renderer& r) {
    if (tris_.empty()) return;
    uint8_t op = getDisplayedOpacity();
    DrawState st;
    st.blend = blend_;
    if (op == 255) {
        r.drawTriangles(st, nodeToWorldTransform(), tris_.data(), tris_.size());
        return;
    }
    // Faded in a copy, so the stored alpha stays intact for the next frame: 200 at opacity 128 is
    // drawn as 100.
    std::vector<Vertex> v = tris_;
    for (auto& x : v) x.color.a = uint8_t(x.color.a * op / 255);
    r.drawTriangles(st, nodeToWorldTransform(), v.data(), v.size());
}

}  // namespace engine
