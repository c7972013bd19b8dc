/*
 * Flattens a scene's node tree into one list in drawing order, then tests each node against the
 * screen, its parent and the nodes before and after it in that list. A node's index carries the
 * meaning: later entries can hide it, earlier ones form its background. Texts and pictures are
 * reduced to grids of sampled points, so coverage and contrast come out as shares of points, not
 * exact areas. Findings gather as strings in a LegibilityReport. The tap and touch checks at the
 * end stand apart from the list and add to a report the caller passes in.
 */
#include "engine/testing/Legibility.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/CharMapLabel.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/ProgressTimer.h"
#include "engine/RichLabel.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

namespace engine::test {

namespace {

constexpr uint8_t kInk = 100;         // a text pixel at least this opaque is ink
constexpr uint8_t kOpaque = 128;      // a picture pixel at least this opaque hides what is under it
constexpr uint8_t kShown = 20;        // a node fainter than this is not looked at
constexpr int kTextSamples = 24;      // along the longer side of a text
// Along the longer side of a picture. The grid is square-celled, so a square picture gives at most
// 16 x 16 = 256 points.
constexpr int kPictureSamples = 16;
constexpr float kContrast = 2.5f;     // luminance contrast a text needs against what is under it

// One node as drawn: its place in the drawing order and the area it may show in.
struct Drawn {
    const Node* node;
    Rect clip;        // world; only meaningful when clipped
    bool clipped;
    bool inScope;     // inside the subtree being checked
};

// Rectangles that do not meet give a zero width or height instead of a negative one, so callers
// can test the size for "nothing shows".
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

Rect worldRect(const Node* n) {
    const Size& s = n->getContentSize();
    return n->nodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

// Children in drawing order: z, then the order they came in (as Node::visit sorts them).
std::vector<const Node*> drawingOrder(const Node* n) {
    std::vector<const Node*> kids(n->getChildren().begin(), n->getChildren().end());
    std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) { return a->getZOrder() < b->getZOrder(); });
    return kids;
}

// Walks the tree depth first and appends the visible nodes to `out`. The scope, clip and flags go
// by value, so what a node narrows reaches its own subtree but not its siblings. Nodes outside the
// scope are still listed, because they can cover a checked node or lie behind it.
void collect(const Node* n, const Node* scope, bool inScope, Rect clip, bool clipped, std::vector<Drawn>& out) {
    if (!n->isVisible()) return;
    inScope = inScope || n == scope;
    if (auto* sv = dynamic_cast<const ScrollView*>(n)) {
        if (sv->isClippingToBounds()) {
            const Rect view = sv->viewRectInWorld();
            // Nested clips only narrow. The first one is taken as it is, since the incoming
            // rectangle has no meaning while `clipped` is false.
            clip = clipped ? intersect(clip, view) : view;
            clipped = true;
        }
    } else if (auto* cn = dynamic_cast<const ClippingNode*>(n)) {
        // An inverted stencil shows what lies outside it, which one rectangle cannot express, so
        // such a node leaves the clip unchanged. Other stencils count by their bounding box, not
        // their exact shape.
        if (cn->getStencil() && !cn->isInverted()) {
            const Rect area = cn->nodeToWorldTransform().apply(cn->getStencil()->boundingBox());
            clip = clipped ? intersect(clip, area) : area;
            clipped = true;
        }
    }
    const auto kids = drawingOrder(n);
    size_t i = 0;
    // Children with a negative z are drawn before their parent, so they must be listed before it.
    // The loop relies on the sort by z and leaves `i` at the first child drawn on top.
    for (; i < kids.size() && kids[i]->getZOrder() < 0; ++i) collect(kids[i], scope, inScope, clip, clipped, out);
    out.push_back(Drawn{n, clip, clipped, inScope});
    for (; i < kids.size(); ++i) collect(kids[i], scope, inScope, clip, clipped, out);
}

// An empty label is not a text. It goes on to the later branches of the check, where the Label
// test keeps it from being judged as a picture.
bool isText(const Node* n) {
    if (auto* l = dynamic_cast<const Label*>(n)) return !l->getString().empty();
    if (dynamic_cast<const CharMapLabel*>(n) || dynamic_cast<const RichLabel*>(n)) return !n->describeText().empty();
    return false;
}

// The picture's pixel under a point of a nine-slice's own space, mapped as it is drawn.
Color4B nineSlicePixel(const NineSliceSprite* s, const Vec2& p) {
    const SpriteFrame* f = s->getSpriteFrame();
    const Texture2D* tex = f ? f->getTexture() : nullptr;
    const Size& size = s->getContentSize();
    const float W = s->getOriginalSize().width, H = s->getOriginalSize().height;
    if (!tex || W <= 0 || H <= 0 || p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height) return Color4B(0, 0, 0, 0);
    Rect in = s->getCapInsets();
    // Without usable cap insets the picture is cut into equal thirds.
    if (in.size.width <= 0 || in.size.height <= 0) in = Rect(W / 3, H / 3, W / 3, H / 3);
    const float sx[4] = {0, in.minX() / W, in.maxX() / W, 1};
    // Insets are measured down from the picture's top while the node's y runs up from the bottom,
    // so the vertical cuts are flipped and maxY gives the lower one.
    const float sy[4] = {0, 1 - in.maxY() / H, 1 - in.minY() / H, 1};
    const float left = in.minX(), right = W - in.maxX(), bottom = H - in.maxY(), top = in.minY();
    // When the two fixed edges do not fit, both shrink by the same factor. With edges of 10 and 10
    // in a node 10 wide, kx is 0.5 and the cuts fall at 0, 5, 5 and 10.
    const float kx = left + right > size.width && left + right > 0 ? size.width / (left + right) : 1;
    const float ky = bottom + top > size.height && bottom + top > 0 ? size.height / (bottom + top) : 1;
    const float dx[4] = {0, left * kx, size.width - right * kx, size.width};
    const float dy[4] = {0, bottom * ky, size.height - top * ky, size.height};
    // Finds the slice that holds `v` and interpolates inside it. A picture 30 wide with insets
    // from 10 to 20, drawn 100 wide, has cuts at 0, 10, 90, 100; v = 50 is halfway through the
    // middle slice and maps to 1/3 + 0.5 * 1/3 = 0.5. The test d[i + 1] > d[i] skips slices
    // squeezed to nothing, which would otherwise divide by zero.
    auto map = [](const float* d, const float* src, float v) {
        for (int i = 0; i < 3; ++i)
            if (v <= d[i + 1] && d[i + 1] > d[i]) return src[i] + (v - d[i]) / (d[i + 1] - d[i]) * (src[i + 1] - src[i]);
        return src[3];
    };
    TextureRegion reg;
    reg.texW = float(std::max(1, tex->pixelsWide()));
    reg.texH = float(std::max(1, tex->pixelsHigh()));
    reg.rect = f->getRectInPixels();
    reg.rotated = f->isRotated();
    float u, v;
    reg.uv(map(dx, sx, p.x), map(dy, sy, p.y), u, v);
    // A coordinate of exactly 1 would land one past the last pixel: on a texture 64 wide it gives
    // 64, which is held to 63.
    const int x = std::min(tex->pixelsWide() - 1, int(std::floor(u * tex->pixelsWide())));
    const int y = std::min(tex->pixelsHigh() - 1, int(std::floor(v * tex->pixelsHigh())));
    return tex->pixelAt(x, y);
}

// The picture's pixel under a point of a sprite's own space, as Sprite::alphaAtPoint finds it.
Color4B spritePixel(const Sprite* s, const Vec2& local) {
    const Texture2D* t = s->getTexture();
    const Rect& r = s->getTextureRect();
    if (!t || r.size.width <= 0 || r.size.height <= 0) return Color4B(0, 0, 0, 0);
    // The texture rectangle may be smaller than the sprite and set off inside it. Points in that
    // margin fall outside 0..1 and come back transparent.
    float fx = (local.x - s->getOffsetPosition().x) / r.size.width;
    float fy = (local.y - s->getOffsetPosition().y) / r.size.height;
    if (fx < 0 || fx > 1 || fy < 0 || fy > 1) return Color4B(0, 0, 0, 0);
    if (s->isFlipX()) fx = 1 - fx;
    if (s->isFlipY()) fy = 1 - fy;
    float u, v;
    s->region().uv(fx, fy, u, v);
    const int x = std::min(t->pixelsWide() - 1, int(std::floor(u * t->pixelsWide())));
    const int y = std::min(t->pixelsHigh() - 1, int(std::floor(v * t->pixelsHigh())));
    Color4B c = t->pixelAt(x, y);
    // Divides the alpha back out, so colours compare the same whichever way the texture stores
    // them. A stored red of 64 at alpha 128 becomes 64 * 255 / 128 = 127. The cap at 255 keeps a
    // channel larger than its alpha from wrapping, and alpha 0 is left out to avoid dividing by
    // it.
    if (t->hasPremultipliedAlpha() && c.a > 0)
        c = Color4B(uint8_t(std::min(255, c.r * 255 / c.a)), uint8_t(std::min(255, c.g * 255 / c.a)),
                    uint8_t(std::min(255, c.b * 255 / c.a)), c.a);
    return c;
}

uint8_t nineSliceAlpha(const NineSliceSprite* s, const Vec2& p) { return nineSlicePixel(s, p).a; }

// The colour a node shows at a world point, with how much it covers there (alpha x opacity).
Color4B shownAt(const Node* n, const Vec2& world) {
    const uint8_t shown = n->getDisplayedOpacity();
    Color4B c(0, 0, 0, 0);
    if (auto* s = dynamic_cast<const Sprite*>(n)) c = spritePixel(s, n->convertToNodeSpace(world));
    else if (auto* s = dynamic_cast<const NineSliceSprite*>(n)) c = nineSlicePixel(s, n->convertToNodeSpace(world));
    else if (auto* m = dynamic_cast<const CharMapLabel*>(n)) c = m->pixelAtPoint(n->convertToNodeSpace(world));
    else if (dynamic_cast<const LayerColor*>(n)) {
        // A colour layer has no picture. It is taken as solid white, which the tint below turns
        // into the layer's own colour.
        const Vec2 p = n->convertToNodeSpace(world);
        const Size& s = n->getContentSize();
        if (p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height) c = Color4B(255, 255, 255, 255);
    }
    const Color3B& tint = n->getDisplayedColor();
    return Color4B(uint8_t(c.r * tint.r / 255), uint8_t(c.g * tint.g / 255), uint8_t(c.b * tint.b / 255),
                   uint8_t(c.a * shown / 255));
}

// Relative luminance of an sRGB colour (0 black .. 1 white).
float luminance(const Color4B& c) {
    auto lin = [](uint8_t v) {
        const float f = v / 255.0f;
        return f <= 0.03928f ? f / 12.92f : std::pow((f + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// Runs from 1 for equal luminance to 1.05 / 0.05 = 21 for black against white, whichever colour
// comes first. White on a grey of 160 gives about 2.6 and passes kContrast; on a grey of 170 it
// gives about 2.3 and counts as faint.
float contrast(const Color4B& a, const Color4B& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// How much a node hides of what lies under it at a world point, 0..255.
int cover(const Node* n, const Vec2& world) {
    const uint8_t shown = n->getDisplayedOpacity();
    // Below this opacity even a solid pixel cannot reach kOpaque, so the pixel lookup is skipped.
    if (shown < kOpaque) return 0;
    if (dynamic_cast<const Label*>(n)) return 0;   // text over text is a layout matter of its own
    if (auto* s = dynamic_cast<const Sprite*>(n)) return s->alphaAtPoint(n->convertToNodeSpace(world)) * shown / 255;
    if (auto* s = dynamic_cast<const NineSliceSprite*>(n)) return nineSliceAlpha(s, n->convertToNodeSpace(world)) * shown / 255;
    if (dynamic_cast<const LayerColor*>(n)) {
        const Vec2 p = n->convertToNodeSpace(world);
        const Size& s = n->getContentSize();
        return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height ? shown : 0;
    }
    return 0;
}

// A cheap first filter for `covered`, which calls cover() only on nodes that pass here. The two
// must agree on node types: one added to cover() alone would have no effect on the check.
bool occludes(const Node* n) {
    return n->getDisplayedOpacity() >= kOpaque && !dynamic_cast<const Label*>(n) &&
           (dynamic_cast<const Sprite*>(n) || dynamic_cast<const NineSliceSprite*>(n) ||
            dynamic_cast<const LayerColor*>(n));
}

// Points of a node's own space spread over its content (the middles of equal cells), kept when
// `keep` says so (ink of a text, opaque pixels of a picture), in world coordinates, with the
// box of the kept cells.
struct Sampled {
    std::vector<Vec2> points;
    Rect box;
    bool empty() const { return points.empty(); }
};

// `along` sets the number of cells on the longer side, but a cell is at least one unit wide, so
// small nodes get fewer. A text of 240 x 48 with 24 cells has a step of 10, giving 24 columns and
// 5 rows, with the last row cut at the content's edge. `keep` receives points in the node's own
// space; the results are in world space.
template <class Keep>
Sampled samples(const Node* n, int along, Keep keep) {
    Sampled out;
    const Size& s = n->getContentSize();
    if (s.width <= 0 || s.height <= 0) return out;
    const float step = std::max(1.0f, std::max(s.width, s.height) / float(along));
    const Affine toWorld = n->nodeToWorldTransform();
    // Starts inside out, so the first kept cell sets all four sides. The box joins whole cells,
    // not their middles, and so reaches about half a step past the outermost points.
    float x0 = s.width, y0 = s.height, x1 = 0, y1 = 0;
    for (float y = 0; y < s.height; y += step)
        for (float x = 0; x < s.width; x += step) {
            const Vec2 mid(std::min(x + step / 2, s.width), std::min(y + step / 2, s.height));
            if (!keep(mid)) continue;
            out.points.push_back(toWorld.apply(mid));
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, std::min(x + step, s.width));
            y1 = std::max(y1, std::min(y + step, s.height));
        }
    if (!out.points.empty()) out.box = toWorld.apply(Rect(x0, y0, x1 - x0, y1 - y0));
    return out;
}

// Needs at least one point, as it reads the first without a test.
Rect boundsOf(const std::vector<Vec2>& points) {
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The ink of a text: its rendered pixels, or its box before it was drawn.
Sampled inkOf(const Node* n) {
    if (auto* l = dynamic_cast<const Label*>(n)) {
        // A Label that has no texture yet falls through to the last return, where every cell of
        // its box counts as ink. A RichLabel takes that same path.
        if (l->getTexture()) return samples(n, kTextSamples, [l](const Vec2& p) { return l->alphaAtPoint(p) >= kInk; });
    }
    if (auto* m = dynamic_cast<const CharMapLabel*>(n))
        return samples(n, kTextSamples, [m](const Vec2& p) { return m->pixelAtPoint(p).a >= kInk; });
    return samples(n, kTextSamples, [](const Vec2&) { return true; });
}

Sampled opaquePartOf(const Sprite* s) {
    return samples(s, kPictureSamples, [s](const Vec2& p) { return s->alphaAtPoint(p) >= kOpaque; });
}

bool hasVisibleChildren(const Node* n) {
    for (const Node* c : n->getChildren())
        if (c->isVisible()) return true;
    return false;
}

std::string rectText(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f,%.0f)-(%.0f,%.0f)", r.minX(), r.minY(), r.maxX(), r.maxY());
    return buf;
}

// Rounds down, so 2 of 3 reads "66%". An empty whole gives "0%" rather than a division by zero.
std::string share(size_t part, size_t whole) { return std::to_string(whole ? part * 100 / whole : 0) + "%"; }

Rect visibleArea() {
    const Director& d = Director::instance();
    const Vec2 o = d.getVisibleOrigin();
    const Size s = d.getVisibleSize();
    return Rect(o.x, o.y, s.width, s.height);
}

// How far a rectangle reaches past the area, per side, as text; empty when it stays inside.
std::string overhang(const Rect& r, const Rect& area, float tolerance, bool checkX = true, bool checkY = true) {
    std::string out;
    auto side = [&](const char* name, float by) {
        if (by > tolerance) out += std::string(out.empty() ? "" : ", ") + name + " by " + std::to_string(int(std::ceil(by)));
    };
    if (checkX) {
        side("left", area.minX() - r.minX());
        side("right", r.maxX() - area.maxX());
    }
    if (checkY) {
        side("bottom", area.minY() - r.minY());
        side("top", r.maxY() - area.maxY());
    }
    return out;
}

// Looks at the direct parent only. A textured sprite or a nine-slice counts as a picture; a Label
// does not, even where it is also a Sprite.
const Node* parentPicture(const Node* n) {
    const Node* p = n->getParent();
    if (!p) return nullptr;
    if (auto* s = dynamic_cast<const Sprite*>(p)) return s->getTexture() && !dynamic_cast<const Label*>(p) ? p : nullptr;
    return dynamic_cast<const NineSliceSprite*>(p) ? p : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- names

std::string className(const Node* node) {
    if (!node) return "null";
    const char* raw = typeid(*node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : raw;
    // The demangler allocates the name with malloc, so it must be released with free once copied.
    // On failure the pointer is null, which free accepts, and the raw name is used.
    std::free(demangled);
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string sceneName(const Scene* scene) {
    if (!scene) return "no scene";
    for (const Node* child : scene->getChildren()) {
        const char* raw = typeid(*child).name();
        int status = 0;
        char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
        // Tests for a prefix: rfind with position 0 can match only at the start of the name. A
        // name that cannot be demangled counts as outside the engine.
        const bool engineType = status == 0 && demangled && std::string(demangled).rfind("engine::", 0) == 0;
        std::free(demangled);
        if (!engineType) return className(child);
    }
    return className(scene);
}

namespace {
// Short form of one node. Long texts keep 37 bytes and three dots, 40 in all, and a picture's path
// is cut after "/res/", so ".../res/ui/a.png" reads "ui/a.png".
std::string one(const Node* n) {
    if (!n) return "nothing";
    std::string s = className(n);
    if (n->getTag() != kInvalidTag) s += "#" + std::to_string(n->getTag());
    if (isText(n)) {
        std::string t = n->describeText();
        if (t.size() > 40) t = t.substr(0, 37) + "...";
        s += " \"" + t + "\"";
    } else if (auto* sp = dynamic_cast<const Sprite*>(n)) {
        if (sp->getTexture() && !sp->getTexture()->sourcePath().empty()) {
            const std::string& path = sp->getTexture()->sourcePath();
            const size_t cut = path.find("/res/");
            s += "[" + (cut == std::string::npos ? path : path.substr(cut + 5)) + "]";
        }
    }
    return s;
}
}  // namespace

std::string describeNode(const Node* node) {
    if (!node) return "null";
    std::string out = one(node);
    int depth = 0;
    // Parents go in front, so the result reads from the outside in, as in "Panel > Button >
    // Label". The climb stops after three parents or below the scene.
    for (const Node* p = node->getParent(); p && depth < 3; p = p->getParent(), ++depth) {
        if (dynamic_cast<const Scene*>(p)) break;
        out = one(p) + " > " + out;
    }
    return out;
}

// ---------------------------------------------------------------- report

void LegibilityReport::add(std::string rule, const Node* node, std::string detail) {
    issues.push_back(LegibilityIssue{std::move(rule), describeNode(node), std::move(detail)});
}

std::string LegibilityReport::text() const {
    if (issues.empty()) return scene + ": legible\n";
    std::string out;
    for (const auto& i : issues) out += scene + ": " + i.rule + ": " + i.node + (i.detail.empty() ? "" : " - " + i.detail) + "\n";
    return out;
}

// ---------------------------------------------------------------- the check

LegibilityReport checkLegibility(const Scene* scene, const LegibilityOptions& options) {
    LegibilityReport report;
    report.scene = sceneName(scene);
    if (!scene) {
        report.issues.push_back(LegibilityIssue{"no scene", "", "nothing is running"});
        return report;
    }
    std::vector<Drawn> drawn;
    // With no subtree given, the scope flag starts true and the whole scene is checked. Otherwise
    // it turns true at `within` and stays so below it.
    collect(scene, options.within, options.within == nullptr, Rect(), false, drawn);
    const Rect screen = visibleArea();

    // How many of the world points opaque nodes drawn after position `i` hide: all of them
    // together, and the one that hides most (with that node).
    struct Covered {
        size_t all = 0, byAny = 0, byOne = 0;
        const Node* one = nullptr;
    };
    auto covered = [&](size_t i, const std::vector<Vec2>& points, const Node* self) {
        Covered c;
        c.all = points.size();
        if (points.empty()) return c;
        // Sampling pixels is costly, so nodes whose rectangle misses the box around the points are
        // dropped before any point is tested.
        const Rect area = boundsOf(points);
        std::vector<const Drawn*> above;
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            const Node* o = drawn[j].node;
            if (!occludes(o)) continue;
            // Anything below `self` in the tree counts as its own part, so a child drawn over its
            // parent does not hide it.
            bool mine = false;   // the node's own parts never hide it
            for (const Node* p = o; p; p = p->getParent())
                if (p == self) mine = true;
            if (!mine && worldRect(o).intersects(area)) above.push_back(&drawn[j]);
        }
        std::vector<size_t> per(above.size(), 0);
        for (const Vec2& p : points) {
            bool hidden = false;
            for (size_t k = 0; k < above.size(); ++k) {
                const Drawn* d = above[k];
                // A clipped node hides nothing where it does not show itself.
                if (d->clipped && !d->clip.containsPoint(p)) continue;
                if (cover(d->node, p) >= kOpaque) {
                    ++per[k];
                    hidden = true;
                }
            }
            // A point under several nodes counts once here but once for each of them in `per`. Two
            // nodes hiding 30 different points of 100 each give byAny 60 and byOne 30.
            c.byAny += hidden;
        }
        for (size_t k = 0; k < above.size(); ++k)
            if (per[k] > c.byOne) {
                c.byOne = per[k];
                c.one = above[k]->node;
            }
        return c;
    };
    // What is drawn under a world point before position `i`: the topmost opaque picture, with
    // the translucent ones above it laid over (black when there is none).
    std::vector<Rect> rects(drawn.size());
    for (size_t j = 0; j < drawn.size(); ++j) rects[j] = worldRect(drawn[j].node);
    auto behind = [&](size_t i, const Vec2& p) {
        std::vector<Color4B> layers;
        Color4B base(0, 0, 0, 255);
        // Steps down from i - 1 to 0. The test comes before the decrement takes effect in the
        // body, so the unsigned index does not wrap there and i = 0 runs no step.
        for (size_t j = i; j-- > 0;) {
            const Drawn& d = drawn[j];
            if (isText(d.node) || !rects[j].containsPoint(p) || (d.clipped && !d.clip.containsPoint(p))) continue;
            const Color4B c = shownAt(d.node, p);
            // From kOpaque up a pixel is taken as the solid base and nothing deeper is looked at,
            // even if it is slightly see-through.
            if (c.a >= kOpaque) {
                base = c;
                break;
            }
            if (c.a > 0) layers.push_back(c);
        }
        float r = base.r, g = base.g, b = base.b;
        // Layers were gathered from the top down, so they are blended in reverse, lowest first.
        // White at alpha 102 over black gives 0 * 0.6 + 255 * 0.4 = 102.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            const float a = it->a / 255.0f;
            r = r * (1 - a) + it->r * a;
            g = g * (1 - a) + it->g * a;
            b = b * (1 - a) + it->b * a;
        }
        return Color4B(uint8_t(r), uint8_t(g), uint8_t(b), 255);
    };
    // The share of a text's ink that stands out too little from what is under it.
    auto faint = [&](size_t i, const Node* text, const std::vector<Vec2>& ink) {
        size_t low = 0;
        for (const Vec2& p : ink) {
            Color4B fill;
            // A Label is judged by its display colour as a whole, other texts by the colour found
            // at each point. Only the colour matters here, since the contrast ignores alpha.
            if (dynamic_cast<const Label*>(text)) {
                const Color3B& c = text->getDisplayedColor();
                fill = Color4B(c.r, c.g, c.b, 255);
            } else {
                fill = shownAt(text, p);
            }
            low += contrast(fill, behind(i, p)) < kContrast;
        }
        return low;
    };
    // Drops the points that are scrolled or cut away, so later shares are of what shows, not of
    // the whole node.
    auto clipTo = [](const Drawn& d, Sampled& part) {
        if (!d.clipped) return;
        auto& points = part.points;
        points.erase(std::remove_if(points.begin(), points.end(), [&](const Vec2& p) { return !d.clip.containsPoint(p); }),
                     points.end());
        part.box = intersect(part.box, d.clip);
    };

    for (size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        const Node* n = d.node;
        // Nodes out of scope or nearly faded out are not judged themselves, though they stay in
        // the list for the others.
        if (!d.inScope || n->getDisplayedOpacity() < kShown) continue;

        if (isText(n)) {
            Sampled ink = inkOf(n);
            clipTo(d, ink);
            if (ink.empty()) continue;
            const Rect box = ink.box;
            const std::string out = overhang(box, screen, 1);
            if (!out.empty()) report.add("text off screen", n, out + " at " + rectText(box));
            const Covered c = covered(i, ink.points, n);
            // The share is of visible ink points. With the default 0.25, a text with 120 of them
            // is reported from 31 hidden points up, and contrast is then not tested.
            if (c.byAny > c.all * options.coveredShare)
                report.add("text covered", n, share(c.byAny, c.all) + " of it under opaque pictures, most under " + one(c.one));
            else if (!dynamic_cast<const RichLabel*>(n))
                // Most of it: an outlined text keeps its fill apart from what is under it.
                if (const size_t low = faint(i, n, ink.points); low * 10 > ink.points.size() * 7)
                    report.add("text hard to read", n, share(low, ink.points.size()) + " of it on a background of about its own brightness");
            if (const Node* picture = parentPicture(n)) {
                const Size& ps = picture->getContentSize();
                const Vec2& at = n->getPosition();
                // Only a text whose position lies within the picture is expected to fit it. A
                // caption set beside or below its parent is left alone.
                if (at.x >= 0 && at.y >= 0 && at.x <= ps.width && at.y <= ps.height) {
                    const std::string past = overhang(box, worldRect(picture), options.tolerance);
                    if (!past.empty()) report.add("text off its picture", n, past + " past " + one(picture));
                }
            }
            continue;
        }
        if (auto* bar = dynamic_cast<const ProgressTimer*>(n)) {
            if (const Node* picture = parentPicture(bar)) {
                const std::string past = overhang(worldRect(bar), worldRect(picture), options.tolerance);
                if (!past.empty()) report.add("bar off its picture", n, past + " past " + one(picture));
            }
            continue;
        }
        auto* sprite = dynamic_cast<const Sprite*>(n);
        if (!sprite || dynamic_cast<const Label*>(n)) {
            if (auto* nine = dynamic_cast<const NineSliceSprite*>(n)) {
                Rect r = worldRect(nine);
                if (d.clipped) r = intersect(r, d.clip);
                if (r.size.width > 0 && r.size.height > 0) {
                    // A panel as wide or as tall as the screen is not checked along that axis, as
                    // it may fill the screen and run past it.
                    const std::string out = overhang(r, screen, options.tolerance, r.size.width < screen.size.width,
                                                     r.size.height < screen.size.height);
                    if (!out.empty()) report.add("cut by the edge", n, out);
                }
            }
            continue;
        }
        if (!sprite->getTexture() || sprite->getTextureRect().size.width <= 0) {
            // A sprite given a size of its own holds other nodes; one without is the empty fallback.
            const Size& size = n->getContentSize();
            if (!hasVisibleChildren(n) && size.width <= 0 && size.height <= 0)
                report.add("no picture", n, "an empty sprite where a picture belongs");
            continue;
        }
        if (hasVisibleChildren(n)) continue;   // a background with things on it: its parts are looked at
        Sampled opaque = opaquePartOf(sprite);
        clipTo(d, opaque);
        if (opaque.empty()) continue;
        const Rect whole = worldRect(sprite);
        // The opaque part decides whether the edge cuts the picture, so transparent margins may
        // hang outside; the whole rectangle decides only which axes are checked.
        const Rect box = opaque.box;
        const std::string out = overhang(box, screen, options.tolerance, whole.size.width < screen.size.width,
                                         whole.size.height < screen.size.height);
        if (!out.empty()) report.add("cut by the edge", n, out + " at " + rectText(box));
        if (n->getDisplayedOpacity() >= kOpaque) {
            // One picture on top of another: the parts of a composed picture (an icon's back,
            // border and badges) each leave most of what is under them seen.
            const Covered c = covered(i, opaque.points, n);
            // Uses the worst single node, not the sum: two badges hiding 40 % each leave byOne at
            // 40 %, under the default limit of 60 %, though together they may hide 80 %.
            if (c.byOne > c.all * options.hiddenShare)
                report.add("hidden", n, share(c.byOne, c.all) + " of it under " + one(c.one) + ", drawn after it");
        }
    }
    return report;
}

void checkTappable(const Node* node, LegibilityReport& report, float tolerance) {
    if (!node) {
        report.issues.push_back(LegibilityIssue{"button off screen", "null", "the button to tap is missing"});
        return;
    }
    // A hidden ancestor hides the node too, so the whole chain up to the root must be visible.
    for (const Node* p = node; p; p = p->getParent())
        if (!p->isVisible()) return report.add("button off screen", node, "not shown");
    // The opaque part of the pictures it shows, or its own rectangle when it shows none.
    Rect box;
    bool any = false;
    // An explicit stack replaces recursion. The visiting order does not matter, because the boxes
    // are only joined together, and an invisible node drops its whole subtree.
    std::vector<const Node*> todo{node};
    while (!todo.empty()) {
        const Node* n = todo.back();
        todo.pop_back();
        if (!n->isVisible()) continue;
        if (auto* s = dynamic_cast<const Sprite*>(n); s && s->getTexture() && !dynamic_cast<const Label*>(n)) {
            const Sampled part = opaquePartOf(s);
            if (!part.empty()) {
                // Joins two boxes by taking the bounds of their opposite corners. The first box is
                // taken alone, as joining it with the default Rect would pull in the origin.
                box = any ? boundsOf({box.origin, Vec2(box.maxX(), box.maxY()), part.box.origin,
                                      Vec2(part.box.maxX(), part.box.maxY())})
                          : part.box;
                any = true;
            }
        }
        for (const Node* c : n->getChildren()) todo.push_back(c);
    }
    if (!any) box = worldRect(node);
    const std::string out = overhang(box, visibleArea(), tolerance);
    if (!out.empty()) report.add("button off screen", node, out + " at " + rectText(box));
}

// Goes through the live dispatcher, so the press must be paired with the cancel before returning.
// The claims are read in between, while the touch is still down. The first swallowing claim wins,
// in the order the dispatcher lists them.
const Node* probeTouch(const Vec2& world, int touchId) {
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    touches.touchDown(touchId, world);
    const Node* taker = nullptr;
    for (const auto& claim : touches.claimsOf(touchId))
        if (claim.swallows) {
            taker = claim.node;
            break;
        }
    touches.touchCancel(touchId);
    return taker;
}

// Compares the two nodes by address. When they differ, both non-null ones are described in full,
// so `before` must still be alive at this call; a null `before` is reported as the scene.
void checkTouchReturned(const Vec2& point, const Node* before, const Node* now, LegibilityReport& report) {
    if (before == now) return;
    char at[48];
    std::snprintf(at, sizeof at, "(%.0f,%.0f)", point.x, point.y);
    report.add("touch left behind", now,
               std::string("a touch at ") + at + " goes here, before the window it went to " +
                   (before ? describeNode(before) : std::string("the scene")));
}

}  // namespace engine::test
