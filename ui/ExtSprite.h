#pragma once
// A button made of an armature animation (the hub's buildings, the chapter map's places),
// hit only where its drawing is not transparent: a touch on a transparent part goes on to
// what lies below.
#include <string>

#include "engine/Armature.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "ui/Delegates.h"

class ExtSprite : public engine::Sprite, public engine::TargetedTouchDelegate, public ExtSpriteDelegate {
public:
    static constexpr float kRestScale = 0.9f;

    static ExtSprite* create();
    bool init() override;
    const char* typeName() const override { return "ExtSprite"; }

    // False when no armature of that name is loaded.
    bool initWithArmature(const std::string& armatureName, int tag, bool press);
    void setDelegate(ExtSpriteDelegate* delegate) { delegate_ = delegate; }
    virtual engine::Armature* getArmature() { return armature_; }
    int getButtonTag() const { return tag_; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override {}
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    // Whether the button draws anything at that world point.
    bool isOpaqueAt(const engine::Vec2& world);

private:
    engine::Armature* armature_ = nullptr;
    ExtSpriteDelegate* delegate_ = nullptr;
    int tag_ = 0;
    bool press_ = false;
};
