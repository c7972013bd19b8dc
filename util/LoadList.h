#pragma once
// What a screen needs loaded: plain pictures, sprite sheets and armatures, each once.
#include <map>
#include <string>

struct UPDATEFILETYPE2 {
    std::string file;   // picture path
    std::string plist;  // frame list of a sheet or an armature; empty for a picture
    std::string json;   // armature description; empty otherwise
    int count = 0;      // 1 inside a LoadList; loads not yet released inside the loader
};

using LoadMap = std::map<std::string, UPDATEFILETYPE2>;

class LoadList {
public:
    void AddImage(const std::string& path);
    // Also adds the sheet's picture to the pictures.
    void AddFrameImage(const std::string& png, const std::string& plist);
    // Also adds the armature's picture to the pictures.
    void AddBoneImage(const std::string& png, const std::string& plist, const std::string& json);

    LoadMap& getImageMap() { return images_; }
    LoadMap& getFrameMap() { return frames_; }
    LoadMap& getBoneMap() { return bones_; }
    const LoadMap& getImageMap() const { return images_; }
    const LoadMap& getFrameMap() const { return frames_; }
    const LoadMap& getBoneMap() const { return bones_; }

    int getCount() const { return static_cast<int>(images_.size() + frames_.size() + bones_.size()); }

private:
    LoadMap images_;  // key: picture
    LoadMap frames_;  // key: picture + plist
    LoadMap bones_;   // key: picture + plist + json
};
