#pragma once
// A sprite that can be drawn in grey (disabled buttons, unavailable icons) by swapping its program.
#include "engine/Sprite.h"

class GraySprite : public engine::Sprite {
public:
    static GraySprite* create(const char* file);                   // null when the picture fails
    static GraySprite* createWithSpriteFrameName(const char* name);  // null when the frame is missing
    static GraySprite* createEmpty();                               // no picture (a part left empty)

    const char* typeName() const override { return "GraySprite"; }
    using engine::Sprite::initWithTexture;
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect) override;

    // Installs the engine's "grey" program when true, its "plain" one (the picture's own
    // colours) when false.
    // Either way the tint and opacity of the sprite no longer apply.
    void setGray(bool gray);
    bool isGray() const { return gray_; }

private:
    bool gray_ = false;
};
