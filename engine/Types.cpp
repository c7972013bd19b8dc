/*
 * Composes, inverts and applies 2D affine transforms.
 */
#include "engine/Types.h"

#include <algorithm>

namespace engine {

// The result applies this transform first, then p: a shift of 5 followed by a scale of 2 gives tx
// = 10.
Affine Affine::concat(const Affine& p) const {
    Affine r;
    r.a = p.a * a + p.c * b;
    r.b = p.b * a + p.d * b;
    r.c = p.a * c + p.c * d;
    r.d = p.b * c + p.d * d;
    r.tx = p.a * tx + p.c * ty + p.tx;
    r.ty = p.b * tx + p.d * ty + p.ty;
    return r;
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    if (det == 0) return Affine();  // degenerate (scale 0): identity keeps callers finite
    Affine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Undoes the shift in the inverted axes: scale 2 with tx 10 has det 4 and gives -20 / 4 = -5.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

// Returns the axis-aligned box around the four mapped corners, so a rotated rectangle's box can be
// larger.
Rect Affine::apply(const Rect& rc) const {
    const Vec2 p[4] = {apply(Vec2(rc.minX(), rc.minY())), apply(Vec2(rc.maxX(), rc.minY())),
                       apply(Vec2(rc.minX(), rc.maxY())), apply(Vec2(rc.maxX(), rc.maxY()))};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace engine
