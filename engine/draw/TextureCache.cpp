/*
 * Shares textures by resolved path, so that a file is decoded once while its texture stays cached.
 * Loading can be immediate, put off until the pixels are first needed, or done on a worker thread.
 * In the last case the worker only decodes: a Delivery carries the result to the main thread,
 * where finish creates the texture and answers all callers waiting for that key. mutex_ guards the
 * job queue, stop_ and busy_; textures_ and waiting_ are used without it and belong to the main
 * thread.
 */
#include "engine/TextureCache.h"

#include <cstring>
#include <fstream>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {
// Lets a Delivery that is destroyed after the cache, during exit, see that it must not touch it.
bool gCacheAlive = false;
}  // namespace

// Runs the completion once; when the director drops it unrun (a reset), the requests
// are forgotten so a later request for the file decodes again.
struct TextureCache::Delivery {
    Delivery(TextureCache* c, std::shared_ptr<Result> r) : cache(c), result(std::move(r)) {}
    ~Delivery() {
        // Without this, the key would stay in waiting_ and later requests would join a decode that
        // never reports back.
        if (!done && gCacheAlive) cache->waiting_.erase(result->key);
    }
    void run() {
        done = true;
        cache->finish(std::move(*result));
    }
    TextureCache* cache;
    std::shared_ptr<Result> result;
    bool done = false;
};

TextureCache::TextureCache() {
    gCacheAlive = true;
    Director::instance().addPurgeHook([] { TextureCache::instance().removeUnusedTextures(); });
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// The order matters: the worker is told to stop and joined before the textures are released and
// the members it uses are destroyed. A decode already running is waited for, but its result is not
// delivered.
TextureCache::~TextureCache() {
    gCacheAlive = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (auto& kv : textures_) kv.second->release();
}

void TextureCache::setPvrPremultipliedAlpha(bool on) { engine::setPvrPremultipliedAlpha(on); }

std::string TextureCache::keyForPath(const std::string& path) const {
    return FileUtils::instance().fullPathForFilename(path);
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    // The key is tried as given first, which finds textures stored under made-up names, and then
    // as a path to be resolved.
    if (it == textures_.end()) it = textures_.find(keyForPath(key));
    return it == textures_.end() ? nullptr : it->second;
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    for (const auto& kv : textures_) out.push_back(kv.first);
    return out;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    if (Texture2D* t = textureForKey(key)) return t;
    auto* t = new Texture2D();
    if (!t->initWithPixels(image.width, image.height, image.rgba, image.premultiplied)) {
        delete t;
        return nullptr;
    }
    // The reference that comes with new becomes the cache's own; the removal functions give it
    // back with release.
    textures_[key] = t;
    return t;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string key = keyForPath(path);
    if (Texture2D* t = textureForKey(key)) return t;
    Image image;
    std::string error;
    if (!decodeImageFile(key, image, error)) {
        log("texture \"%s\" not loaded: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    auto* t = new Texture2D();
    t->initWithPixels(image.width, image.height, std::move(image.rgba), image.premultiplied);
    t->setSource(Texture2D::Origin::File, key);
    textures_[key] = t;
    return t;
}

namespace {
// Width and height from a PNG file's header: the signature, then the IHDR chunk.
bool pngSize(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24];
    // The first 24 bytes are enough: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width at 16 and height at 20. A shorter file fails here.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    auto be32 = [](const unsigned char* p) {
        // PNG stores numbers with the high byte first, so the bytes 0, 0, 1, 0 give 256.
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    const uint32_t w = be32(h + 16), ht = be32(h + 20);
    constexpr uint32_t kLargest = 16384;
    if (w == 0 || ht == 0 || w > kLargest || ht > kLargest) return false;
    width = int(w);
    height = int(ht);
    return true;
}
}  // namespace

Texture2D* TextureCache::addImageDecodedOnFirstUse(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string key = keyForPath(path);
    if (Texture2D* t = textureForKey(key)) return t;
    int width = 0, height = 0;
    // Only a name ending in lowercase ".png" with a readable header can wait, because the size
    // must be known now. Anything else is decoded at once.
    if (key.size() < 4 || key.compare(key.size() - 4, 4, ".png") != 0 || !pngSize(key, width, height))
        return addImage(path);
    auto* t = new Texture2D();
    t->initDecodedOnFirstUse(key, width, height);
    textures_[key] = t;
    return t;
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> done) {
    std::string key = keyForPath(path);
    if (Texture2D* t = path.empty() ? nullptr : textureForKey(key)) {
        // For a cached texture the callback runs before this function returns, so callers must be
        // ready for that as well as for a later call.
        if (done) done(t);
        return;
    }
    auto& list = waiting_[key];
    list.push_back(std::move(done));
    if (list.size() > 1) return;  // already decoding; this request waits for the same result
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{key});
        // The thread starts with the first job and then serves all later ones.
        if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    }
    wake_.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            job = jobs_.front();
            jobs_.pop_front();
            // Raised under the same lock that takes the job, so waitForAsyncLoads cannot see an
            // empty queue and an idle worker while a job is in hand.
            ++busy_;
        }
        auto result = std::make_shared<Result>();
        result->key = job.key;
        result->ok = !job.key.empty() && decodeImageFile(job.key, result->image, result->error);
        if (job.key.empty()) result->error = "empty file name";
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Checking and posting under the lock means that once the destructor has set stop_, no
            // further delivery is posted.
            if (!stop_) {
                auto delivery = std::make_shared<Delivery>(this, result);
                Director::instance().performInMainThread([delivery] { delivery->run(); });
            }
            --busy_;
        }
        idle_.notify_all();
    }
}

void TextureCache::waitForAsyncLoads() {
    std::unique_lock<std::mutex> lock(mutex_);
    // This waits for decoding and posting only. The callbacks run later, when the main thread
    // executes the posted deliveries.
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

void TextureCache::finish(Result result) {
    // An immediate load may have cached the same file while the worker was decoding; that texture
    // is kept and the decoded copy dropped.
    Texture2D* t = textureForKey(result.key);
    if (!t && result.ok) {
        t = new Texture2D();
        t->initWithPixels(result.image.width, result.image.height, std::move(result.image.rgba),
                          result.image.premultiplied);
        t->setSource(Texture2D::Origin::File, result.key);
        textures_[result.key] = t;
    } else if (!t) {
        log("texture \"%s\" not loaded: %s", result.key.c_str(), result.error.c_str());
    }
    auto it = waiting_.find(result.key);
    if (it == waiting_.end()) return;
    // The list is taken out and erased before any callback runs, so a callback may request the
    // same key again without disturbing this loop. On failure each callback receives null.
    auto callbacks = std::move(it->second);
    waiting_.erase(it);
    if (t) t->retain();  // a callback may remove it from the cache
    for (auto& cb : callbacks)
        if (cb) cb(t);
    if (t) t->release();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) it = textures_.find(keyForPath(key));
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so textures held elsewhere stay.
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // Textures still retained elsewhere live on, but a later request for their file creates a new
    // one.
    for (auto& kv : textures_) kv.second->release();
    textures_.clear();
}

void TextureCache::reloadAllTextures() {
    for (auto& kv : textures_) {
        Texture2D* t = kv.second;
        if (t->decodePending()) continue;   // nothing of it reached the GPU yet
        if (t->origin() != Texture2D::Origin::File) {
            // Setting the same pixels again changes no content but raises the version, which marks
            // the texture as changed.
            t->setPixels(t->pixelsWide(), t->pixelsHigh(), t->pixels());
            continue;
        }
        Image image;
        std::string error;
        if (decodeImageFile(t->sourcePath(), image, error)) {
            t->setPixels(image.width, image.height, std::move(image.rgba));
        } else {
            // The file is gone; the pixels kept in memory still rebuild the GPU copy.
            log("texture \"%s\" reloaded from memory: %s", t->sourcePath().c_str(), error.c_str());
            t->setPixels(t->pixelsWide(), t->pixelsHigh(), t->pixels());
        }
    }
}

}  // namespace engine
