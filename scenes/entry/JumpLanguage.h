#pragma once
// The row of ten letters under the loading bar; one letter jumps at a time, left to right,
// for as long as the layer lives.
#include "engine/Layer.h"

class JumpLanguage : public engine::Layer {
public:
    static constexpr int kLetters = 10;
    static constexpr float kJumpSeconds = 0.5f;
    static constexpr float kJumpHeight = 20;

    static JumpLanguage* create();
    bool init() override;
    const char* typeName() const override { return "JumpLanguage"; }

    // Moves the jump to the next letter (10 wraps to 1) and jumps it; chains itself.
    void jump();
    int currentTag() const { return current_; }

private:
    int current_ = 0;
};
