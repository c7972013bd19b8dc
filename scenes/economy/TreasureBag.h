#pragma once
// The reward bag: an invisible layer that a screen holds while it waits for a reply that brings
// gains (an item used, a gift code, a draw, a ranking reward). On such a reply it opens the popup
// that lists what the player's state collected, and it opens the tip of an icon tapped there.
// There is one bag; it belongs to one screen at a time.
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"

class TreasureBagShow;

class TreasureBag : public engine::Layer {
public:
    static constexpr int kTag = 2014;
    static constexpr int kZOrder = 2014;
    static constexpr int kTipsZ = 10;
    // Its object: three 32-bit words {0, id, kind} (kind 1 item row, 2 owned item, 3 owned pet).
    static constexpr const char* TB_NOTIFICATION_SHOWTIPS = "TB_NOTIFICATION_SHOWTIPS";

    // The bag, made on first use; it lives while some screen holds it.
    static TreasureBag* getInstance();
    // Puts the bag on `parent` (z 2014, tag 2014), taking it from the screen that held it before,
    // unless the parent already holds a child tagged 2014. Returns the bag, or null without a parent.
    static TreasureBag* AddTo(engine::Node* parent);
    // The tip opened last, while it is still open on the bag; null otherwise.
    static engine::Node* tips();

    static TreasureBag* create();
    bool init() override;
    ~TreasureBag() override;
    const char* typeName() const override { return "TreasureBag"; }

    void onEnter() override;
    void onExit() override;

    // Opens the popup of the collected gains (nothing when there are none); a popup already
    // open gives way to the new one, which lists everything collected so far.
    void Show();
    void callFuncForTipsShow(const engine::Payload& payload);

    TreasureBagShow* popup() const;

private:
    void onGainsReply(const engine::Payload&) { Show(); }
    bool holdsChild(const engine::Node* node) const;

    static TreasureBag* ms_instance;
    // Only compared with the bag's children, never followed, until it is found among them.
    static engine::Node* ms_tips;
};
