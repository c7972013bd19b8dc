/*
 * Keeps parsed armature descriptions by name, along with a record of which file supplied each one.
 * Both the direct and the asynchronous load end in the same routine, which adds the sprite sheet,
 * parses the description and fills the two maps. Removal goes by file and spares names another
 * file has taken over. Data is shared with whoever asks for it, and the purge reads the share
 * count to see what is still in use.
 */
#include "engine/ArmatureDataManager.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

ArmatureDataManager& ArmatureDataManager::instance() {
    static ArmatureDataManager manager;
    return manager;
}

ArmatureDataManager::ArmatureDataManager() {
    // Registered in the constructor, so the purge hook is added once, when the manager is first
    // used.
    Director::instance().addPurgeHook([] { ArmatureDataManager::instance().removeUnusedArmatureInfo(); });
}

bool ArmatureDataManager::loadDescription(const std::string& json, const std::string& image, const std::string& plist) {
    // The sheet is added before the check for a loaded description, so a repeated call still
    // supplies its frames.
    if (!plist.empty()) {
        if (image.empty()) SpriteFrameCache::instance().addSpriteFramesWithFile(plist);
        else SpriteFrameCache::instance().addSpriteFramesWithFile(plist, image);
    }
    if (files_.count(json)) return true;
    auto text = FileUtils::instance().getFileData(json);
    if (!text) {
        log("armature: cannot read %s", json.c_str());
        return false;
    }
    std::vector<ArmatureData> parsed;
    std::string error;
    if (!parseArmatureJson(*text, parsed, error)) {
        log("armature: %s: %s", json.c_str(), error.c_str());
        return false;
    }
    FileInfo info{image, plist, {}};
    for (auto& a : parsed) {
        std::string name = a.name;
        info.names.push_back(name);
        // A name already loaded from another file is replaced and now belongs to this one; holders
        // of the old data keep it through their shared pointer.
        armatures_[name] = {json, std::make_shared<const ArmatureData>(std::move(a))};
    }
    files_[json] = std::move(info);
    return true;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& image, const std::string& plist,
                                              const std::string& json) {
    if (!image.empty()) TextureCache::instance().addImage(image);
    return loadDescription(json, image, plist);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& image, const std::string& plist,
                                                   const std::string& json, std::function<void(float)> done) {
    // Counted at request time, so calls made together form one batch: three files report 1/3, 2/3
    // and 1 as they finish.
    ++asyncTotal_;
    auto finish = [this, image, plist, json, done](Texture2D*) {
        loadDescription(json, image, plist);
        ++asyncDone_;
        float share = asyncTotal_ > 0 ? static_cast<float>(asyncDone_) / asyncTotal_ : 1.f;
        // Reset before done runs, so a load started from inside the callback begins a new batch.
        if (asyncDone_ >= asyncTotal_) asyncDone_ = asyncTotal_ = 0;   // the batch is over
        if (done) done(share);
    };
    if (image.empty()) {
        Director::instance().performInMainThread([finish] { finish(nullptr); });
        return;
    }
    TextureCache::instance().addImageAsync(image, finish);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& json) {
    auto it = files_.find(json);
    if (it == files_.end()) return;
    for (const auto& name : it->second.names) {
        auto a = armatures_.find(name);
        // The entry is erased only if it still came from this file, since a later file may have
        // replaced it.
        if (a != armatures_.end() && a->second.first == json) armatures_.erase(a);
    }
    if (!it->second.plist.empty()) SpriteFrameCache::instance().removeSpriteFramesFromFile(it->second.plist);
    files_.erase(it);
}

void ArmatureDataManager::removeUnusedArmatureInfo() {
    // Paths are gathered first because removal erases from the map being walked.
    std::vector<std::string> unused;
    for (const auto& [json, info] : files_) {
        bool used = false;
        for (const auto& name : info.names) {
            auto a = armatures_.find(name);
            // The map itself holds one reference, so a count above 1 means someone else has the
            // data. One such armature keeps the whole file.
            if (a != armatures_.end() && a->second.first == json && a->second.second.use_count() > 1) used = true;
        }
        if (!used) unused.push_back(json);
    }
    for (const auto& json : unused) removeArmatureFileInfo(json);
}

void ArmatureDataManager::removeAll() {
    std::vector<std::string> all;
    for (const auto& f : files_) all.push_back(f.first);
    for (const auto& json : all) removeArmatureFileInfo(json);
    armatures_.clear();
}

// Null for an unknown name. Holding the result counts as use and keeps the file from being purged.
std::shared_ptr<const ArmatureData> ArmatureDataManager::armatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second.second;
}

std::vector<std::string> ArmatureDataManager::armatureNames() const {
    std::vector<std::string> out;
    for (const auto& a : armatures_) out.push_back(a.first);
    return out;
}

}  // namespace engine
