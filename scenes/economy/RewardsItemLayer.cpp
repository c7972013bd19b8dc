/*
 * Opens an item tip when one of up to three icons is tapped. The item id travels inside each
 * icon's user data: setItemId writes it, touchBegan uses it to skip icons without an item, and
 * touchEnded looks the item up by it. Icons are raw pointers that this layer does not retain.
 */
#include "scenes/economy/RewardsItemLayer.h"

#include <cstdint>

#include "data/DataDispatcher.h"
#include "engine/Director.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"

using namespace engine;

namespace {
constexpr int kTipZ = 100;
constexpr size_t kIcons = 3;
}  // namespace

RewardsItemLayer* RewardsItemLayer::create() { return engine::createWith<RewardsItemLayer>(); }

bool RewardsItemLayer::init() {
    if (!Layer::init()) return false;
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void RewardsItemLayer::setItem(const std::vector<ItemLayer*>& icons) {
    icons_.assign(icons.begin(), icons.begin() + std::min(icons.size(), kIcons));
    touched_ = -1;
}

void RewardsItemLayer::setItemId(ItemLayer* icon, int itemId) {
    // The number itself is stored in the pointer, which points at nothing and must never be
    // dereferenced or freed. Any other use of the icon's user data would overwrite the id.
    if (icon) icon->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(itemId)));
}

int RewardsItemLayer::itemIdOf(const ItemLayer* icon) {
    return icon ? static_cast<int>(reinterpret_cast<intptr_t>(icon->getUserData())) : 0;
}

bool RewardsItemLayer::touchBegan(Touch* touch) {
    touched_ = -1;
    if (!isVisible()) return false;
    for (size_t i = 0; i < icons_.size(); ++i) {
        ItemLayer* icon = icons_[i];
        // An icon with id 0 is passed over, so a touch on it is not claimed unless another icon
        // also lies under it.
        if (!icon || !icon->getParent() || itemIdOf(icon) == 0) continue;
        if (icon->boundingBox().containsPoint(icon->getParent()->convertToNodeSpace(touch->getLocation()))) {
            touched_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void RewardsItemLayer::touchEnded(Touch*) {
    if (touched_ < 0 || static_cast<size_t>(touched_) >= icons_.size()) return;
    const int id = itemIdOf(icons_[static_cast<size_t>(touched_)]);
    touched_ = -1;
    ItemBaseTips* tip = ItemBaseTips::CreateWidthItemData(dataDispatcher.GetItems(id));
    Node* window = window_ ? window_ : getParent();
    // The tip is built before this test, and without a window or parent there is nowhere to attach
    // it.
    if (!tip || !window) return;
    const Size win = Director::instance().getWinSize();
    const Size size = tip->getContentSize();
    tip->setPosition(window->convertToNodeSpace(Vec2(win.width / 2 - size.width / 2, win.height / 2 - size.height / 2)));
    window->addChild(tip, kTipZ);
}
