/*
 * Loads a small sprite sheet from a property list, follows its frames through the frame cache,
 * sprites and an animation, and then tests the property-list parser on its own. The fixture fills
 * the frame cache before each sheet test, so the tests look frames up by name. Sheet pixels count
 * down from the top, while points in a sprite count up from the bottom, and the expected numbers
 * depend on that difference.
 */
#include <limits>
#include "draw_support.h"
#include "engine/AnimationCache.h"
#include "engine/PropertyList.h"
#include "engine/Sprite.h"

namespace {
using namespace drawtest;

// A 16x8 sheet: "trim.png" opaque at (0,0)-(4,4); "arrow.png", a 6x4 picture whose only opaque
// pixel is its top-left one, stored turned clockwise at (8,0) as a 4x6 region, so that pixel
// lands at sheet pixel (11,0); "old.png" in the older key format at (4,4)-(8,8), opaque.
const char* kSheetPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>trim.png</key>
    <dict>
      <key>frame</key><string>{{0,0},{4,4}}</string>
      <key>offset</key><string>{1,-1}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{3,3},{4,4}}</string>
      <key>sourceSize</key><string>{8,8}</string>
    </dict>
    <key>arrow.png</key>
    <dict>
      <key>frame</key><string>{{8,0},{6,4}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{6,4}</string>
    </dict>
    <key>old.png</key>
    <dict>
      <key>x</key><integer>4</integer>
      <key>y</key><integer>4</integer>
      <key>width</key><integer>4</integer>
      <key>height</key><integer>4</integer>
      <key>offsetX</key><real>0.5</real>
      <key>offsetY</key><real>0</real>
      <key>originalWidth</key><integer>5</integer>
      <key>originalHeight</key><integer>-4</integer>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
  </dict>
</dict>
</plist>
)";

// The members are destroyed in reverse order: the directory first, then the harness, and the cache
// guard last, after everything that may still use the caches.
class Sheet : public ::testing::Test {
protected:
    void SetUp() override {
        // The opaque areas match the three frames in the list. All pixels are white, so alpha
        // alone tells whether a look-up hit the right one.
        ASSERT_TRUE(writePicture(dir.file("sheet.png"), 16, 8, [](int x, int y) {
            bool opaque = (x < 4 && y < 4) || (x == 11 && y == 0) || (x >= 4 && x < 8 && y >= 4);
            return Color4B(255, 255, 255, opaque ? 255 : 0);
        }));
        ASSERT_TRUE(writeFile(dir.file("sheet.plist"), kSheetPlist));
        // The picture has to be on disk by now, because loading the list also loads the texture it
        // names.
        SpriteFrameCache::instance().addSpriteFramesWithFile(dir.file("sheet.plist"));
    }
    CleanCaches clean;
    test::Harness harness;
    TempDir dir;
};

TEST_F(Sheet, FramesKeepRectanglesRotationOffsetsAndSizes) {
    struct Case { const char* name; Rect rect; bool rotated; Vec2 offset; Size original; };
    const Case cases[] = {
        {"trim.png", Rect(0, 0, 4, 4), false, Vec2(1, -1), Size(8, 8)},
        {"arrow.png", Rect(8, 0, 6, 4), true, Vec2(0, 0), Size(6, 4)},
        {"old.png", Rect(4, 4, 4, 4), false, Vec2(0.5f, 0), Size(5, 4)},  // negative original size read as its magnitude
    };
    for (const auto& c : cases) {
        SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        // A rotated frame reports its size before turning: arrow.png gives 6x4 although it covers
        // 4x6 pixels of the sheet.
        EXPECT_EQ(f->getRect(), c.rect) << c.name;
        EXPECT_EQ(f->isRotated(), c.rotated) << c.name;
        EXPECT_EQ(f->getOffset(), c.offset) << c.name;
        EXPECT_EQ(f->getOriginalSize(), c.original) << c.name;
        // The list says only sheet.png, so the cache key shows that the name was resolved against
        // the directory of the list.
        EXPECT_EQ(f->getTexture(), TextureCache::instance().textureForKey(dir.file("sheet.png"))) << c.name;
    }
}

TEST_F(Sheet, SpritesOfRotatedAndTrimmedFramesShowTheRightPixels) {
    Sprite* arrow = Sprite::createWithSpriteFrameName("arrow.png");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getContentSize(), Size(6, 4));
    // The top row of a picture 4 high lies at y 3 to 4, hence 3.5. The look-up must undo the
    // rotation to arrive at sheet pixel (11,0); the two transparent corners below would catch a
    // wrong turn or a mirrored one.
    EXPECT_EQ(arrow->alphaAtPoint(Vec2(0.5f, 3.5f)), 255) << "top-left of the picture";
    EXPECT_EQ(arrow->alphaAtPoint(Vec2(0.5f, 0.5f)), 0);
    EXPECT_EQ(arrow->alphaAtPoint(Vec2(5.5f, 3.5f)), 0);
    arrow->setFlipX(true);
    EXPECT_EQ(arrow->alphaAtPoint(Vec2(5.5f, 3.5f)), 255) << "flipped: now top-right";

    Sprite* trim = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->getContentSize(), Size(8, 8));
    // Centring 4x4 in 8x8 leaves 2 on each side; the offset (1,-1) makes that (3,1).
    EXPECT_EQ(trim->getOffsetPosition(), Vec2(3, 1));  // centred, then moved by the offset (y up)
    // The trimmed rectangle covers x 3 to 7 and y 1 to 5 of the sprite, so this point is in its
    // bottom-left pixel and the next one is just outside.
    EXPECT_EQ(trim->alphaAtPoint(Vec2(3.5f, 1.5f)), 255);
    EXPECT_EQ(trim->alphaAtPoint(Vec2(2.5f, 1.5f)), 0) << "left of the trimmed rectangle";

    // Changing the display frame takes the new frame's size.
    trim->setDisplayFrame(SpriteFrameCache::instance().spriteFrameByName("old.png"));
    EXPECT_EQ(trim->getContentSize(), Size(5, 4));
    EXPECT_TRUE(trim->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("old.png")));

    // A sub-rectangle with fractional edges keeps them.
    Sprite* part = Sprite::createWithTexture(arrow->getTexture(), Rect(0.5f, 0, 3.25f, 2));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(3.25f, 2));
    Vertex q[4];
    part->buildQuad(q);
    // Texture coordinates are the edges divided by the sheet's width of 16: left 0.5, right 0.5 +
    // 3.25 = 3.75. Rounding to whole pixels would move both.
    EXPECT_FLOAT_EQ(q[0].u, 0.5f / 16);
    EXPECT_FLOAT_EQ(q[1].u, 3.75f / 16);
}

TEST_F(Sheet, MissingFrameGivesNullAndALogLine) {
    LogCapture log;
    // Callers get null rather than an empty sprite, so they have to check before using the result.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothere.png"), nullptr);
    EXPECT_TRUE(log.contains("nothere.png"));
    EXPECT_EQ(Sprite::create(dir.file("nothere.png")), nullptr);
}

TEST_F(Sheet, RemovalByFileUnusedAndAll) {
    auto& frames = SpriteFrameCache::instance();
    SpriteFrame* kept = frames.spriteFrameByName("arrow.png");
    // The extra reference is what makes this frame count as used; trim.png has no holder besides
    // the cache and goes.
    kept->retain();
    frames.removeUnusedSpriteFrames();
    EXPECT_EQ(frames.spriteFrameByName("trim.png"), nullptr);
    // The same object must come back, not a reloaded equal one.
    EXPECT_EQ(frames.spriteFrameByName("arrow.png"), kept);
    kept->release();

    frames.addSpriteFramesWithFile(dir.file("sheet.plist"));  // the list lost frames, so it loads again
    EXPECT_NE(frames.spriteFrameByName("trim.png"), nullptr);
    frames.removeSpriteFramesFromFile(dir.file("sheet.plist"));
    // Removal by file takes every frame the list names, including arrow.png, which had survived
    // the earlier clean-up.
    EXPECT_EQ(frames.count(), 0u);

    // The second argument gives the picture explicitly instead of the name stored in the list.
    frames.addSpriteFramesWithFile(dir.file("sheet.plist"), dir.file("sheet.png"));
    EXPECT_EQ(frames.count(), 3u);
    frames.removeSpriteFrames();
    EXPECT_EQ(frames.count(), 0u);

    LogCapture log;
    // The list itself names a picture that exists, so a count of 0 shows that there is no fallback
    // to it and that no frames without a texture are added.
    frames.addSpriteFramesWithFile(dir.file("sheet.plist"), dir.file("nopicture.png"));
    EXPECT_EQ(frames.count(), 0u);
    EXPECT_TRUE(log.contains("nopicture.png"));
}

TEST_F(Sheet, DirectorPurgeDropsFramesAndTexturesNobodyUses) {
    Sprite* s = Sprite::create(dir.file("sheet.png"));
    s->retain();  // keeps the sheet's texture in use
    ASSERT_NE(SpriteFrameCache::instance().count(), 0u);
    Director::instance().purgeCachedData();
    EXPECT_EQ(SpriteFrameCache::instance().count(), 0u);
    EXPECT_EQ(TextureCache::instance().textureForKey(dir.file("sheet.png")), s->getTexture());
    s->release();
    // The sprite came from create() and the pool still holds a reference after release(). Clearing
    // the pool destroys the sprite, and only then is the texture unused for the second purge.
    AutoreleasePool::instance().clear();
    Director::instance().purgeCachedData();
    EXPECT_EQ(TextureCache::instance().count(), 0u);
}

TEST_F(Sheet, AnimateShowsEachFrameForItsDelay) {
    auto& frames = SpriteFrameCache::instance();
    std::vector<SpriteFrame*> list = {frames.spriteFrameByName("trim.png"), frames.spriteFrameByName("arrow.png"),
                                      frames.spriteFrameByName("old.png")};
    Animation* anim = Animation::createWithSpriteFrames(list, 0.1f);
    AnimationCache::instance().addAnimation(anim, "walk");
    ASSERT_EQ(AnimationCache::instance().animationByName("walk"), anim);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.3f);

    // It starts with the last frame of the list, so seeing list[0] after one step proves that the
    // action set it.
    Sprite* s = Sprite::createWithSpriteFrameName("old.png");
    harness.runNode(s);
    s->runAction(Animate::create(anim));
    harness.stepFrames(1);
    EXPECT_TRUE(s->isFrameDisplayed(list[0]));
    harness.advance(0.1);
    EXPECT_TRUE(s->isFrameDisplayed(list[1]));
    harness.advance(0.1);
    EXPECT_TRUE(s->isFrameDisplayed(list[2]));
    // Runs well past the end at 0.3 s, so small differences in step time cannot leave the action
    // unfinished.
    harness.advance(0.2);
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
    AnimationCache::instance().purge();
    EXPECT_EQ(AnimationCache::instance().animationByName("walk"), nullptr);
}

TEST(PropertyListTest, ReadsValuesAndRejectsMalformedInput) {
    auto v = parsePlist(R"(<plist><dict><key>a</key><integer>7</integer><key>b</key><array><string>x</string>
        <real>2.5</real><true/></array><key>c</key><dict/></dict></plist>)");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["a"].asInt(), 7);
    EXPECT_EQ((*v)["b"].size(), 3u);
    EXPECT_EQ((*v)["b"][0].asString(), "x");
    EXPECT_DOUBLE_EQ((*v)["b"][1].asDouble(), 2.5);
    EXPECT_TRUE((*v)["b"][2].asBool());
    EXPECT_TRUE((*v)["c"].isDict());
    // A missing key or an index past the end gives a null value that can be indexed again, so
    // nested reads need no check at each level.
    EXPECT_TRUE((*v)["missing"]["deeper"].isNull());
    EXPECT_TRUE((*v)["b"][99].isNull());

    // Out-of-range numbers saturate instead of wrapping.
    auto big = parsePlist("<plist><array><real>1e300</real><real>-1e300</real><string>nan</string>"
                          "<integer>99999999999999999999</integer></array></plist>");
    ASSERT_TRUE(big);
    EXPECT_EQ((*big)[0].asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ((*big)[1].asInt(), std::numeric_limits<int>::min());
    // Converting NaN to int is undefined in C++, so this text has to read as 0.
    EXPECT_EQ((*big)[2].asInt(), 0);
    // Twenty digits do not fit in a long long; the value is held at the largest one.
    EXPECT_EQ((*big)[3].asString(), std::to_string(std::numeric_limits<long long>::max()));

    // Empty text, an unclosed root, a value without a key, a key without a value, an unknown
    // element: each rejects the whole document, with no partial result.
    const char* bad[] = {"", "<plist>", "<plist><dict><string>no key</string></dict></plist>",
                         "<plist><dict><key>k</key></dict></plist>", "<plist><blob/></plist>"};
    for (const char* b : bad) EXPECT_FALSE(parsePlist(b)) << b;

    struct Case { const char* text; Rect rect; };
    // Spaces are skipped. Unreadable text gives the empty rectangle, so a caller cannot tell it
    // from a real empty one.
    const Case rects[] = {{"{{1,2},{3,4}}", Rect(1, 2, 3, 4)}, {"{{ -1.5 , 2 }, { 30, 40.25 }}", Rect(-1.5f, 2, 30, 40.25f)},
                          {"garbage", Rect()}};
    for (const auto& c : rects) EXPECT_EQ(rectFromString(c.text), c.rect) << c.text;
    EXPECT_EQ(pointFromString("{3,-4}"), Vec2(3, -4));
    EXPECT_EQ(sizeFromString("{8,9}"), Size(8, 9));
}

}  // namespace
