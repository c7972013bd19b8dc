/*
 * Lays out one row from left to right: title picture, element icon, plus sign, level digits. A
 * running x holds the left edge of the next piece, and each piece is anchored at its left middle
 * and placed at half the row's height. A picture that cannot be made is left out and takes no
 * width.
 */
#include "scenes/pets/ElementLabel.h"

#include "data/DataDispatcher.h"
#include "scenes/pets/PetPictures.h"
#include "util/FormatText.h"

using namespace engine;

ElementLabel* ElementLabel::Create(const std::string& title, float width, int elementId) {
    return engine::createWithInit<ElementLabel>([&](ElementLabel* l) { return l->init(title, width, elementId); });
}

bool ElementLabel::init(const std::string& title, float width, int elementId) {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;
    // An unknown element id still gives a row, with no icon and level 0.
    const tagElementData* element = dataDispatcher.GetElementData(elementId);
    const res::Path* iconFile = element ? petpics::elementIcon(element->ElementType) : nullptr;
    icon_ = iconFile ? Sprite::create(*iconFile) : nullptr;
    // The icon is drawn at 0.8 of its size, so the height is scaled alike: a 50 high icon gives
    // 40, and a row 60 high. Without an icon the row is 56 high.
    const float iconHeight = icon_ ? icon_->getContentSize().height * 0.8f : 36.0f;
    const float h = iconHeight + 20;
    setContentSize(Size(width, h));

    Sprite* titleSprite = Sprite::create(title);
    float x = 0;
    if (titleSprite) {
        titleSprite->setAnchorPoint(Vec2(0, 0.5f));
        titleSprite->setPosition(0, h / 2);
        addChild(titleSprite, 0, kTitleTag);
        x = titleSprite->getContentSize().width;
    }
    // With a title 100 wide and an icon 50 wide, the icon starts at 120, takes 40, and the plus
    // sign starts at 160.
    x += 20;
    if (icon_) {
        icon_->setScale(0.8f);
        icon_->setAnchorPoint(Vec2(0, 0.5f));
        icon_->setPosition(x, h / 2);
        addChild(icon_, 0, kIconTag);
        x += icon_->getContentSize().width * 0.8f;
    }
    if (Sprite* plus = Sprite::create(res::ui2_character_chrAdd_png)) {
        plus->setAnchorPoint(Vec2(0, 0.5f));
        plus->setPosition(x, h / 2);
        addChild(plus, 0, kPlusTag);
        x += plus->getContentSize().width;
    }
    level_ = CharMapLabel::create(FormatText("%d", element ? element->ElementLevel : 0), res::ui2_character_digits2_png, 32, 36, '.');
    if (level_) {
        level_->setAnchorPoint(Vec2(0, 0.5f));
        level_->setPosition(x, h / 2);
        addChild(level_, 0, kLevelTag);
    }
    return true;
}
