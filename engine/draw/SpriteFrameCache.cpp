/*
 * Reads property lists that cut a texture into named rectangles and keeps the resulting frames for
 * lookup by name. The loading overloads differ in how they find the texture, then meet in
 * addFrames. Two tables must stay in step: frames_ maps names to frames, and namesByFile_
 * remembers which names each list supplied, which also marks that list as loaded. Removal by file
 * and the purge of unused frames both rely on that second table.
 */
#include "engine/SpriteFrameCache.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrameCache::SpriteFrameCache() {
    // Frames first, so the textures only they held become unused too.
    Director::instance().addPurgeHook([] {
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
    });
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

// Lists are identified by their resolved path, so two spellings that resolve to the same file
// count as one list.
std::string SpriteFrameCache::keyFor(const std::string& plist) const {
    return FileUtils::instance().fullPathForFilename(plist);
}

bool SpriteFrameCache::isFileLoaded(const std::string& plist) const { return namesByFile_.count(keyFor(plist)) != 0; }

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string key = keyFor(plist);
    if (namesByFile_.count(key)) return;
    auto root = readPlistFile(plist);
    if (!root) return;
    const PlistValue& meta = (*root)["metadata"];
    std::string texture = meta["textureFileName"].asString();
    if (texture.empty()) texture = meta["realTextureFileName"].asString();
    if (!texture.empty()) {
        // A relative texture name is taken from the list's own folder: "ui/a.plist" naming "a.png"
        // gives "ui/a.png". A name that starts with a slash is left alone.
        size_t slash = plist.find_last_of('/');
        if (slash != std::string::npos && texture.find('/') != 0) texture = plist.substr(0, slash + 1) + texture;
    } else {
        // With no texture named in the metadata, the list's own name is used with its extension
        // replaced: "ui/hero.plist" gives "ui/hero.png".
        texture = plist;
        size_t dot = texture.find_last_of('.');
        if (dot != std::string::npos) texture.erase(dot);
        texture += ".png";
    }
    Texture2D* t = TextureCache::instance().addImage(texture);
    if (!t) {
        log("frame list \"%s\": texture \"%s\" missing, no frames added", plist.c_str(), texture.c_str());
        // Nothing has been recorded under the key yet, so a later call for the same list tries
        // again.
        return;
    }
    addFrames(*root, t, key);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    std::string key = keyFor(plist);
    if (namesByFile_.count(key)) return;
    Texture2D* t = TextureCache::instance().addImage(textureFile);
    if (!t) {
        log("frame list \"%s\": texture \"%s\" missing, no frames added", plist.c_str(), textureFile.c_str());
        return;
    }
    addSpriteFramesWithFile(plist, t);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string key = keyFor(plist);
    if (namesByFile_.count(key) || !texture) return;
    auto root = readPlistFile(plist);
    if (!root) return;
    addFrames(*root, texture, key);
}

void SpriteFrameCache::addFrames(const PlistValue& root, Texture2D* texture, const std::string& key) {
    // This creates the entry even if no frame follows, so a list without usable frames still
    // counts as loaded and is not read again.
    auto& names = namesByFile_[key];
    const PlistValue& frames = root["frames"];
    for (const auto& kv : frames.dict()) {
        const std::string& name = kv.first;
        const PlistValue& f = kv.second;
        if (!f.isDict()) continue;
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        // Three layouts of a frame entry are told apart by the key they contain: separate numbers
        // under "x", strings under "frame", or strings under "textureRect". The first match wins,
        // and the "x" layout has no rotation, so rotated stays false.
        if (f.has("x")) {
            rect = Rect(f["x"].asFloat(), f["y"].asFloat(), f["width"].asFloat(), f["height"].asFloat());
            offset = Vec2(f["offsetX"].asFloat(), f["offsetY"].asFloat());
            original = Size(std::fabs(f["originalWidth"].asFloat()), std::fabs(f["originalHeight"].asFloat()));
        } else if (f.has("frame")) {
            rect = rectFromString(f["frame"].asString());
            rotated = f["rotated"].asBool();
            offset = pointFromString(f["offset"].asString());
            original = sizeFromString(f["sourceSize"].asString());
        } else if (f.has("textureRect")) {
            Size spriteSize = sizeFromString(f["spriteSize"].asString());
            rect = rectFromString(f["textureRect"].asString());
            // A positive spriteSize width replaces the size from textureRect, while the origin
            // still comes from textureRect.
            if (spriteSize.width > 0) rect.size = spriteSize;
            rotated = f["textureRotated"].asBool();
            offset = pointFromString(f["spriteOffset"].asString());
            original = sizeFromString(f["spriteSourceSize"].asString());
        } else {
            log("frame \"%s\" has no rectangle; skipped", name.c_str());
            continue;
        }
        if (rect.size.width < 0 || rect.size.height < 0) {
            log("frame \"%s\" has a negative size; skipped", name.c_str());
            continue;
        }
        // A missing or unusable original size falls back to the rectangle's size, so a 30 by 40
        // rectangle with original size 0 by 0 is treated as 30 by 40.
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        names.push_back(name);
        // The frame already cached under a name stays, and the aliases of the new entry are not
        // read. The name is still listed for this file, so the file's list covers every usable
        // frame it describes.
        if (frames_.contains(name)) continue;
        auto* frame = new SpriteFrame();
        frame->initWithTexture(texture, rect, rotated, offset, original);
        frames_.adopt(name, frame);   // the cache holds the first reference
        const PlistValue& aliases = f["aliases"];
        for (const auto& a : aliases.array()) {
            std::string alias = a.asString();
            // An alias never replaces an existing name. Those added are listed as well, so
            // removing the file also removes its aliases.
            if (alias.empty() || frames_.contains(alias)) continue;
            frames_.put(alias, frame);
            names.push_back(alias);
        }
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) { frames_.put(name, frame); }

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const { return frames_.find(name); }

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = namesByFile_.find(keyFor(plist));
    if (it == namesByFile_.end()) return;
    // The names live inside the map entry, so the entry is erased only after the loop has finished
    // with them.
    for (const auto& name : it->second) removeSpriteFrameByName(name);
    namesByFile_.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A count of 1 means the cache's own reference is the last one, so nobody else is using the
    // frame.
    const bool removed = frames_.eraseIf([](SpriteFrame* f) { return f->referenceCount() == 1; });
    // A list that lost frames may be loaded again later.
    if (removed) {
        // One missing name is enough to forget a whole list. If a list of three loses one frame,
        // its entry goes while the other two frames stay; loading it again keeps those two and
        // adds only the missing one.
        for (auto it = namesByFile_.begin(); it != namesByFile_.end();) {
            bool complete = true;
            for (const auto& n : it->second)
                if (!frames_.contains(n)) complete = false;
            it = complete ? std::next(it) : namesByFile_.erase(it);
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // Both tables are emptied together; a surviving file entry would make the next load of that
    // list return early without adding frames.
    frames_.clear();
    namesByFile_.clear();
}

}  // namespace engine
