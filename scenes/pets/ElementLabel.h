#pragma once
// The element row of the attribute panel: a title picture, the element's icon, a plus sign and
// the element's level in digits.
#include <string>

#include "engine/CharMapLabel.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

class ElementLabel : public engine::LayerColor {
public:
    enum Tag { kTitleTag = 1, kIconTag = 2, kPlusTag = 3, kLevelTag = 4 };
    static ElementLabel* Create(const std::string& title, float width, int elementId);
    bool init(const std::string& title, float width, int elementId);
    using engine::LayerColor::init;
    const char* typeName() const override { return "ElementLabel"; }

    engine::Sprite* icon() const { return icon_; }
    engine::CharMapLabel* level() const { return level_; }

private:
    engine::Sprite* icon_ = nullptr;
    engine::CharMapLabel* level_ = nullptr;
};
