/*
 * Turns a tap on a formation seat into its pet's tip. A touch is taken only when it starts on the
 * visible cell, and its start point stays in down_ so that the end can tell a tap from a drag. The
 * cell stores the pet's id as text, not a pointer, and asks the owner for the pet at tap time, so
 * an id the owner cannot resolve shows nothing.
 */
#include "scenes/pets/TipsPPLayer.h"

#include <cmath>
#include <cstdlib>

#include "engine/Director.h"
#include "net/RefString.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/town/NGLayer.h"
#include "util/FormatText.h"

using namespace engine;

namespace {
constexpr float kTapLimit = 20;   // a touch that moved further is a drag, not a tap
}

TipsPPLayer* TipsPPLayer::create() { return engine::createWith<TipsPPLayer>(); }

bool TipsPPLayer::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(kWidth, kHeight));
    setSeatedUid(0);
    setTouchEnabled(true);
    return true;
}

void TipsPPLayer::registerWithTouchDispatcher() {
    Director::instance().touchDispatcher().addTargetedDelegate(static_cast<TargetedTouchDelegate*>(this), 0, false);
    registered_ = true;
}

bool TipsPPLayer::contains(const Vec2& world) const {
    const Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(local);
}

bool TipsPPLayer::touchBegan(Touch* touch) {
    if (!isVisible() || !contains(touch->getLocation())) return false;
    down_ = touch->getLocation();
    return true;
}

void TipsPPLayer::touchEnded(Touch* touch) {
    const Vec2 p = touch->getLocation();
    // Each axis is judged alone: from (100, 100), an end at (115, 118) is a tap, one at (121, 100)
    // a drag.
    if (!contains(p) || std::fabs(p.x - down_.x) > kTapLimit || std::fabs(p.y - down_.y) > kTapLimit) return;
    if (!owner_ || NGLayer::InNG()) return;
    if (tagUserPet* pet = owner_->heldPet(seatedUid())) owner_->ShowPetTips(pet);
}

unsigned TipsPPLayer::seatedUid() const {
    auto* s = dynamic_cast<RefString*>(getUserObject());
    if (!s || s->getString().empty()) return 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s->getString().c_str(), &end, 10);
    // Parsing must reach the end of the text: "12a" stops at the a and counts as an empty seat.
    return (end && *end == '\0') ? static_cast<unsigned>(v) : 0;
}

void TipsPPLayer::setSeatedUid(unsigned uid) {
    auto* s = new RefString(uid ? FormatText("%u", uid) : std::string());
    setUserObject(s);
    s->release();
}
