/*
 * Shows an item's icon as a touch target and opens the item's tip on a tap. InitWithID makes the
 * icon and takes its size as the touch area, so it comes before setNum, which writes on the icon.
 * A touch has to begin and end on the icon and not be seen outside it in between; the tip is then
 * added to the open ExcellentActivity.
 */
#include "scenes/economy/ActivityItem.h"

#include "data/DataDispatcher.h"
#include "engine/Director.h"
#include "scenes/economy/ExcellentActivity.h"
#include "ui/BaseTips.h"
#include "ui/ItemLayer.h"
#include "scenes/pets/ItemIcons.h"

using namespace engine;

namespace {
constexpr int kTipsZ = 100;
}

ActivityItem* ActivityItem::create() { return engine::createWith<ActivityItem>(); }

bool ActivityItem::init() {
    if (!Layer::init()) return false;
    // Makes the anchor point count, which the tier row sets to the left middle.
    ignoreAnchorPointForPosition(false);
    setContentSize(Size());
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    // Touches go on to the table underneath, so a drag that starts on an icon can still scroll it.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

bool ActivityItem::InitWithID(unsigned itemId) {
    itemId_ = itemId;
    if (icon_) removeChild(icon_);
    const tagItemData* item = dataDispatcher.GetItems(static_cast<int>(itemId));
    icon_ = item ? ItemLayer::Create(item->Icon, ItemTypeQualityBorder, ItemBackgroundNormal, ItemBorder1) : nullptr;
    // An unknown item still gets an empty icon, though the method returns false.
    if (!icon_) icon_ = itemicons::createEmpty();
    if (!icon_) return false;
    if (item) icon_->setQuality(static_cast<QualityType>(item->Quality));
    icon_->setPosition(0, 0);
    addChild(icon_);
    setContentSize(icon_->getContentSize());
    return item != nullptr;
}

void ActivityItem::setNum(int count) {
    if (icon_) icon_->setNum(count);
}

bool ActivityItem::inside(Touch* touch) const {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const Size s = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool ActivityItem::touchBegan(Touch* touch) {
    if (!isVisible() || !inside(touch)) return false;
    touchValid_ = true;
    return true;
}

void ActivityItem::touchMoved(Touch* touch) {
    // Coming back onto the icon does not restore the flag, so the touch stays a drag.
    if (!inside(touch)) touchValid_ = false;
}

void ActivityItem::touchEnded(Touch* touch) {
    const bool valid = touchValid_;
    touchValid_ = true;
    if (!valid || !inside(touch)) return;
    ExcellentActivity* centre = ExcellentActivity::instance();
    if (!centre) return;
    BaseTips* tip = BaseTips::Create(dataDispatcher.GetItems(static_cast<int>(itemId_)));
    if (!tip) return;
    const Size s = centre->getContentSize();
    tip->ignoreAnchorPointForPosition(false);
    tip->setAnchorPoint(Vec2(0.5f, 0.5f));
    tip->setPosition(s.width / 2, s.height / 2);
    centre->addChild(tip, kTipsZ);
}
