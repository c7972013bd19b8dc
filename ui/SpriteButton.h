#pragma once
// A plain picture button (the hub's and the status bar's icons). Made from a file it pops
// from 0.9 to 1.0 while held; made from a sprite frame it does not unless made scalable.
#include <string>

#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "ui/Delegates.h"

class SpriteButton : public engine::Sprite, public engine::TargetedTouchDelegate, public SpriteButtonDelegate {
public:
    static constexpr int kPressActionTag = -98485;
    static constexpr float kRestScale = 0.9f;
    static constexpr float kPressSeconds = 0.05f;

    static SpriteButton* createWithSprite(const std::string& file, int tag);
    static SpriteButton* createWithFrameName(const std::string& frameName, int tag);
    const char* typeName() const override { return "SpriteButton"; }

    virtual void registerWithTouchDispatcher();
    virtual bool init(std::string frameName, int tag);

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override {}
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    void setScalable(bool scalable) { scalable_ = scalable; }
    bool isScalable() const { return scalable_; }
    void SetDelegate(SpriteButtonDelegate* delegate) { delegate_ = delegate; }
    void SetSpriteButtonDisplayFrame(engine::SpriteFrame* frame);
    int getButtonTag() const { return tag_; }

private:
    using engine::Sprite::init;
    bool hit(const engine::Vec2& world) const;
    void SetAction(bool pressed);

    bool scalable_ = false;
    int tag_ = 0;
    bool pressedInside_ = false;
    SpriteButtonDelegate* delegate_ = nullptr;
};
