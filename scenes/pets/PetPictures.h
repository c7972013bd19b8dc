#pragma once
// The small tables the pet screens share: element icons by element type, career icons by
// career, grade letters and name colours by grade. Null (or false) for values outside them.
#include <string>

#include "data/DataDispatcher.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Types.h"
#include "util/ResourcePaths.h"

namespace petpics {

inline const res::Path* elementIcon(int elementType) {
    switch (elementType) {
    case 1: return &res::ui2_general_iconGrass_png;
    case 2: return &res::ui2_general_iconThunder_png;
    case 3: return &res::ui2_general_iconWind_png;
    case 4: return &res::ui2_general_iconWater_png;
    case 5: return &res::ui2_general_iconFire_png;
    default: return nullptr;
    }
}

inline const res::Path* careerIcon(int career) {
    switch (career) {
    case 1: return &res::ui2_formation_iconAttack_png;
    case 2: return &res::ui2_formation_iconDefense_png;
    case 3: return &res::ui2_formation_iconCure_png;
    case 4: return &res::ui2_formation_iconAverage_png;
    default: return nullptr;
    }
}

inline const res::Path* gradeLetter(int grade) {
    switch (grade) {
    case 1: return &res::ui2_general_GD_png;
    case 2: return &res::ui2_general_GC_png;
    case 3: return &res::ui2_general_GB_png;
    case 4: return &res::ui2_general_GA_png;
    case 5: return &res::ui2_general_GS_png;
    case 6: return &res::ui2_general_GSSS_png;
    default: return nullptr;
    }
}

inline bool gradeColour(int grade, engine::Color3B& out) {
    static const engine::Color3B kColours[] = {{255, 255, 255}, {0, 238, 102},  {136, 221, 255},
                                               {255, 34, 238},  {255, 238, 34}, {255, 68, 17}};
    if (grade < 1 || grade > 6) return false;
    out = kColours[grade - 1];
    return true;
}

// The icon sheets are added at table loading for the whole session, but a screen's load list
// that names one of them takes its frames away when it is released. The pet windows draw every
// pet and item from them, so a sheet whose frames are gone is added again.
inline void ensureIconSheets() {
    auto& frames = engine::SpriteFrameCache::instance();
    for (const char* sheet : DataDispatcher::kIconSheets) {
        const std::string base = sheet;
        if (frames.spriteFrameByName(base + "colorPropFrame1.png")) continue;
        if (engine::Texture2D* picture = engine::TextureCache::instance().addImage(base + ".png"))
            frames.addSpriteFramesWithFile(base + ".plist", picture);
    }
}

}  // namespace petpics
