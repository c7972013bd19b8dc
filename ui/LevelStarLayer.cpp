/*
 * Builds a star-count badge once, from pictures whose real sizes decide the layout. The border
 * gives the badge its size, the icon sits in its middle, and the plate hangs below it with star
 * and text side by side. A missing part is left out and the rest is still built.
 */
#include "ui/LevelStarLayer.h"

#include "engine/Label.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

LevelStarLayer* LevelStarLayer::Create(std::string iconFile, int got, int total) {
    return engine::createWith<LevelStarLayer>(std::move(iconFile), got, total);
}

bool LevelStarLayer::init(std::string iconFile, int got, int total) {
    // Without the border picture the badge falls back to a plain sprite; creation fails when that
    // fails too.
    if (!initWithFile(res::ui2_levelScene_levelNameBorder_png) && !Sprite::init()) return false;
    const Size size = getContentSize();
    if (Sprite* icon = Sprite::create(iconFile)) {
        icon->setScale(0.8f);
        icon->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(icon);
    }
    Sprite* plate = Sprite::create(res::ui2_levelScene_levelTextBg_png);
    if (!plate) return true;   // the badge without its count
    const Size ps = plate->getContentSize();
    plate->setPosition(Vec2(size.width * 0.5f, -ps.height * 0.5f));
    addChild(plate);

    Sprite* star = Sprite::create(res::ui2_general_GIconStar3_png);
    Label* label = Label::create(FormatText("%d/%d", got, total), "DroidSansFallback1.ttf", 40);
    const float starW = star ? star->getContentSize().width : 0;
    const float labelW = label ? label->getContentSize().width : 0;
    // Centres star and text as one block, cut to a whole number. With a plate of 200, text of 90
    // and star of 40, x0 is 35 and the text starts at 75.
    const int x0 = static_cast<int>((ps.width - labelW - starW) * 0.5f);
    if (star) {
        star->setAnchorPoint(Vec2(0, 0.5f));
        star->setPosition(Vec2(static_cast<float>(x0), ps.height * 0.5f));
        plate->addChild(star);
    }
    if (label) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(x0 + starW, ps.height * 0.5f));
        plate->addChild(label);
    }
    return true;
}
