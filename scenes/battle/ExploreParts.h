#pragma once
// Small pieces the stage panel, the sweep window and the star exchange share.
#include <string>

#include "data/ConfigRecords.h"

namespace engine {
class Sprite;
}

namespace explore {

// Children of the panel above its own parts.
inline constexpr int kExchangeZ = 20;
inline constexpr int kPopupZ = 30;
inline constexpr int kTipZ = 40;
inline constexpr int kTipTag = 4040;
// Stars that no player holds: a tier whose threshold is 0 is never reached.
inline constexpr int kNeverReached = 1000;

// The stars tier 1..6 of a big chapter needs, and the item it gives (0 outside 1..6).
int tierStars(const tagBigChapterData& row, int tier);
int tierItem(const tagBigChapterData& row, int tier);

// True when the link holds a chapter that a fight has just unlocked and it opens a group of
// this big chapter (a normal-difficulty chapter with a row): the panel then plays its unlock.
bool justUnlockedHere(int bigMapId);

// The icon sheets the drop and reward icons and their tips draw from (the hub's list loads them,
// and they go with it; a window that leaves purges the frames nothing holds).
void loadIconSheets();

// Loops the frames format % n (n = 0 .. count - 1) of the sprite-frame cache on the sprite at
// 0.06 s a frame; frames missing from the cache are left out.
void playFrames(engine::Sprite* sprite, const char* format, int count);

}  // namespace explore
