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
constexpr int kPictureSamples = 16;

// One node as drawn: its place in the drawing order and the area it may show in.
struct Drawn {
    const Node* node;
    Rect clip;        // world; only meaningful when clipped
    bool clipped;
    bool inScope;     // inside the subtree being checked
};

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

void collect(const Node* n, const Node* scope, bool inScope, Rect clip, bool clipped, std::vector<Drawn>& out) {
    if (!n->isVisible()) return;
    inScope = inScope || n == scope;
    if (auto* sv = dynamic_cast<const ScrollView*>(n)) {
        if (sv->isClippingToBounds()) {
            const Rect view = sv->viewRectInWorld();
            clip = clipped ? intersect(clip, view) : view;
            clipped = true;
        }
    } else if (auto* cn = dynamic_cast<const ClippingNode*>(n)) {
        if (cn->getStencil() && !cn->isInverted()) {
            const Rect area = cn->nodeToWorldTransform().apply(cn->getStencil()->boundingBox());
            clip = clipped ? intersect(clip, area) : area;
            clipped = true;
        }
    }
    const auto kids = drawingOrder(n);
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getZOrder() < 0; ++i) collect(kids[i], scope, inScope, clip, clipped, out);
    out.push_back(Drawn{n, clip, clipped, inScope});
    for (; i < kids.size(); ++i) collect(kids[i], scope, inScope, clip, clipped, out);
}

bool isText(const Node* n) {
    if (auto* l = dynamic_cast<const Label*>(n)) return !l->getString().empty();
    if (dynamic_cast<const CharMapLabel*>(n) || dynamic_cast<const RichLabel*>(n)) return !n->describeText().empty();
    return false;
}

// Alpha of a nine-slice's picture under a point of its own space, mapped as it is drawn.
uint8_t nineSliceAlpha(const NineSliceSprite* s, const Vec2& p) {
    const SpriteFrame* f = s->getSpriteFrame();
    const Texture2D* tex = f ? f->getTexture() : nullptr;
    const Size& size = s->getContentSize();
    const float W = s->getOriginalSize().width, H = s->getOriginalSize().height;
    if (!tex || W <= 0 || H <= 0 || p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height) return 0;
    Rect in = s->getCapInsets();
    if (in.size.width <= 0 || in.size.height <= 0) in = Rect(W / 3, H / 3, W / 3, H / 3);
    const float sx[4] = {0, in.minX() / W, in.maxX() / W, 1};
    const float sy[4] = {0, 1 - in.maxY() / H, 1 - in.minY() / H, 1};
    const float left = in.minX(), right = W - in.maxX(), bottom = H - in.maxY(), top = in.minY();
    const float kx = left + right > size.width && left + right > 0 ? size.width / (left + right) : 1;
    const float ky = bottom + top > size.height && bottom + top > 0 ? size.height / (bottom + top) : 1;
    const float dx[4] = {0, left * kx, size.width - right * kx, size.width};
    const float dy[4] = {0, bottom * ky, size.height - top * ky, size.height};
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
    const int x = std::min(tex->pixelsWide() - 1, int(std::floor(u * tex->pixelsWide())));
    const int y = std::min(tex->pixelsHigh() - 1, int(std::floor(v * tex->pixelsHigh())));
    return tex->alphaAt(x, y);
}

// How much a node hides of what lies under it at a world point, 0..255.
int cover(const Node* n, const Vec2& world) {
    const uint8_t shown = n->getDisplayedOpacity();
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

bool occludes(const Node* n) {
    return n->getDisplayedOpacity() >= kOpaque && !dynamic_cast<const Label*>(n) &&
           (dynamic_cast<const Sprite*>(n) || dynamic_cast<const NineSliceSprite*>(n) ||
            dynamic_cast<const LayerColor*>(n));
}

// Points of a node's own space spread over its content, in world coordinates, kept when
// `keep` says so (ink of a text, opaque pixels of a picture).
template <class Keep>
std::vector<Vec2> samples(const Node* n, int along, Keep keep) {
    std::vector<Vec2> out;
    const Size& s = n->getContentSize();
    if (s.width <= 0 || s.height <= 0) return out;
    const float step = std::max(1.0f, std::max(s.width, s.height) / float(along));
    const Affine toWorld = n->nodeToWorldTransform();
    for (float y = step / 2; y < s.height; y += step)
        for (float x = step / 2; x < s.width; x += step)
            if (keep(Vec2(x, y))) out.push_back(toWorld.apply(Vec2(x, y)));
    return out;
}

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

// The ink of a text in world coordinates: its rendered pixels, or its box before it was drawn.
std::vector<Vec2> inkOf(const Node* n) {
    if (auto* l = dynamic_cast<const Label*>(n)) {
        if (l->getTexture()) return samples(n, kTextSamples, [l](const Vec2& p) { return l->alphaAtPoint(p) >= kInk; });
    }
    return samples(n, kTextSamples, [](const Vec2&) { return true; });
}

std::vector<Vec2> opaquePartOf(const Sprite* s) {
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
        const bool engineType = status == 0 && demangled && std::string(demangled).rfind("engine::", 0) == 0;
        std::free(demangled);
        if (!engineType) return className(child);
    }
    return className(scene);
}

namespace {
std::string one(const Node* n) {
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
    collect(scene, options.within, options.within == nullptr, Rect(), false, drawn);
    const Rect screen = visibleArea();

    // The share of world points that opaque nodes drawn after position `i` hide.
    auto coveredShare = [&](size_t i, const std::vector<Vec2>& points, const Node* self) {
        if (points.empty()) return std::make_pair(size_t(0), size_t(0));
        const Rect area = boundsOf(points);
        std::vector<const Drawn*> above;
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            const Node* o = drawn[j].node;
            if (!occludes(o)) continue;
            bool mine = false;   // the node's own parts never hide it
            for (const Node* p = o; p; p = p->getParent())
                if (p == self) mine = true;
            if (!mine && worldRect(o).intersects(area)) above.push_back(&drawn[j]);
        }
        size_t hidden = 0;
        for (const Vec2& p : points) {
            for (const Drawn* d : above) {
                if (d->clipped && !d->clip.containsPoint(p)) continue;
                if (cover(d->node, p) >= kOpaque) {
                    ++hidden;
                    break;
                }
            }
        }
        return std::make_pair(hidden, points.size());
    };
    auto clipTo = [](const Drawn& d, std::vector<Vec2>& points) {
        if (!d.clipped) return;
        points.erase(std::remove_if(points.begin(), points.end(), [&](const Vec2& p) { return !d.clip.containsPoint(p); }),
                     points.end());
    };

    for (size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        const Node* n = d.node;
        if (!d.inScope || n->getDisplayedOpacity() < kShown) continue;

        if (isText(n)) {
            std::vector<Vec2> ink = inkOf(n);
            clipTo(d, ink);
            if (ink.empty()) continue;
            const Rect box = boundsOf(ink);
            const std::string out = overhang(box, screen, 1);
            if (!out.empty()) report.add("text off screen", n, out + " at " + rectText(box));
            const auto [hidden, all] = coveredShare(i, ink, n);
            if (hidden > all * options.coveredShare)
                report.add("text covered", n, share(hidden, all) + " of it under opaque pictures");
            if (const Node* picture = parentPicture(n)) {
                const Size& ps = picture->getContentSize();
                const Vec2& at = n->getPosition();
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
                    const std::string out = overhang(r, screen, options.tolerance, r.size.width < screen.size.width,
                                                     r.size.height < screen.size.height);
                    if (!out.empty()) report.add("cut by the edge", n, out);
                }
            }
            continue;
        }
        if (!sprite->getTexture() || sprite->getTextureRect().size.width <= 0) {
            if (!hasVisibleChildren(n)) report.add("no picture", n, "an empty sprite where a picture belongs");
            continue;
        }
        if (hasVisibleChildren(n)) continue;   // a background with things on it: its parts are looked at
        std::vector<Vec2> opaque = opaquePartOf(sprite);
        clipTo(d, opaque);
        if (opaque.empty()) continue;
        const Rect whole = worldRect(sprite);
        const Rect box = boundsOf(opaque);
        const std::string out = overhang(box, screen, options.tolerance, whole.size.width < screen.size.width,
                                         whole.size.height < screen.size.height);
        if (!out.empty()) report.add("cut by the edge", n, out + " at " + rectText(box));
        if (n->getDisplayedOpacity() >= kOpaque) {
            const auto [hidden, all] = coveredShare(i, opaque, n);
            if (hidden > all * options.hiddenShare)
                report.add("hidden", n, share(hidden, all) + " of it under opaque pictures drawn after it");
        }
    }
    return report;
}

void checkTappable(const Node* node, LegibilityReport& report, float tolerance) {
    if (!node) {
        report.issues.push_back(LegibilityIssue{"button off screen", "null", "the button to tap is missing"});
        return;
    }
    for (const Node* p = node; p; p = p->getParent())
        if (!p->isVisible()) return report.add("button off screen", node, "not shown");
    // The opaque part of the pictures it shows, or its own rectangle when it shows none.
    std::vector<Vec2> opaque;
    std::vector<const Node*> todo{node};
    while (!todo.empty()) {
        const Node* n = todo.back();
        todo.pop_back();
        if (!n->isVisible()) continue;
        if (auto* s = dynamic_cast<const Sprite*>(n); s && s->getTexture() && !dynamic_cast<const Label*>(n)) {
            const auto part = opaquePartOf(s);
            opaque.insert(opaque.end(), part.begin(), part.end());
        }
        for (const Node* c : n->getChildren()) todo.push_back(c);
    }
    const Rect box = opaque.empty() ? worldRect(node) : boundsOf(opaque);
    const std::string out = overhang(box, visibleArea(), tolerance);
    if (!out.empty()) report.add("button off screen", node, out + " at " + rectText(box));
}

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

void checkTouchReturned(const Vec2& point, const Node* before, const Node* now, LegibilityReport& report) {
    if (before == now) return;
    char at[48];
    std::snprintf(at, sizeof at, "(%.0f,%.0f)", point.x, point.y);
    report.add("touch left behind", now,
               std::string("a touch at ") + at + " goes here, before the window it went to " +
                   (before ? describeNode(before) : std::string("the scene")));
}

}  // namespace engine::test
