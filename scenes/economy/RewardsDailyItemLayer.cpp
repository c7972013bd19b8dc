/*
 * Takes touches for a row of daily reward chests and turns a tap into either a claim request or a
 * reward tip. touchBegan stores the index of the chest that was hit, and touchEnded consumes it,
 * so the two share touched_, where -1 means no chest. The chests are held as raw pointers and are
 * not retained here, so setRewardsDailyItem must be called again whenever they are replaced.
 */
#include "scenes/economy/RewardsDailyItemLayer.h"

#include <algorithm>

#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "scenes/economy/DailyContinusSingleLayer.h"
#include "ui/DailyContinusRewardTips.h"

using namespace engine;

namespace {
constexpr int kTipZ = 100;
}

RewardsDailyItemLayer* RewardsDailyItemLayer::create() { return engine::createWith<RewardsDailyItemLayer>(); }

bool RewardsDailyItemLayer::init() {
    if (!Layer::init()) return false;
    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

void RewardsDailyItemLayer::setRewardsDailyItem(const std::vector<DailyContinusSingleLayer*>& chests) {
    // Taking the smaller count keeps the range inside the vector when fewer chests than the limit
    // are passed.
    chests_.assign(chests.begin(), chests.begin() + std::min(chests.size(), DailyContinusSingleLayer::kCounted));
    touched_ = -1;
}

void RewardsDailyItemLayer::registerWithTouchDispatcher() {
    Director::instance().touchDispatcher().addTargetedDelegate(this, 0, true);
}

bool RewardsDailyItemLayer::touchBegan(Touch* touch) {
    touched_ = -1;
    if (!isVisible()) return false;
    for (size_t i = 0; i < chests_.size(); ++i) {
        DailyContinusSingleLayer* chest = chests_[i];
        if (!chest || !chest->getParent()) continue;
        // A bounding box is in the parent's space, so the touch is converted to that same space
        // before the test.
        if (chest->boundingBox().containsPoint(chest->getParent()->convertToNodeSpace(touch->getLocation()))) {
            touched_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void RewardsDailyItemLayer::touchEnded(Touch*) {
    if (touched_ < 0 || static_cast<size_t>(touched_) >= chests_.size()) return;
    const tagDailyContinuousRewardData data = chests_[static_cast<size_t>(touched_)]->data();
    // The index is cleared before acting, so one touch can trigger one claim or tip at most.
    touched_ = -1;
    if (DailyContinusSingleLayer::isClaimable(data)) {
        netDispatcher.getDailyContinusReward(data.day);
        return;
    }
    DailyContinusRewardTips* tip = DailyContinusRewardTips::Create(data);
    Node* window = window_ ? window_ : getParent();
    if (!tip || !window) return;
    const Size win = Director::instance().getWinSize();
    const Size size = tip->getContentSize();
    // With a 1280x960 screen and a 400x300 tip the point is (440, 330).
    tip->setPosition(window->convertToNodeSpace(Vec2(win.width / 2 - size.width / 2, win.height / 2 - size.height / 2)));
    window->addChild(tip, kTipZ);
}
