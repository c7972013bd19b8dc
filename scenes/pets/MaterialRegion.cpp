/*
 * Builds four picture slots once in init, then refills them for the chosen pet and works out
 * whether its star-up can go ahead. A refill is triggered by PSD_NOTIFICATION_CHOSENMAIN, or by
 * onEnter when a pet is already chosen. It reads the next star's costs from PSData and compares
 * them with what userLocalData holds. The verdict code and the slot positions go back into PSData,
 * and a second notification then announces the result.
 */
#include "scenes/pets/MaterialRegion.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "scenes/battle/BattlePictures.h"
#include "scenes/pets/PSData.h"
#include "scenes/pets/PetStarupLayer.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

// Verdict of the last refill, shared by all instances; false until the first refill has run.
bool MaterialRegion::canStarUp = false;

namespace {
constexpr int kGoldText = 10503;
const Color3B kWhite(255, 255, 255), kRed(255, 0, 0);
}

MaterialRegion* MaterialRegion::create() { return engine::createWith<MaterialRegion>(); }

bool MaterialRegion::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(800, 220));
    for (int i = 0; i < 4; ++i) {
        slots_[i] = battlepics::picture(res::frame_petIcon10frameProp1_png);
        if (!slots_[i]) slots_[i] = kit::picture(res::ui2_general_GCellFrame_png);
        slots_[i]->setPosition(XCOORDINATES[i], YCOORDINATE);
        addChild(slots_[i]);
        const Size s = slots_[i]->getContentSize();
        // A strip under the slot, so the amount never hides the picture.
        Node* cover = kit::nineSlice(res::ui2_PetHouse_captionFrame_png, Size(s.width, 30));
        cover->setPosition(s.width / 2, -16);
        slots_[i]->addChild(cover, 3, TAG_SPR_CVR);
        amounts_[i] = Label::create("", kit::kFont1, 24);
        if (amounts_[i]) {
            amounts_[i]->setPosition(cover->getContentSize().width / 2, cover->getContentSize().height / 2);
            amounts_[i]->setColor(Color3B(255, 255, 255));
            cover->addChild(amounts_[i]);
        }
        Sprite* plate = kit::picture(res::ui2_PetHouse_captionFrame_png);
        plate->setPosition(XCOORDINATES[i], YCOORDINATE - 115);
        addChild(plate, 1, TAG_SPR_TEXT);
        captions_[i] = Label::create("", kit::kFont1, 25);
        if (captions_[i]) {
            captions_[i]->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
            plate->addChild(captions_[i]);
        }
    }
    return true;
}

void MaterialRegion::onEnter() {
    Layer::onEnter();
    NotificationCenter::instance().addObserver(this, PSData::PSD_NOTIFICATION_CHOSENMAIN, &MaterialRegion::callFuncForShowMaterial);
    // The pet column may have chosen its pet before the slots came on stage.
    if (PSData::ms_chosenPetID != 0) callFuncForShowMaterial(Payload());
}

void MaterialRegion::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    Layer::onExit();
}

// Converts from this layer's space through world space into that of ms_mainLayer. With no main
// layer set, the world position itself is returned.
Vec2 MaterialRegion::centreInTab(int i) const {
    Node* tab = PSData::ms_mainLayer;
    const Vec2 world = convertToWorldSpace(Vec2(XCOORDINATES[i], YCOORDINATE));
    return tab ? tab->convertToNodeSpace(world) : world;
}

// Whatever carries kIconTag is removed before the blank frame goes in under the same tag, so
// repeated calls don't pile up frames. The amount's colour is left as it was; a refill sets it
// again.
void MaterialRegion::emptySlot(int i) {
    if (Node* icon = slots_[i]->getChildByTag(kIconTag)) icon->removeFromParent();
    if (Sprite* frame = battlepics::picture(res::frame_itemIcon10frameProp1_png)) {
        frame->setPosition(slots_[i]->getContentSize().width / 2, slots_[i]->getContentSize().height / 2);
        slots_[i]->addChild(frame, 1, kIconTag);
    }
    if (amounts_[i]) amounts_[i]->setString("");
    if (captions_[i]) captions_[i]->setString("");
}

void MaterialRegion::callFuncForShowMaterial(const Payload&) {
    const tagLevelStarData* next = PSData::ms_levelStarData[1];
    uint16_t code = PSData::kPossible;
    Vec2* places[3] = {&PSData::ms_posMat2, &PSData::ms_posMat3, &PSData::ms_posMat4};
    if (!next) {
        for (int i = 0; i < 4; ++i) emptySlot(i);
        code = PSData::kNoNextStar;
        PSData::ms_posMat1 = PSData::ms_posMat2 = PSData::ms_posMat3 = PSData::ms_posMat4 = Vec2();
    } else {
        emptySlot(0);
        // emptySlot has just put the blank frame under kIconTag. It has to go first, or frame and
        // gold picture would share the tag and the next clearing would remove only one of them.
        if (Node* icon = slots_[0]->getChildByTag(kIconTag)) icon->removeFromParent();
        Sprite* gold = kit::picture(res::icon_itemicon_gold_png);
        gold->setPosition(slots_[0]->getContentSize().width / 2, slots_[0]->getContentSize().height / 2);
        slots_[0]->addChild(gold, 1, kIconTag);
        if (captions_[0]) captions_[0]->setString(dataDispatcher.GetStringData(kGoldText));
        // The check uses the exact price, widened to 64 bits on both sides, while the label below
        // drops the remainder: a price of 1,239,999 is shown as 123W.
        const bool enough = static_cast<int64_t>(next->Gold) <= static_cast<int64_t>(userLocalData.gold);
        if (amounts_[0]) {
            amounts_[0]->setString(FormatText("%uW", static_cast<unsigned>(next->Gold / 10000)));
            amounts_[0]->setColor(enough ? kWhite : kRed);
        }
        if (!enough) code = PSData::kGoldShort;
        PSData::ms_posMat1 = centreInTab(0);

        const std::pair<int, int> needs[3] = {{next->Item1, next->Amount1}, {next->Item2, next->Amount2}, {next->Item3, next->Amount3}};
        // Moves on only for items found in the table, so gaps close up. If Item2 is unknown, Item1
        // takes slot 1 and Item3 slot 2, and the last loop clears slot 3 and zeroes its position.
        int slot = 1;
        for (const auto& [itemId, amount] : needs) {
            const tagItemData* item = dataDispatcher.GetItems(itemId);
            if (!item) continue;
            emptySlot(slot);
            if (Node* icon = slots_[slot]->getChildByTag(kIconTag)) icon->removeFromParent();
            if (Sprite* icon = battlepics::picture(item->Icon)) {
                icon->setPosition(slots_[slot]->getContentSize().width / 2, slots_[slot]->getContentSize().height / 2);
                slots_[slot]->addChild(icon, 1, kIconTag);
            }
            if (captions_[slot]) captions_[slot]->setString(item->Name);
            const int owned = userLocalData.GetItemCount(itemId);
            const bool short_ = owned < amount;
            if (amounts_[slot]) {
                amounts_[slot]->setString(FormatText("%d/%u", owned, static_cast<unsigned>(amount)));
                amounts_[slot]->setColor(short_ ? kRed : kWhite);
            }
            // A gold shortage found earlier keeps its code, so it outranks missing items; the
            // amounts of short items still turn red.
            if (short_ && code == PSData::kPossible) code = PSData::kItemsShort;
            *places[slot - 1] = centreInTab(slot);
            ++slot;
        }
        for (; slot < 4; ++slot) {
            emptySlot(slot);
            *places[slot - 1] = Vec2();
        }
    }
    // Both results are stored before the post, so a listener that reads them while handling it
    // sees the new state. Every code but kPossible posts 0.
    PSData::ms_uhCanStarUp = code;
    canStarUp = code == PSData::kPossible;
    NotificationCenter::instance().post(PSData::PSD_NOTIFICATION_CHANGEBTNSTATE, Payload::integer(canStarUp ? 1 : 0));
}
