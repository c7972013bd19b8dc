/*
 * Follows one touch from a seated pet to the place where it is dropped. touchBegan finds the seat
 * and its figure, the first touchMoved dims that figure and creates a floating copy, and
 * touchEnded decides between the bag, a seat and a miss. The owner carries out the change; this
 * layer just holds the drag state, which finish resets. Seats are counted in two ways: seat layers
 * by j, working seats by kSeatCount - 1 - j.
 */
#include "scenes/pets/FormationDrag.h"

#include "data/DataDispatcher.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "net/RefString.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/TipsPPLayer.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kLastPetText = 301;
constexpr int kDimmed = 127;
}  // namespace

FormationDrag* FormationDrag::create(FormationLayer* owner) {
    return engine::createWithInit<FormationDrag>([&](FormationDrag* d) { return d->init(owner); });
}

bool FormationDrag::init(FormationLayer* owner) {
    if (!Layer::init() || !owner || !owner->seatsLayer()) return false;
    owner_ = owner;
    // The rectangles are read once, in the space of the seats layer, so the seats must already be
    // in place and must not move afterwards.
    for (int j = 0; j < FormationLayer::kSeatCount; ++j)
        if (TipsPPLayer* seat = owner->seatLayer(j)) seatRects_[j] = seat->getBoundingBox();
    // Tested against the same converted point as the seat rectangles, so it has to be in the seats
    // layer's space too.
    bagArea_ = owner->bagArea();
    setTouchEnabled(true);
    return true;
}

void FormationDrag::registerWithTouchDispatcher() {
    Director::instance().touchDispatcher().addTargetedDelegate(static_cast<TargetedTouchDelegate*>(this), 0, false);
    registered_ = true;
}

int FormationDrag::seatLayerAt(const Vec2& world) const {
    const Vec2 p = owner_->seatsLayer()->convertToNodeSpace(world);
    for (int j = 0; j < FormationLayer::kSeatCount; ++j)
        if (seatRects_[j].containsPoint(p)) return j;
    return -1;
}

bool FormationDrag::touchBegan(Touch* touch) {
    const int j = seatLayerAt(touch->getLocation());
    // The touch is claimed even outside the seats; dragging_ stays false, and touchEnded then does
    // no more than reset.
    if (j < 0) return true;
    // The working seats run opposite to the layers: with six seats, layer 1 is working seat 4.
    seat_ = FormationLayer::kSeatCount - 1 - j;
    TipsPPLayer* seat = owner_->seatLayer(j);
    auto* figure = seat ? dynamic_cast<PetSprite*>(seat->getChildByTag(FormationLayer::TAG_ARMATURE_PET)) : nullptr;
    if (figure && figure->body()) {
        body_ = figure->body();
        // Kept so that a miss can put the figure back.
        bodyStart_ = body_->getPosition();
        body_->stop();
        dragging_ = true;
    }
    return true;
}

void FormationDrag::touchMoved(Touch* touch) {
    if (!dragging_ || !body_) return;
    body_->setOpacity(kDimmed);
    // The copy is made on the first move, so a plain tap has none, and touchEnded then treats it
    // as a miss.
    if (!floating_) {
        auto* figure = dynamic_cast<PetSprite*>(body_->getParent());
        auto* id = figure ? dynamic_cast<RefString*>(figure->getUserObject()) : nullptr;
        // The chain goes from the figure's stored pet id to its pet row, then its model row, then
        // the model's animation file. If any link is missing, a plain frame picture is dragged
        // instead.
        const tagPetData* row = id ? dataDispatcher.GetPetData(id->intValue()) : nullptr;
        const tagModelData* model = row ? dataDispatcher.GetModelData(row->ModelID) : nullptr;
        Armature* copy = model ? Armature::create(model->donghuawenjian) : nullptr;
        if (copy) {
            copy->showFirstFrame("daiji");
            floating_ = copy;
        } else {
            floating_ = kit::picture(res::ui2_general_frameProp_png);
        }
        floating_->setAnchorPoint(Vec2(0.5f, 0.5f));
        owner_->addChild(floating_, 100);
    }
    floating_->setPosition(owner_->convertToNodeSpace(touch->getLocation()));
}

void FormationDrag::touchEnded(Touch* touch) {
    if (!dragging_) {
        finish();
        return;
    }
    const Vec2 world = touch->getLocation();
    const Vec2 p = owner_->seatsLayer()->convertToNodeSpace(world);
    const int target = seatLayerAt(world);
    // Copied because finish sets seat_ to -1 before the owner is called.
    const int from = seat_;
    // The bag is tested before the seats, so it wins where the two overlap.
    if (floating_ && bagArea_.containsPoint(p)) {
        // The last seated pet cannot go to the bag: the owner shows a warning and the code falls
        // through to the miss below.
        if (owner_->seatedCount() > 1) {
            owner_->removeChild(floating_);
            floating_ = nullptr;
            body_ = nullptr;   // the figure goes with the redraw
            finish();
            owner_->returnSeatToBag(from);
            return;
        }
        owner_->warn(kLastPetText, kit::kFont1);
    } else if (floating_ && target >= 0) {
        owner_->removeChild(floating_);
        floating_ = nullptr;
        // Cleared before finish, which would otherwise restart the animation of a figure about to
        // be replaced. finish itself runs before the swap, so the drag is already idle when the
        // owner redraws.
        body_ = nullptr;
        finish();
        // A drop on layer 0 of six goes to working seat 5. A drop on the pet's own seat also
        // arrives here, with both numbers equal.
        owner_->swapSeats(from, FormationLayer::kSeatCount - 1 - target);
        return;
    }
    // A miss: the figure stands again where it was.
    if (body_) {
        body_->setOpacity(255);
        body_->setPosition(bodyStart_);
    }
    finish();
}

// A cancelled touch ends like a lifted one, so no floating copy or dimmed drag is left over.
void FormationDrag::touchCancelled(Touch* touch) { touchEnded(touch); }

// Can be called with nothing in progress. A figure still held in body_ returns to its looping
// animation, which touchBegan stopped.
void FormationDrag::finish() {
    if (floating_) owner_->removeChild(floating_);
    floating_ = nullptr;
    if (body_) body_->play("daiji", -1, 1);
    body_ = nullptr;
    dragging_ = false;
    seat_ = -1;
}
