#pragma once
// The band over the battle: both sides' portraits with their names and, in the middle, the
// turn number on the "VS" plate. Placed at the middle of the window's top edge; its content
// is the window's width and no height, so its pieces hang down from the top edge.
#include "engine/Sprite.h"

namespace engine {
class CharMapLabel;
class Label;
}  // namespace engine

class WarTopBar : public engine::Sprite {
public:
    static constexpr float kNameFontSize = 30;

    static WarTopBar* create();
    bool init() override;
    const char* typeName() const override { return "WarTopBar"; }

    // The turn number; from 10 on it is drawn at half size, and stays so.
    void setNumber(int number);

    engine::CharMapLabel* numberLabel() const { return number_; }
    engine::Label* playerName() const { return playerName_; }
    engine::Label* opponentName() const { return opponentName_; }
    engine::Sprite* opponentPortrait() const { return opponentPortrait_; }

private:
    engine::CharMapLabel* number_ = nullptr;
    engine::Label* playerName_ = nullptr;
    engine::Label* opponentName_ = nullptr;
    engine::Sprite* opponentPortrait_ = nullptr;
};
