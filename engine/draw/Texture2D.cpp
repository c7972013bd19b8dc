/*
 * Keeps a picture as RGBA bytes in memory, four per pixel, and tracks its GPU copy by handle. A
 * texture either receives its pixels at once or knows only its size and path until a pixel query
 * calls decodeNow. New content raises version_, which lets cached results such as the opacity test
 * notice the change. Destruction does not touch the GPU: handles go through a locked queue, tagged
 * with the context generation they belong to.
 */
#include "engine/Texture2D.h"

#include <mutex>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"

namespace engine {

namespace gpu {
namespace {
// Never destroyed: textures may be released by other static destructors at exit.
std::mutex& gMutex = *new std::mutex();
// Counts GPU contexts from 1; 0 is the value before the first one.
unsigned gGeneration = 0;
std::vector<Texture2D::Gpu>& gReleases = *new std::vector<Texture2D::Gpu>();
}  // namespace

unsigned currentGeneration() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gGeneration;
}

unsigned newGeneration() {
    std::lock_guard<std::mutex> lock(gMutex);
    gReleases.clear();  // handles of the old context died with it
    return ++gGeneration;
}

void queueTextureRelease(const Texture2D::Gpu& g) {
    std::lock_guard<std::mutex> lock(gMutex);
    // Handles from generation 0 or from an earlier context are dropped. With the current
    // generation at 2, a handle tagged 1 is ignored, since its number could now belong to a
    // different texture.
    if (g.generation != 0 && g.generation == gGeneration) gReleases.push_back(g);
}

std::vector<Texture2D::Gpu> takeQueuedReleases() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<Texture2D::Gpu> out;
    // The swap empties the queue under the lock, so the caller can work through the handles
    // without holding it.
    out.swap(gReleases);
    return out;
}
}  // namespace gpu

Texture2D* Texture2D::create(int width, int height, std::vector<uint8_t> rgba, bool premultiplied) {
    return createWithInit<Texture2D>(
        [&](Texture2D* t) { return t->initWithPixels(width, height, std::move(rgba), premultiplied); });
}

bool Texture2D::initDecodedOnFirstUse(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    pixels_.clear();
    premultiplied_ = false;   // as decodeImage gives a PNG
    setSource(Origin::File, path);
    decodePending_ = true;
    ++version_;
    return true;
}

void Texture2D::decodeNow() const {
    // Cleared before decoding, so a failed decode is not tried again on each later query.
    decodePending_ = false;
    Image image;
    std::string error;
    // The size and alpha form were already promised to callers at init, so a decoded picture that
    // differs from them is rejected instead of changing them.
    if (decodeImageFile(path_, image, error) && image.width == width_ && image.height == height_ &&
        image.premultiplied == premultiplied_) {
        pixels_ = std::move(image.rgba);
        return;
    }
    if (error.empty()) error = "not the picture its header described";
    log("texture \"%s\" drawn transparent: %s", path_.c_str(), error.c_str());
    // Indexing by width_ and height_ must stay valid after a failure, so the buffer gets its full
    // size: 2 by 3 pixels need 24 zero bytes.
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
}

bool Texture2D::isOpaque() const {
    if (decodePending_) decodeNow();
    // The scan runs once per version and its answer is reused until the pixels change.
    if (opaqueVersion_ != version_) {
        opaqueVersion_ = version_;
        opaque_ = width_ > 0 && height_ > 0;
        // Alpha is the fourth byte of each pixel, so the scan visits 3, 7, 11 and so on, and ends
        // at the first value other than 255.
        for (size_t i = 3; opaque_ && i < pixels_.size(); i += 4) opaque_ = pixels_[i] == 255;
    }
    return opaque_;
}

bool Texture2D::initWithPixels(int width, int height, std::vector<uint8_t> rgba, bool premultiplied) {
    // The buffer must match the size exactly, for example 16 bytes for 2 by 2. Zero by zero with
    // an empty buffer is accepted.
    if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    decodePending_ = false;
    premultiplied_ = premultiplied;
    ++version_;
    return true;
}

Texture2D::~Texture2D() { gpu::queueTextureRelease(gpu_); }

Size Texture2D::getContentSize() const {
    float s = Director::instance().getContentScaleFactor();
    if (s <= 0) s = 1;
    return Size(float(width_) / s, float(height_) / s);
}

uint8_t Texture2D::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    if (decodePending_) decodeNow();
    // Rows follow each other without padding. In a picture 4 wide, the alpha of (1, 2) is at (2 *
    // 4 + 1) * 4 + 3 = 39.
    return pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4 + 3];
}

Color4B Texture2D::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    if (decodePending_) decodeNow();
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Texture2D::setPixels(int width, int height, std::vector<uint8_t> rgba) {
    // On a mismatch the old picture stays untouched and the version does not rise.
    if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4) return;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    decodePending_ = false;
    ++version_;
}

}  // namespace engine
