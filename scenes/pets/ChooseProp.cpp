/*
 * Loads one piece of equipment into the strengthening tab. The work is in showStrengthenInfo,
 * which has no state of its own: it writes the static fields of StrengthenLayer and
 * PropSwallowedList and a few globals that the tab draws from. It first puts the tab into a
 * neutral state, then looks the item up, works out its level, and ends either in the preview of a
 * confirmed selection or in a plain display of the present level.
 */
#include "scenes/pets/ChooseProp.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "scenes/pets/ItemIcons.h"
#include "scenes/pets/PropSwallowedList.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/pets/StrengthenLayer.h"
#include "ui/ItemLayer.h"
#include "ui/StretchButton.h"

using namespace engine;

int ChooseProp::beStrengthenPropId = 0;

ChooseProp* ChooseProp::create() { return engine::createWith<ChooseProp>(); }

bool ChooseProp::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(kWidth, kHeight));
    setTouchEnabled(false);
    return true;
}

// The reset steps and beStrengthenPropId come before the lookup, so an id the user data does not
// know leaves the swallow button grey and the id stored, while the icon, level and attribute stay
// untouched.
void ChooseProp::showStrengthenInfo(int uid) {
    if (g_strengthenItem) g_strengthenItem->showQuality(false);
    if (StrengthenLayer::btnSwallow) StrengthenLayer::btnSwallow->SetGray(true);
    canSellectCheck = true;
    if (StrengthenLayer::iconCheck) StrengthenLayer::iconCheck->setVisible(StrengthenLayer::isChooseBlueProp);
    beStrengthenPropId = uid;
    const tagUserItem* item = userLocalData.GetUserItemById(uid);
    if (!item) return;

    // A piece of equipment never swallows itself.
    for (std::vector<tagUserItem>* list : {&PropSwallowedList::vectorChosenEquip, &PropSwallowedList::vectorChosen})
        list->erase(std::remove_if(list->begin(), list->end(), [uid](const tagUserItem& i) { return i.id == uid; }),
                    list->end());

    // The level is held to the cap here, so an item at or past it shows the cap itself and
    // canSwallow becomes false below.
    const int cap = beSwallowedMaxStrengthenLevel;
    tagItemAttributeValue now;
    userLocalData.getItemLevel(static_cast<int64_t>(item->experience), uid, now, cap);
    const int level = std::min(now.level, cap);
    // Progress inside the level in percent: 45 experience of a span of 180 gives 25. A span or
    // experience of zero or less gives 0, which also avoids dividing by zero.
    StrengthenLayer::percent1 =
        now.levelSpan > 0 && now.levelExp > 0
            ? std::min(100.0f, static_cast<float>(now.levelExp) / static_cast<float>(now.levelSpan) * 100)
            : 0;
    if (StrengthenEquipmentLayer::strengthenLayer) StrengthenEquipmentLayer::strengthenLayer->ToSetTouchEnableByIndex(true, 0);
    canSwallow = level < cap;

    itemicons::show(g_strengthenItem, dataDispatcher.GetItems(item->itemId));
    // Tested after the erase above, so a selection that held nothing but this piece counts as
    // empty. In that case the level and value are passed twice, as now and after, with zero
    // experience and zero gold.
    if (!PropSwallowedList::vectorChosenEquip.empty()) {
        StrengthenLayer::showPreview();
    } else {
        StrengthenLayer::resetSlots();
        PropSwallowedList::allBeSwalllowedExp = 0;
        g_gold = 0;
        StrengthenLayer::showAttribute(now.needExp, level, level, now.value1, now.value1, 0, now.attributeType1,
                                       StrengthenLayer::percent1, false, false, false, item->petUid);
    }
}
