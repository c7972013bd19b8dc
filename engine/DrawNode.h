/*
 * Declares a node whose geometry lives in one vertex list, tris_, with one blend function for the
 * whole node.
 */
#pragma once
// Filled shapes in the node's space: dots, segments, rectangles and polygons.
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class DrawNode : public Node {
public:
    static DrawNode* create();
    const char* typeName() const override { return "DrawNode"; }

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& fill);
    // Convex polygon, filled and optionally outlined.
    void drawPolygon(const Vec2* points, size_t count, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor);
    // Empties the list but leaves blend_ as set. The vector keeps its capacity, so refilling it to
    // the same size allocates nothing.
    void clear() { tris_.clear(); }
    // Counts single vertices, not shapes or triangles.
    size_t vertexCount() const { return tris_.size(); }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    void draw(Renderer& r) override;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    std::vector<Vertex> tris_;
    // Alpha blending applies until setBlendFunc replaces it.
    BlendFunc blend_ = BlendFunc::alpha();
};

}  // namespace engine
