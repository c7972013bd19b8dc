/*
 * Shows a small plate per seat with the pet's element, level and career. init builds the cells,
 * plates and empty level labels once and hides the cells; the icons are added and removed with
 * each refresh. setVisible(true) drives that refresh: CleanDetail strips the plates, then
 * ShowDetail asks the owner who sits where and fills or hides each cell through ShowAtIdx. Cells,
 * plates and labels are found again by tag, so the tags must stay as init sets them.
 */
#include "scenes/pets/FormationDetail.h"

#include "data/DataDispatcher.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/PetPictures.h"
#include "scenes/pets/TipsPPLayer.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"

using namespace engine;

FormationDetail* FormationDetail::createWithSize(const Size& size, FormationLayer* owner) {
    return engine::createWithInit<FormationDetail>([&](FormationDetail* d) { return d->init(size, owner); });
}

bool FormationDetail::init(const Size& size, FormationLayer* owner) {
    if (!Layer::init()) return false;
    owner_ = owner;
    setContentSize(size);
    const Size cellSize(size.width / 2, size.height / 3);
    for (int j = 0; j < FormationLayer::kSeatCount; ++j) {
        Node* cell = Node::create();
        cell->setContentSize(cellSize);
        // Seats fill two columns of three, from the bottom up: in an area of 400 by 600, cell 4 is
        // in column 1, row 1, at (200, 200).
        cell->setPosition((j / 3) * cellSize.width, (j % 3) * cellSize.height);
        cell->setVisible(false);
        // The seat number is the cell's tag, which cell() looks up.
        addChild(cell, 0, j);
        Sprite* plate = kit::picture(res::ui2_general_frameFormationAttr_png);
        plate->setAnchorPoint(Vec2(0.5f, 0));
        plate->setPosition(cellSize.width / 2, -25);
        cell->addChild(plate, 1, kPlateTag);
        Label* level = Label::create("", kit::kFont1, 25);
        // An empty label stands in when the font label cannot be made, so the lines below have
        // something to place.
        if (!level) level = Label::create();
        level->setPosition(plate->getContentSize().width / 2 + 10, plate->getContentSize().height / 2);
        plate->addChild(level, 2, kLevelTag);
    }
    return true;
}

Node* FormationDetail::cell(int j) const { return getChildByTag(j); }

Label* FormationDetail::levelLabel(int j) const {
    Node* c = cell(j);
    Node* plate = c ? c->getChildByTag(kPlateTag) : nullptr;
    return plate ? dynamic_cast<Label*>(plate->getChildByTag(kLevelTag)) : nullptr;
}

void FormationDetail::ShowDetail() {
    if (!owner_) return;
    for (int j = 0; j < FormationLayer::kSeatCount; ++j) {
        TipsPPLayer* seat = owner_->seatLayer(j);
        // A uid of 0 stands for an empty seat, as does a missing seat layer; the cell is hidden in
        // both cases.
        const unsigned uid = seat ? seat->seatedUid() : 0;
        if (uid != 0) ShowAtIdx(j, uid);
        else if (Node* c = cell(j)) c->setVisible(false);
    }
}

// Adds new icons without removing earlier ones, so CleanDetail has to run before a seat is shown
// again or the icons would pile up.
void FormationDetail::ShowAtIdx(int j, unsigned uid) {
    Node* c = cell(j);
    if (!c || !owner_) return;
    c->setVisible(true);
    const tagUserPet* pet = owner_->heldPet(uid);
    // The seat names a pet the owner does not hold: the cell stays visible without new details,
    // and the owner is told that its data disagree.
    if (!pet) {
        owner_->markInconsistent();
        return;
    }
    Node* plate = c->getChildByTag(kPlateTag);
    const tagPetData* row = dataDispatcher.GetPetData(pet->petId);
    const Size ps = plate->getContentSize();
    // The pet's own element row comes first; the element of its pet data row is used if that one
    // is not found.
    const tagElementData* element = dataDispatcher.GetElementData(pet->elementRowId);
    if (!element && row) element = dataDispatcher.GetElementData(row->ElementID);
    if (const res::Path* file = element ? petpics::elementIcon(element->ElementType) : nullptr) {
        if (Sprite* s = Sprite::create(*file)) {
            s->setAnchorPoint(Vec2(0, 0.5f));
            s->setPosition(0, ps.height / 2);
            s->setScale(2.0f / 3);
            plate->addChild(s, 3, kElementTag);
        }
    }
    if (Label* level = levelLabel(j)) {
        // The level is read as an unsigned 16-bit number and padded to three places, so levels 7
        // and 45 take the same number of characters.
        level->setString(FormatText("lv %3d", static_cast<int>(static_cast<uint16_t>(pet->level))));
        Color3B colour;
        if (row && petpics::gradeColour(row->GrowUpType, colour)) level->setColor(colour);
    }
    if (const res::Path* file = row ? petpics::careerIcon(row->Career) : nullptr) {
        if (Sprite* s = Sprite::create(*file)) {
            s->setAnchorPoint(Vec2(1, 0.5f));
            s->setPosition(ps.width, ps.height / 2);
            s->setScale(0.47f);
            plate->addChild(s, 3, kCareerTag);
        }
    }
}

// Empties the plates but keeps them and their labels for the next ShowDetail. The loops run until
// no child with the tag is left, so doubled icons go too.
void FormationDetail::CleanDetail() {
    for (int j = 0; j < FormationLayer::kSeatCount; ++j) {
        Node* c = cell(j);
        Node* plate = c ? c->getChildByTag(kPlateTag) : nullptr;
        if (!plate) continue;
        while (Node* n = plate->getChildByTag(kElementTag)) plate->removeChild(n);
        while (Node* n = plate->getChildByTag(kCareerTag)) plate->removeChild(n);
        if (Label* level = levelLabel(j)) level->setString("");
    }
}

// The refresh comes before the base call, so the layer does not appear with old details. Hiding
// leaves the contents alone.
void FormationDetail::setVisible(bool visible) {
    if (visible) {
        CleanDetail();
        ShowDetail();
    }
    Layer::setVisible(visible);
}
