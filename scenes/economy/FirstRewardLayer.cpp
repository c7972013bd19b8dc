/*
 * Builds the popup from a table of layout rows, shows a fixed set of rewards in a grid, and lets
 * userLocalData.firstPayState decide what the main button says and does. init creates the nodes
 * once, while onEnter and onExit bracket the time the layer listens for notifications. A press
 * only opens the recharge window or sends a request; the button's look changes later, when
 * payResult or getRewardResult receives a status of 0. A successful claim sets claimed_, which
 * blocks further claims and makes close post one more notification.
 */
#include "scenes/economy/FirstRewardLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/EquipBaseTips.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/PetBaseTips.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;

struct Reward { int itemId, count; };
constexpr Reward kRewards[] = {{5000, 1}, {223, 2}, {1301, 6}, {1703, 2}, {100, 2}, {105, 1}};
constexpr int kColumns = 3, kRows = 2;
constexpr Size kCell(140, 140);
constexpr float kSpacing = 16;
// Counting only the gaps between cells, three columns need 3 * 140 + 2 * 16 = 452 of the 470 width
// and two rows need 2 * 140 + 16 = 296 of the 360 height. Check this again when changing the cell
// size, the spacing or the number of rewards.
constexpr Size kGridView(470, 360);
constexpr float kOddDrop = 7;
constexpr float kHintSeconds = 0.03f;
constexpr int kEquipment = 1, kPet = 4;
constexpr Size kFrame(900, 640);

// These values are positions in kFrameRows, and init uses them to index the nodes buildLayout
// returns. Inserting or moving a row above one of them means renumbering here.
enum Row { kGridBackRow = 2, kMainRow = 6, kCloseRow = 7 };
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, -20}, {840, 560}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -4}).from(0.5f, 1).z(1),
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {-300, 10}, {500, 400}).from(1, 0.5f).z(1),
    LayoutRow::picture(res::ui2_character_chrFirstRewards_png, {0, 2}).from(0.5f, 1).z(2),
    LayoutRow::picture(res::ui2_FirstRewards_SparkyShadow_png, {200, 130}).z(1),
    LayoutRow::picture(res::ui2_FirstRewards_Sparky_png, {200, 280}).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-300, 70}, FirstRewardLayer::kMain).from(1, 0).z(3),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, FirstRewardLayer::kClose).from(1, 1).z(4),
};
}  // namespace

FirstRewardLayer* FirstRewardLayer::create() { return engine::createWith<FirstRewardLayer>(); }

// The order of kRewards becomes the grid index, so ActiveAtIndex and TouchAtIndex can use their
// index argument directly on rewards_.
std::vector<FIRSTREWARDDATA> FirstRewardLayer::getData() {
    std::vector<FIRSTREWARDDATA> out;
    for (const Reward& r : kRewards) {
        FIRSTREWARDDATA d;
        d.itemId = r.itemId;
        d.count = r.count;
        // An item id without a data row still yields an entry, with empty icon and name. That
        // keeps the indexes aligned: ActiveAtIndex then draws a stock background picture and
        // TouchAtIndex shows no tip.
        if (const tagItemData* item = dataDispatcher.GetItems(r.itemId)) {
            d.icon = item->Icon;
            d.name = item->Name;
        }
        out.push_back(d);
    }
    return out;
}

bool FirstRewardLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    // Filled before the grid is loaded, because the cell callbacks check their index against
    // rewards_ and would leave every cell blank if it were empty.
    rewards_ = getData();
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    Node* frame = kit::nineSlice(res::ui2_general_GPopupOuterFrame_png, kFrame);
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame);
    const std::vector<Node*> nodes = kit::buildLayout(frame, kFrameRows, this);
    // The cast gives null if the row did not produce a StretchButton, which is why later uses of
    // main_ test it first.
    main_ = dynamic_cast<StretchButton*>(nodes[kMainRow]);
    close_ = dynamic_cast<StretchButton*>(nodes[kCloseRow]);

    Node* gridBack = nodes[kGridBackRow];
    grid_ = GridView::create();
    grid_->SetDelegate(this);
    grid_->SetGrid(Size(kColumns, kRows), kSpacing, kCell, kGridView, ScrollDirection::Vertical);
    grid_->SetIsDrag(false);   // six rewards fit the view: nothing to scroll or drag out
    grid_->setAnchorPoint(Vec2(0, 0));
    // With its anchor at the lower left corner, the grid is centred by subtracting half its size.
    // On a 500 by 400 back this gives x = 250 - 235 = 15 and y = 200 - 180 = 20.
    grid_->setPosition(gridBack->getContentSize().width / 2 - kGridView.width / 2,
                       gridBack->getContentSize().height / 2 - kGridView.height / 2);
    gridBack->addChild(grid_, 1);
    grid_->Reload();

    if (main_) {
        rewardparts::promptHint();   // loads the prompt sheet
        hint_ = rewardparts::loopingSprite(rewardparts::frameAnimation("prompt", 1, 10, kHintSeconds));
        hint_->setScale(0.8f);
        hint_->setPosition(main_->getContentSize().width / 2, main_->getContentSize().height / 2);
        main_->addChild(hint_, 3);   // over the button and its label: the hint draws the eye to it
    }
    showButtonLabel();
    setKeypadEnabled(true);
    return true;
}

// Safe to repeat in the sense that the old picture is removed first, so labels do not pile up on
// the button. State 0 shows the recharge picture, state 1 the bonus picture, and any other state
// leaves the button without one.
void FirstRewardLayer::showButtonLabel() {
    if (!main_) return;
    if (label_) {
        label_->removeFromParentAndCleanup(true);
        label_ = nullptr;
    }
    const int state = userLocalData.firstPayState;
    const res::Path* picture = state == 0 ? &res::ui2_character_chrRecharge_png
                               : state == 1 ? &res::ui2_character_chrGetBonus_png
                                            : nullptr;
    if (!picture) return;
    label_ = kit::picture(*picture);
    label_->setPosition(main_->getContentSize().width / 2, main_->getContentSize().height / 2);
    main_->addChild(label_, 2);
}

void FirstRewardLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(false);
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, LoginPlayerNotification::kPayFirst, &FirstRewardLayer::payResult);
    nc.addObserver(this, TaskShopNotification::kPayAwardResult, &FirstRewardLayer::getRewardResult);
}

void FirstRewardLayer::onExit() {
    TouchDispatcherLayer::onExit();
    // Pairs with the registrations in onEnter, so notifications posted after the layer has left
    // the scene no longer reach it.
    NotificationCenter::instance().removeAllObservers(this);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void FirstRewardLayer::ActiveAtIndex(void*, Layer* cell, int index) {
    if (!cell || index < 0 || static_cast<size_t>(index) >= rewards_.size()) return;
    const FIRSTREWARDDATA& r = rewards_[static_cast<size_t>(index)];
    // An empty icon name is replaced here so that a reward with no item data still gets a visible
    // cell.
    const std::string icon = r.icon.empty() ? res::frame_itemIcon10itemBg_png.str() : r.icon;
    ItemLayer* item = ItemLayer::Create(icon, ItemBackgroundNormal, ItemBorder2);
    if (!item) return;
    if (r.count >= 1) item->setNum(r.count);
    const Size cs = cell->getContentSize(), is = item->getContentSize();
    // The item is placed by its lower left corner. For a 100 by 100 item in a 140 by 140 cell that
    // is (20, 20) at an even index and (20, 13) at an odd one, which staggers neighbours slightly.
    item->setPosition(cs.width / 2 - is.width / 2, cs.height / 2 - is.height / 2 - (index % 2 ? kOddDrop : 0));
    cell->addChild(item, 0, 1);
}

void FirstRewardLayer::TouchAtIndex(void*, Layer*, int index) {
    if (index < 0 || static_cast<size_t>(index) >= rewards_.size()) return;
    tagItemData* item = dataDispatcher.GetItems(rewards_[static_cast<size_t>(index)].itemId);
    if (!item) return;
    Node* tip = nullptr;
    // The item type picks the kind of tip. A pet item is only a pointer to its pet, so its tip is
    // built from the record found through PetID and not from the item itself.
    if (item->Type == kEquipment) tip = EquipBaseTips::CreateWidthEquip(item);
    else if (item->Type == kPet) tip = PetBaseTips::CreateWidthPetData(dataDispatcher.GetPetData(item->PetID));
    else tip = ItemBaseTips::CreateWidthItemData(item);
    if (!tip) return;
    const Size win = getContentSize(), ts = tip->getContentSize();
    tip->setPosition(win.width / 2 - ts.width / 2, win.height / 2 - ts.height / 2);
    // Above the window's own content but below the recharge window, which is added at kRechargeZ.
    addChild(tip, 100);
}

// The label is chosen again from userLocalData.firstPayState, not from the payload, so that state
// has to be updated before this notification arrives for the button to change.
void FirstRewardLayer::payResult(const Payload& status) {
    if (rewardparts::replyStatus(status) != 0) return;
    showButtonLabel();
    NotificationCenter::instance().post(PrimaryCity::OPENPRIMARYCITYEFFECT);
}

// A status other than 0 changes nothing, so the player can press again. On success the button
// turns grey and loses its hint, but the actual block on another claim is claimed_, tested in
// StrectButtonTouchEnded.
void FirstRewardLayer::getRewardResult(const Payload& status) {
    if (rewardparts::replyStatus(status) != 0) return;
    SoundManager::PlayEffect(res::music_sound_18_mp3.str());
    if (main_) main_->SetGray(true);
    if (hint_) hint_->setVisible(false);
    claimed_ = true;
    NotificationCenter::instance().post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(2));
}

// Both the close button and the back key end here, and closing_ makes a second call do nothing, so
// the notification and the removal happen once.
void FirstRewardLayer::close() {
    if (closing_) return;
    closing_ = true;
    if (claimed_) NotificationCenter::instance().post(PrimaryCity::ACTIVITYOVER);
    RemoveUI(false);
}

void FirstRewardLayer::keyBackClicked() { close(); }

void FirstRewardLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kMain:
        // Tested before the pay state because this class never changes firstPayState itself; it
        // could still be 1 after a successful claim.
        if (claimed_) break;
        if (userLocalData.firstPayState == 0) {
            // The recharge window is a child of this layer, which stays open beneath it and can
            // still receive payResult.
            if (RechargeLayer* recharge = RechargeLayer::create()) addChild(recharge, kRechargeZ);
        } else if (userLocalData.firstPayState == 1) {
            netDispatcher.GetPayAward();
        }
        break;
    case kClose: close(); break;
    default: break;
    }
}
