#pragma once
// The layer at the root of every full-screen scene: the busy blocker while a request is
// pending, the disconnect and kick boxes whose OK returns to the title scene, the acquired-item
// notices on demand, and the 1 s vitality tick. A scene derives from it and runs its
// init, onEnter and onExit from its own.
#include <functional>

#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"

class TouchDispatcherLayerTop;

class BaseLayer : public engine::Layer, public MessageLayerDelgate {
public:
    static constexpr int kBlockerTag = 1;
    static constexpr int kBlockerZ = 3000000;
    static constexpr int kMessageBoxZ = 20000;
    static constexpr int kDisconnectBoxTag = 1001;
    static constexpr int kAuthRefusedBoxTag = 1002;
    static constexpr int kKickBoxTag = 1003;
    static constexpr int kDisconnectTextId = 10108;
    static constexpr int kKickTextId = 10110;
    static constexpr int kAcquireInfoZ = 12345;
    static constexpr float kVitalitySeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.5f;

    bool init() override;
    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    // A child may take itself away inside its own leaving step.
    void removeChild(engine::Node* child, bool cleanup = true) override;
    const char* typeName() const override { return "BaseLayer"; }

    void NotificationDisconnect(const engine::Payload&);
    void NotificationError(const engine::Payload&);
    void CanTouch(const engine::Payload& p);
    void CanNotTouch(const engine::Payload& p);
    void AuthenticateKick(const engine::Payload&);
    void ShowAcquireInfo(const engine::Payload&);
    void ShowHeroLevelUpEffect(const engine::Payload&) {}
    void SetCanTouch(bool canTouch, bool withEffect);
    void Confirm(engine::Sprite* messageBox) override;

    TouchDispatcherLayerTop* getBlocker() const { return blocker_; }
    // The scene has begun to leave: its next scene is on the way or its exit has started.
    // From then on it answers nothing of the link; what comes is for the scene coming in.
    bool isLeaving() const { return leaving_; }
    // The server kicked the session: the kick box alone decides what happens next.
    bool isKicked() const { return kicked_; }

    // The title scene that a confirmed disconnect or kick box returns to (set by the entry
    // flow); it is handed to the server link as well, for account switches.
    static void setTitleSceneFactory(std::function<engine::Scene*()> factory);
    static const std::function<engine::Scene*()>& getTitleSceneFactory();

protected:
    void setLeaving() { leaving_ = true; }

private:
    void openBox(int tag, int textId);
    void vitalityTick(float);
    const void* observer() const { return dynamic_cast<const void*>(this); }

    TouchDispatcherLayerTop* blocker_ = nullptr;
    bool leaving_ = false;
    bool kicked_ = false;
    bool exiting_ = false;
};
