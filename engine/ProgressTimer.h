#pragma once
// Shows part of a sprite: a bar growing from a midpoint at a change rate, or a radial sweep.
#include "engine/Action.h"
#include "engine/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;
    const char* typeName() const override { return "ProgressTimer"; }

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    // 0 to 100; values outside are clamped.
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    // Bar: the point the bar grows from (0..1 in the sprite's size); radial: the centre.
    void setMidpoint(const Vec2& m);
    const Vec2& getMidpoint() const { return midpoint_; }
    // Bar: how much each axis follows the percentage (1, 0) horizontal, (0, 1) vertical.
    void setBarChangeRate(const Vec2& r) { rate_ = r; }
    const Vec2& getBarChangeRate() const { return rate_; }
    void setReverseProgress(bool r) { reverse_ = r; }
    bool isReverseProgress() const { return reverse_; }
    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);

    // The shown part of the sprite as fractions of its size (bar type).
    Rect barFraction() const;

    void setOpacity(uint8_t o) override;
    void setColor(const Color3B& c) override;
    void draw(Renderer& r) override;

private:
    Sprite* sprite_ = nullptr;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
};

// Runs a progress timer's percentage to a value over a duration.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float to_ = 0, from_ = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    void update(float t) override;

private:
    float from_ = 0, to_ = 0;
};

}  // namespace engine
