#pragma once
// Pictures made in the test, a temporary folder, a log capture and an offscreen GL setup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/GlRenderer.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/TestSupport.h"

namespace drawtest {

using namespace engine;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "drawtest-XXXXXX").string();
        char* p = mkdtemp(tmpl.data());
        path_ = p ? p : "/tmp";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline bool writePicture(const std::string& path, int w, int h, const std::function<Color4B(int x, int y)>& pixel) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = pixel(x, y);  // y from the top
            uint8_t* d = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a;
        }
    return savePng(path, w, h, px.data());
}

inline bool writeFile(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return true;
}

class LogCapture {
public:
    LogCapture() {
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { setLogSink(nullptr); }
    bool contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

// Clears the caches before and after, so tests do not see each other's pictures.
class CleanCaches {
public:
    CleanCaches() { clear(); }
    ~CleanCaches() { clear(); }
    static void clear() {
        SpriteFrameCache::instance().removeSpriteFrames();
        TextureCache::instance().waitForAsyncLoads();
        TextureCache::instance().removeAllTextures();
    }
};

// Offscreen window and ES 2.0 context with the GL backend installed in the director. The
// context is made once per size and kept to the end (the software driver's teardown is not
// leak-clean); each setup installs a fresh renderer, which starts a new context generation.
class GlSetup {
public:
    GlSetup(int w, int h) {
        static auto& contexts = *new std::vector<std::pair<std::pair<int, int>, OffscreenGlContext*>>();
        for (auto& c : contexts)
            if (c.first == std::make_pair(w, h)) context = c.second;
        if (!context) {
            context = OffscreenGlContext::create(w, h).release();
            if (context) contexts.push_back({{w, h}, context});
        }
        if (context) {
            context->makeCurrent();
            Director::instance().setRenderer(makeGlRenderer());
        }
    }
    ~GlSetup() { Director::instance().setRenderer(nullptr); }
    bool ok() const { return context != nullptr; }
    OffscreenGlContext* context = nullptr;
};

inline void drawFrame(Node* root, const Color4F& clear = Color4F{0, 0, 0, 1}) {
    Renderer& r = Director::instance().renderer();
    r.beginFrame(clear);
    root->visit(r);
    r.endFrame();
}

// Pixel of a frame read back top-first, at (x, y) from the bottom-left.
inline Color4B framePixel(const std::vector<uint8_t>& rgba, int w, int h, int x, int y) {
    const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

inline bool near(const Color4B& a, const Color4B& b, int tol = 6) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline std::string str(const Color4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace drawtest
