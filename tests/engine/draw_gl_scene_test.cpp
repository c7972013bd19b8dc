/*
 * Draws small scenes through the GL backend into an offscreen context and checks pixels, draw-call
 * counts and recovery from a lost context. The fixture's pictures use flat colours, so a single
 * pixel is enough to tell whether an area is right. Scenes go through drawFrame and come back
 * either as a saved screenshot or from the renderer's readFrame. Design and frame size are equal,
 * so a node's position is also its pixel, with y counting up. The last test runs without a GL
 * context to check the refusal.
 */
#include "draw_support.h"

#include <GLES2/gl2.h>

#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NineSliceSprite.h"
#include "engine/ProgressTimer.h"
#include "engine/Screenshot.h"
#include "engine/ShaderCache.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"

namespace {
using namespace drawtest;

// Two untrimmed 8x8 frames side by side in one picture, so sampling beyond a frame's edge would
// show the other colour.
const char* kTwoFrames = R"(<plist><dict><key>frames</key><dict>
  <key>red.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
  <key>green.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
</dict><key>metadata</key><dict><key>textureFileName</key><string>two.png</string></dict></dict></plist>)";

class GlScene : public ::testing::Test {
protected:
    static constexpr int W = 200, H = 120;
    GlScene() : harness(Size(W, H), Size(W, H)), gl(W, H) {}
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << "offscreen GL context";
        ASSERT_TRUE(writePicture(dir.file("two.png"), 16, 8, [](int x, int) {
            return x < 8 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
        }));
        ASSERT_TRUE(writeFile(dir.file("two.plist"), kTwoFrames));
        SpriteFrameCache::instance().addSpriteFramesWithFile(dir.file("two.plist"));
        // 20x20, opaque 10x10 centre, transparent border.
        ASSERT_TRUE(writePicture(dir.file("mask.png"), 20, 20, [](int x, int y) {
            bool in = x >= 5 && x < 15 && y >= 5 && y < 15;
            return Color4B(255, 255, 255, in ? 255 : 0);
        }));
        ASSERT_TRUE(writePicture(dir.file("bar.png"), 40, 10, [](int, int) { return Color4B(0, 0, 255, 255); }));
        // The border is 4 wide around a 4x4 centre, so insets of 4 cut exactly where the colour
        // changes and a wrong cut shows at once.
        ASSERT_TRUE(writePicture(dir.file("frame9.png"), 12, 12, [](int x, int y) {
            bool border = x < 4 || x >= 8 || y < 4 || y >= 8;
            return border ? Color4B(0, 0, 255, 255) : Color4B(255, 255, 0, 255);
        }));
    }
    // The 20x20 stencil is centred on (10,10), so its opaque part covers 5 to 15 both ways. The
    // green child fills the whole 20x20 and shows in that middle square or, inverted, in the ring
    // around it. With x = 100 and no inversion, green covers x 105 to 115 and y 5 to 15.
    ClippingNode* clipped(bool inverted, float x) {
        Sprite* stencil = Sprite::create(dir.file("mask.png"));
        stencil->setPosition(10, 10);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(inverted);
        clip->setAlphaThreshold(0.5f);
        clip->setPosition(x, 0);
        clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 20, 20));
        return clip;
    }
    CleanCaches clean;
    test::Harness harness;
    GlSetup gl;
    TempDir dir;
};

TEST_F(GlScene, ScreenshotShowsEachKindOfNodeAtItsPlace) {
    Node* root = Node::create();
    LayerColor* dim = LayerColor::create(Color4B(255, 0, 0, 255), 40, 40);
    // Red at opacity 128 over the black background leaves 255 * 128 / 255 = 128.
    dim->setOpacity(128);
    root->addChild(dim);

    Sprite* red = Sprite::createWithSpriteFrameName("red.png");
    red->setScale(2);
    // 8x8 doubled and centred here covers x 52 to 68: the checks at 53 and 50 lie on either side
    // of its left edge.
    red->setPosition(60, 20);
    root->addChild(red);
    Sprite* grey = Sprite::createWithSpriteFrameName("red.png");
    grey->setScale(2);
    grey->setPosition(84, 20);
    // Pure red comes out as 76 in each channel, about 0.3 of 255. The channels are weighted, since
    // a plain average would give 85.
    ASSERT_TRUE(grey->setShaderProgram("grey"));
    root->addChild(grey);
    Sprite* tinted = Sprite::createWithSpriteFrameName("green.png");
    tinted->setPosition(60, 40);
    tinted->setColor(Color3B(255, 0, 255));  // green times magenta: black
    root->addChild(tinted);

    root->addChild(clipped(false, 100));
    // The inverted stencil also admits everything outside itself, but only the children are drawn,
    // so the area above them stays black.
    root->addChild(clipped(true, 130));

    Label* label = Label::create("HH", "Arial", 20);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(10, 80);
    root->addChild(label);

    ProgressTimer* bar = ProgressTimer::create(Sprite::create(dir.file("bar.png")));
    bar->setType(ProgressTimer::Type::Bar);
    // Filling starts at the left edge and changes the width alone: half of 40 pixels from x 60
    // reaches x 80, so 70 is blue and 90 is empty.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(60, 60);
    root->addChild(bar);

    NineSliceSprite* nine = NineSliceSprite::create(dir.file("frame9.png"), Rect(), Rect(4, 4, 4, 4));
    // Stretched to 60x30 at (120,50), the corners keep their 4 pixels and the centre covers x 124
    // to 176 and y 54 to 76.
    nine->setPreferredSize(Size(60, 30));
    nine->setAnchorPoint(Vec2(0, 0));
    nine->setPosition(120, 50);
    root->addChild(nine);

    drawFrame(root);
    std::string png = dir.file("shot.png");
    ASSERT_TRUE(saveScreenshot(png));
    // With DRAWTEST_KEEP_SHOT set to a path, a second copy outlives the temporary directory. Its
    // result is ignored, so it cannot fail the test.
    if (const char* keep = std::getenv("DRAWTEST_KEEP_SHOT")) saveScreenshot(keep);
    Image shot;
    std::string error;
    ASSERT_TRUE(decodeImageFile(png, shot, error)) << error;
    ASSERT_EQ(shot.width, W);
    ASSERT_EQ(shot.height, H);
    auto at = [&](int x, int y) { return framePixel(shot.rgba, W, H, x, y); };

    struct Case { const char* what; int x, y; Color4B colour; };
    const Case cases[] = {
        {"layer at half opacity", 20, 20, Color4B(128, 0, 0, 255)},
        {"sheet frame cut out", 60, 20, Color4B(255, 0, 0, 255)},
        {"sheet frame edge stays red", 53, 20, Color4B(255, 0, 0, 255)},
        {"beside the frame: background", 50, 20, Color4B(0, 0, 0, 255)},
        {"grey program", 84, 20, Color4B(76, 76, 76, 255)},
        {"tint multiplies", 60, 40, Color4B(0, 0, 0, 255)},
        {"clipped: inside the stencil", 110, 10, Color4B(0, 255, 0, 255)},
        {"clipped: transparent stencil part", 102, 2, Color4B(0, 0, 0, 255)},
        {"inverted: the hole", 140, 10, Color4B(0, 0, 0, 255)},
        {"inverted: around the hole", 132, 2, Color4B(0, 255, 0, 255)},
        {"inverted: nothing outside the children", 145, 30, Color4B(0, 0, 0, 255)},
        {"bar: filled half", 70, 65, Color4B(0, 0, 255, 255)},
        {"bar: empty half", 90, 65, Color4B(0, 0, 0, 255)},
        {"nine-slice corner", 122, 52, Color4B(0, 0, 255, 255)},
        {"nine-slice border keeps its width", 123, 65, Color4B(0, 0, 255, 255)},
        {"nine-slice stretched centre", 150, 65, Color4B(255, 255, 0, 255)},
        {"nine-slice centre near the edge", 130, 65, Color4B(255, 255, 0, 255)},
        {"nine-slice bottom edge", 150, 52, Color4B(0, 0, 255, 255)},
        {"nine-slice top-right corner", 178, 78, Color4B(0, 0, 255, 255)},
        {"right of the nine-slice", 185, 65, Color4B(0, 0, 0, 255)},
    };
    for (const auto& c : cases) EXPECT_TRUE(near(at(c.x, c.y), c.colour)) << c.what << ": " << str(at(c.x, c.y));

    // The label draws inside its measured box and nowhere around it.
    Size ls = label->getContentSize();
    int inside = 0, outside = 0;
    // The scan takes in the label's box and 10 pixels around it. It starts at y 70, where the bar
    // ends, so no other node adds bright pixels.
    for (int y = 70; y < 80 + int(ls.height) + 10 && y < H; ++y)
        for (int x = 0; x < 10 + int(ls.width) + 10; ++x) {
            bool bright = at(x, y).r > 128;
            // A bright pixel adds one to the counter of its side; a dark one adds 0 to the inside
            // counter, which changes nothing.
            bool in = x >= 10 && x < 10 + ls.width && y >= 80 && y < 80 + ls.height;
            (bright ? (in ? inside : outside) : inside) += bright ? 1 : 0;
        }
    // Without this, a label that drew nothing would pass the check for stray pixels.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

// Frames do not clear the stencil: each clipping level clears its own bit first, so whatever
// an earlier frame (or anything else) left there changes nothing.
TEST_F(GlScene, ClippingDoesNotDependOnWhatTheStencilHeldBefore) {
    Node* root = Node::create();
    root->retain();
    ClippingNode* a = clipped(false, 100);
    ClippingNode* b = clipped(true, 130);
    root->addChild(a);
    root->addChild(b);
    // A clip within a clip, so that two levels hold their stencil bits at the same time.
    ClippingNode* nested = clipped(false, 40);
    nested->addChild(clipped(true, 5));
    root->addChild(nested);
    // A negative value leaves the stencil as the frame before left it; any other fills it first.
    auto frame = [&](int stencilBefore) {
        if (stencilBefore >= 0) {
            // The write mask limits glClear too, so bits masked off by earlier drawing would
            // otherwise keep their old value.
            glStencilMask(0xff);
            glClearStencil(stencilBefore);
            glClear(GL_STENCIL_BUFFER_BIT);
        }
        drawFrame(root);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(Director::instance().renderer().readFrame(rgba, w, h));
        return rgba;
    };
    // Its pixels are not needed: this frame only leaves stencil shapes at the old positions.
    frame(-1);
    a->setPosition(125, 5);   // where the other one's stencil was
    b->setPosition(95, 0);
    const std::vector<uint8_t> afterAFrame = frame(-1);
    // No bits set, all bits set, then a mixture: a level that failed to clear its own bit would
    // differ in at least one of these.
    EXPECT_EQ(frame(0), afterAFrame);
    EXPECT_EQ(frame(0xff), afterAFrame);
    EXPECT_EQ(frame(0x5a), afterAFrame);
    root->release();
}

TEST_F(GlScene, SpritesSharingTextureAndProgramCostOneDrawCall) {
    Texture2D* sheet = TextureCache::instance().textureForKey(dir.file("two.png"));
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet);
    for (int i = 0; i < 10; ++i) {
        // The frame alternates from sprite to sprite, but both lie on one texture, so nothing
        // forces a new call.
        Sprite* s = Sprite::createWithSpriteFrameName(i % 2 ? "red.png" : "green.png");
        s->setPosition(float(10 + 10 * i), 10);
        batch->addChild(s);
    }
    drawFrame(batch);
    EXPECT_EQ(Director::instance().renderer().drawCallsLastFrame(), 1u);

    // The fifth of ten: four sprites before it, the grey one, five after it. At either end of the
    // row it would make two calls instead of three.
    static_cast<Sprite*>(batch->getChildren()[4])->setShaderProgram("grey");
    drawFrame(batch);
    EXPECT_EQ(Director::instance().renderer().drawCallsLastFrame(), 3u) << "a grey sprite splits the batch";
}

TEST_F(GlScene, LostContextRebuildsTexturesAndPrograms) {
    Sprite* grey = Sprite::createWithSpriteFrameName("red.png");
    grey->setShaderProgram("grey");
    grey->setPosition(50, 50);
    drawFrame(grey);
    // The host re-creates its surface: another context, a new renderer, then the reloads.
    GlSetup other(W + 1, H + 1);
    ASSERT_TRUE(other.ok());
    Director::instance().view().setFrameSize(W + 1, H + 1);
    // Programs and textures made in the old context mean nothing in the new one, so both reloads
    // come before the next draw.
    ShaderCache::instance().reloadDefaultShaders();
    TextureCache::instance().reloadAllTextures();
    drawFrame(grey);
    std::vector<uint8_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(Director::instance().renderer().readFrame(frame, w, h));
    // The sprite covers about 46 to 54 both ways, so the one-pixel larger frame cannot move this
    // point off it.
    EXPECT_TRUE(near(framePixel(frame, w, h, 50, 50), Color4B(76, 76, 76, 255))) << str(framePixel(frame, w, h, 50, 50));
}

// With no GL setup the harness runs on the null renderer, which has no pixels to save. The caller
// gets false, and the log names the backend.
TEST(NullBackend, ScreenshotIsRefusedWithALogLine) {
    test::Harness harness;
    LogCapture log;
    EXPECT_FALSE(saveScreenshot("/tmp/never-written.png"));
    EXPECT_TRUE(log.contains("null"));
}

}  // namespace
