#pragma once
// One friend's row of the lucky cat: the name, the friend's figure, and the care button that
// stays grey with a countdown while that friend's cat was pacified a moment ago.
#include <cstdint>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class TableViewLayer : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    static constexpr float kWidth = 528, kHeight = 124;
    static constexpr int kCooldownSeconds = 18;
    static constexpr float kTickSeconds = 1.0f;

    static TableViewLayer* create(int id, std::string name, int value);
    bool init(int id, const std::string& name, int value);
    const char* typeName() const override { return "TableViewLayer"; }
    void onExit() override;
    bool touchBegan(engine::Touch*) override { return false; }

    // Seconds left of the cat's cooldown at now: its time + 18 - now when that lies in 1..18,
    // else 0 (no cat entry, or the cooldown is over).
    static int RemainingSeconds(int64_t catTime, int64_t now);
    void updateTableView(float dt);
    void StrectButtonTouchEnded(int, engine::Node*) override {}

    // Inspection (tests).
    int friendId() const { return id_; }
    int remaining() const { return remaining_; }
    StretchButton* careButton() const { return care_; }
    engine::Label* countdown() const { return countdown_; }
    engine::Sprite* carePicture() const { return carePicture_; }
    bool ticking() const { return ticking_; }

private:
    void show();

    int id_ = 0;
    int remaining_ = 0;
    StretchButton* care_ = nullptr;
    engine::Label* countdown_ = nullptr;
    engine::Sprite* carePicture_ = nullptr;
    engine::Node* frame_ = nullptr;
    bool ticking_ = false;
};
