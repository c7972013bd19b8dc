#include "ui/BaseLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "net/NetDispatcher.h"
#include "net/NetNotifications.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "ui/ItemChrShow.h"
#include "ui/KitNotifications.h"
#include "ui/KitParts.h"
#include "ui/MessageLayer.h"
#include "ui/TouchDispatcherLayerTop.h"

using namespace engine;

namespace {
std::function<Scene*()>& titleScene() {
    static std::function<Scene*()> factory;
    return factory;
}

struct Observation {
    const char* name;
    void (BaseLayer::*handler)(const Payload&);
};
const Observation kObserved[] = {
    {NetNotification::kDisconnect, &BaseLayer::NotificationDisconnect},
    {NetNotification::kConnectError, &BaseLayer::NotificationError},
    {NetNotification::kCanTouch, &BaseLayer::CanTouch},
    {NetNotification::kCannotTouch, &BaseLayer::CanNotTouch},
    {LoginPlayerNotification::kAuthenticateKick, &BaseLayer::AuthenticateKick},
    {KitNotification::kShowAcquireInfo, &BaseLayer::ShowAcquireInfo},
    {KitNotification::kShowHeroLevelUp, &BaseLayer::ShowHeroLevelUpEffect},
};
// Observed by the scenes themselves; they rely on the base to stop it when they leave.
const char* const kAlsoRemoved[] = {KitNotification::kShowGuide, KitNotification::kCloseGuide};

// The lock value travels as an integer (or, from older posters, an object); only zero matters.
bool carriesValue(const Payload& p) {
    switch (p.kind()) {
    case Payload::Kind::Integer: return p.asInteger() != 0;
    case Payload::Kind::Object: return p.asObject() != nullptr;
    case Payload::Kind::Bytes: return p.data() != nullptr;
    case Payload::Kind::None: return false;
    }
    return false;
}
}  // namespace

void BaseLayer::setTitleSceneFactory(std::function<Scene*()> factory) {
    titleScene() = factory;
    NetDispatcher::setTitleSceneFactory(std::move(factory));
}

const std::function<Scene*()>& BaseLayer::getTitleSceneFactory() { return titleScene(); }

bool BaseLayer::init() {
    blocker_ = nullptr;
    if (!Layer::init()) return false;
    blocker_ = TouchDispatcherLayerTop::create();
    if (blocker_) addChild(blocker_, kBlockerZ, kBlockerTag);
    return true;
}

void BaseLayer::onEnter() {
    Layer::onEnter();
    leaving_ = false;
    auto& center = NotificationCenter::instance();
    for (const auto& o : kObserved) {
        auto handler = o.handler;
        center.addObserver(observer(), o.name, [this, handler](const Payload& p) { (this->*handler)(p); });
    }
    schedule(&BaseLayer::vitalityTick, kVitalitySeconds);
}

void BaseLayer::onExitTransitionDidStart() {
    leaving_ = true;
    Layer::onExitTransitionDidStart();
}

void BaseLayer::onExit() {
    kit::ExitStep step(exiting_, this);
    if (step.nested()) return;
    auto& center = NotificationCenter::instance();
    for (const auto& o : kObserved) center.removeObserver(observer(), o.name);
    for (const char* name : kAlsoRemoved) center.removeObserver(observer(), name);
    unschedule(&BaseLayer::vitalityTick);
    Layer::onExit();
}

void BaseLayer::removeChild(Node* child, bool cleanup) {
    if (kit::Removal::underWay(child)) return;
    kit::Removal removal(child);
    Layer::removeChild(child, cleanup);
}

void BaseLayer::vitalityTick(float) { userLocalData.checkVitality(); }

// After a kick the lost link is expected: the kick box is the only one.
void BaseLayer::NotificationError(const Payload&) {
    if (kicked_ || leaving_) return;
    netDispatcher.PosNotificationDisconnect();
}

void BaseLayer::NotificationDisconnect(const Payload&) {
    if (kicked_ || leaving_) return;
    openBox(kDisconnectBoxTag, kDisconnectTextId);
}

// A kick ends the session: the link goes at once, so nothing the server sends after the kick
// reaches the player state, and a later close or failed send opens no second box.
void BaseLayer::AuthenticateKick(const Payload&) {
    if (kicked_ || leaving_) return;
    kicked_ = true;
    netDispatcher.closeSocket();
    openBox(kKickBoxTag, kKickTextId);
}

void BaseLayer::openBox(int tag, int textId) {
    userLocalData.messageBoxShown = true;
    MessageLayer* box = MessageLayer::create();
    if (!box) return;
    box->setTag(tag);
    box->SetString(dataDispatcher.GetStringData(textId));
    box->SetDelegate(this);
    const Size win = Director::instance().getWinSize();
    box->setPosition(win.width / 2, win.height / 2);
    addChild(box, kMessageBoxZ);
}

void BaseLayer::CanNotTouch(const Payload& p) { SetCanTouch(false, carriesValue(p)); }

void BaseLayer::CanTouch(const Payload& p) { SetCanTouch(true, carriesValue(p)); }

void BaseLayer::SetCanTouch(bool canTouch, bool withEffect) {
    if (blocker_) blocker_->SetAllowTouch(!canTouch, withEffect);
}

void BaseLayer::ShowAcquireInfo(const Payload&) {
    if (ItemChrShow* show = ItemChrShow::create()) addChild(show, kAcquireInfoZ);
}

void BaseLayer::Confirm(Sprite* messageBox) {
    userLocalData.messageBoxShown = false;
    if (!messageBox) return;
    const int tag = messageBox->getTag();
    if (tag == kDisconnectBoxTag) {
        userLocalData.parseUserFileData();
    } else if (tag != kAuthRefusedBoxTag && tag != kKickBoxTag) {
        return;  // the scene that opened it handles it
    }
    // The old boxes stay up through the fade; a second OK must not start a second title scene.
    if (leaving_) return;
    if (!titleScene()) {
        log("base layer: no title scene is registered");
        return;
    }
    if (Scene* title = titleScene()()) {
        leaving_ = true;
        Director::instance().replaceSceneWithFade(title, kFadeSeconds);
    }
}
