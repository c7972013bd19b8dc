/*
 * Keeps a single layer that moves from screen to screen and reacts to notices while its screen is
 * active. A reply that brings gains leads to Show, which puts a fresh popup on the layer; a tip
 * request leads to callFuncForTipsShow, which puts a tip there. The statics ms_instance and
 * ms_tips are plain pointers that own nothing, so the destructor resets them and tips() checks the
 * second before handing it out.
 */
#include "scenes/economy/TreasureBag.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Log.h"
#include "net/messages/ActivityNotifications.h"
#include "net/messages/PetItemNotifications.h"
#include "net/messages/RechargeNoticeSignNotifications.h"
#include "scenes/economy/TreasureBagShow.h"
#include "ui/EquipBaseTips.h"
#include "ui/ItemBaseTips.h"
#include "ui/PetBaseTips.h"

using namespace engine;

TreasureBag* TreasureBag::ms_instance = nullptr;
Node* TreasureBag::ms_tips = nullptr;

namespace {
// The replies whose gains the player's state collects for the bag.
constexpr const char* kGainsReplies[] = {
    PetItemNotification::kUseItemResult,
    RechargeNoticeSignNotification::kResponseCdkResult,
    ActivityNotification::kGetMiJingResult,
    ActivityNotification::kGetRankingActiveValue,
    ActivityNotification::kGetOpenEggResult,
};

// Turning off the ignored anchor makes the position refer to the node's middle; a layer would
// otherwise be placed by its lower left corner.
void centreIn(Node* node, const Size& box) {
    node->ignoreAnchorPointForPosition(false);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(box.width / 2, box.height / 2);
}
}  // namespace

TreasureBag* TreasureBag::create() { return engine::createWith<TreasureBag>(); }

TreasureBag* TreasureBag::getInstance() {
    if (!ms_instance) ms_instance = create();
    return ms_instance;
}

// A non-null result does not prove that the bag is on this parent: if another child already has
// the tag, the bag is returned where it was.
TreasureBag* TreasureBag::AddTo(Node* parent) {
    if (!parent) return nullptr;
    TreasureBag* bag = getInstance();
    if (!bag) return nullptr;
    if (bag->getParent() == parent) return bag;
    if (parent->getChildByTag(kTag)) return bag;   // the screen keeps what it holds
    // Removal drops the old parent's reference, which may be the last one; this one keeps the bag
    // alive until the new parent has it.
    RefPtr<TreasureBag> keep(bag);
    // One parent at a time: the screen that held it lets it go (its popup and tip go with it).
    if (bag->getParent()) bag->removeFromParentAndCleanup(false);
    parent->addChild(bag, kZOrder, kTag);
    return bag;
}

bool TreasureBag::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(false);
    return true;
}

TreasureBag::~TreasureBag() {
    // A bag made directly through create() may not be the shared one, and its end must not clear
    // the shared pointer.
    if (ms_instance == this) ms_instance = nullptr;
    ms_tips = nullptr;
}

bool TreasureBag::holdsChild(const Node* node) const {
    if (!node) return false;
    const auto& children = getChildren();
    return std::find(children.begin(), children.end(), node) != children.end();
}

// A tip can leave the bag without telling it, so the pointer counts only while it is found among
// the children; otherwise it is forgotten here.
Node* TreasureBag::tips() {
    if (!ms_instance || !ms_instance->holdsChild(ms_tips)) {
        ms_tips = nullptr;
        return nullptr;
    }
    return ms_tips;
}

void TreasureBag::onEnter() {
    Layer::onEnter();
    auto& centre = NotificationCenter::instance();
    centre.addObserver(this, TB_NOTIFICATION_SHOWTIPS, &TreasureBag::callFuncForTipsShow);
    for (const char* name : kGainsReplies) centre.addObserver(this, name, &TreasureBag::onGainsReply);
}

void TreasureBag::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    Layer::onExit();
}

TreasureBagShow* TreasureBag::popup() const {
    for (Node* child : getChildren())
        if (auto* show = dynamic_cast<TreasureBagShow*>(child)) return show;
    return nullptr;
}

// The new popup is made before the old one is removed: with no gains creation fails, and a popup
// already open stays.
void TreasureBag::Show() {
    TreasureBagShow* show = TreasureBagShow::create();
    if (!show) return;
    if (TreasureBagShow* old = popup()) old->removeFromParentAndCleanup(true);
    centreIn(show, getContentSize());
    addChild(show);
}

void TreasureBag::callFuncForTipsShow(const Payload& payload) {
    // Three 32-bit words make 12 bytes; a shorter payload is refused before it is copied.
    if (payload.size() < 3 * sizeof(int32_t) || !payload.data()) {
        log("TreasureBag: a tip asked for without its id and kind");
        return;
    }
    int32_t words[3];
    std::memcpy(words, payload.data(), sizeof words);
    // The first word is not read. For example, {0, 57, 2} asks for the tip of the owned item with
    // id 57.
    const int id = words[1];
    const int kind = words[2];
    Node* tip = nullptr;
    switch (kind) {
    case 1: tip = ItemBaseTips::CreateWidthItemData(dataDispatcher.GetItems(id)); break;
    case 2: tip = EquipBaseTips::CreateWidthEquip(userLocalData.GetUserItemById(id)); break;
    case 3: tip = PetBaseTips::CreateWidthPet(userLocalData.GetUserPetById(id)); break;
    default: break;
    }
    // Returning here leaves a tip that is already open in place.
    if (!tip) {
        log("TreasureBag: no tip for id %d of kind %d", id, kind);
        return;
    }
    // One tip at a time.
    if (Node* old = tips()) old->removeFromParentAndCleanup(true);
    centreIn(tip, getContentSize());
    addChild(tip, kTipsZ);
    ms_tips = tip;
}
