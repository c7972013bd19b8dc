#pragma once
// The dragging hint of the guide's formation step: a hand that moves from the guided pet to
// its seat over and over, and an arrow; both hide while the player's finger is down.
#include "engine/Layer.h"
#include "engine/Sprite.h"

class FormationGuide : public engine::Layer {
public:
    static constexpr float kDragSeconds = 2;

    static FormationGuide* create();
    bool init() override;
    const char* typeName() const override { return "FormationGuide"; }
    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override { touchEnded(touch); }

    void SetFingerPosition(const engine::Vec2& at);
    void SetArrowVisible(bool visible);

    // The drag in window coordinates (from the guided pet to its seat).
    static engine::Vec2 dragStart(float windowWidth);
    static engine::Vec2 dragEnd(float windowWidth);

    engine::Sprite* getHand() const { return hand_; }
    engine::Sprite* getArrow() const { return arrow_; }

private:
    void startLoop();
    engine::Sprite* hand_ = nullptr;
    engine::Sprite* arrow_ = nullptr;
    engine::Action* loop_ = nullptr;
    engine::Vec2 start_, end_;
};
