/*
 * Collects files in maps keyed by their joined paths; emplace keeps an existing entry, so adding
 * the same item again changes nothing.
 */
#include "util/LoadList.h"

void LoadList::AddImage(const std::string& path) { images_.emplace(path, UPDATEFILETYPE2{path, "", "", 1}); }

void LoadList::AddFrameImage(const std::string& png, const std::string& plist) {
    AddImage(png);
    frames_.emplace(png + plist, UPDATEFILETYPE2{png, plist, "", 1});
}

void LoadList::AddBoneImage(const std::string& png, const std::string& plist, const std::string& json) {
    AddImage(png);
    bones_.emplace(png + plist + json, UPDATEFILETYPE2{png, plist, json, 1});
}
