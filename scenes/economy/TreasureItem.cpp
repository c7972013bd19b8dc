/*
 * Draws one gain as an icon with its count, with a turning light behind it for a pet, and turns a
 * tap into a tip request. The touch is accepted in touchBegan and judged in touchEnded, both using
 * inside() to test the point. The item does not open the tip itself: it posts its id and kind, and
 * TreasureBag, which observes that notice, does the rest.
 */
#include "scenes/economy/TreasureItem.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/NotificationCenter.h"
#include "engine/ScrollView.h"
#include "scenes/economy/TreasureBag.h"
#include "scenes/pets/ItemIcons.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr float kLightScale = 0.9125f;
// Nine degrees every 1/24 second is 216 degrees a second, a full turn in about 1.7 seconds.
constexpr float kLightStep = 1.0f / 24;
constexpr float kLightDegrees = 9;

// The picture of a gain; the empty frame when its row or record is gone.
std::string iconOf(unsigned id, unsigned short kind) {
    // The lookups take an int, so an id above its range is looked up as 0 instead of turning
    // negative.
    const int key = id > unsigned(std::numeric_limits<int>::max()) ? 0 : int(id);
    if (kind == 1) {
        if (const tagItemData* row = dataDispatcher.GetItems(key)) return row->Icon;
    } else if (kind == 2) {
        // For an owned item the id names the player's record, which in turn names the item row
        // with the picture; a pet goes one step further, through its model.
        if (const tagUserItem* item = userLocalData.GetUserItemById(key))
            if (const tagItemData* row = dataDispatcher.GetItems(item->itemId)) return row->Icon;
    } else if (kind == 3) {
        if (const tagUserPet* pet = userLocalData.GetUserPetById(key))
            if (const tagPetData* row = dataDispatcher.GetPetData(pet->petId))
                if (const tagModelData* model = dataDispatcher.GetModelData(row->ModelID)) return model->icon;
    }
    return std::string();
}
}  // namespace

TreasureItem* TreasureItem::Create(unsigned id, unsigned short kind, unsigned count) {
    // Kinds outside 1 to 3 give null, and the popup skips that gain.
    if (kind < 1 || kind > 3) return nullptr;
    return engine::createWith<TreasureItem>(id, kind, count);
}

bool TreasureItem::init(unsigned id, unsigned short kind, unsigned count) {
    if (!Layer::init()) return false;
    id_ = id;
    kind_ = kind;
    count_ = count;
    setContentSize(Size(kWidth, kHeight));
    const Vec2 middle(kWidth / 2, kHeight / 2);

    if (kind == 3) {
        Sprite* light = kit::picture(res::ui2_upgrade_effect_png);
        light->setScale(kLightScale);
        light->setPosition(middle);
        light->runAction(RepeatForever::create(RotateBy::create(kLightStep, kLightDegrees)));
        addChild(light, -1);
        light_ = light;
    }
    const std::string picture = iconOf(id, kind);
    icon_ = picture.empty() ? itemicons::createEmpty()
                            : ItemLayer::Create(picture, ItemTypeQualityBorder, ItemBackgroundNormal, ItemBorder1);
    if (icon_) {
        // Counts above the largest int are shown as that largest value rather than wrapping to a
        // negative one.
        icon_->setNum(count > unsigned(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(count));
        icon_->ignoreAnchorPointForPosition(false);
        icon_->setAnchorPoint(Vec2(0.5f, 0.5f));
        icon_->setPosition(middle);
        addChild(icon_);
    }
    setTouchPriority(0);
    // The touch is left for other listeners too, so that a drag starting on an icon can still
    // scroll the list.
    setSwallowsTouches(false);
    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

bool TreasureItem::inside(const Vec2& world) const {
    // Also turns down taps on an icon that is still hidden before its pop.
    if (!isVisible() || !getParent()) return false;
    if (!boundingBox().containsPoint(getParent()->convertToNodeSpace(world))) return false;
    // An icon scrolled out of the popup's view takes no tap.
    for (const Node* n = getParent(); n; n = n->getParent())
        if (auto* view = dynamic_cast<const ScrollView*>(n)) return view->viewRectInWorld().containsPoint(world);
    return true;
}

bool TreasureItem::touchBegan(Touch* touch) {
    if (!inside(touch->getLocation())) return false;
    began_ = touch->getLocation();
    return true;
}

void TreasureItem::touchEnded(Touch* touch) {
    const Vec2 end = touch->getLocation();
    if (!inside(end)) return;
    // Each axis is checked by itself; a finger that moved further than the slack was dragging, not
    // tapping.
    if (std::fabs(end.x - began_.x) > kTapSlack || std::fabs(end.y - began_.y) > kTapSlack) return;
    // The layout callFuncForTipsShow reads: a pet with id 12 is sent as {0, 12, 3}.
    const int32_t words[3] = {0, static_cast<int32_t>(id_), static_cast<int32_t>(kind_)};
    NotificationCenter::instance().post(TreasureBag::TB_NOTIFICATION_SHOWTIPS, Payload::bytes(words, sizeof words));
}
