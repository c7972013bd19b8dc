/*
 * Checks text and picture nodes by measuring them and by reading back pixels they draw into a
 * render texture. Most of the tests build a harness first, create nodes under it, draw between
 * beginWithClear and end, and read the pixels before end. The label sizes and the
 * transparent-pixel test run both without GL and with an offscreen GL renderer, and the two must
 * agree. Pictures are written as PNG files into a temporary folder, with the shared caches cleared
 * around the tests so that an earlier picture under the same path cannot be returned.
 */
#include "draw_support.h"
#include "engine/CharMapLabel.h"
#include "engine/Font.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace {
using namespace drawtest;

struct LabelSpec {
    const char* text;
    const char* font;
    float size;
    Size dimensions;
};
// The rows differ in what decides the size: plain text, multi-byte UTF-8, an explicit line break,
// wrapping at spaces, and wrapping text that has no spaces. A height of 0 in the dimensions leaves
// the height to the number of lines, while the width is fixed.
const LabelSpec kLabels[] = {
    {"Hello 123", "DroidSansFallback.ttf", 24, Size()},
    {"\xe5\x90\x8d\xe5\xad\x97 name", "DroidSansFallback1.ttf", 35, Size()},
    {"two\nlines", "Arial", 20, Size()},
    {"a rather long sentence that has to wrap", "Helvetica", 26, Size(150, 0)},
    {"\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad\xe4\xb8\x83\xe5\x85\xab", "", 30, Size(100, 0)},
};

std::vector<Size> measureAll() {
    std::vector<Size> out;
    for (const auto& l : kLabels) {
        Label* label = Label::create(l.text, l.font, l.size, l.dimensions, TextHAlignment::Left);
        // A label that could not be created is recorded as (-1, -1), so the results stay in step
        // with kLabels and the caller's check for a positive width names the failing text.
        out.push_back(label ? label->getContentSize() : Size(-1, -1));
    }
    return out;
}

TEST(LabelTest, SizeIsTheSameInTheNullAndGlBackends) {
    // The sizes are plain values declared outside the block, so they outlive the first harness,
    // which has to be gone before the second one is set up.
    std::vector<Size> headless;
    {
        test::Harness h;
        headless = measureAll();
    }
    test::Harness h(Size(320, 240), Size(320, 240));
    GlSetup gl(320, 240);
    ASSERT_TRUE(gl.ok());
    std::vector<Size> withGl = measureAll();
    // The loop indexes both lists with one counter, so unequal lengths have to stop the test here.
    ASSERT_EQ(headless.size(), withGl.size());
    for (size_t i = 0; i < headless.size(); ++i) {
        EXPECT_EQ(headless[i], withGl[i]) << kLabels[i].text;
        EXPECT_GT(headless[i].width, 0) << kLabels[i].text;
        EXPECT_GT(headless[i].height, 0) << kLabels[i].text;
    }
}

TEST(LabelTest, WrapsAtTheWidthAndAlignsInsideTheDimensions) {
    test::Harness h;
    Label* one = Label::create("word", "Arial", 20);
    ASSERT_NE(one, nullptr);
    // The height of a single line is the unit for the wrapped label below: three lines must be
    // exactly three times as high, with no extra spacing.
    float line = one->getContentSize().height;
    EXPECT_EQ(one->lineCount(), 1u);

    Label* wrapped = Label::create("word word word word word word", "Arial", 20, Size(90, 0), TextHAlignment::Center);
    EXPECT_GT(wrapped->lineCount(), 2u);
    // With a width given, the content size reports that width and not the width of the longest
    // line.
    EXPECT_EQ(wrapped->getContentSize().width, 90);
    EXPECT_EQ(wrapped->getContentSize().height, line * float(wrapped->lineCount()));

    Label* boxed = Label::create("x", "Arial", 20, Size(100, 80), TextHAlignment::Right, TextVAlignment::Bottom);
    EXPECT_EQ(boxed->getContentSize(), Size(100, 80));
    // Right and bottom: the glyph's pixels sit in the bottom-right corner of the picture.
    RenderTexture* rt = RenderTexture::create(100, 80);
    // With the anchor at the lower-left corner, label coordinates and render texture coordinates
    // are the same.
    boxed->setAnchorPoint(Vec2(0, 0));
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(boxed);
    // Leftmost and topmost covered pixel. The y of readPixel counts from the bottom, so text at
    // the bottom edge gives a small maxY.
    int minX = 100, maxY = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            if (rt->readPixel(x, y).a > 0) minX = std::min(minX, x), maxY = std::max(maxY, y);
    rt->end();
    EXPECT_GT(minX, 70);
    EXPECT_LT(maxY, 30);

    one->setString("word word");
    EXPECT_GT(one->getContentSize().width, 0);
    EXPECT_EQ(one->getString(), "word word");
    one->setString("");
    EXPECT_EQ(one->getContentSize(), Size(0, 0));
}

TEST(LabelTest, FontNamesMapToTheBundledFont) {
    EXPECT_EQ(resolveFontPath("DroidSansFallback.ttf"), defaultFontPath());
    EXPECT_EQ(resolveFontPath("DroidSansFallback1.ttf"), defaultFontPath());
    EXPECT_EQ(resolveFontPath("Arial"), defaultFontPath());
    EXPECT_EQ(resolveFontPath(""), defaultFontPath());
    // The default is shared state, so the lookup of any font name in later tests would follow this
    // made-up path if it were not set back below.
    setDefaultFontPath("/somewhere/else.ttf");
    EXPECT_EQ(resolveFontPath("Helvetica"), "/somewhere/else.ttf");
    setDefaultFontPath("");
    EXPECT_NE(openFont("Arial", 20), nullptr) << defaultFontPath();
}

TEST(CharMapLabelTest, SizesByCellsAndDrawsTheRightCells) {
    CleanCaches clean;
    test::Harness h;
    TempDir dir;
    // Cells of 4x4 in two columns and two rows: '0' opaque, '1' transparent, '2' opaque, '3' transparent.
    ASSERT_TRUE(writePicture(dir.file("digits.png"), 8, 8, [](int x, int y) {
        // Cells are numbered row by row from the top-left: pixel (5, 1) is in cell 0 * 2 + 1 = 1
        // and pixel (2, 6) in cell 1 * 2 + 0 = 2. Odd cells get alpha 0.
        int cell = (y / 4) * 2 + x / 4;
        return Color4B(255, 255, 255, cell % 2 ? 0 : 255);
    }));
    // The last argument is the character of the first cell, so "021" picks cells 0, 2 and 1. Three
    // cells of 4 pixels make the width of 12.
    CharMapLabel* l = CharMapLabel::create("021", dir.file("digits.png"), 4, 4, '0');
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(12, 4));
    RenderTexture* rt = RenderTexture::create(12, 4);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(l);
    // One read in each 4 pixel column. The second one shows cell 2, which lies in the lower row of
    // the picture, so it also proves that the lookup moves on to the next row.
    EXPECT_EQ(rt->readPixel(1, 1).a, 255);
    EXPECT_EQ(rt->readPixel(5, 1).a, 255);
    EXPECT_EQ(rt->readPixel(9, 1).a, 0);
    rt->end();
    l->setString("1111");
    EXPECT_EQ(l->getContentSize(), Size(16, 4));
    // A picture that cannot be loaded gives no label at all, not an empty one.
    EXPECT_EQ(CharMapLabel::create("1", dir.file("none.png"), 4, 4, '0'), nullptr);
}

// The button pixel test: move the node so the touched point lands on the texture's origin,
// draw it into a 1x1 render texture cleared to transparent and read that pixel.
bool opaqueAt(Node* node, const Vec2& local) {
    RenderTexture* rt = RenderTexture::create(1, 1);
    // Both values are changed for the drawing and put back at the end, so the node in the scene is
    // left as it was found.
    Vec2 pos = node->getPosition(), anchor = node->getAnchorPoint();
    node->setAnchorPoint(Vec2(0, 0));
    // For the local point (12, 5) the node moves to (-12, -5), which puts that point on pixel (0,
    // 0), the one pixel the target has.
    node->setPosition(Vec2(-local.x, -local.y));
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(node);
    Color4B c = rt->readPixel(0, 0);
    rt->end();
    node->setAnchorPoint(anchor);
    node->setPosition(pos);
    // Any channel that is not zero counts as a hit, so opaque black is found through its alpha.
    return c.r || c.g || c.b || c.a;
}

TEST(RenderTextureTest, PixelTestTellsTransparentFromOpaqueInBothBackends) {
    for (bool useGl : {false, true}) {
        SCOPED_TRACE(useGl ? "gl" : "null");
        CleanCaches clean;
        test::Harness h(Size(100, 100), Size(100, 100));
        // Held by pointer because the GL pass alone needs it. Declared after the harness, it is
        // destroyed before it at the end of each round.
        std::unique_ptr<GlSetup> gl;
        if (useGl) {
            gl = std::make_unique<GlSetup>(100, 100);
            ASSERT_TRUE(gl->ok());
        }
        TempDir dir;
        // 20x10: left half opaque, right half transparent.
        ASSERT_TRUE(writePicture(dir.file("half.png"), 20, 10, [](int x, int) {
            return Color4B(200, 10, 10, x < 10 ? 255 : 0);
        }));
        Node* parent = Node::create();
        parent->setPosition(37, 11);  // the parent's place must not matter
        Sprite* s = Sprite::create(dir.file("half.png"));
        s->setPosition(50, 50);
        parent->addChild(s);
        struct Case { Vec2 at; bool opaque; };
        // The first two points lie in the opaque half, x below 10, the next two in the transparent
        // half, and x = 25 is outside the 20 pixel wide picture.
        const Case cases[] = {{Vec2(2, 2), true}, {Vec2(9, 8), true}, {Vec2(12, 5), false}, {Vec2(19, 9), false},
                              {Vec2(25, 5), false}};
        for (const auto& c : cases) EXPECT_EQ(opaqueAt(s, c.at), c.opaque) << c.at.x << "," << c.at.y;
        EXPECT_EQ(s->getPosition(), Vec2(50, 50));

        // A bar at 50 percent shows only its first half.
        ProgressTimer* bar = ProgressTimer::create(Sprite::create(dir.file("half.png")));
        bar->setType(ProgressTimer::Type::Bar);
        // Midpoint x = 0 with a change rate of (1, 0) makes the bar grow from the left edge along
        // x, at full height.
        bar->setMidpoint(Vec2(0, 0));
        bar->setBarChangeRate(Vec2(1, 0));
        // A quarter of 20 pixels is 5, so x = 3 is drawn. At x = 7 the picture itself is opaque,
        // and what makes it read as empty is the bar.
        bar->setPercentage(25);
        EXPECT_TRUE(opaqueAt(bar, Vec2(3, 5)));
        EXPECT_FALSE(opaqueAt(bar, Vec2(7, 5)));
    }
}

TEST(ProgressTimerTest, ActionsMoveThePercentage) {
    test::Harness h;
    TempDir dir;
    CleanCaches clean;
    ASSERT_TRUE(writePicture(dir.file("p.png"), 10, 2, [](int, int) { return Color4B(); }));
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(dir.file("p.png")));
    ASSERT_NE(bar, nullptr);
    h.runNode(bar);
    bar->setPercentage(100);
    bar->runAction(ProgressTo::create(1.0f, 50));
    // Half of the second has passed on the way from 100 to 50, hence 75. The tolerance of 2 leaves
    // room for the frame steps.
    h.advance(0.5);
    EXPECT_NEAR(bar->getPercentage(), 75, 2) << "from where it stands, not from 0";
    // Now 1.1 seconds in, past the end of the action, where the value has to be the exact target
    // and not an overshoot.
    h.advance(0.6);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 50);
    bar->runAction(ProgressFromTo::create(0.5f, 10, 30));
    h.advance(0.6);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 30);
    bar->setPercentage(140);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);

    struct Case { Vec2 mid, rate; float pct; Rect shown; };
    // The expected rectangle is in fractions of the picture. Along the changing axis its size is
    // the percentage and its origin is midpoint * (1 - size): midpoint 1 at 25 percent gives 0.75,
    // midpoint 0.5 at 50 percent gives 0.25. The other axis stays at 0 to 1.
    const Case cases[] = {
        {Vec2(0, 0.5f), Vec2(1, 0), 50, Rect(0, 0, 0.5f, 1)},
        {Vec2(1, 0.5f), Vec2(1, 0), 25, Rect(0.75f, 0, 0.25f, 1)},
        {Vec2(0.5f, 0), Vec2(0, 1), 40, Rect(0, 0, 1, 0.4f)},
        {Vec2(0.5f, 0.5f), Vec2(1, 0), 50, Rect(0.25f, 0, 0.5f, 1)},
    };
    // The same bar serves all cases, so each round sets all three inputs and nothing carries over.
    for (const auto& c : cases) {
        bar->setMidpoint(c.mid);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.pct);
        Rect f = bar->barFraction();
        EXPECT_NEAR(f.origin.x, c.shown.origin.x, 1e-5);
        EXPECT_NEAR(f.origin.y, c.shown.origin.y, 1e-5);
        EXPECT_NEAR(f.size.width, c.shown.size.width, 1e-5);
        EXPECT_NEAR(f.size.height, c.shown.size.height, 1e-5);
    }
}

}  // namespace
