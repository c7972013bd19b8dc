#pragma once
// The icon cells of the social windows (portraits, pets, attachments). The icon sheets are
// loaded by the scenes' load lists; a window opened over a scene that released them loads the
// sheet its cell needs again, so a cell never shows an empty frame.
#include <string>

#include "ui/ItemLayer.h"

namespace social {

// Loads the sheet that holds the icon when its frames are not in the cache.
void ensureIconSheet(const std::string& icon);
ItemLayer* iconCell(const std::string& icon, ITEMBACKGROUND background, ITEMBORDERTYPE border);

}  // namespace social
