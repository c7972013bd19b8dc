/*
 * Puts a framed header with three text lines above the tier list; the base InitWithID must run
 * first, because buildTable shows the amount and tiers it loads.
 */
#include "scenes/economy/ActivityConsume.h"

#include "data/DataDispatcher.h"
#include "engine/Label.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kLines[] = {11003, 11004, 11005};
constexpr Size kHeader(732, 174);
}  // namespace

ActivityConsume* ActivityConsume::create() { return engine::createWith<ActivityConsume>(); }

bool ActivityConsume::InitWithID(unsigned id) {
    if (!ActivityContent::InitWithID(id)) return false;
    Node* header = kit::nineSlice(res::ui2_general_frameAttr_png, kHeader);
    header->setAnchorPoint(Vec2(0.5f, 1));
    header->setPosition(kWidth / 2, kHeight - 22);
    addChild(header);
    float y = kHeader.height - 36;
    for (int textId : kLines) {
        if (Label* l = Label::create(dataDispatcher.GetStringData(textId), kit::kFont1, 35)) {
            l->setColor(Color3B(90, 50, 20));
            l->setAnchorPoint(Vec2(0, 0.5f));
            l->setPosition(30, y);
            header->addChild(l);
        }
        // Stepping down outside the if keeps each line in its own place, at 138, 88 and 38, even
        // when a label could not be made.
        y -= 50;
    }
    buildTable(res::ui2_character_chrConsumeCumulateTitle_png);
    return true;
}
