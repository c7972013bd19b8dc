/*
 * Lines up five border pieces from left to right on one baseline and sizes the layer to their
 * total width. The running x is shared by the steps, so their order is the order on screen. With
 * caps 10 wide, a centre 30 wide and widths 100 and 50, the pieces start at 0, 10, 110, 140 and
 * 190 and the layer is 200 wide.
 */
#include "ui/ChoiceBorder.h"

#include "engine/NineSliceSprite.h"
#include "engine/Sprite.h"
#include "util/ResourcePaths.h"

using namespace engine;

ChoiceBorder* ChoiceBorder::Create(int width1, int width2) {
    return engine::createWith<ChoiceBorder>(width1, width2);
}

bool ChoiceBorder::init(int width1, int width2) {
    if (!Layer::init()) return false;
    float x = 0;
    auto place = [&](Node* piece, float advance) {
        if (!piece) return;
        piece->setAnchorPoint(Vec2(0, 0));
        piece->setPosition(Vec2(x, 0));
        addChild(piece);
        x += advance;
    };
    Sprite* left = Sprite::create(res::ui2_explore_borderLeft_png);
    if (left) place(left, left->getContentSize().width);

    NineSliceSprite* middle1 = NineSliceSprite::create(res::ui2_explore_borderMiddle_png);
    if (middle1) {
        middle1->setPreferredSize(Size(static_cast<float>(width1), middle1->getOriginalSize().height));
        place(middle1, static_cast<float>(width1));
    } else {
        // A middle that could not be made still takes up its width, so the pieces after it keep
        // their places.
        x += width1;
    }
    Sprite* centre = Sprite::create(res::ui2_explore_borderChoose_png);
    if (centre) place(centre, centre->getContentSize().width);

    NineSliceSprite* middle2 = NineSliceSprite::create(res::ui2_explore_borderMiddle_png);
    if (middle2) {
        middle2->setPreferredSize(Size(static_cast<float>(width2), centre ? centre->getContentSize().height
                                                                          : middle2->getOriginalSize().height));
        place(middle2, static_cast<float>(width2));
    } else {
        x += width2;
    }
    Sprite* right = Sprite::create(res::ui2_explore_borderLeft_png);
    float height = 0;
    if (right) {
        // The right cap is the left cap's picture mirrored; it alone sets the layer's height.
        right->setFlipX(true);
        height = right->getContentSize().height;
        place(right, right->getContentSize().width);
    }
    setContentSize(Size(x, height));
    return true;
}
