/*
 * Shows the first five chosen materials and turns a tap on a slot into a request for the material
 * list. It keeps no list of its own: on each CHOSENCHANGE it redraws the slots from
 * PFData::ms_vecChosenPet. Touches and notifications are taken only between onEnter and onExit.
 */
#include "scenes/pets/PetFusionRegion.h"

#include "data/DataDispatcher.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "scenes/battle/BattlePictures.h"
#include "scenes/pets/PFData.h"
#include "scenes/pets/PetFigures.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

PetFusionRegion* PetFusionRegion::create() { return engine::createWith<PetFusionRegion>(); }

bool PetFusionRegion::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(800, 220));
    for (int i = 0; i < 5; ++i) {
        slots_[i] = kit::picture(res::ui2_PetHouse_itemAdd_png);
        slots_[i]->setPosition(XCOORDINATES[i], YCOORDINATE);
        addChild(slots_[i]);
        Sprite* plate = kit::picture(res::ui2_PetHouse_captionFrame_png);
        // The caption plate lies 95 below the slot's centre, at y = 135 - 95 = 40.
        plate->setPosition(XCOORDINATES[i], YCOORDINATE - 95);
        addChild(plate, 1, TAG_SPR_TEXT);
        captions_[i] = Label::create("", kit::kFont1, 24);
        if (captions_[i]) {
            captions_[i]->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
            plate->addChild(captions_[i]);
        }
    }
    PFData::ms_petFusionRegion = this;
    return true;
}

void PetFusionRegion::onEnter() {
    Layer::onEnter();
    Director::instance().touchDispatcher().addTargetedDelegate(this, 0, false);
    NotificationCenter::instance().addObserver(this, PFData::PFD_NOTIFICATION_CHOSENCHANGE,
                                               &PetFusionRegion::callFuncForChosenChange);
}

void PetFusionRegion::onExit() {
    Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    NotificationCenter::instance().removeAllObservers(this);
    // Cleared only if it still points here, so a region created later keeps its entry.
    if (PFData::ms_petFusionRegion == this) PFData::ms_petFusionRegion = nullptr;
    Layer::onExit();
}

int PetFusionRegion::slotAt(Touch* touch) const {
    // The slots' bounding boxes are in this layer's space, so the touch is converted to it first.
    // A touch between two slots gives -1.
    const Vec2 at = convertToNodeSpace(touch->getLocation());
    for (int i = 0; i < 5; ++i)
        if (slots_[i] && slots_[i]->boundingBox().containsPoint(at)) return i;
    return -1;
}

// A touch is claimed only on a slot, with a main pet chosen and both this layer and its parent
// visible; otherwise it is left to others.
bool PetFusionRegion::touchBegan(Touch* touch) {
    if (PFData::ms_chosenPetID == 0 || !isVisible() || !getParent() || !getParent()->isVisible()) return false;
    touched_ = slotAt(touch);
    return touched_ >= 0;
}

void PetFusionRegion::touchEnded(Touch* touch) {
    // The finger must lift over the slot it went down on. Which slot it was is not passed on, as
    // all five open the same list.
    if (touched_ >= 0 && slotAt(touch) == touched_) NotificationCenter::instance().post(PFData::PFD_NOTIFICATION_POPUPLIST);
    touched_ = -1;
}

void PetFusionRegion::callFuncForChosenChange(const Payload&) {
    for (int i = 0; i < 5; ++i) {
        // Each slot is emptied before the check for a material, so a shorter list leaves nothing
        // behind: with two materials, slots 0 and 1 are filled and 2 to 4 end up blank. A pet
        // without a model gets no icon but still shows its level.
        if (Node* old = slots_[i]->getChildByTag(kIconTag)) old->removeFromParent();
        if (captions_[i]) captions_[i]->setString("");
        if (i >= static_cast<int>(PFData::ms_vecChosenPet.size())) continue;
        const tagUserPet& pet = PFData::ms_vecChosenPet[i];
        const tagModelData* model = petfig::modelOf(dataDispatcher.GetPetData(pet.petId));
        if (Sprite* icon = model ? battlepics::picture(model->icon) : nullptr) {
            const Size s = slots_[i]->getContentSize();
            icon->setPosition(s.width / 2, s.height / 2);
            slots_[i]->addChild(icon, 1, kIconTag);
        }
        if (captions_[i]) captions_[i]->setString(FormatText("LV.%d", pet.level));
    }
}
