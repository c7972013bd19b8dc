/*
 * Lays out one row from a title picture, a text beside it and an optional star to the left of
 * both. init creates the title and the text and then calls layout, which derives the row's height
 * from them; the owner stacks rows by that height. The star is added afterwards, because its place
 * depends on the finished height.
 */
#include "scenes/pets/AttributeLabel.h"

#include <algorithm>

#include "ui/GraySprite.h"
#include "util/ResourcePaths.h"

using namespace engine;

AttributeLabel* AttributeLabel::Create(const std::string& title, float titleWidth, const std::string& text,
                                       float textWidth, const std::string& font, float fontSize) {
    return engine::createWithInit<AttributeLabel>(
        [&](AttributeLabel* l) { return l->init(title, titleWidth, text, textWidth, font, fontSize); });
}

bool AttributeLabel::init(const std::string& title, float titleWidth, const std::string& text, float textWidth,
                          const std::string& font, float fontSize) {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;
    titleWidth_ = titleWidth;
    textWidth_ = textWidth;
    title_ = Sprite::create();
    title_->setAnchorPoint(Vec2(0, 1));
    addChild(title_, 0, kTitleTag);
    setTitle(title);
    text_ = Label::create(text, font, fontSize, Size(textWidth, 0), TextHAlignment::Left, TextVAlignment::Center);
    if (!text_) text_ = Label::create();
    text_->setAnchorPoint(Vec2(0, 0.5f));
    addChild(text_, 0, kTextTag);
    layout();
    return true;
}

// The taller of title and text sets the height, with the title at the top and the text's y
// halfway: a title of 44 beside a text of 35 gives a row of 44 and a text y of 22.
void AttributeLabel::layout() {
    const float h = std::max(getTitleHeight(), text_ ? text_->getContentSize().height : 0.0f);
    setContentSize(Size(titleWidth_ + textWidth_, h));
    if (title_) title_->setPosition(0, h);
    if (text_) text_->setPosition(titleWidth_, h / 2);
    if (star_) star_->setPosition(-26, h - 10);
}

void AttributeLabel::setText(const std::string& text) {
    if (!text_) return;
    text_->setString(text);
    // Texts up to this height keep the current layout, including a text position set from outside.
    if (text_->getContentSize().height > kGrowAbove) layout();
}

void AttributeLabel::setTitle(const std::string& picture) {
    if (!title_) return;
    Sprite* full = picture.empty() ? nullptr : Sprite::create(picture);
    // An empty name or a picture that fails to load hides the title, and getTitleHeight then
    // counts it as 0.
    if (!full) {
        title_->setVisible(false);
        return;
    }
    const Size s = full->getContentSize();
    // The full sprite only supplies the texture and its size. A picture of 150 by 40 is cut to 116
    // by 40.
    Sprite* cut = Sprite::createWithTexture(full->getTexture(),
                                            Rect(0, 0, std::min(s.width, kTitleRectWidth), std::min(s.height, kTitleRectHeight)));
    if (!cut) return;
    cut->setAnchorPoint(Vec2(0, 1));
    // Taken over before the old title is removed. The row is not laid out again here; init does
    // that right after its own call.
    cut->setPosition(title_->getPosition());
    removeChild(title_);
    title_ = cut;
    addChild(title_, 0, kTitleTag);
}

void AttributeLabel::setTextAnchorPoint(const Vec2& anchor) {
    if (text_) text_->setAnchorPoint(anchor);
}

void AttributeLabel::setTextPositionY(float y) {
    if (text_) text_->setPositionY(y);
}

float AttributeLabel::getTitleHeight() const {
    return (title_ && title_->isVisible()) ? title_->getContentSize().height : 0.0f;
}

void AttributeLabel::addStar(bool locked) {
    // A second call replaces the star instead of adding another.
    if (star_) removeChild(star_);
    star_ = GraySprite::create(res::ui2_general_GIconStar4_png.c_str());
    if (!star_) return;
    star_->setAnchorPoint(Vec2(0, 1));
    star_->setGray(locked);
    // Scaled to a width of 24: a picture 48 wide gets 0.5. The lower bound of 1 prevents a
    // division by zero.
    star_->setScale(kStarWidth / std::max(1.0f, star_->getContentSize().width));
    star_->setPosition(-26, getContentSize().height - 10);
    addChild(star_, 1, kStarTag);
}
