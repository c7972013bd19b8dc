#pragma once
// Pictures the pet screens share: a pet's figure on its armature, its grade and element
// pictures, and the armature files behind a figure.
#include <functional>
#include <string>

#include "engine/Sprite.h"

struct tagPetData;
struct tagModelData;
class PetSprite;

namespace petfig {

// The model of a pet row, or null.
tagModelData* modelOf(const tagPetData* pet);
// Registers the model's armature ("pet/" + name: picture, frame list, description); false
// when the description cannot be read.
bool loadArmature(const tagModelData& model);
void unloadArmature(const tagModelData& model);
// The model's armature playing its idle movement in a loop inside a pet figure anchored by the
// model's stand point; null when the armature is not loaded.
PetSprite* figure(const tagModelData& model);
// Grade picture of GrowUpType 1..6 ("GD.png" .. "GSSS.png"); null outside that range.
engine::Sprite* gradePicture(int growUpType);
// Element icon of element type 1..5; null outside that range.
engine::Sprite* elementIcon(int elementType);
// The element type (1..5) of a pet row's ElementID; 0 when the element table does not know it.
int elementTypeOf(const tagPetData* pet);
// The picture of a pet's icon with its grade frame behind it (never null).
engine::Sprite* iconWithFrame(const tagPetData* pet);

// A frame animation from a loaded sheet: frames format % n for n = 1..frames, each shown delay
// seconds, forever or once (then done runs and the sprite removes itself); null when no frame is
// loaded (done then runs at once).
engine::Sprite* frameEffect(const std::string& format, int frames, float delay, bool forever,
                            std::function<void()> done = {});

inline constexpr const char* kIdle = "daiji";

}  // namespace petfig
