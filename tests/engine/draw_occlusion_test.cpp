// Occlusion culling: nodes hidden by an opaque node drawn later are skipped, and the frame is
// the one drawn without skipping, byte for byte.
#include <functional>

#include "draw_support.h"
#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace {
using namespace drawtest;

// Passed as both sizes of the harness and as the size of the GL window, so one scene unit is one
// pixel of the frame that is compared.
constexpr int W = 200, H = 120;

Texture2D* solid(int w, int h, Color4B c, int holeAlpha = 255) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
    // This overwrites the alpha whatever c.a is. For 10 x 8 pixels the index is (4 * 10 + 5) * 4 +
    // 3 = 183. With the default, a translucent colour gets one opaque pixel here, and the others
    // still keep the picture from being opaque.
    px[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4 + 3] = uint8_t(holeAlpha);   // the middle pixel
    return Texture2D::create(w, h, std::move(px), false);
}

// What lies below: a picture, a half-transparent one, a label and a colour layer, all inside
// the rectangle (40, 20)-(160, 100).
void addScenery(Node* root) {
    // Four nodes that draw are added here, and the cases that expect 4 count exactly these. Adding
    // one, or moving one outside the stated rectangle, changes the expected numbers.
    Sprite* a = Sprite::createWithTexture(solid(30, 20, Color4B(255, 0, 0, 255)));
    a->setPosition(60, 40);
    root->addChild(a);
    Sprite* b = Sprite::createWithTexture(solid(30, 30, Color4B(0, 255, 0, 120)));
    b->setPosition(100, 60);
    root->addChild(b);
    Label* l = Label::create("Hg", "Arial", 20);
    l->setPosition(130, 80);
    root->addChild(l);
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 40, 30);
    // A colour layer is placed by its lower-left corner, unlike the sprites above, which are
    // placed by their centre: this one covers (45, 65)-(85, 95).
    layer->setPosition(45, 65);
    root->addChild(layer);
}

// A cover over (x0, y0)-(x1, y1): a picture of 10 x 8 pixels stretched to it.
Sprite* cover(float x0, float y0, float x1, float y1, int holeAlpha = 255) {
    Sprite* s = Sprite::createWithTexture(solid(10, 8, Color4B(200, 180, 20, 255), holeAlpha));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(x0, y0);
    // For the cover (30, 10)-(170, 110) the factors are 140 / 10 = 14 and 100 / 8 = 12.5.
    s->setScaleX((x1 - x0) / 10);
    s->setScaleY((y1 - y0) / 8);
    return s;
}

struct Case {
    const char* name;
    std::function<void(Node*)> build;
    unsigned hidden;   // nodes skipped
};

// Renders one node tree with culling switched on or off and hands back the pixels together with
// the number of skipped nodes. The switch belongs to the shared director, so the destructor turns
// it on again for the tests that follow.
class Occlusion : public ::testing::TestWithParam<Case> {
protected:
    Occlusion() : harness(Size(W, H), Size(W, H)), gl(W, H) {}
    std::vector<uint8_t> frame(bool cull, unsigned& hidden) {
        Director::instance().setOcclusionCulling(cull);
        harness.stepFrames(2);   // the first frame uploads
        // The count belongs to the last frame alone, the same one whose pixels are read below.
        hidden = Director::instance().occludedLastFrame();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(Director::instance().renderer().readFrame(rgba, w, h));
        return rgba;
    }
    ~Occlusion() override { Director::instance().setOcclusionCulling(true); }

    // The order matters: the harness is set up before the GL renderer is installed, and
    // destruction runs backwards, with the caches cleared last.
    CleanCaches clean;
    test::Harness harness;
    GlSetup gl;
};

TEST_P(Occlusion, SkipsOnlyWhatIsPaintedOverAndDrawsTheSameFrame) {
    ASSERT_TRUE(gl.ok());
    Node* root = Node::create();
    GetParam().build(root);
    harness.runNode(root);
    unsigned none = 0, hidden = 0;
    // The frame without culling is the reference. Both frames come from the same tree, in which
    // nothing moves, so a difference can come from the skipping alone.
    const std::vector<uint8_t> expected = frame(false, none);
    const std::vector<uint8_t> got = frame(true, hidden);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(hidden, GetParam().hidden);
    ASSERT_EQ(got.size(), expected.size());
    // Differences are counted so that a wrong frame gives one message and not one for each byte.
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i) differ += got[i] != expected[i];
    EXPECT_EQ(differ, 0u) << "bytes that differ";
}

const Case kCases[] = {
    {"OpaquePictureHidesEverythingBelow", [](Node* r) { addScenery(r); r->addChild(cover(30, 10, 170, 110)); }, 4},
    {"WholeScreenCoverHidesAll", [](Node* r) { addScenery(r); r->addChild(cover(-50, -50, 400, 300)); }, 4},
    {"OneTransparentPixelHidesNothing", [](Node* r) { addScenery(r); r->addChild(cover(30, 10, 170, 110, 254)); }, 0},
    {"HalfOpaqueCoverHidesNothing",
     [](Node* r) {
         addScenery(r);
         Sprite* c = cover(30, 10, 170, 110);
         // The picture stays opaque. The node's opacity, one step below full, is enough to let
         // what lies below shine through.
         c->setOpacity(254);
         r->addChild(c);
     },
     0},
    {"OpaqueColourLayerHides",
     [](Node* r) {
         addScenery(r);
         // Placed at (30, 10), this spans (30, 10)-(170, 110), the same area as the picture covers
         // in the other cases.
         LayerColor* l = LayerColor::create(Color4B(10, 20, 30, 255), 140, 100);
         l->setPosition(30, 10);
         r->addChild(l);
     },
     4},
    {"TranslucentColourLayerHidesNothing",
     [](Node* r) {
         addScenery(r);
         LayerColor* l = LayerColor::create(Color4B(10, 20, 30, 255), 140, 100);
         l->setPosition(30, 10);
         l->setOpacity(200);
         r->addChild(l);
     },
     0},
    {"RotatedCoverHidesNothing",
     [](Node* r) {
         addScenery(r);
         // Large enough to lie over all the scenery even when turned by 10 degrees. The expected 0
         // shows that such a rotation rules a cover out, whatever it paints over.
         Sprite* c = cover(-100, -100, 300, 220);
         c->setRotation(10);
         r->addChild(c);
     },
     0},
    {"FlippedAndQuarterTurnedCoverHides",
     [](Node* r) {
         addScenery(r);
         Sprite* c = cover(0, 0, 10, 8);
         c->setAnchorPoint(Vec2(0.5f, 0.5f));
         c->setPosition(100, 60);
         c->setScaleX(12);   // 120 x 140 once turned
         c->setScaleY(-17.5f);
         // The scaled sides are 10 * 12 = 120 and 8 * 17.5 = 140. After the quarter turn about the
         // centre (100, 60) the picture spans x 30 to 170 and y 0 to 120, which still contains the
         // scenery. The negative scale mirrors it without changing that area.
         c->setRotation(90);
         r->addChild(c);
     },
     4},
    {"CoverDrawnBeforeHidesNothing",
     [](Node* r) {
         addScenery(r);
         Sprite* c = cover(30, 10, 170, 110);
         // Added last but with order -1, so it is drawn first and the scenery lies on top of it.
         // Drawing order counts, not the order of adding.
         r->addChild(c, -1);
     },
     0},
    {"ANodeReachingOnePixelPastTheCoverStays",
     [](Node* r) {
         Sprite* wide = Sprite::createWithTexture(solid(101, 20, Color4B(255, 0, 255, 255)));
         wide->setAnchorPoint(Vec2(0, 0));
         wide->setPosition(50, 50);   // to x = 151
         r->addChild(wide);
         Sprite* inside = Sprite::createWithTexture(solid(90, 20, Color4B(0, 255, 255, 255)));
         inside->setAnchorPoint(Vec2(0, 0));
         inside->setPosition(55, 20);
         r->addChild(inside);
         // The cover ends at x = 150. The wide picture reaches 151 and must be drawn, while the
         // inner one ends at 145 and is the one node hidden.
         r->addChild(cover(50, 10, 150, 110));
     },
     1},
    {"GreyOrAdditiveCoverHidesNothing",
     [](Node* r) {
         addScenery(r);
         Sprite* grey = cover(30, 10, 170, 110);
         grey->setShaderProgram("grey");
         r->addChild(grey);
         Sprite* add = cover(30, 10, 170, 110);
         // Additive blending adds to the colours below, so they remain part of the result even
         // under an opaque picture.
         add->setBlendFunc(BlendFunc::additive());
         r->addChild(add);
     },
     0},
    {"ClippedNodesNeitherHideNorAreHidden",
     [](Node* r) {
         ClippingNode* clip = ClippingNode::create(LayerColor::create(Color4B(255, 255, 255, 255), 200, 120));
         addScenery(clip);
         r->addChild(clip);
         ClippingNode* clip2 = ClippingNode::create(LayerColor::create(Color4B(255, 255, 255, 255), 100, 120));
         // The clip lets through x below 100 only. If the full rectangle of this cover counted as
         // hiding, scenery to the right of that would be missing from the frame.
         clip2->addChild(cover(0, 0, 200, 120));
         r->addChild(clip2);
     },
     0},
    {"OffScreenNodesAreSkipped",
     [](Node* r) {
         addScenery(r);
         Sprite* away = Sprite::createWithTexture(solid(30, 20, Color4B(255, 0, 0, 255)));
         // It is 30 wide around x = 260, so it starts at 245, beyond the 200 pixel screen. Nothing
         // covers it, yet it counts as skipped.
         away->setPosition(260, 40);
         r->addChild(away);
     },
     1},
    {"AChildDrawnAfterItsParentHidesOnlyTheParentsOwnPicture",
     [](Node* r) {
         Sprite* parent = Sprite::createWithTexture(solid(10, 10, Color4B(255, 0, 0, 255)));
         parent->setPosition(100, 60);
         Sprite* child = Sprite::createWithTexture(solid(40, 40, Color4B(0, 255, 0, 255)));
         // Child positions start at the parent's lower-left corner, so (5, 5) is the centre of the
         // 10 x 10 parent. The child spans (80, 40)-(120, 80) and hides the parent's picture, but
         // must be drawn itself although its parent is skipped.
         child->setPosition(5, 5);
         parent->addChild(child);
         Sprite* before = Sprite::createWithTexture(solid(6, 6, Color4B(0, 0, 255, 255)));
         before->setPosition(5, 5);
         parent->addChild(before, -1);   // drawn before the parent: hidden by the child too
         r->addChild(parent);
     },
     2},
};

// The names become part of the test names, so they have to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Occlusion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
