#pragma once
// Skips the drawing of nodes that an opaque node drawn later hides completely. Exact: a node
// is skipped only when every pixel it could touch is painted over, fully opaque, by one node
// drawn after it (a sprite of a picture without any transparent pixel, or a colour layer, at
// full opacity, blended normally, with an axis-aligned transform), so the frame is the same
// pixel for pixel. Only nodes drawn by Node::visit take part; whatever a clipping node, a
// scroll view, a render target or a fade draws is left alone.
#include "engine/Types.h"

namespace engine {

class Node;

class OcclusionCull {
public:
    // Marks the hidden nodes under root for the frame about to be drawn; screen is the
    // rectangle on screen in world coordinates, pixel the size of one pixel there. Returns
    // how many nodes were marked. Until end(), Node::visit skips their draw().
    static unsigned begin(Node* root, const Rect& screen, float pixel);
    static void end();

    static constexpr size_t kMaxCovers = 16;   // the largest opaque rectangles kept while sweeping
};

}  // namespace engine
