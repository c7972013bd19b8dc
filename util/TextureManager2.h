#pragma once
// The process-wide resource loader: loads screens' load lists into the engine's caches,
// counts how many registered lists use each file and releases files by key.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "util/LoadList.h"

namespace engine {
class Texture2D;
}

// The scene the loading scene prepares next; stored, never interpreted here.
enum JUMPSCENE {
    JUMPSCENE_NONE = -1,
    JUMPSCENE_PRIMARYCITY = 0,
    JUMPSCENE_LEVELSCENE = 1,
    JUMPSCENE_WARSCENE = 2,
    JUMPSCENE_ARENAWAR = 3,
};

class TextureManager2 : public engine::Ref {
public:
    static TextureManager2* SharedTextureManager();

    // Pictures one at a time asynchronously, then sheets and armatures; "event_update" per file.
    void addLoadList(const std::string& uiKey, const std::string& loadKey, const LoadList& list);
    void addLoadListSyn(const std::string& uiKey, const std::string& loadKey, const LoadList& list);
    // Registers only; the caller loads the parts with the three calls below.
    void setUikey(const std::string& uiKey, const std::string& loadKey, const LoadList& list);
    void addImageListSyn(const std::string& loadKey, const LoadMap& images);
    void addFrameList(const std::string& loadKey, const LoadMap& frames);
    void addBoneList(const LoadMap& bones);
    // Armatures only, asynchronously; "NOTIFICATIONBONEASYNADD" when the last one is done.
    void addLoadListAsyn(const std::string& loadKey, const LoadList& list);

    void removeLoadListByKey(const std::string& uiKey, const std::string& loadKey);
    void removeUiByKey(const std::string& uiKey);
    void removeUnusedRes();

    void SetScene(JUMPSCENE scene) { nextScene_ = scene; }
    void SetScene(int scene) { nextScene_ = static_cast<JUMPSCENE>(scene); }
    JUMPSCENE GetScene();  // also resets total and done
    void setFromScene(const std::string& name) { fromScene_ = name; }
    std::string getFromScene() const { return fromScene_; }

    // Inspection (tests, diagnostics).
    int getTotal() const { return total_; }
    int getDone() const { return done_; }
    int imageRefs(const std::string& path) const { return countOf(images_, path); }
    int frameRefs(const std::string& key) const { return countOf(frames_, key); }
    int boneRefs(const std::string& key) const { return countOf(bones_, key); }
    bool hasLoadKey(const std::string& loadKey) const { return lists_.count(loadKey) != 0; }
    std::vector<std::string> loadKeysOf(const std::string& uiKey) const;
    // A sheet held for the whole run (the icon sheets of the tables): a list that names it
    // too leaves its frames and picture in the caches when it is released.
    void holdSheet(const std::string& plist) { heldSheets_.insert(plist); }
    void releaseSheet(const std::string& plist) { heldSheets_.erase(plist); }
    // Forgets every registration without touching the engine's caches (tests).
    void resetForTest();

    // Engine callbacks.
    void LoadingCallBack(engine::Texture2D* texture);
    void test(float percent);

private:
    TextureManager2() = default;

    void registerList(const std::string& uiKey, const std::string& loadKey, const LoadList& list);
    void addImageList(const LoadList& list);
    void addImage(const std::string& path, unsigned chain);
    void addImageSyn(const std::string& path);
    void addFrame(const UPDATEFILETYPE2& entry);
    void addBone(const UPDATEFILETYPE2& entry);
    void postProgress();
    void releaseList(const LoadList& list);
    bool pictureInUse(const std::string& picture) const;
    void removeTexture(const std::string& picture);
    static int countOf(const std::map<std::string, UPDATEFILETYPE2>& registry, const std::string& key);
    static void countInto(std::map<std::string, UPDATEFILETYPE2>& registry, const std::string& key,
                          const UPDATEFILETYPE2& entry);

    std::string currentLoadKey_;
    std::string currentImage_;
    unsigned chain_ = 0;   // the running load's number: a picture of an earlier load does not move it on
    int total_ = 0;
    int done_ = 0;
    int pendingBones_ = 0;
    JUMPSCENE nextScene_ = JUMPSCENE_PRIMARYCITY;
    std::string fromScene_;
    std::map<std::string, UPDATEFILETYPE2> images_;
    std::map<std::string, UPDATEFILETYPE2> frames_;
    std::map<std::string, UPDATEFILETYPE2> bones_;
    std::map<std::string, LoadList> lists_;
    std::map<std::string, std::vector<std::string>> uiKeys_;
    std::set<std::string> heldSheets_;
};
