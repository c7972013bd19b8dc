#pragma once
// Loaded armature descriptions by armature name. A description file comes with
// its sprite sheet (picture + frame list); removing the file forgets its
// armatures and frames. Armatures already made keep their data alive.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ArmatureData.h"

namespace engine {

class ArmatureDataManager {
public:
    static ArmatureDataManager& instance();

    // Loads picture, frame list and description at once. A description already
    // loaded is not read again. False (with a log line) when the description
    // is missing or unusable; the sheet is still added.
    bool addArmatureFileInfo(const std::string& image, const std::string& plist, const std::string& json);
    // Decodes the picture on the texture cache's worker, then reads the frame
    // list and description on the main thread. done runs exactly once per call
    // on the main thread, with the share (0..1] of this batch of asynchronous
    // files finished so far; failures count as finished.
    void addArmatureFileInfoAsync(const std::string& image, const std::string& plist, const std::string& json,
                                  std::function<void(float percent)> done);
    // Forgets the file's armatures (those no other file has since replaced)
    // and its sprite frames. Unknown paths do nothing.
    void removeArmatureFileInfo(const std::string& json);
    // Files whose armatures no live armature uses (the director's purge).
    void removeUnusedArmatureInfo();
    void removeAll();

    std::shared_ptr<const ArmatureData> armatureData(const std::string& name) const;
    bool hasArmature(const std::string& name) const { return armatures_.count(name) > 0; }
    bool isFileLoaded(const std::string& json) const { return files_.count(json) > 0; }
    std::vector<std::string> armatureNames() const;
    int pendingAsyncLoads() const { return asyncTotal_ - asyncDone_; }

private:
    ArmatureDataManager();
    struct FileInfo {
        std::string image, plist;
        std::vector<std::string> names;
    };
    bool loadDescription(const std::string& json, const std::string& image, const std::string& plist);

    std::map<std::string, FileInfo> files_;   // by description path
    std::map<std::string, std::pair<std::string, std::shared_ptr<const ArmatureData>>> armatures_;   // name -> (file, data)
    int asyncTotal_ = 0, asyncDone_ = 0;
};

}  // namespace engine
