/*
 * Fills a card from one day's values: gold, diamonds, then four pairs of item id and amount. It is
 * laid out from the top down, with next carrying the height at which the following part starts. A
 * touch that ends outside the frame removes the card.
 */
#include "ui/DailyContinusRewardTips.h"

#include "data/DataDispatcher.h"
#include "ui/ItemLayer.h"
#include "ui/RewardCardParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kHeading = 10681;
}

DailyContinusRewardTips* DailyContinusRewardTips::Create(const tagDailyContinuousRewardData& day) {
    return engine::createWith<DailyContinusRewardTips>(day);
}

bool DailyContinusRewardTips::init(const tagDailyContinuousRewardData& day) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size size(640, 500);
    setContentSize(size);
    frame_ = NineSliceSprite::create(res::ui2_general_tipsBorder_png);
    // All content hangs on the frame, so without it the card stays empty; init still succeeds, and
    // touchEnded then closes the card on any touch.
    if (!frame_) return true;
    frame_->setPreferredSize(size);
    frame_->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(frame_);

    const float headingY = size.height - 20;
    rewardcard::text(frame_, dataDispatcher.GetStringData(kHeading), 40, Vec2(30, headingY));
    float next = headingY - 40;
    const unsigned gold = static_cast<unsigned>(day.values[0]), diamonds = static_cast<unsigned>(day.values[1]);
    if (diamonds) {
        if (Sprite* d = rewardcard::amountLine(frame_, "icon/itemicon/diamond.png", diamonds, Vec2(150, headingY + 5), 0.4f))
            next = d->getPositionY() - d->getContentSize().height * 0.55f;
    }
    if (gold) {
        if (Sprite* g = rewardcard::amountLine(frame_, "icon/itemicon/gold.png", gold, Vec2(150, next), 0.5f))
            next = g->getPositionY() - g->getContentSize().height * 0.55f;
    }
    for (int k = 0; k < 4; ++k) {
        // Slot 3 reads values 8 and 9 and lands in the right column of the second row, at x 340.
        // Places follow the slot, so a skipped one leaves its place empty.
        const int id = day.values[2 + 2 * k], amount = day.values[3 + 2 * k];
        const tagItemData* item = dataDispatcher.GetItems(id);
        if (!item || amount == 0) continue;
        ItemLayer* icon = ItemLayer::Create(item->Icon, ItemBackgroundNormal, ItemBorder2);
        if (!icon) continue;
        icon->setPosition(Vec2(140.0f + 200.0f * static_cast<float>(k % 2),
                               next - icon->getContentSize().height * 1.15f - 155.0f * static_cast<float>(k / 2)));
        icon->setNum(amount);
        frame_->addChild(icon);
        icons_.push_back(icon);
    }
    return true;
}

void DailyContinusRewardTips::touchEnded(Touch* touch) {
    if (frame_ && frame_->getParent()) {
        const Vec2 p = frame_->getParent()->convertToNodeSpace(touch->getLocation());
        if (frame_->boundingBox().containsPoint(p)) return;
    }
    RefPtr<DailyContinusRewardTips> keep(this);
    removeFromParentAndCleanup(true);
}
