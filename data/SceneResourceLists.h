#pragma once
// File names of the scene resource lists (the lists themselves are built by
// UserLocalData: GetPetAnimtion, addPetBone, reloadWarRes, getLevelSceneRes, ...).
#include <string>

namespace sceneres {

// A skill effect sheet: effect/<name>.plist with effect/<name>.pvr.ccz.
std::string effectPicture(const std::string& name);
std::string effectFrameList(const std::string& name);
// A battle armature: pet/<name>.pvr.ccz, pet/<name>.plist, pet/<name>.ExportJson.
std::string petPicture(const std::string& name);
std::string petFrameList(const std::string& name);
std::string petDescription(const std::string& name);
// A chapter-map region armature in ui2/explore/.
std::string regionPicture(const std::string& name);
std::string regionFrameList(const std::string& name);
std::string regionDescription(const std::string& name);

inline const char* const kWarSceneKey = "WarScene";
inline const char* const kLevelSceneKey = "LevelScene";

}  // namespace sceneres
