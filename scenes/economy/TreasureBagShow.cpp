/*
 * Shows the gains held in three maps of userLocalData as a scrolling grid and plays a staged
 * opening. The init method builds every piece at its final place and then hides it; onEnter calls
 * Show, which gives each piece a delayed pop through ActionShow. Building the popup only reads the
 * maps. They are emptied when OK is tapped, so a popup that replaces an unconfirmed one lists the
 * earlier gains again along with the new.
 */
#include "scenes/economy/TreasureBagShow.h"

#include <cmath>
#include <map>

#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "scenes/economy/TreasureItem.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr Size kFloorSize(780, 620);
constexpr Size kFrameSize(720, 395);
constexpr float kFrameY = 390;          // middle of the frame on the floor
constexpr float kNewItemsY = 598;       // on the frame's top edge
constexpr float kCongratulationsY = 680;
constexpr Vec2 kPetAt(110, 660);

// Sets the state from which ActionShow starts: centred anchor, almost no size, invisible.
void hide(Node* node) {
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setScale(TreasureBagShow::kHiddenScale);
    node->setVisible(false);
}

// Upper edge in the parent's coordinates, without regard to scale: a node 620 high, anchored at
// its middle and placed at y 310, ends at 310 + 0.5 * 620 = 620.
float topOf(const Node* node) {
    const Size s = node->getContentSize();
    return node->getPositionY() + (1 - node->getAnchorPoint().y) * s.height;
}
}  // namespace

TreasureBagShow* TreasureBagShow::create() { return engine::createWith<TreasureBagShow>(); }

// Counts map entries, not amounts: five pieces under one id count as one.
size_t TreasureBagShow::GetTreasureBagSize() {
    return userLocalData.mapBagItem.size() + userLocalData.mapBagEquip.size() + userLocalData.mapBagPet.size();
}

void TreasureBagShow::Clean() {
    userLocalData.mapBagItem.clear();
    userLocalData.mapBagEquip.clear();
    userLocalData.mapBagPet.clear();
}

bool TreasureBagShow::init() {
    if (!TouchDispatcherLayer::Init(true, false, 0)) return false;
    // Stops before anything is built, which is how create comes to return null for an empty bag.
    if (GetTreasureBagSize() == 0) return false;
    const float W = kFloorSize.width;

    Node* floor = kit::nineSlice(res::ui2_upgrade_floor_png, kFloorSize);
    floor->setPosition(W / 2, kFloorSize.height / 2);
    addChild(floor, 0, kFloor);
    // The frame and its cover ride on the floor, so they pop in with it.
    Node* frame = kit::nineSlice(res::ui2_TreasureBag_PiercedFloor_png, kFrameSize);
    frame->setPosition(W / 2, kFrameY);
    floor->addChild(frame, 0);

    const size_t gains = GetTreasureBagSize();
    // Rounds up: 7 gains give (7 + 2) / 3 = 3 rows and a height of 3 * 182.5 = 547.5. One or two
    // rows use the view's own height of 365, so there is nothing to scroll.
    const int rows = static_cast<int>((gains + kColumns - 1) / kColumns);
    const float height = rows <= 2 ? kViewHeight : rows * kRowHeight;
    auto* layer = LayerColor::create(Color4B(0, 0, 0, 0), kViewWidth, height);
    layer->ignoreAnchorPointForPosition(false);
    layer->setAnchorPoint(Vec2(0, 0));
    container_ = layer;
    scroll_ = ScrollView::create(Size(kViewWidth, kViewHeight), container_);
    scroll_->setDirection(ScrollDirection::Vertical);
    scroll_->setBounceable(false);
    scroll_->setDelegate(this);
    scroll_->setContentSize(Size(kViewWidth, height));
    // The offset moves the container's lower edge: at a height of 547.5 it is 365 - 547.5 =
    // -182.5, which brings the upper edge level with the top of the view.
    scroll_->setContentOffset(Vec2(0, kViewHeight - height), false);   // the top row first
    scroll_->setPosition((W - kViewWidth) / 2, kFrameY - kViewHeight / 2);
    floor->addChild(scroll_, 1);
    // Lies above the scroll view, which is at z 1, so that the icons pass beneath it.
    Node* cover = kit::nineSlice(res::ui2_TreasureBag_PiercedCover_png, kFrameSize);
    cover->setPosition(W / 2, kFrameY);
    floor->addChild(cover, 2);

    // The pet and the two titles are children of the popup rather than of the floor, because Show
    // finds them by tag and pops each at its own moment.
    Sprite* pet = kit::picture(res::ui2_TreasureBag_TreasurePet_png);
    pet->setPosition(kPetAt);
    addChild(pet, 3, kPet);
    Sprite* newItems = kit::picture(res::ui2_TreasureBag_NEWITEMS_png);
    newItems->setPosition(W / 2, kNewItemsY);
    addChild(newItems, 3, kNewItems);
    Sprite* congratulations = kit::picture(res::ui2_TreasureBag_Congratulations_png);
    congratulations->setPosition(W / 2, kCongratulationsY);
    addChild(congratulations, 3, kCongratulations);

    // Needs container_ at its final size, since the icon positions are computed from it.
    AddItems();

    ok_ = StretchButton::create();
    // kOkButton is the tag that comes back in the touch callback; kButtonChild, given to addChild
    // below, only marks the node among the popup's children.
    ok_->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, kOkButton);
    ok_->AddBackgroundCenter(kit::picture(res::ui2_character_chrOK_png));
    ok_->SetDelegate(this);
    ok_->ignoreAnchorPointForPosition(false);
    ok_->setPosition(W / 2, kButtonY);
    addChild(ok_, 4, kButtonChild);

    // The titles and the pet may rise above the floor, so the height is the highest top among
    // them. TreasureBag centres the popup by this size. It is measured before hide, which changes
    // the anchor that topOf relies on.
    float top = 0;
    for (Node* n : {static_cast<Node*>(floor), static_cast<Node*>(pet), static_cast<Node*>(newItems),
                    static_cast<Node*>(congratulations)})
        top = std::max(top, topOf(n));
    setContentSize(Size(W, top));
    for (Node* n : {floor, static_cast<Node*>(pet), static_cast<Node*>(newItems), static_cast<Node*>(congratulations),
                    static_cast<Node*>(ok_)})
        hide(n);
    return true;
}

// Gathers the maps into one list, items first, then equipment, then pets, each in rising id order
// as std::map iterates. A gain whose cell cannot be created leaves its place in the grid empty.
void TreasureBagShow::AddItems() {
    struct Gain {
        unsigned id;
        unsigned short kind;
        int32_t count;
    };
    std::vector<Gain> gains;
    auto take = [&](const std::map<unsigned, int32_t>& map, unsigned short kind) {
        for (const auto& [id, count] : map) gains.push_back(Gain{id, kind, count});
    };
    take(userLocalData.mapBagItem, 1);
    take(userLocalData.mapBagEquip, 2);
    take(userLocalData.mapBagPet, 3);

    const Size box = container_->getContentSize();
    for (size_t i = 0; i < gains.size(); ++i) {
        const Gain& g = gains[i];
        // A negative count becomes 0; a plain conversion to unsigned would turn it into a huge
        // number.
        TreasureItem* item = TreasureItem::Create(g.id, g.kind, g.count > 0 ? unsigned(g.count) : 0u);
        if (!item) continue;
        item->ignoreAnchorPointForPosition(false);
        item->setAnchorPoint(Vec2(0.5f, 0.5f));
        // A single gain stands in the middle of the view instead of the first column.
        if (gains.size() == 1) {
            item->setPosition(box.width / 2, box.height / 2);
        } else {
            // Column centres lie at 1/6, 3/6 and 5/6 of the width: 115, 345 and 575 for 690. Index
            // 4 is column 1 of row 1, so x is 345 and its top edge is 182.5 below the container's
            // top.
            const float x = float(2 * (i % kColumns) + 1) * box.width / 6;
            const float y = box.height - float(i / kColumns) * kRowHeight - item->getContentSize().height / 2;
            item->setPosition(x, y);
        }
        container_->addChild(item);
        if (i < size_t(kPoppedIcons)) hide(item);
        items_.push_back(item);
    }
}

void TreasureBagShow::onEnter() {
    TouchDispatcherLayer::onEnter();
    Show();
}

// Waits step / 12 seconds, so step 4 starts after a third of a second. The node grows to 0.4 while
// still invisible, appears, overshoots to 1.05 and settles at 1.
void TreasureBagShow::ActionShow(Node* node, int step) {
    if (!node) return;
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->runAction(Sequence::create(DelayTime::create(float(step) / 12), ScaleTo::create(0.025f, 0.4f), engine::Show::create(),
                                     ScaleTo::create(0.075f, 1.05f), ScaleTo::create(0.015f, 1.0f)));
}

// The opening plays once, even if the popup enters the scene again.
void TreasureBagShow::Show() {
    if (shown_) return;
    shown_ = true;
    // The tag doubles as the step: floor, pet, new items and congratulations start 1/12 second
    // apart. The icons follow together at step 4 and the button at step 6.
    for (int tag : {int(kFloor), int(kPet), int(kNewItems), int(kCongratulations)}) ActionShow(getChildByTag(tag), tag);
    for (size_t i = 0; i < items_.size() && i < size_t(kPoppedIcons); ++i) ActionShow(items_[i], 4);
    ActionShow(ok_, 6);
}

void TreasureBagShow::StrectButtonTouchEnded(int tag, Node*) {
    if (tag != kOkButton) return;
    // Without this the next popup would list the gains just confirmed.
    Clean();
    RemoveUI(false);
}
