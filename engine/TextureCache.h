#pragma once
// Pictures by full path. Synchronous and asynchronous loads (decoding on a worker thread,
// exactly one main-thread callback per request), removal, and rebuilding after a lost context.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Image.h"
#include "engine/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& instance();

    // Null with a log line when the file cannot be read or decoded.
    Texture2D* addImage(const std::string& path);
    // done runs on the main thread: at once when cached, otherwise through the director's
    // main-thread queue once the worker has finished (with null when the file fails).
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> done);
    // A PNG file cached at once with the size its header gives, its pixels decoded when first
    // needed (Texture2D::initDecodedOnFirstUse); other files, and files whose header does not
    // read, load as addImage does.
    Texture2D* addImageDecodedOnFirstUse(const std::string& path);
    // Adds a picture made in memory under a key of the caller's choice.
    Texture2D* addImage(const Image& image, const std::string& key);
    Texture2D* textureForKey(const std::string& key) const;
    std::string keyForPath(const std::string& path) const;  // the full path a file is cached under

    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeUnusedTextures();  // those only the cache holds
    void removeAllTextures();
    // After a lost context: decodes every file-made picture again; GPU copies are rebuilt on next draw.
    void reloadAllTextures();
    static void setPvrPremultipliedAlpha(bool on);

    size_t count() const { return textures_.size(); }
    std::vector<std::string> keys() const;
    // Blocks until the worker has decoded every queued request (tests then run the main-thread queue).
    void waitForAsyncLoads();

    ~TextureCache();

private:
    TextureCache();
    struct Delivery;
    struct Job {
        std::string key;
    };
    struct Result {
        std::string key;
        bool ok = false;
        Image image;
        std::string error;
    };
    void workerLoop();
    void finish(Result result);  // main thread

    std::map<std::string, Texture2D*> textures_;
    std::map<std::string, std::vector<std::function<void(Texture2D*)>>> waiting_;  // main thread only

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    unsigned busy_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace engine
