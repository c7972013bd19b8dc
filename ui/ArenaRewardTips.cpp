/*
 * Builds a card of rewards for one rank and removes it again on a touch. init looks the rank up
 * once and lays the rows out downwards from the frame's top, each placed from the one before.
 * touchEnded relies on the frame that init leaves behind, which stays null when there is no
 * reward.
 */
#include "ui/ArenaRewardTips.h"

#include "data/DataDispatcher.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/RewardCardParts.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
enum TextId { kHeading = 10680, kSecondLine = 10681, kHandedOut = 10682, kTier = 10683, kNoTier = 10684 };
}

ArenaRewardTips* ArenaRewardTips::Create(int rank) {
    return engine::createWith<ArenaRewardTips>(rank);
}

bool ArenaRewardTips::init(int rank) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const tagArenaRankRewardData* reward = rank > 0 ? dataDispatcher.getArenaRankReward(rank) : nullptr;
    if (!reward) return true;   // an unknown rank: an empty card
    frame_ = NineSliceSprite::create(res::ui2_general_tipsBorder_png);
    if (!frame_) return true;
    frame_->setPreferredSize(Size(640, 500));
    addChild(frame_);
    const float h = frame_->getContentSize().height;
    auto text = [](int id) { return dataDispatcher.GetStringData(id); };

    Label* heading = rewardcard::text(frame_, FormatText(text(kHeading), rank), 40, Vec2(30, h - 40));
    const float headingY = heading ? heading->getPositionY() : h - 40;
    rewardcard::text(frame_, text(kSecondLine), 32, Vec2(30, headingY - 50));
    // With h at 500 and no heading label, headingY is 460, the second line sits at 410 and the
    // first amount row starts at 370.
    float y = headingY - 50 - 40;
    Sprite* honour = rewardcard::amountLine(frame_, "icon/itemicon/honor.png", static_cast<unsigned>(reward->RankRewardHonor),
                                            Vec2(120, y), 0.5f);
    // A row that was not created leaves y alone, so the next one takes its place without a gap.
    if (honour) y = honour->getPositionY() - honour->getContentSize().height * 0.75f;
    Sprite* diamond = rewardcard::amountLine(frame_, "icon/itemicon/diamond.png",
                                             static_cast<unsigned>(reward->RankRewardDiamond), Vec2(120, y), 0.5f);
    if (diamond) y = diamond->getPositionY() - diamond->getContentSize().height * 0.75f;
    if (const tagItemData* item = dataDispatcher.GetItems(reward->RankRewardItem))
        rewardcard::amountLine(frame_, item->Icon, static_cast<unsigned>(reward->Amount), Vec2(120, y), 0.5f);
    // The last two lines are measured from the bottom edge, so they stay put whichever rows exist
    // above.
    rewardcard::text(frame_, text(kHandedOut), 32, Vec2(30, 90));
    rewardcard::text(frame_, reward->RankGear == 0 ? text(kNoTier) : FormatText(text(kTier), reward->RankGear), 32,
                     Vec2(30, 50), Color3B(255, 127, 0));
    return true;
}

void ArenaRewardTips::touchEnded(Touch* touch) {
    if (frame_ && frame_->getParent()) {
        // boundingBox is in the parent's coordinates, so the touch must be converted to that space
        // before the test.
        const Vec2 p = frame_->getParent()->convertToNodeSpace(touch->getLocation());
        if (frame_->boundingBox().containsPoint(p)) return;
    }
    // Removal may drop the last reference; this one keeps the layer alive until the function
    // returns.
    RefPtr<ArenaRewardTips> keep(this);
    removeFromParentAndCleanup(true);
}
