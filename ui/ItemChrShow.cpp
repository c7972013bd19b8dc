/*
 * Turns gain notifications into queue entries and shows them as rising lines, one after another.
 * The queue lives in userLocalData, and canShowNext_ is the gate: it closes when a line starts,
 * and a late step of that line's action sequence opens it and posts ICS_NOTIFICATION_SHOWNEXT,
 * which starts the next entry. The layer listens only between onEnter and onExit.
 */
#include "ui/ItemChrShow.h"

#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "net/ResultObjects.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "net/messages/PetItemNotifications.h"
#include "ui/ItemChrUnit.h"

using namespace engine;

bool ItemChrShow::ms_bShowThis = true;
std::map<int, Color3B> ItemChrShow::ms_mapColor;

ItemChrShow* ItemChrShow::create() {
    return engine::createWith<ItemChrShow>();
}

void ItemChrShow::InitQueueWithClean() {
    userLocalData.acquireQueue.clear();
    userLocalData.acquireQueue2.clear();
}

bool ItemChrShow::init() {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;
    InitQueueWithClean();   // lines queued before this layer existed are dropped
    const Size win = Director::instance().getWinSize();
    canShowNext_ = true;
    unitSize_ = Size(300, 40);
    // A drift of 120, climbed in two halves of 60.
    unitDrift_ = unitSize_.height * 3.0f;
    originPos_ = Vec2(win.width / 2, win.height / 2 - 250);
    curUnit_ = nullptr;
    ms_mapColor = {{1, Color3B(0, 255, 0)},
                   {2, Color3B(0, 0, 255)},
                   {3, Color3B(153, 50, 205)},
                   {4, Color3B(255, 127, 0)},
                   {5, Color3B(255, 0, 0)}};
    return true;
}

// The observers are added before the post because this layer itself answers it. The closed gate
// makes the post harmless while a line is still running.
void ItemChrShow::onEnter() {
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, ICS_NOTIFICATION_SHOWNEXT, &ItemChrShow::callFuncForShowUnit);
    nc.addObserver(this, PetItemNotification::kQueueItemAdded, &ItemChrShow::callFuncForItemAdd);
    nc.addObserver(this, PetItemNotification::kQueuePetAdded, &ItemChrShow::callFuncForPetAdd);
    nc.addObserver(this, LoginPlayerNotification::kGoldAdded, &ItemChrShow::callFuncForGoldAdd);
    nc.addObserver(this, LoginPlayerNotification::kDiamondAdded, &ItemChrShow::callFuncForDiamondAdd);
    nc.post(ICS_NOTIFICATION_SHOWNEXT);   // a line queued meanwhile starts at once
    LayerColor::onEnter();
}

void ItemChrShow::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    LayerColor::onExit();
}

// With the gate closed the entry just waits, since the end of the running line posts for it.
// Entries are shown in order of arrival.
void ItemChrShow::queue(int id, int number, int type) {
    if (!ms_bShowThis) return;
    tagItemShowFadeInfo info;
    info.id = id;
    info.number = number;
    info.type = type;
    userLocalData.acquireQueue.push_back(info);
    if (canShowNext_) NotificationCenter::instance().post(ICS_NOTIFICATION_SHOWNEXT);
}

void ItemChrShow::callFuncForItemAdd(const Payload& p) {
    if (auto* o = p.as<ItemAddObject>()) queue(o->id, o->count, 0);
}

void ItemChrShow::callFuncForPetAdd(const Payload& p) {
    if (auto* o = p.as<ItemAddObject>()) queue(o->id, o->count, 1);
}

// A currency gain carries only an amount. Types 2 and 3 choose their text by type, so the ids -1
// and -2 are never looked up.
void ItemChrShow::callFuncForGoldAdd(const Payload& p) {
    if (p.hasInteger()) queue(-1, static_cast<int>(p.asInteger()), 2);
}

void ItemChrShow::callFuncForDiamondAdd(const Payload& p) {
    if (p.hasInteger()) queue(-2, static_cast<int>(p.asInteger()), 3);
}

void ItemChrShow::callFuncForShowUnit(const Payload&) {
    auto& q = userLocalData.acquireQueue;
    if (q.empty() || !canShowNext_) return;
    canShowNext_ = false;
    const tagItemShowFadeInfo info = q.front();
    q.pop_front();

    ItemChrUnit* unit = ItemChrUnit::create();
    if (!unit) {
        // No sequence will run to open the gate, so it is opened here. The entry has already left
        // the queue.
        canShowNext_ = true;
        return;
    }
    curUnit_ = unit;
    // This call takes the layer size from the plate picture, so the unit size must be set after
    // it.
    unit->InitWithItemID(info.id, static_cast<unsigned>(info.number), info.type);
    unit->setLayerSize(unitSize_);
    unit->setPosition(originPos_);
    addChild(unit);
    setOpacity(0);

    const float half = unitDrift_ / 2;
    // The callbacks take no time, so each fade runs alongside the move after it: 0.5 + 1.0 + 0.7 +
    // 0.1 + 0.1 = 2.4 s. The next line is called before this one is removed, which is why the last
    // step captures its own unit instead of reading curUnit_.
    unit->runAction(Sequence::create(
        CallFunc::create([this] { callFuncForChildFadeTo(25505); }),
        MoveBy::create(0.5f, Vec2(0, half)),
        DelayTime::create(1.0f),
        CallFunc::create([this] { callFuncForChildFadeTo(10207); }),
        MoveBy::create(0.7f, Vec2(0, half)),
        ScaleTo::create(0.1f, 1.0f, 0.0f),
        DelayTime::create(0.1f),
        CallFunc::create([this] { callFuncForShowNext(); }),
        CallFunc::create([this, unit] { callFuncForRemoveUnit(unit); })));
}

// The last two digits are the time, so a fade lasts at most 9.9 s: 10207 dims to 102 over 0.7 s.
void ItemChrShow::callFuncForChildFadeTo(int value) {
    if (!curUnit_) return;
    const auto opacity = static_cast<uint8_t>(value / 100);
    const float seconds = static_cast<float>(value % 100) / 10.0f;
    curUnit_->fadePartsTo(seconds, opacity);
}

void ItemChrShow::callFuncForShowNext() {
    canShowNext_ = true;
    NotificationCenter::instance().post(ICS_NOTIFICATION_SHOWNEXT);
}

// curUnit_ may already point to the following line, and is cleared only if it still names this
// one.
void ItemChrShow::callFuncForRemoveUnit(ItemChrUnit* unit) {
    if (!unit) return;
    if (unit == curUnit_) curUnit_ = nullptr;
    unit->removeFromParentAndCleanup(true);
}
