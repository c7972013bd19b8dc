#pragma once
// A picture: a CPU copy of its RGBA pixels (rows top first) and, once drawn by the GL
// backend, a GPU texture made from that copy.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture2D : public Ref {
public:
    // Where the pixels came from, so a lost context can rebuild the picture.
    enum class Origin { Pixels, File };

    static Texture2D* create(int width, int height, std::vector<uint8_t> rgba, bool premultiplied);  // autoreleased
    bool initWithPixels(int width, int height, std::vector<uint8_t> rgba, bool premultiplied);
    // A picture file of a known size whose pixels are decoded when they are first asked for
    // (drawn, hit-tested); one that then fails to decode reads as transparent, with a log line.
    bool initDecodedOnFirstUse(const std::string& path, int width, int height);
    bool decodePending() const { return decodePending_; }
    ~Texture2D() override;

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size getContentSize() const;  // in points (pixels over the content scale factor)
    Size getContentSizeInPixels() const { return Size(float(width_), float(height_)); }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    // Pixel tests; x, y in pixels from the top-left. Outside the picture: transparent.
    uint8_t alphaAt(int x, int y) const;
    Color4B pixelAt(int x, int y) const;
    const std::vector<uint8_t>& pixels() const {
        if (decodePending_) decodeNow();
        return pixels_;
    }
    // Every pixel fully opaque (alpha 255); found once per version of the pixels.
    bool isOpaque() const;
    // Replaces the pixels (same or new size); the GPU copy follows on the next draw.
    void setPixels(int width, int height, std::vector<uint8_t> rgba);

    void setAliasTexParameters() { linear_ = false; ++version_; }
    void setAntiAliasTexParameters() { linear_ = true; ++version_; }
    bool isLinearFiltered() const { return linear_; }

    Origin origin() const { return origin_; }
    const std::string& sourcePath() const { return path_; }
    void setSource(Origin o, const std::string& path) { origin_ = o; path_ = path; }

    // GPU side, kept by the GL backend. A handle belongs to one context generation.
    struct Gpu {
        unsigned texture = 0, framebuffer = 0, stencil = 0;
        unsigned generation = 0;  // 0: none
        unsigned version = 0;     // pixel version uploaded
        // A region of a shared atlas page instead of (or beside) a texture of its own.
        int atlasPage = -1;       // -1: not in an atlas
        int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;  // the region with its padding, in pixels
        unsigned atlasVersion = 0;
        bool atlasDeferred = false;   // drawn from its own texture until the next frame begins
    };
    Gpu& gpu() const { return gpu_; }
    unsigned version() const { return version_; }
    // The GPU already holds these pixels (a render target read back into the CPU copy).
    void markGpuCurrent() const { gpu_.version = version_; }

private:
    void decodeNow() const;

    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable bool decodePending_ = false;
    bool premultiplied_ = false;
    bool linear_ = true;
    Origin origin_ = Origin::Pixels;
    std::string path_;
    unsigned version_ = 1;
    mutable Gpu gpu_;
    mutable unsigned opaqueVersion_ = 0;   // the version isOpaque() last looked at
    mutable bool opaque_ = false;
};

// GPU objects are freed by the backend that owns the context, on the main thread.
namespace gpu {
unsigned currentGeneration();      // 0 when no GL backend exists
unsigned newGeneration();          // a new context: every earlier handle is stale
void queueTextureRelease(const Texture2D::Gpu& g);
std::vector<Texture2D::Gpu> takeQueuedReleases();
}  // namespace gpu

}  // namespace engine
