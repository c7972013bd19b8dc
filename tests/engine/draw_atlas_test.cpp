// The GL backend's shared atlas: different pictures and solid colour batch together, and the
// frame is the one drawn with a texture per picture.
#include <algorithm>

#include "draw_support.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NineSliceSprite.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace {
using namespace drawtest;

class GlAtlas : public ::testing::Test {
protected:
    static constexpr int W = 200, H = 120;
    GlAtlas() : harness(Size(W, H), Size(W, H)), gl(W, H) {}
    void SetUp() override { ASSERT_TRUE(gl.ok()) << "offscreen GL context"; }

    // A picture with a one-pixel border of its own colour around a differently coloured inside,
    // so that a neighbour in the atlas would show at the edges if it bled.
    std::string picture(const std::string& name, int w, int h, Color4B edge, Color4B inside) {
        std::string path = dir.file(name);
        EXPECT_TRUE(writePicture(path, w, h, [&](int x, int y) {
            return x == 0 || y == 0 || x == w - 1 || y == h - 1 ? edge : inside;
        }));
        return path;
    }
    Texture2D* solidTexture(int w, int h, Color4B c) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
        return Texture2D::create(w, h, std::move(px), false);
    }
    std::vector<uint8_t> frame(Node* root, bool sharedAtlas, unsigned* calls = nullptr, unsigned* textures = nullptr) {
        Director::instance().setRenderer(makeGlRenderer(sharedAtlas));
        drawFrame(root, Color4F{0.1f, 0.2f, 0.3f, 1});   // uploads split this one
        drawFrame(root, Color4F{0.1f, 0.2f, 0.3f, 1});
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(Director::instance().renderer().readFrame(rgba, w, h));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        if (calls) *calls = Director::instance().renderer().drawCallsLastFrame();
        if (textures) *textures = Director::instance().renderer().texturesLastFrame();
        return rgba;
    }
    Color4B pixel(const std::vector<uint8_t>& rgba, int x, int y) { return framePixel(rgba, W, H, x, y); }

    CleanCaches clean;
    test::Harness harness;
    GlSetup gl;
    TempDir dir;
};

TEST_F(GlAtlas, MixedSceneCostsFewerCallsAndDrawsTheSameFrame) {
    Node* root = Node::create();
    const std::string red = picture("red.png", 8, 8, Color4B(255, 0, 0, 255), Color4B(200, 0, 0, 255));
    const std::string green = picture("green.png", 8, 8, Color4B(0, 255, 0, 255), Color4B(0, 200, 0, 255));
    const std::string half = picture("half.png", 6, 10, Color4B(0, 0, 255, 128), Color4B(255, 255, 0, 64));
    const std::string frame9 = picture("frame9.png", 12, 12, Color4B(0, 0, 255, 255), Color4B(255, 255, 0, 255));

    Sprite* a = Sprite::create(red);
    a->setScale(5.3f);   // magnified: linear filtering reaches the edges
    a->setPosition(30, 30);
    root->addChild(a);
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 255), 50, 50);
    dim->setOpacity(100);
    dim->setPosition(40, 10);
    root->addChild(dim);
    Sprite* b = Sprite::create(green);
    b->setScale(3.7f);
    b->setRotation(30);
    b->setPosition(70, 35);
    root->addChild(b);
    Sprite* c = Sprite::create(half);
    c->setScaleX(-4);   // flipped, half transparent
    c->setScaleY(2.5f);
    c->setPosition(110, 30);
    root->addChild(c);
    Sprite* shrunk = Sprite::create(green);
    shrunk->setScale(0.6f);   // minified
    shrunk->setPosition(130, 20);
    root->addChild(shrunk);
    Sprite* part = Sprite::createWithTexture(TextureCache::instance().addImage(red), Rect(2.5f, 1, 4, 5));
    part->setScale(6);
    part->setPosition(150, 30);
    root->addChild(part);
    // A rectangle larger than the picture: coordinates leave the picture, clamped at its edge.
    Sprite* stretched = Sprite::createWithTexture(TextureCache::instance().addImage(half), Rect(0, 0, 12, 20));
    stretched->setPosition(180, 30);
    root->addChild(stretched);
    NineSliceSprite* nine = NineSliceSprite::create(frame9, Rect(), Rect(4, 4, 4, 4));
    nine->setPreferredSize(Size(50, 25));
    nine->setAnchorPoint(Vec2(0, 0));
    nine->setPosition(10, 70);
    root->addChild(nine);
    Label* label = Label::create("Hg", "Arial", 22);
    label->setPosition(90, 85);
    root->addChild(label);
    LayerColor* bar = LayerColor::create(Color4B(255, 128, 0, 255), 30, 6);
    bar->setPosition(120, 100);
    root->addChild(bar);
    Sprite* grey = Sprite::create(red);
    grey->setShaderProgram("grey");
    grey->setScale(2);
    grey->setPosition(170, 90);
    root->addChild(grey);

    unsigned alone = 0, shared = 0, aloneTextures = 0;
    const std::vector<uint8_t> expected = frame(root, false, &alone, &aloneTextures);
    const std::vector<uint8_t> got = frame(root, true, &shared);
    ASSERT_EQ(expected.size(), got.size());
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        int d = std::abs(int(got[i]) - int(expected[i]));
        if (d > worst) worst = d, worstAt = i;
    }
    EXPECT_LE(worst, 1) << "pixel " << (worstAt / 4) % W << "," << H - 1 - int(worstAt / 4 / W) << " differs by " << worst;
    // The stretched sprite stands alone, the grey one has its own program: 3 runs at most
    // around them, against one per picture, layer and label before.
    EXPECT_LE(shared, 5u);
    EXPECT_GE(alone, 10u);
    // Distinct names, not calls: four pictures, the label and the white texture of the layers.
    EXPECT_EQ(aloneTextures, 6u);
    // The inside of the magnified red sprite next to its edge shows no neighbour.
    const Color4B edge = pixel(got, 30 - 20, 30);
    EXPECT_EQ(edge.g, 0) << str(edge);
    EXPECT_EQ(edge.b, 0) << str(edge);
}

TEST_F(GlAtlas, NeighbouringPicturesAndColourLayersShareOneDrawCall) {
    Node* root = Node::create();
    const Color4B colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (int i = 0; i < 4; ++i) {
        Sprite* s = Sprite::create(picture("p" + std::to_string(i) + ".png", 10, 10, colours[i], colours[i]));
        s->setPosition(float(20 + 40 * i), 60);
        root->addChild(s);
        LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 10, 10);
        layer->setPosition(float(30 + 40 * i), 20);
        root->addChild(layer);
    }
    unsigned calls = 0;
    std::vector<uint8_t> rgba = frame(root, true, &calls);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(Director::instance().renderer().texturesLastFrame(), 1u) << "one page";
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(near(pixel(rgba, 20 + 40 * i, 60), colours[i], 0)) << i << ": " << str(pixel(rgba, 20 + 40 * i, 60));
        EXPECT_TRUE(near(pixel(rgba, 35 + 40 * i, 25), Color4B(255, 255, 255, 255), 0)) << "layer " << i;
    }
}

// More pictures than four pages hold (the old limit per filter mode): the atlas adds pages, so
// none falls back to a texture of its own and the frame is the one drawn without the atlas.
TEST_F(GlAtlas, PicturesBeyondFourPagesStayInTheAtlas) {
    Node* root = Node::create();
    constexpr int kPictures = 17;   // four of 1000 x 1000 fill a 2048 page: five pages
    for (int i = 0; i < kPictures; ++i) {
        Sprite* s = Sprite::createWithTexture(
            solidTexture(1000, 1000, Color4B(uint8_t(15 * i), uint8_t(255 - 15 * i), uint8_t(40 + 9 * i), 255)));
        s->setScale(0.01f);
        s->setPosition(float(6 + 11 * i), 40);
        root->addChild(s);
        // A label between them: the batches follow the pages, not the pictures.
        Label* label = Label::create(std::to_string(i), "Arial", 12);
        label->setPosition(float(6 + 11 * i), 80);
        root->addChild(label);
    }
    unsigned alone = 0, shared = 0, sharedTextures = 0;
    const std::vector<uint8_t> expected = frame(root, false, &alone);
    const std::vector<uint8_t> got = frame(root, true, &shared, &sharedTextures);
    ASSERT_EQ(expected.size(), got.size());
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int(got[i]) - int(expected[i])));
    EXPECT_LE(worst, 1);
    EXPECT_GE(alone, 2u * kPictures);
    EXPECT_LE(sharedTextures, 6u) << "five pages of pictures, the labels' page may be one of them";
    EXPECT_LE(shared, 2 * sharedTextures) << "every picture drawn from a page";
}

// Pictures that first appear after a page has been drawn from in a frame are not written
// into it during that frame: they are drawn from textures of their own, the frame is the
// same, and from the next frame on they batch with the rest.
TEST_F(GlAtlas, PicturesNewInAFrameEnterThePageWhenTheNextFrameBegins) {
    const Color4F kClear{0.1f, 0.2f, 0.3f, 1};   // as frame() clears
    Node* root = Node::create();
    root->retain();
    Sprite* first = Sprite::createWithTexture(solidTexture(20, 20, Color4B(255, 0, 0, 255)));
    first->setPosition(20, 60);
    root->addChild(first);
    Sprite* wide = Sprite::createWithTexture(solidTexture(1100, 4, Color4B(0, 0, 255, 255)));   // stands alone
    wide->setScale(0.1f);
    wide->setPosition(100, 20);
    root->addChild(wide);
    Director::instance().setRenderer(makeGlRenderer(true));
    drawFrame(root, kClear);
    drawFrame(root, kClear);
    for (int i = 0; i < 4; ++i) {   // after the page's batch went out for the wide picture
        Sprite* s = Sprite::createWithTexture(solidTexture(12, 12, Color4B(0, uint8_t(60 * i), 200, 255)));
        s->setPosition(float(60 + 30 * i), 80);
        root->addChild(s);
    }
    auto read = [] {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(Director::instance().renderer().readFrame(rgba, w, h));
        return rgba;
    };
    drawFrame(root, kClear);
    const unsigned firstCalls = Director::instance().renderer().drawCallsLastFrame();
    const std::vector<uint8_t> got = read();
    drawFrame(root, kClear);
    EXPECT_EQ(Director::instance().renderer().drawCallsLastFrame(), 3u) << "page, wide picture, page";
    EXPECT_EQ(read(), got) << "the same frame from the page";
    EXPECT_EQ(firstCalls, 6u) << "the four new pictures from textures of their own for one frame";
    const std::vector<uint8_t> expected = frame(root, false);
    ASSERT_EQ(expected.size(), got.size());
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int(got[i]) - int(expected[i])));
    EXPECT_LE(worst, 1);
    root->release();
}

// The code the rasteriser needs is built before the first frame by a few drawn pixels,
// which leave no trace in the frame or its counts.
TEST_F(GlAtlas, WarmUpLeavesNothingInTheFirstFrame) {
    Director::instance().setRenderer(makeGlRenderer(true));
    Node* root = Node::create();
    drawFrame(root, Color4F{0.1f, 0.2f, 0.3f, 1});
    EXPECT_EQ(Director::instance().renderer().drawCallsLastFrame(), 0u);
    EXPECT_EQ(Director::instance().renderer().texturesLastFrame(), 0u);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Director::instance().renderer().readFrame(rgba, w, h));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_TRUE(near(pixel(rgba, x, y), Color4B(26, 51, 77, 255), 1)) << x << "," << y;
}

TEST_F(GlAtlas, ChangedPixelsAndReplacedPicturesReachTheScreen) {
    Director::instance().setRenderer(makeGlRenderer(true));
    Node* root = Node::create();
    root->retain();   // lives across the frames that drain the pool
    Texture2D* tex = solidTexture(16, 16, Color4B(255, 0, 0, 255));
    Sprite* s = Sprite::createWithTexture(tex);
    s->setPosition(50, 50);
    root->addChild(s);
    Label* label = Label::create("0", "Arial", 20);
    label->setPosition(150, 60);
    root->addChild(label);
    auto centre = [&] {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(Director::instance().renderer().readFrame(rgba, w, h));
        return framePixel(rgba, w, h, 50, 50);
    };
    drawFrame(root);
    EXPECT_TRUE(near(centre(), Color4B(255, 0, 0, 255), 0)) << str(centre());

    // Same size, new pixels: the same region is written again.
    std::vector<uint8_t> blue(16 * 16 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = 255, blue[i + 3] = 255;
    tex->setPixels(16, 16, blue);
    drawFrame(root);
    EXPECT_TRUE(near(centre(), Color4B(0, 0, 255, 255), 0)) << str(centre());

    // Another size: another region.
    std::vector<uint8_t> green(30 * 30 * 4);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = 255, green[i + 3] = 255;
    tex->setPixels(30, 30, green);
    s->setTextureRect(Rect(0, 0, 30, 30));
    drawFrame(root);
    EXPECT_TRUE(near(centre(), Color4B(0, 255, 0, 255), 0)) << str(centre());

    // A picture replaced every frame (a counting label, a fresh texture each) frees its old
    // region: thousands of replacements never fill the pages, so the batch never splits.
    for (int i = 0; i < 400; ++i) {
        Texture2D* big = solidTexture(500, 400, Color4B(uint8_t(i), 0, 0, 255));
        s->setTexture(big);
        s->setTextureRect(Rect(0, 0, 20, 20));
        label->setString(std::to_string(i));
        drawFrame(root);
        ASSERT_EQ(Director::instance().renderer().drawCallsLastFrame(), 1u) << "replacement " << i;
        harness.stepFrames(1);   // drains the autorelease pool: the replaced textures die
    }
    drawFrame(root);
    EXPECT_EQ(Director::instance().renderer().drawCallsLastFrame(), 1u);
    EXPECT_TRUE(near(centre(), Color4B(399 % 256, 0, 0, 255), 0)) << str(centre());
    root->release();
}

TEST_F(GlAtlas, RenderTargetsAndLostContextsDrawFromFreshCopies) {
    Director::instance().setRenderer(makeGlRenderer(true));
    Node* root = Node::create();
    Texture2D* tex = solidTexture(16, 16, Color4B(255, 0, 0, 255));
    Sprite* s = Sprite::createWithTexture(tex);
    s->setPosition(50, 50);
    root->addChild(s);
    drawFrame(root);

    // The atlased picture becomes a render target: drawn from its own texture after that.
    Renderer& r = Director::instance().renderer();
    const Color4F white{1, 1, 1, 1};
    r.pushRenderTarget(tex, &white);
    r.popRenderTarget();
    drawFrame(root);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(r.readFrame(rgba, w, h));
    EXPECT_TRUE(near(framePixel(rgba, w, h, 50, 50), Color4B(255, 255, 255, 255), 0))
        << str(framePixel(rgba, w, h, 50, 50));

    // A new context: the pages are built again from the pictures' copies.
    Texture2D* other = solidTexture(16, 16, Color4B(0, 255, 0, 255));
    Sprite* t = Sprite::createWithTexture(other);
    t->setPosition(100, 50);
    root->addChild(t);
    drawFrame(root);
    GlSetup again(W + 1, H + 1);
    ASSERT_TRUE(again.ok());
    Director::instance().view().setFrameSize(W + 1, H + 1);
    drawFrame(root);
    ASSERT_TRUE(Director::instance().renderer().readFrame(rgba, w, h));
    EXPECT_TRUE(near(framePixel(rgba, w, h, 100, 50), Color4B(0, 255, 0, 255), 0))
        << str(framePixel(rgba, w, h, 100, 50));
    EXPECT_TRUE(near(framePixel(rgba, w, h, 50, 50), Color4B(255, 255, 255, 255), 0))
        << str(framePixel(rgba, w, h, 50, 50));
}

}  // namespace
