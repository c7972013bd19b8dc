#pragma once
// The status bar of the hub and the chapter map: portrait, level and VIP level, the
// experience and vitality bars with the vitality purchase, and the gold and diamond counters
// with the recharge button. Its owner places it by its top-left corner and calls the setters
// when the figures change; the bar observes nothing.
#include "engine/Sprite.h"
#include "ui/Delegates.h"

namespace engine {
class CharMapLabel;
class Label;
class ProgressTimer;
}  // namespace engine
class SpriteButton;

class MainCityTopBar : public engine::Sprite, public SpriteButtonDelegate, public DialogDelegate {
public:
    enum Tag { kBuyVitality = 1, kPortrait = 2, kRecharge = 3 };
    static constexpr int kUnitTag = 10;   // the ten-thousand picture on a counter
    static constexpr int kWindowZ = 1000;
    static constexpr int kBuyDialogZ = 10000;
    static constexpr unsigned kTenThousand = 10000;

    static MainCityTopBar* create();
    bool init() override;
    const char* typeName() const override { return "MainCityTopBar"; }

    void setPlayerLevel();
    void setVipLevel();
    void SetExpPercentage(float percent);
    void SetVitPercentage(float percent);
    void setPlayerGold();
    void setPlayerDiamond();
    // 0 gold, 1 diamonds: the unit picture when the amount is ten thousand or more.
    void showUnit(int diamond);

    void SpriteButtonTouchEnded(int tag, engine::Sprite* button) override;
    void LeftClick() override {}
    void RightClick() override;

    engine::Label* levelLabel() const { return level_; }
    engine::Label* vipLabel() const { return vip_; }
    engine::Label* expLabel() const { return expText_; }
    engine::Label* vitLabel() const { return vitText_; }
    engine::ProgressTimer* expBar() const { return expBar_; }
    engine::ProgressTimer* vitBar() const { return vitBar_; }
    engine::CharMapLabel* goldLabel() const { return gold_; }
    engine::CharMapLabel* diamondLabel() const { return diamond_; }
    SpriteButton* button(int tag) const;

private:
    engine::ProgressTimer* makeBar(const std::string& full, const engine::Vec2& at);
    engine::CharMapLabel* makeCounter(engine::Node* icon, float y);
    void setCounter(engine::CharMapLabel* label, unsigned amount);

    engine::Label* level_ = nullptr;
    engine::Label* vip_ = nullptr;
    engine::ProgressTimer* expBar_ = nullptr;
    engine::Label* expText_ = nullptr;
    engine::ProgressTimer* vitBar_ = nullptr;
    engine::Label* vitText_ = nullptr;
    engine::CharMapLabel* gold_ = nullptr;
    engine::CharMapLabel* diamond_ = nullptr;
    SpriteButton* buttons_[3] = {};
};
