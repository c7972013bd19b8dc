#pragma once
// The push button: a normal and a pressed picture (optionally over a looping frame
// animation), a container for captions, grey and disabled states and a small pop while held.
// At rest it is drawn at 0.9 of its size; its touch area is the full size.
#include <string>

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "ui/Delegates.h"

class GraySprite;

class StretchButton : public engine::Layer, public StretchButtonDelgate {
public:
    static constexpr int kPressActionTag = -98484;
    static constexpr float kRestScale = 0.9f;
    static constexpr float kPressSeconds = 0.05f;

    static StretchButton* create();                       // allow touch, priority 0
    static StretchButton* Create(bool allowTouch);
    static StretchButton* Create(bool allowTouch, int priority);
    bool initData(bool allowTouch, int priority);
    const char* typeName() const override { return "StretchButton"; }

    // False (and an empty button) when a picture is missing.
    bool initWithBackground(const std::string& normalPicture, const std::string& pressedPicture, int tag);
    bool initWithBackground(const std::string& animationName, const std::string& normalPicture,
                            const std::string& pressedPicture, int tag);

    void AddBackground(engine::Node* node);
    void AddBackgroundCenter(engine::Node* node);
    void SetDelegate(StretchButtonDelgate* delegate) { delegate_ = delegate; }
    void SetSelected(bool selected);
    void SetActionEnable(bool on) { pressEffect_ = on; }
    void SetGray(bool gray);
    void SetEnabled(bool enabled) { setTouchEnabled(enabled); }
    bool GetEnabled() const { return isTouchEnabled(); }
    void SetAction(bool pressed);

    bool isSelected() const { return selected_; }
    bool isGray() const { return grey_; }
    bool isAllowTouch() const { return allowTouch_; }
    int getButtonTag() const { return tag_; }
    int getPriority() const { return priority_; }
    GraySprite* getNormalPicture() const { return normal_; }
    GraySprite* getPressedPicture() const { return pressed_; }
    engine::Sprite* getCaptionContainer() const { return captions_; }
    engine::Sprite* getAnimationSprite() const { return anim_; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override {}
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

private:
    bool hit(const engine::Vec2& world) const;

    bool allowTouch_ = true;
    StretchButtonDelgate* delegate_ = nullptr;
    bool selected_ = false;
    bool pressEffect_ = true;
    bool grey_ = false;
    int tag_ = 0;
    int priority_ = 0;
    GraySprite* normal_ = nullptr;
    GraySprite* pressed_ = nullptr;
    engine::Sprite* anim_ = nullptr;
    engine::Sprite* captions_ = nullptr;
    std::string sheet_;
};
