/*
 * Loads lists of pictures, sprite sheets and armatures into the engine's caches and keeps a use
 * count per file, so that files shared by several lists stay until the last one is released. A
 * load first registers its list under a load key, then counts each file as it is loaded or
 * requested. In the asynchronous path each picture's callback requests the next one, and the last
 * callback loads the sheets and armatures. Releasing a key takes one count off each of its entries
 * and evicts what reaches zero. The progress counters are shared by all loads.
 */
#include "util/TextureManager2.h"

#include <algorithm>

#include "engine/AnimationCache.h"
#include "engine/ArmatureDataManager.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "util/LoadNotifications.h"
#include "util/LoadStruct.h"
#include "util/MTNotificationQueue.h"

TextureManager2* TextureManager2::SharedTextureManager() {
    static TextureManager2* instance = new TextureManager2();  // lives for the whole process
    return instance;
}

int TextureManager2::countOf(const std::map<std::string, UPDATEFILETYPE2>& registry, const std::string& key) {
    auto it = registry.find(key);
    return it == registry.end() ? 0 : it->second.count;
}

// The count in the passed entry is ignored: a new key starts at 1 and a known one goes up by 1.
// Entries that fell to 0 stay in the map and are counted up again from there.
void TextureManager2::countInto(std::map<std::string, UPDATEFILETYPE2>& registry, const std::string& key,
                                const UPDATEFILETYPE2& entry) {
    auto it = registry.find(key);
    if (it != registry.end()) {
        ++it->second.count;
        return;
    }
    UPDATEFILETYPE2 e = entry;
    e.count = 1;
    registry.emplace(key, e);
}

std::vector<std::string> TextureManager2::loadKeysOf(const std::string& uiKey) const {
    auto it = uiKeys_.find(uiKey);
    return it == uiKeys_.end() ? std::vector<std::string>() : it->second;
}

// chain_ is not reset, so a picture requested before the reset cannot match the number of the next
// addLoadList.
void TextureManager2::resetForTest() {
    images_.clear();
    frames_.clear();
    bones_.clear();
    lists_.clear();
    uiKeys_.clear();
    currentLoadKey_.clear();
    currentImage_.clear();
    total_ = done_ = pendingBones_ = 0;
    nextScene_ = JUMPSCENE_PRIMARYCITY;
    fromScene_.clear();
}

// Stores the list but counts nothing; the counts come from the calls that load its parts.
void TextureManager2::registerList(const std::string& uiKey, const std::string& loadKey, const LoadList& list) {
    auto old = lists_.find(loadKey);
    if (old != lists_.end()) {
        // A key registered again (the battle reloads "WarScene" on every fight): the earlier
        // registration is released, so one release of the key frees everything.
        LoadList previous = std::move(old->second);
        lists_.erase(old);
        // The key may have been registered under another ui key than the one passed now, so the
        // search covers them all.
        for (auto& [ui, keys] : uiKeys_) {
            auto k = std::find(keys.begin(), keys.end(), loadKey);
            if (k != keys.end()) {
                keys.erase(k);
                break;
            }
        }
        releaseList(previous);
    }
    // A list without a ui key is out of reach of removeUiByKey and has to be released by its load
    // key.
    if (!uiKey.empty()) uiKeys_[uiKey].push_back(loadKey);
    lists_[loadKey] = list;
}

void TextureManager2::postProgress() {
    // The queue owns the new object and releases it after delivery.
    MTNotificationQueue::sharedInstance()->postNotification(LoadNotification::kProgress, new LoadStruct(total_, done_));
}

// The list, the counters and currentLoadKey_ must be in place before the first picture is
// requested, because a cached picture calls back at once and LoadingCallBack reads all of them.
// With two pictures, one sheet and one armature, done_ runs from 1 to 4.
void TextureManager2::addLoadList(const std::string& uiKey, const std::string& loadKey, const LoadList& list) {
    ++chain_;
    total_ = list.getCount();
    done_ = 0;
    registerList(uiKey, loadKey, list);
    currentLoadKey_ = loadKey;
    if (!list.getImageMap().empty()) {
        addImageList(list);
    } else {
        // Without pictures there is no callback to start the later stages, so they run directly.
        addFrameList(loadKey, list.getFrameMap());
        addBoneList(list.getBoneMap());
    }
}

void TextureManager2::addImageList(const LoadList& list) {
    currentImage_ = list.getImageMap().begin()->first;
    addImage(currentImage_, chain_);
}

void TextureManager2::addImage(const std::string& path, unsigned chain) {
    // Counted before the request: a cached picture calls back from inside it.
    countInto(images_, path, UPDATEFILETYPE2{path, "", "", 1});
    // The path is captured by copy because the parameter can refer to currentImage_, which moves
    // on to the next picture.
    engine::TextureCache::instance().addImageAsync(path, [this, path, chain](engine::Texture2D* texture) {
        if (!texture) {
            engine::log("TextureManager2: cannot read picture %s; skipped", path.c_str());
            auto it = images_.find(path);
            // A release during loading may already have taken this count, and the test keeps it
            // from going below zero.
            if (it != images_.end() && it->second.count > 0) --it->second.count;
        } else if (!pictureInUse(path)) {
            // Its key was released while the picture was loading: do not keep it cached.
            removeTexture(path);
        }
        // A list loaded again while this one ran (the hub's, from the first-pet choice and then
        // from the loading scene) has its own chain; two chains on one cursor would report the
        // list complete before its sheets and armatures are in.
        if (chain == chain_) LoadingCallBack(texture);
    });
}

// Moves the cursor on by one picture. An unreadable picture also counts as a finished step, so it
// does not stall the list. With pictures a and b, the call for a requests b, and the call for b
// finds the end and goes on to sheets and armatures.
void TextureManager2::LoadingCallBack(engine::Texture2D*) {
    ++done_;
    postProgress();
    auto stored = lists_.find(currentLoadKey_);
    // The key was released while its pictures were loading, so the chain ends here.
    if (stored == lists_.end()) return;
    const LoadMap& images = stored->second.getImageMap();
    auto it = images.find(currentImage_);
    if (it != images.end()) {
        ++it;
        if (it != images.end()) {
            currentImage_ = it->first;
            addImage(currentImage_, chain_);
            // If the picture was cached, the nested callback has already carried the load further,
            // so nothing may follow the request.
            return;
        }
    }
    // Copies: loading may post, and an observer may register lists.
    const LoadMap frames = stored->second.getFrameMap();
    const LoadMap bones = stored->second.getBoneMap();
    addFrameList(currentLoadKey_, frames);
    addBoneList(bones);
}

// Counts only after a successful load, so unlike addImage it has nothing to take back on failure.
void TextureManager2::addImageSyn(const std::string& path) {
    if (!engine::TextureCache::instance().addImage(path)) {
        engine::log("TextureManager2: cannot read picture %s; skipped", path.c_str());
        return;
    }
    countInto(images_, path, UPDATEFILETYPE2{path, "", "", 1});
}

void TextureManager2::addImageListSyn(const std::string&, const LoadMap& images) {
    for (const auto& [key, entry] : images) addImageSyn(entry.file.empty() ? key : entry.file);
}

// releaseList looks entries up by the list's own key, so that key has to be the same joined text
// as here; addBone has the same rule with the json name added.
void TextureManager2::addFrame(const UPDATEFILETYPE2& entry) { countInto(frames_, entry.file + entry.plist, entry); }

void TextureManager2::addBone(const UPDATEFILETYPE2& entry) {
    countInto(bones_, entry.file + entry.plist + entry.json, entry);
}

// The map must not belong to a list stored in lists_, since an observer of the progress post may
// replace or release that list during the loop.
void TextureManager2::addFrameList(const std::string&, const LoadMap& frames) {
    for (const auto& [key, entry] : frames) {
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile(entry.plist, entry.file);
        addFrame(entry);
        ++done_;
        postProgress();
    }
}

void TextureManager2::addBoneList(const LoadMap& bones) {
    for (const auto& [key, entry] : bones) {
        engine::ArmatureDataManager::instance().addArmatureFileInfo(entry.file, entry.plist, entry.json);
        addBone(entry);
        ++done_;
        postProgress();
    }
}

void TextureManager2::addLoadListSyn(const std::string& uiKey, const std::string& loadKey, const LoadList& list) {
    // Fresh counters, and pictures count as steps, so the reports end at total of total.
    total_ = list.getCount();
    done_ = 0;
    registerList(uiKey, loadKey, list);
    addImageListSyn(loadKey, list.getImageMap());
    if (!list.getImageMap().empty()) {
        // All pictures are reported as one jump, including unreadable ones: with three pictures
        // and two sheets the posts carry 3, 4 and 5.
        done_ += static_cast<int>(list.getImageMap().size());
        postProgress();
    }
    addFrameList(loadKey, list.getFrameMap());
    addBoneList(list.getBoneMap());
}

// The caller has to load every part of the list afterwards. releaseList takes one count off per
// entry, whoever added it, so a part left out could cost another list its count.
void TextureManager2::setUikey(const std::string& uiKey, const std::string& loadKey, const LoadList& list) {
    registerList(uiKey, loadKey, list);
}

void TextureManager2::addLoadListAsyn(const std::string& loadKey, const LoadList& list) {
    // Only the armatures load here, so only they and their pictures are kept and counted:
    // releasing the key then gives back exactly what this call took.
    LoadList counted;
    for (const auto& [key, entry] : list.getBoneMap()) counted.AddBoneImage(entry.file, entry.plist, entry.json);
    registerList("", loadKey, counted);
    const LoadMap bones = counted.getBoneMap();
    // The whole number is added before the first request, so a callback from inside a request
    // cannot bring it to zero early. Overlapping calls add up: 2 armatures and then 3 more give a
    // single post after the fifth. A list without armatures posts nothing by itself.
    pendingBones_ += static_cast<int>(bones.size());
    for (const auto& [key, entry] : bones) {
        countInto(images_, entry.file, UPDATEFILETYPE2{entry.file, "", "", 1});
        addBone(entry);
        engine::ArmatureDataManager::instance().addArmatureFileInfoAsync(entry.file, entry.plist, entry.json,
                                                                         [this](float percent) { test(percent); });
    }
}

// The percentage is not used; each call stands for one finished armature. Calls with nothing
// pending, as after resetForTest, are ignored.
void TextureManager2::test(float) {
    if (pendingBones_ <= 0) return;
    if (--pendingBones_ == 0) engine::NotificationCenter::instance().post(LoadNotification::kBoneAsyncAdd);
}

// A picture can be held by a picture entry, a sheet or an armature, so all three registries are
// asked before it is evicted.
bool TextureManager2::pictureInUse(const std::string& picture) const {
    if (countOf(images_, picture) > 0) return true;
    for (const auto* registry : {&frames_, &bones_})
        for (const auto& [key, entry] : *registry)
            if (entry.count > 0 && entry.file == picture) return true;
    return false;
}

void TextureManager2::removeTexture(const std::string& picture) {
    auto& cache = engine::TextureCache::instance();
    cache.removeTextureForKey(cache.keyForPath(picture));
}

// Each count is lowered before pictureInUse is asked, so an entry does not keep its own picture
// alive. If picture p is listed itself and also used by sheet s, each counted once, the first loop
// leaves p cached because s still counts, and the second loop removes the frames of s and then p.
void TextureManager2::releaseList(const LoadList& list) {
    for (const auto& [key, entry] : list.getImageMap()) {
        auto it = images_.find(key);
        // A count of zero is normal here: a picture that could not be read has already given its
        // count back.
        if (it == images_.end() || it->second.count <= 0) continue;
        if (--it->second.count == 0 && !pictureInUse(it->second.file)) removeTexture(it->second.file);
    }
    for (const auto& [key, entry] : list.getFrameMap()) {
        auto it = frames_.find(key);
        if (it == frames_.end() || it->second.count <= 0) continue;
        // A held sheet still drops to zero but stays cached. releaseSheet only lifts the hold, so
        // eviction waits for a later load and release.
        if (--it->second.count == 0 && !heldSheets_.count(it->second.plist)) {
            engine::SpriteFrameCache::instance().removeSpriteFramesFromFile(it->second.plist);
            // The picture goes only when no key holds it any longer.
            if (!pictureInUse(it->second.file)) removeTexture(it->second.file);
        }
    }
    for (const auto& [key, entry] : list.getBoneMap()) {
        auto it = bones_.find(key);
        if (it == bones_.end() || it->second.count <= 0) continue;
        if (--it->second.count == 0) {
            engine::ArmatureDataManager::instance().removeArmatureFileInfo(it->second.json);
            if (!pictureInUse(it->second.file)) removeTexture(it->second.file);
        }
    }
}

// The list leaves lists_ before its files are released, so a second call with the same key finds
// nothing and takes no count twice.
void TextureManager2::removeLoadListByKey(const std::string& uiKey, const std::string& loadKey) {
    auto ui = uiKeys_.find(uiKey);
    if (ui != uiKeys_.end()) {
        auto k = std::find(ui->second.begin(), ui->second.end(), loadKey);
        if (k != ui->second.end()) ui->second.erase(k);
    }
    auto stored = lists_.find(loadKey);
    if (stored == lists_.end()) return;
    const LoadList copy = std::move(stored->second);
    lists_.erase(stored);
    releaseList(copy);
}

void TextureManager2::removeUiByKey(const std::string& uiKey) {
    auto ui = uiKeys_.find(uiKey);
    if (ui == uiKeys_.end()) return;
    // A copy is needed because removeLoadListByKey erases from the stored vector. The newest key
    // is released first.
    const std::vector<std::string> keys = ui->second;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) removeLoadListByKey(uiKey, *it);
}

// Goes from animations to frames to textures, so that what one cache lets go of can count as
// unused in the next. The use counts are neither consulted nor changed.
void TextureManager2::removeUnusedRes() {
    engine::AnimationCache::instance().purge();
    engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    engine::TextureCache::instance().removeUnusedTextures();
}

// Reading the scene clears the progress, so it belongs before a load starts; during one, the later
// posts would carry a total of 0.
JUMPSCENE TextureManager2::GetScene() {
    total_ = 0;
    done_ = 0;
    return nextScene_;
}
