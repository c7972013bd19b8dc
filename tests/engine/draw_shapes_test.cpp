/*
 * Draws filled shapes, a radial progress picture and a clipped layer, and checks single pixels
 * inside and just outside the expected outlines. The first two go through a render texture, whose
 * pixels are read before end. The scissor test needs the GL renderer and reads the finished frame
 * after endFrame.
 */
#include "draw_support.h"
#include "engine/DrawNode.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace {
using namespace drawtest;

TEST(DrawNodeTest, FillsRectanglesAndPolygons) {
    test::Harness h;
    DrawNode* d = DrawNode::create();
    d->drawRect(Vec2(2, 2), Vec2(8, 6), Color4F{1, 0, 0, 1});
    const Vec2 tri[3] = {Vec2(10, 0), Vec2(20, 0), Vec2(10, 10)};
    d->drawPolygon(tri, 3, Color4F{0, 1, 0, 1}, 0, Color4F{0, 0, 0, 0});
    RenderTexture* rt = RenderTexture::create(20, 10);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(d);
    struct Case { int x, y; Color4B c; };
    // The triangle's slanted side runs from (20, 0) to (10, 10), so a point is inside while (x -
    // 10) + y is below 10: 2 for (11, 1), but 16 for (18, 8).
    const Case cases[] = {{4, 4, Color4B(255, 0, 0, 255)}, {1, 1, Color4B(0, 0, 0, 0)}, {9, 4, Color4B(0, 0, 0, 0)},
                          {11, 1, Color4B(0, 255, 0, 255)}, {18, 8, Color4B(0, 0, 0, 0)}};
    for (const auto& c : cases) EXPECT_EQ(rt->readPixel(c.x, c.y), c.c) << c.x << "," << c.y;
    rt->end();
    d->clear();
    EXPECT_EQ(d->vertexCount(), 0u);
}

TEST(ProgressTimerTest, RadialSweepsClockwiseFromTwelve) {
    CleanCaches clean;
    test::Harness h;
    TempDir dir;
    ASSERT_TRUE(writePicture(dir.file("disc.png"), 20, 20, [](int, int) { return Color4B(255, 255, 255, 255); }));
    ProgressTimer* p = ProgressTimer::create(Sprite::create(dir.file("disc.png")));
    p->setType(ProgressTimer::Type::Radial);
    p->setPercentage(25);
    p->setAnchorPoint(Vec2(0, 0));
    RenderTexture* rt = RenderTexture::create(20, 20);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(p);
    // y counts from the bottom, so (15, 15) is in the top-right quarter, the first one swept.
    EXPECT_EQ(rt->readPixel(15, 15).a, 255) << "top-right quarter";
    EXPECT_EQ(rt->readPixel(4, 15).a, 0) << "top-left";
    EXPECT_EQ(rt->readPixel(15, 4).a, 0) << "bottom-right";
    rt->end();
}

TEST(GlScissor, ClipsToTheRectangleAndNests) {
    test::Harness h(Size(64, 64), Size(64, 64));
    GlSetup gl(64, 64);
    ASSERT_TRUE(gl.ok());
    Renderer& r = Director::instance().renderer();
    LayerColor* fill = LayerColor::create(Color4B(255, 255, 255, 255), 64, 64);
    r.beginFrame(Color4F{0, 0, 0, 1});
    r.pushScissor(Rect(10, 10, 30, 30));
    r.pushScissor(Rect(20, 0, 40, 25));  // intersection: x 20..40, y 10..25
    fill->visit(r);
    r.popScissor();
    r.popScissor();
    r.endFrame();
    std::vector<uint8_t> f;
    int w = 0, hh = 0;
    ASSERT_TRUE(r.readFrame(f, w, hh));
    // The first point is in both rectangles. The next two are in the first rectangle alone and the
    // last in the second alone, so ignoring either one would show.
    EXPECT_EQ(framePixel(f, w, hh, 30, 15).r, 255);
    EXPECT_EQ(framePixel(f, w, hh, 15, 15).r, 0);
    EXPECT_EQ(framePixel(f, w, hh, 30, 30).r, 0);
    EXPECT_EQ(framePixel(f, w, hh, 45, 15).r, 0);
}

}  // namespace
