#pragma once
// The touch filter of a guide step: at priority -125 it swallows every touch that begins
// outside its rectangle and lets those inside go on to the screen's own controls. While it is
// on stage its rectangle also passes the scene's busy blocker; it clears that when it goes.
#include "engine/Layer.h"
#include "scenes/town/NGLayer.h"

class NGTouchLayer : public engine::Layer {
public:
    static NGTouchLayer* createWithInfo(const NGCONFIG_INFO& info);
    static NGTouchLayer* createWithRect(const engine::Rect& rect);
    const char* typeName() const override { return "NGTouchLayer"; }

    // The row's touch hole centred on its hole centre; the drag step's fixed hole instead.
    static engine::Rect holeRect(const NGCONFIG_INFO& info, float windowWidth);

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;

    const engine::Rect& getRect() const { return rect_; }

private:
    engine::Rect rect_;
    bool ownsClickRect_ = false;
};
