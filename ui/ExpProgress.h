#pragma once
// The experience bar of the pet detail: level digits, a percentage bar and five star slots.
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"

class ExpProgress : public engine::Layer {
public:
    enum Tag { kLevelTag = 1, kStarsTag = 2, kBarTag = 3, kBarLabelTag = 1 };

    static ExpProgress* Create(int level, int expPercent, int star);
    bool init() override { return engine::Layer::init(); }
    bool init(int level, int expPercent, int star);
    const char* typeName() const override { return "ExpProgress"; }

    void setLevel(int level);
    void setExpPercent(int percent);
    void setStar(int star);   // 0..10; other values change nothing
    void setOneStar(engine::Node* stars, int slot);
    void clearOneStar(engine::Node* stars, int slot);
    void setSecondTierStar(engine::Node* stars, int slot);

    engine::ProgressTimer* bar() const { return bar_; }

private:
    engine::ProgressTimer* bar_ = nullptr;
};
