/*
 * Builds small texture containers and PNG files in code and checks how they are decoded, cached,
 * loaded in the background, reloaded and decoded late. The container helpers are nested: a pixel
 * string gets a PVR header, and the result is compressed into a CCZ file. The cache tests share
 * one global texture cache, so each clears it at both ends and works on files in its own temporary
 * folder. Background loads need two steps before their callbacks have run: waiting for the loads,
 * then running the main thread queue.
 */
#include <zlib.h>

#include "draw_support.h"
#include "engine/FileUtils.h"

namespace {
using namespace drawtest;

// Writes the low byte first, so 52 becomes 34 00 00 00 in hex. It overwrites bytes in place, so
// the string must already reach to at + 4.
void putLe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}

// Legacy PVR header (52 bytes) around raw pixel data.
std::string pvr2(uint32_t type, int w, int h, const std::string& data) {
    std::string s(52, '\0');
    putLe32(s, 0, 52);
    // The height comes before the width in this header, and in the version 3 header as well.
    putLe32(s, 4, uint32_t(h));
    putLe32(s, 8, uint32_t(w));
    putLe32(s, 16, type);
    putLe32(s, 20, uint32_t(data.size()));
    // Four bytes replace four, so the header keeps its length of 52 and the pixel data starts
    // where the first field says.
    s.replace(44, 4, "PVR!");
    putLe32(s, 48, 1);
    return s + data;
}

// Version 3 container. The pixel format takes two fields: for uncompressed data the low one holds
// the channel letters and the high one the bits of each channel, while a compressed format has its
// number in the low one and 0 in the high one.
std::string pvr3(uint32_t fmtLow, uint32_t fmtHigh, int w, int h, const std::string& data) {
    std::string s(52, '\0');
    putLe32(s, 0, 0x03525650);
    putLe32(s, 8, fmtLow);
    putLe32(s, 12, fmtHigh);
    putLe32(s, 24, uint32_t(h));
    putLe32(s, 28, uint32_t(w));
    putLe32(s, 32, 1);
    putLe32(s, 36, 1);
    putLe32(s, 40, 1);
    putLe32(s, 44, 1);
    return s + data;
}

std::string ccz(const std::string& plain) {
    // The size is first an upper bound for the buffer. compress2 replaces it with the length
    // actually written, and the string is then cut to that.
    uLongf len = compressBound(uLong(plain.size()));
    std::string z(len, '\0');
    compress2(reinterpret_cast<Bytef*>(&z[0]), &len, reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size()), 9);
    z.resize(len);
    std::string h = "CCZ!";
    // The length is passed because the text starts with a zero byte, at which a plain C string
    // would end.
    h += std::string("\0\0\0\2", 4);       // zlib, version 2
    h += std::string(4, '\0');             // reserved
    uint32_t n = uint32_t(plain.size());
    // Uncompressed length with the high byte first, the reverse of the PVR fields. A 52 byte
    // header with 8 bytes of pixels gives 60, stored as 00 00 00 3c. The compressed stream follows
    // after 16 header bytes.
    h += char(n >> 24), h += char(n >> 16), h += char(n >> 8), h += char(n);
    return h + z;
}

// 'r' is in the lowest byte, so once written by putLe32 the letters stand in the file in the order
// r, g, b, a.
const uint32_t kRgbaLetters = 'r' | 'g' << 8 | 'b' << 16 | uint32_t('a') << 24;

TEST(PvrCcz, DecodesTheTwoUncompressedLayoutsAndRefusesTheRest) {
    // 2x1: a red opaque pixel and a half-transparent blue one.
    std::string rgba8888("\xff\x00\x00\xff\x00\x00\xff\x80", 8);
    std::string rgba4444("\x0f\xf0\x08\x00", 4);  // little-endian 0xf00f (red, alpha f), 0x0008 (alpha 8)
    struct Case { const char* what; std::string file; bool ok; Color4B second; };
    // A 4 bit channel is widened by multiplying by 17, so alpha 8 becomes 136 and f becomes 255.
    // The short case declares 4 x 4 pixels, 64 bytes, but carries 8. The truncated one keeps the
    // 16 header bytes and 4 bytes of the stream.
    const Case cases[] = {
        {"v2 RGBA8888", ccz(pvr2(0x12, 2, 1, rgba8888)), true, Color4B(0, 0, 255, 128)},
        {"v2 RGBA4444", ccz(pvr2(0x10, 2, 1, rgba4444)), true, Color4B(0, 0, 0, 136)},
        {"v3 RGBA8888", ccz(pvr3(kRgbaLetters, 0x08080808, 2, 1, rgba8888)), true, Color4B(0, 0, 255, 128)},
        {"v2 PVRTC 4bpp refused", ccz(pvr2(0x19, 2, 1, rgba8888)), false, {}},
        {"v2 RGB565 refused", ccz(pvr2(0x13, 2, 1, rgba8888)), false, {}},
        {"v3 PVRTC refused", ccz(pvr3(3, 0, 2, 1, rgba8888)), false, {}},
        {"short pixel data", ccz(pvr2(0x12, 4, 4, rgba8888)), false, {}},
        {"not a container", std::string("PNG garbage here"), false, {}},
        {"truncated zlib stream", ccz(pvr2(0x12, 2, 1, rgba8888)).substr(0, 20), false, {}},
    };
    for (const auto& c : cases) {
        Image img;
        std::string error;
        bool ok = decodePvrCcz(c.file, false, img, error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        // Refused files must come with a message. The pixel checks are left out whenever either
        // side says failure, as there may be no pixels to index.
        if (!ok || !c.ok) {
            EXPECT_FALSE(error.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(img.width, 2) << c.what;
        EXPECT_EQ(img.rgba[0], 255) << c.what;
        EXPECT_EQ(img.rgba[3], 255) << c.what;
        // Four bytes for each pixel, so 6 and 7 are the blue and the alpha of the second one.
        EXPECT_EQ(img.rgba[6], c.second.b) << c.what;
        EXPECT_EQ(img.rgba[7], c.second.a) << c.what;
    }
}

TEST(PvrCcz, CacheLoadsItAndHonoursThePremultipliedFlag) {
    CleanCaches clean;
    TempDir dir;
    std::string path = dir.file("sheet.pvr.ccz");
    ASSERT_TRUE(writeFile(path, ccz(pvr2(0x12, 2, 1, std::string("\xff\x00\x00\xff\x00\x00\x00\x00", 8)))));
    TextureCache::setPvrPremultipliedAlpha(true);
    Texture2D* t = TextureCache::instance().addImage(path);
    // The flag is static and would affect later loads, so it is reset before the assertion, which
    // leaves the test at once if it fails.
    TextureCache::setPvrPremultipliedAlpha(false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    EXPECT_EQ(t->alphaAt(0, 0), 255);
    EXPECT_EQ(t->alphaAt(1, 0), 0);

    std::string bad = dir.file("bad.pvr.ccz");
    ASSERT_TRUE(writeFile(bad, ccz(pvr2(0x18, 2, 1, std::string(8, '\0')))));
    // Started just before the load that is meant to fail, so the message found below comes from
    // that file.
    LogCapture log;
    EXPECT_EQ(TextureCache::instance().addImage(bad), nullptr);
    EXPECT_TRUE(log.contains("not supported")) << (log.lines.empty() ? "" : log.lines[0]);
}

TEST(TextureCacheTest, LoadsOnceRemovesByKeyUnusedAndAll) {
    CleanCaches clean;
    test::Harness h;
    TempDir dir;
    ASSERT_TRUE(writePicture(dir.file("a.png"), 4, 2, [](int x, int) { return Color4B(255, 0, 0, x < 2 ? 255 : 0); }));
    ASSERT_TRUE(writePicture(dir.file("b.png"), 2, 2, [](int, int) { return Color4B(0, 255, 0, 255); }));
    auto& cache = TextureCache::instance();
    Texture2D* a = cache.addImage(dir.file("a.png"));
    ASSERT_NE(a, nullptr);
    // The same pointer shows that the second call was answered from the cache and did not load the
    // file again.
    EXPECT_EQ(cache.addImage(dir.file("a.png")), a);
    EXPECT_EQ(a->pixelsWide(), 4);
    EXPECT_EQ(a->pixelsHigh(), 2);
    EXPECT_EQ(a->alphaAt(1, 1), 255);
    EXPECT_EQ(a->alphaAt(2, 1), 0);
    EXPECT_EQ(a->alphaAt(9, 9), 0);  // outside: transparent
    Texture2D* b = cache.addImage(dir.file("b.png"));
    ASSERT_NE(b, nullptr);

    {
        LogCapture log;
        EXPECT_EQ(cache.addImage(dir.file("missing.png")), nullptr);
        EXPECT_TRUE(log.contains("missing.png"));
    }

    // The additional reference is what makes b count as used. Nothing but the cache holds a, so
    // the next call drops it and the pointer a must not be used after that.
    b->retain();  // in use by someone
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.textureForKey(dir.file("a.png")), nullptr);
    EXPECT_EQ(cache.textureForKey(dir.file("b.png")), b);
    // Gives back the reference taken above, which leaves the cache as the holder until the key is
    // removed.
    b->release();
    cache.removeTextureForKey(dir.file("b.png"));
    EXPECT_EQ(cache.count(), 0u);
    cache.addImage(dir.file("a.png"));
    cache.addImage(dir.file("b.png"));
    cache.removeAllTextures();
    EXPECT_EQ(cache.count(), 0u);
}

TEST(TextureCacheTest, AsyncGivesOneMainThreadCallbackPerRequest) {
    CleanCaches clean;
    test::Harness h;
    TempDir dir;
    ASSERT_TRUE(writePicture(dir.file("p.png"), 3, 5, [](int, int) { return Color4B(1, 2, 3, 255); }));
    auto& cache = TextureCache::instance();
    std::vector<std::pair<std::string, int>> calls;  // (request, width seen in the callback)
    // Makes a callback that notes which request was answered and the width it saw, with -1 for a
    // null texture. It refers to calls, so that list has to outlive every pending request.
    auto record = [&calls](const char* name) {
        return [&calls, name](Texture2D* t) { calls.emplace_back(name, t ? t->pixelsWide() : -1); };
    };

    cache.addImageAsync(dir.file("p.png"), record("first"));
    cache.addImageAsync(dir.file("p.png"), record("second"));  // same file while decoding
    cache.addImageAsync(dir.file("nope.png"), record("missing"));
    EXPECT_TRUE(calls.empty()) << "no callback before the main thread runs the queue";
    // Waits for the decoding to end. The results are then queued, but no callback has run yet.
    cache.waitForAsyncLoads();
    EXPECT_TRUE(calls.empty()) << "the worker never calls back itself";
    Director::instance().runMainThreadQueue();
    ASSERT_EQ(calls.size(), 3u);
    // The order in which requests finish is not part of the contract, so the list is sorted by
    // name before it is compared.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls[0], std::make_pair(std::string("first"), 3));
    EXPECT_EQ(calls[1], std::make_pair(std::string("missing"), -1));
    EXPECT_EQ(calls[2], std::make_pair(std::string("second"), 3));

    // Cached: answered at once, from inside the call.
    calls.clear();
    cache.addImageAsync(dir.file("p.png"), record("cached"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].second, 3);
    cache.waitForAsyncLoads();
    Director::instance().runMainThreadQueue();
    // Still one call: the cached answer was not queued a second time.
    EXPECT_EQ(calls.size(), 1u);

    // A failing file again gets its one callback again.
    calls.clear();
    // The earlier failure must not be kept as a finished request that swallows this one.
    cache.addImageAsync(dir.file("nope.png"), record("missing again"));
    cache.waitForAsyncLoads();
    Director::instance().runMainThreadQueue();
    EXPECT_EQ(calls.size(), 1u);
}

TEST(TextureCacheTest, ReloadAfterLostContextReadsTheFileAgain) {
    CleanCaches clean;
    test::Harness h;
    TempDir dir;
    std::string path = dir.file("r.png");
    ASSERT_TRUE(writePicture(path, 2, 2, [](int, int) { return Color4B(255, 0, 0, 255); }));
    Texture2D* t = TextureCache::instance().addImage(path);
    ASSERT_NE(t, nullptr);
    unsigned before = t->version();
    // Same path and size but other pixels, so the checks below can tell a fresh read of the file
    // from memory that was merely kept.
    ASSERT_TRUE(writePicture(path, 2, 2, [](int, int) { return Color4B(0, 0, 255, 10); }));
    TextureCache::instance().reloadAllTextures();
    EXPECT_EQ(TextureCache::instance().textureForKey(path), t) << "the same object survives";
    // Blue is still 255 at alpha 10, so the colour has not been multiplied by the alpha.
    EXPECT_EQ(t->pixelAt(0, 0).b, 255);
    EXPECT_EQ(t->alphaAt(1, 1), 10);
    EXPECT_NE(t->version(), before) << "the GPU copy must be rebuilt";
}

}  // namespace

namespace {

// Pictures decoded on first use: the size comes from the header at once, the pixels (or
// transparent ones, for a file that does not decode) when they are first asked for.
TEST(TextureCacheTest, DecodedOnFirstUseReadsAsTheFileWhenAsked) {
    CleanCaches clean;
    test::Harness h;
    TempDir dir;
    // Listens from the start, because the message about the cut file appears when its pixels are
    // asked for and not when it is added.
    LogCapture logs;
    auto& cache = TextureCache::instance();
    const std::string good = dir.file("good.png"), cut = dir.file("cut.png"), notPng = dir.file("other.png");
    ASSERT_TRUE(writePicture(good, 3, 2, [](int x, int y) {
        return Color4B(uint8_t(80 * x), uint8_t(100 * y), 7, 200);
    }));
    ASSERT_TRUE(writePicture(cut, 5, 4, [](int, int) { return Color4B(1, 2, 3, 255); }));
    std::string bytes = *FileUtils::instance().getFileData(cut);
    // A PNG has 8 signature bytes and a 25 byte header chunk, 33 in all. Cutting at 40 keeps the
    // size readable but leaves no complete chunk of pixel data.
    ASSERT_TRUE(writeFile(cut, bytes.substr(0, 40)));   // the header, then nothing to decode
    ASSERT_TRUE(writeFile(notPng, "not a picture at all"));

    struct Case { std::string path; bool deferred; int w, h; };
    const Case cases[] = {{good, true, 3, 2}, {cut, true, 5, 4}, {notPng, false, 0, 0}};
    for (const auto& c : cases) {
        Texture2D* t = cache.addImageDecodedOnFirstUse(c.path);
        // Without a readable header there is no size to report early, so this file takes the
        // ordinary path and gives null.
        if (!c.deferred) {
            EXPECT_EQ(t, nullptr) << c.path << ": loaded at once, and fails at once";
            continue;
        }
        ASSERT_NE(t, nullptr) << c.path;
        EXPECT_TRUE(t->decodePending()) << c.path;
        EXPECT_EQ(t->pixelsWide(), c.w);
        EXPECT_EQ(t->pixelsHigh(), c.h);
        EXPECT_EQ(cache.addImageDecodedOnFirstUse(c.path), t) << "cached under its path";
        EXPECT_EQ(cache.addImage(c.path), t);
        // Asking for the pixels triggers the decoding. The cut file must deliver the full 5 * 4 *
        // 4 = 80 bytes too, since users of the texture rely on the size announced earlier.
        EXPECT_EQ(t->pixels().size(), size_t(c.w) * size_t(c.h) * 4) << c.path;
        // Cleared after a failed decode as well, so the broken file does not stay pending.
        EXPECT_FALSE(t->decodePending());
    }
    Image direct;
    std::string error;
    // Decoded directly, past the cache, as the reference for what late decoding must produce.
    ASSERT_TRUE(decodeImageFile(good, direct, error)) << error;
    EXPECT_EQ(cache.textureForKey(good)->pixels(), direct.rgba);
    Texture2D* broken = cache.textureForKey(cut);
    EXPECT_EQ(broken->alphaAt(2, 2), 0) << "a file that does not decode reads as transparent";
    // Before decoding, the header alone could not tell this. Once the pixels are replaced by
    // transparent ones, the texture must not pass as opaque.
    EXPECT_FALSE(broken->isOpaque());
    EXPECT_TRUE(logs.contains("drawn transparent"));
}

}  // namespace
