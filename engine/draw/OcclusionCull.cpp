#include "engine/OcclusionCull.h"

#include <algorithm>
#include <vector>

#include "engine/Node.h"

namespace engine {
namespace {

struct Item {
    Node* node;
    Rect area;      // clipped to the screen
    bool opaque;
};

struct Box {
    float x0, y0, x1, y1;
    float area() const { return (x1 - x0) * (y1 - y0); }
    bool contains(const Box& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
};

// Painter's order, as Node::visit draws.
void collect(Node* node, std::vector<Item>& out) {
    if (!node->isVisible() || !node->visitsPlainly()) return;
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) collect(children[i], out);
    Rect area;
    if (node->drawnArea(area)) out.push_back(Item{node, area, node->paintsOpaque()});
    for (; i < children.size(); ++i) collect(children[i], out);
}

unsigned g_pass = 0;

}  // namespace

unsigned OcclusionCull::begin(Node* root, const Rect& screen, float pixel) {
    if (++g_pass == 0) g_pass = 1;
    Node::setOcclusionPass(g_pass);
    if (!root || screen.size.width <= 0 || screen.size.height <= 0) return 0;
    std::vector<Item> items;
    collect(root, items);

    const Box view{screen.minX(), screen.minY(), screen.maxX(), screen.maxY()};
    std::vector<Box> covers;   // what opaque nodes drawn later paint for sure
    unsigned marked = 0;
    for (size_t k = items.size(); k-- > 0;) {
        const Item& it = items[k];
        const Box b{std::max(it.area.minX(), view.x0), std::max(it.area.minY(), view.y0),
                    std::min(it.area.maxX(), view.x1), std::min(it.area.maxY(), view.y1)};
        const bool offScreen = it.area.minX() > view.x1 + pixel || it.area.maxX() < view.x0 - pixel ||
                               it.area.minY() > view.y1 + pixel || it.area.maxY() < view.y0 - pixel;
        bool hidden = offScreen;
        for (size_t c = 0; c < covers.size() && !hidden; ++c) hidden = covers[c].contains(b);
        if (hidden) {
            it.node->setOccludedInPass(g_pass);
            ++marked;
            continue;   // its cover, if opaque, lies inside one already kept
        }
        if (!it.opaque) continue;
        // Pixels whose centre lies inside the rectangle are painted; one pixel in from an edge
        // inside the screen every pixel is, whatever the rounding. Edges at or past the
        // screen's border need no margin: nothing is drawn beyond it.
        Box cover{it.area.minX() <= view.x0 ? view.x0 : it.area.minX() + pixel,
                  it.area.minY() <= view.y0 ? view.y0 : it.area.minY() + pixel,
                  it.area.maxX() >= view.x1 ? view.x1 : it.area.maxX() - pixel,
                  it.area.maxY() >= view.y1 ? view.y1 : it.area.maxY() - pixel};
        if (cover.x1 <= cover.x0 || cover.y1 <= cover.y0) continue;
        if (covers.size() < kMaxCovers) {
            covers.push_back(cover);
        } else {
            auto smallest = std::min_element(covers.begin(), covers.end(),
                                             [](const Box& a, const Box& o) { return a.area() < o.area(); });
            if (smallest->area() < cover.area()) *smallest = cover;
        }
    }
    return marked;
}

void OcclusionCull::end() { Node::setOcclusionPass(0); }

}  // namespace engine
