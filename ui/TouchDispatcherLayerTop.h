#pragma once
// The busy blocker at the top of every scene: while a request is pending it swallows every
// touch at priority -120, except those that begin inside one rectangle (the task window's
// button), and shows the busy indicator once the wait has lasted 2 s.
#include "engine/Layer.h"

class LoadEffect;

class TouchDispatcherLayerTop : public engine::Layer {
public:
    static constexpr int kPriority = -120;
    static constexpr int kIndicatorStyle = 4;

    static TouchDispatcherLayerTop* create();
    const char* typeName() const override { return "TouchDispatcherLayerTop"; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;

    void SetAllowTouch(bool block, bool withEffect);
    bool isBlocking() const { return blocking_; }
    LoadEffect* getIndicator() const { return indicator_; }

    // World coordinates, edges included. It belongs to the scene running when it was set and
    // is cleared when that scene's blocker leaves (or another scene's blocker comes on stage),
    // so a rectangle left from an earlier scene never opens a hole in a later one.
    static void setClickRect(const engine::Rect& rect);
    static const engine::Rect& getClickRect();

private:
    static engine::Scene* sceneOf(const engine::Node* node);
    LoadEffect* indicator_ = nullptr;
    bool blocking_ = false;
    bool exiting_ = false;
};
