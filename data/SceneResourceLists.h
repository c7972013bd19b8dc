#pragma once
// File names of the scene resource lists (the lists themselves are built by
// UserLocalData: GetPetAnimtion, addPetBone, reloadWarRes, getLevelSceneRes, ...).
#include <string>

class LoadList;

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

// The pets the guide's scripted battle brings in beside the seat pets.
inline constexpr int kGuideBattlePets[] = {2, 3, 7, 38, 219};

// What a campaign battle draws, added to list: the chapter's monsters and the seat pets
// (their armatures and skill effects). Chapter 0 is the guide's scripted battle: the seat pets
// and the pets the script brings in, and no monsters.
void addChapterBattle(int chapterId, LoadList& list);

inline const char* const kWarSceneKey = "WarScene";
inline const char* const kLevelSceneKey = "LevelScene";

}  // namespace sceneres
