#pragma once
// Shared pieces of the two reward cards: black texts and "+ n" amount lines beside a picture.
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace rewardcard {

// A text of the card, anchored at its top-left.
engine::Label* text(engine::Node* frame, const std::string& s, float size, const engine::Vec2& at,
                    const engine::Color3B& colour = engine::Color3B(0, 0, 0));
// A picture (scale 0.75, anchored top-left) with its red "+ n" to the right at amountY x its
// height; null when the picture is missing.
engine::Sprite* amountLine(engine::Node* frame, const std::string& picture, unsigned amount, const engine::Vec2& at,
                           float amountY);

}  // namespace rewardcard
