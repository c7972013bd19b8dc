#pragma once
// Sprite frames by name, loaded from property-list frame lists. Frame formats: the older
// x/y/width/height/offsetX/offsetY/originalWidth/originalHeight keys, and frame/offset/
// sourceSize/rotated (or textureRect/spriteOffset/spriteSourceSize/textureRotated) strings.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/RetainedMap.h"
#include "engine/SpriteFrame.h"

namespace engine {

class PlistValue;

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Texture from the list's metadata (textureFileName, beside the plist), else the plist's
    // name with ".png". A list already loaded is not read again; a name already known keeps its frame.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* spriteFrameByName(const std::string& name) const;  // null when missing

    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeUnusedSpriteFrames();  // those only the cache holds
    void removeSpriteFrames();
    bool isFileLoaded(const std::string& plist) const;
    size_t count() const { return frames_.size(); }

private:
    SpriteFrameCache();
    void addFrames(const PlistValue& root, Texture2D* texture, const std::string& key);
    std::string keyFor(const std::string& plist) const;

    RetainedMap<SpriteFrame> frames_;
    std::map<std::string, std::vector<std::string>> namesByFile_;
};

}  // namespace engine
