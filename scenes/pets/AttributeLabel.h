#pragma once
// One row of the attribute panel: a title picture with a text beside it, and an optional star
// in front that shows whether the row's skill is unlocked.
#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

class GraySprite;

class AttributeLabel : public engine::LayerColor, public engine::ScrollViewDelegate {
public:
    enum Tag { kTitleTag = 1, kTextTag = 2, kStarTag = 3 };
    static constexpr float kTitleRectWidth = 116, kTitleRectHeight = 44;
    static constexpr float kGrowAbove = 27;   // a taller text grows the row
    static constexpr float kStarWidth = 24;   // the star fits the 26 in front of the title

    static AttributeLabel* Create(const std::string& title, float titleWidth, const std::string& text, float textWidth,
                                  const std::string& font, float fontSize);
    bool init(const std::string& title, float titleWidth, const std::string& text, float textWidth,
              const std::string& font, float fontSize);
    using engine::LayerColor::init;
    const char* typeName() const override { return "AttributeLabel"; }

    void setText(const std::string& text);
    // The title from the picture's top-left 116 by 44 (or less, for a smaller picture).
    void setTitle(const std::string& picture);
    void setTextAnchorPoint(const engine::Vec2& anchor);
    void setTextPositionY(float y);
    float getTitleHeight() const;
    // A star in front of the title, grey when the row is locked.
    void addStar(bool locked);

    engine::Sprite* title() const { return title_; }
    engine::Label* text() const { return text_; }
    GraySprite* star() const { return star_; }

private:
    void layout();

    engine::Sprite* title_ = nullptr;
    engine::Label* text_ = nullptr;
    GraySprite* star_ = nullptr;
    float titleWidth_ = 0;
    float textWidth_ = 0;
};
