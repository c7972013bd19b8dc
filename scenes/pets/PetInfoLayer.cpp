/*
 * Runs the pet detail window: the pet list on the left, the figure with its equipment slots in the
 * middle, and a panel with the attributes or the unworn items on the right. The tie between them
 * is selected_: a row tap sets it, setPetInfo redraws figure and panel, and drags act on that pet.
 * A drag only sends a request; the wear and take-off notifications then refresh items, grid and
 * pet. The pointers in equips_ lead into userLocalData.vUserEquip, so cleanEquip must follow each
 * replacement of that vector.
 */
#include "scenes/pets/PetInfoLayer.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/NetNotifications.h"
#include "scenes/pets/AttributeContainer.h"
#include "scenes/pets/PartitionLayer.h"
#include "scenes/pets/PetArmor.h"
#include "scenes/pets/PetPictures.h"
#include "scenes/town/FunctionalGuide.h"
#include "ui/EquipBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/PopUpButton.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/LoadList.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;
using kit::LayoutRow;

namespace {

constexpr float kWindowW = 1280, kWindowH = 960;
constexpr int kLevelTooLowText = 135, kOpensAtText = 15030;
constexpr float kArmorX = 194;
constexpr Size kListView(164, 760);
constexpr Size kEquipCell(140, 140);
constexpr Size kEquipView(540, 728);
constexpr int kGridDimmed = 80;

// The static part, in the 1280 by 960 window.
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_general_GBg_png, {0, 0}).from(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {15, 100}, {159, 820}).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {765, 34}, {490, 820}).anchor(0, 0),
    LayoutRow::button(res::ui2_general_btnClose_png, {kWindowW + 10, kWindowH + 10}, PetInfoLayer::kCloseTag).anchor(1, 1).z(20),
};
// The close button is the fourth entry of kRows; a row inserted before it has to move this index.
enum Row { kCloseRow = 3 };

// The equipment screens' pictures, loaded together while the window is open.
const res::Path* const kPictures[] = {
    &res::ui2_general_GBg_png,          &res::ui2_general_GContentBg_png,    &res::ui2_general_btnClose_png,
    &res::ui2_general_GBtnTurnPage_png, &res::ui2_PetInfo_pageBtnBg_png,     &res::ui2_PetInfo_partitionTop_png,
    &res::ui2_PetInfo_partitionMiddle_png, &res::ui2_PetInfo_partitionBottom_png, &res::ui2_PetInfo_basePlate_png,
    &res::ui2_PetInfo_gridMask_png,     &res::ui2_PetInfo_info_png,          &res::ui2_PetInfo_infoBack_png,
    &res::ui2_PetInfo_split_png,        &res::ui2_general_tabUnselected_png, &res::ui2_character_chrPetAttribute_png,
    &res::ui2_character_chrEquip_png,   &res::ui2_character_chrPSEquipToPet_png, &res::ui2_general_GNamePlate_png,
    &res::ui2_character_fight_png,      &res::ui2_general_GCutoff_png,
};

// A picture of an item's icon from the icon sheets; the empty frame when it is not there.
Sprite* iconSprite(const std::string& icon) {
    // The sheet's name is derived from the icon name, and the frame name from both. The cache is
    // asked before a sprite is made, so an icon that is not loaded ends in the fallback picture.
    const std::string frame = ItemLayer::getIconName(ItemLayer::getTextureName(icon), icon);
    if (SpriteFrameCache::instance().spriteFrameByName(frame))
        if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    return kit::picture(res::ui2_general_frameProp_png);
}

Rect worldBox(const Node* n) {
    // Two opposite corners are converted and then put in order, since a negative scale on the way
    // could swap them. Width and height therefore never come out negative, which the overlap test
    // needs.
    const Rect local(0, 0, n->getContentSize().width, n->getContentSize().height);
    const Vec2 a = n->convertToWorldSpace(local.origin);
    const Vec2 b = n->convertToWorldSpace(Vec2(local.maxX(), local.maxY()));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// A text without its last character (the line end after the last attribute); empty stays empty.
std::string withoutLast(std::string text) {
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace

PetInfoLayer* PetInfoLayer::create() { return engine::createWith<PetInfoLayer>(); }

bool PetInfoLayer::init() {
    selected_ = -1;
    gridDragging_ = wearRequested_ = offRequested_ = equipTabActive_ = false;
    // Runs before buildTabs, which works out the number of grid rows from equips_.
    cleanEquip();
    // The icon sheets have to be in place before cells or drag pictures are made, because icons
    // are looked up in the frame cache by name.
    petpics::ensureIconSheets();
    loadRes();
    if (!userLocalData.vUserPet.empty()) selected_ = 0;

    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    setContentSize(Director::instance().getWinSize());
    setKeypadEnabled(true);
    // Sorts the user's own pet list, not a copy. It comes before the list view is built, since row
    // indices and selected_ are positions in this vector; index 0 now means the first pet by
    // PetCompare.
    std::stable_sort(userLocalData.vUserPet.begin(), userLocalData.vUserPet.end(), PetCompare);

    buildLayout();
    buildTabs();

    armor_ = PetArmor::create();
    if (!armor_) return false;
    armor_->setPosition(kArmorX, 0);
    window_->addChild(armor_, 5, kArmorTag);
    // Possible only now: setPetInfo returns at once without armor_, and the attribute panel it
    // also fills was made by buildTabs.
    if (selected_ >= 0) setPetInfo(0);

    // The slash stands right before '0' in ASCII, so a digit strip that starts with it covers both
    // the count and the separator.
    if (CharMapLabel* count = CharMapLabel::create(FormatText("%d/50", static_cast<int>(userLocalData.vUserPet.size())),
                                                   res::ui2_character_digits1_png, 20, 36, '/')) {
        count->setAnchorPoint(Vec2(0.5f, 0.5f));
        count->setPosition(100, 34);
        window_->addChild(count, 6, kCountTag);
    }
    // The window opens on the attributes, so the slots start hidden; SelectCardChange shows them
    // together with the equipment tab.
    armor_->ShowEquips(false);
    setTouchEnabled(true);
    reloadGridData();
    return true;
}

void PetInfoLayer::buildLayout() {
    const Size win = getContentSize();
    kit::addShade(this, -1);

    window_ = Node::create();
    window_->setContentSize(Size(kWindowW, kWindowH));
    window_->setAnchorPoint(Vec2(0.5f, 0.5f));
    window_->setPosition(win.width / 2, win.height / 2);
    addChild(window_, 0);
    const std::vector<Node*> nodes = kit::buildLayout(window_, kRows, this);
    close_ = nodes[kCloseRow];

    list_ = TableView::create(this, kListView);
    if (list_) {
        list_->setDirection(ScrollDirection::Vertical);
        list_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
        list_->setTableDelegate(this);
        list_->setPosition(21, 120);
        window_->addChild(list_, 4);
        list_->reloadData();
    }
    // Both arrows share one picture, and the down arrow is the same one turned by 180 degrees.
    // They start hidden and disabled, and scrollViewDidScroll changes only their visibility.
    const std::pair<StretchButton**, int> arrows[] = {{&up_, kUpArrowTag}, {&down_, kDownArrowTag}};
    for (const auto& [button, tag] : arrows) {
        StretchButton* b = StretchButton::create();
        if (!b) continue;
        b->initWithBackground(res::ui2_PetInfo_pageBtnBg_png, res::ui2_PetInfo_pageBtnBg_png, tag);
        b->AddBackgroundCenter(kit::picture(res::ui2_general_GBtnTurnPage_png));
        b->SetDelegate(this);
        if (tag == kDownArrowTag) b->setRotation(180);
        b->setPosition(94.5f, tag == kUpArrowTag ? 905 : 112);
        b->setVisible(false);
        b->SetEnabled(false);
        window_->addChild(b, 8, tag);
        *button = b;
    }
    // The values are centre lines, so half the width is taken off: a partition 20 wide at 188 is
    // placed at 178.
    for (float x : {188.0f, 738.0f}) {
        if (PartitionLayer* p = PartitionLayer::Create(kWindowH)) {
            p->setPosition(x - p->getContentSize().width / 2, 0);
            window_->addChild(p, 3);
        }
    }
}

void PetInfoLayer::buildTabs() {
    tabs_ = TableControl::create();
    if (!tabs_ || !tabs_->initWithBackground(8, 8, -30, Size(500, 840), res::ui2_general_GColorBg_png,
                                              {{res::ui2_general_tabUnselected_png, res::ui_tabSelected_png},
                                               {res::ui2_general_tabUnselected_png, res::ui_tabSelected_png}})) {
        // Without the control the window still opens. attributes_ and grid_ are then never
        // created, which is why later code tests them before use.
        tabs_ = nullptr;
        return;
    }
    tabs_->setAnchorPoint(Vec2(0, 0));
    tabs_->setPosition(759, 20);
    window_->addChild(tabs_, 6, kTabsTag);
    const res::Path* captions[2] = {&res::ui2_character_chrPetAttribute_png, &res::ui2_character_chrEquip_png};
    for (size_t i = 0; i < tabs_->cards().size() && i < 2; ++i) {
        Node* card = tabs_->cards()[i].card;
        Sprite* caption = kit::picture(*captions[i]);
        caption->setPosition(card->getContentSize().width / 2, card->getContentSize().height / 2);
        card->addChild(caption, 5);
    }

    // Tab 0: the attribute panel on its frame.
    LayerColor* attributeTab = LayerColor::create(Color4B(0, 0, 0, 0), 500, 800);
    // A dark inset: the panel's texts are white.
    Node* frame = kit::nineSlice(res::ui2_general_frameChrPopup_png, Size(450, 790));
    frame->setAnchorPoint(Vec2(0, 0));
    frame->setPosition(20, 20);
    attributeTab->addChild(frame, 0);
    attributes_ = AttributeContainer::Create();
    if (attributes_) {
        attributes_->setPosition(30, 30);
        attributeTab->addChild(attributes_, 1, kAttributePanelTag);
    }
    tabs_->SetContent(kAttributeTab, attributeTab);

    // Tab 1: the unworn equipment.
    LayerColor* equipTab = LayerColor::create(Color4B(0, 0, 0, 0), 500, 840);
    grid_ = GridView::create();
    if (grid_) {
        // Rounds up, so that a partly filled row counts as a row. With three columns, for example,
        // seven cells give (7 + 2) / 3 = 3.
        const int rows = (static_cast<int>(equips_.size()) + kEquipColumns - 1) / kEquipColumns;
        grid_->SetGrid(Size(kEquipColumns, rows), 5, kEquipCell, kEquipView, ScrollDirection::Vertical);
        grid_->SetDelegate(this);
        // Stays off until SelectCardChange brings up the equipment tab; otherwise the hidden grid
        // could take touches.
        grid_->SetEnabled(false);
        grid_->SetIsDrag(true);
        grid_->setAnchorPoint(Vec2(0, 0));
        grid_->setPosition(30, 90);
        equipTab->addChild(grid_, 1);
    }
    Sprite* mask = kit::picture(res::ui2_PetInfo_gridMask_png);
    mask->setAnchorPoint(Vec2(0, 0));
    // Written as an offset from the grid's position of 30, 90: 4 to the left and 50 below. Moving
    // the grid means changing both places.
    mask->setPosition(-4 + 30, -50 + 90);
    equipTab->addChild(mask, 2);
    Sprite* caption = kit::picture(res::ui2_character_chrPSEquipToPet_png);
    caption->setPosition(mask->getContentSize().width / 2, mask->getContentSize().height / 2);
    mask->addChild(caption, 1);
    tabs_->SetContent(kEquipTab, equipTab);
    tabs_->SetDelegate(this);
    // A card disabled here answers a touch through TouchDisabledCard, which names the level
    // needed.
    tabs_->SetTableCardEnabled(kEquipTab, dataDispatcher.isOpen(static_cast<OpenLevel>(kEquipOpenFeature), userLocalData.level));
}

void PetInfoLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    observe(true);
    ShowUI(true);
}

void PetInfoLayer::onExit() {
    TouchDispatcherLayer::onExit();
    // The window's own pictures are given up before the sweep below, so that the sweep can take
    // them along.
    removeRes();
    observe(false);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Switching off removes every observer registered for this layer, whatever added it, so nothing
// calls into it after it has left the stage.
void PetInfoLayer::observe(bool on) {
    NotificationCenter& nc = NotificationCenter::instance();
    if (!on) {
        nc.removeAllObservers(this);
        return;
    }
    nc.addObserver(this, kWearNotification, [this](const Payload& p) { NotificationUserItemWear(static_cast<int>(p.asInteger())); });
    nc.addObserver(this, kOffNotification, [this](const Payload& p) { NotificationUserItemOff(static_cast<int>(p.asInteger())); });
    // The server answers a wear or take-off only when it did it: at the end of an answer
    // without one, the enlarged slot goes back.
    nc.addObserver(this, NetNotification::kCanTouch, [this](const Payload&) {
        // The wear and take-off handlers clear these flags, so one still set here means the
        // request was not carried out. Without a pending request the answer belongs to something
        // else.
        if (!wearRequested_ && !offRequested_) return;
        wearRequested_ = offRequested_ = false;
        if (armor_) armor_->resetEquip(false);
    });
}

// Everything is registered under one key, so removeRes can release the whole set with a single
// call.
void PetInfoLayer::loadRes() {
    LoadList list;
    for (const res::Path* p : kPictures) list.AddImage(*p);
    list.AddFrameImage(res::effect_selectedEffect_petSelectedEffect0_png, res::effect_selectedEffect_petSelectedEffect0_plist);
    TextureManager2::SharedTextureManager()->addLoadListSyn(kLoadKey, kLoadKey, list);
}

void PetInfoLayer::removeRes() { TextureManager2::SharedTextureManager()->removeUiByKey(kLoadKey); }

void PetInfoLayer::keyBackClicked() { StrectButtonTouchEnded(kCloseTag, nullptr); }

void PetInfoLayer::StrectButtonTouchEnded(int tag, Node*) {
    // closing_ lets only the first close through, whether it comes from the button or the back
    // key.
    if (tag != kCloseTag || closing_) return;   // the arrows only show that there is more
    closing_ = true;
    RemoveUI(true);
}

// Null when nothing is selected or the index lies past the end of the list. The pointer leads into
// the vector, so fetch it anew for each action instead of keeping it across changes.
tagUserPet* PetInfoLayer::selectedPet() {
    if (selected_ < 0 || selected_ >= static_cast<int>(userLocalData.vUserPet.size())) return nullptr;
    return &userLocalData.vUserPet[selected_];
}

// ---------------------------------------------------------------- the pet list

Size PetInfoLayer::tableCellSizeForIndex(TableView*, unsigned idx) { return idx == 0 ? Size(154, 150) : Size(154, 168); }

unsigned PetInfoLayer::numberOfCellsInTableView(TableView*) { return static_cast<unsigned>(userLocalData.vUserPet.size()); }

TableViewCell* PetInfoLayer::tableCellAtIndex(TableView* table, unsigned idx) {
    // A recycled cell still carries the icon of its former row, so it is emptied before the new
    // one goes in.
    TableViewCell* cell = table->dequeueCell();
    if (cell) cell->removeAllChildren();
    else cell = TableViewCell::create();
    if (idx >= userLocalData.vUserPet.size()) return cell;
    const tagUserPet& pet = userLocalData.vUserPet[idx];
    const tagPetData* row = dataDispatcher.GetPetData(pet.petId);
    const tagModelData* model = row ? dataDispatcher.GetModelData(row->ModelID) : nullptr;
    // Missing table data does not stop the row: without a model the icon name is empty, and
    // without a pet row the border is 1.
    ItemLayer* icon = ItemLayer::Create(model ? model->icon : std::string(), ItemTypeQualityBorder, ItemBackgroundNormal,
                                        static_cast<ITEMBORDERTYPE>(row ? row->GrowUpType : 1));
    if (icon) {
        icon->setPosition(6, 0);
        // The mark is set from selected_ each time a cell is filled, so a row that scrolls out and
        // returns shows it again.
        if (static_cast<int>(idx) == selected_) icon->setSelected(true, ItemSelectedItem);
        cell->addChild(icon, 0, kPetIconTag);
    }
    return cell;
}

void PetInfoLayer::tableCellTouched(TableView* table, TableViewCell* cell) {
    if (!cell) return;
    const int index = cell->getIdx();
    if (index < 0 || index >= static_cast<int>(userLocalData.vUserPet.size())) return;
    // The earlier row may have no cell at the moment. Nothing needs clearing then, because
    // tableCellAtIndex draws it unmarked when it comes back.
    if (selected_ >= 0 && selected_ != index) {
        if (TableViewCell* old = table->cellAtIndex(static_cast<unsigned>(selected_)))
            if (auto* icon = dynamic_cast<ItemLayer*>(old->getChildByTag(kPetIconTag))) icon->setSelected(false, ItemSelectedItem);
    }
    if (auto* icon = dynamic_cast<ItemLayer*>(cell->getChildByTag(kPetIconTag))) icon->setSelected(true, ItemSelectedItem);
    selected_ = index;
    // Brings a row near an edge into full view by shifting the list. At y = 90 the offset grows by
    // 120 - 90 = 30 and the row moves up to 120; at y = 800 it changes by 730 - 800 = -70 and the
    // row moves down to 730.
    const float y = cell->convertToWorldSpace(Vec2()).y;
    Vec2 offset = table->getContentOffset();
    if (y < 140) table->setContentOffset(Vec2(offset.x, offset.y + 120 - y), false);
    else if (y > 730) table->setContentOffset(Vec2(offset.x, offset.y + 730 - y), false);
    setPetInfo(index);
}

void PetInfoLayer::scrollViewDidScroll(ScrollView* view) {
    // The layer is the delegate for the pet list, and scrolling of another view must not touch the
    // arrows.
    if (!view || view != list_) return;
    const float y = view->getContentOffset().y;
    // The offset rises from its minimum at the top of the list to 0 at the bottom. With a minimum
    // of -500, an offset of -500 shows only the down arrow, -200 both, and 0 only the up arrow.
    if (down_) down_->setVisible(y < 0);
    if (up_) up_->setVisible(y > view->minContainerOffset().y);
}

// ---------------------------------------------------------------- the tabs

void PetInfoLayer::SelectCardChange(int card, Node*) {
    if (card == kEquipTab) {
        if (grid_) grid_->SetEnabled(true);
        if (armor_) armor_->ShowEquips(true);
        // touchBegan reads this flag, so items can be dragged off their slots only while the
        // equipment tab is up.
        equipTabActive_ = true;
        FunctionalGuide::FunctionGuideDrive();
    } else if (card == kAttributeTab) {
        if (attributes_) attributes_->setTouchEnabled(true);
        if (armor_) armor_->ShowEquips(false);
        equipTabActive_ = false;
    }
}

void PetInfoLayer::UnselectCardChange(int card, Node*) {
    // The content being left stops taking touches; its counterpart in SelectCardChange turns them
    // on again.
    if (card == kEquipTab && grid_) grid_->SetEnabled(false);
    if (card == kAttributeTab && attributes_) attributes_->setTouchEnabled(false);
}

void PetInfoLayer::TouchDisabledCard(int card) {
    if (card != kEquipTab) return;
    const tagOpenLevelData* open = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(kEquipOpenFeature));
    ShowWarning(this, FormatText(dataDispatcher.GetStringData(kOpensAtText), open ? open->Level : 0), 50, kit::kFont1, 45,
                Vec2(getContentSize().width / 2, getContentSize().height / 2), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

// ---------------------------------------------------------------- the pet

void PetInfoLayer::setPetInfo(int index) {
    // Fills the figure and the panel for one pet but leaves selected_ alone, so a caller that
    // changes the choice sets it itself. It also serves as the refresh after a wear or take-off.
    if (index < 0 || index >= static_cast<int>(userLocalData.vUserPet.size()) || !armor_) return;
    const tagUserPet& pet = userLocalData.vUserPet[index];
    const tagPetData* row = dataDispatcher.GetPetData(pet.petId);
    if (!row) return;   // a pet the tables do not know keeps the figure as it was
    const tagModelData* model = dataDispatcher.GetModelData(row->ModelID);
    // Worked out once and handed to both layers of the panel, so they show the same sums.
    const tagBattlePetAttribute block = petAttributes(pet);

    armor_->setQuality(row->GrowUpType);
    armor_->setFight(userLocalData.IsInWarSeat(pet.id));
    armor_->setName(row->Name);
    armor_->setStar(pet.star);
    armor_->setPercent(experiencePercent(pet));
    armor_->setLevel(pet.level);
    armor_->setEquip(pet.id);
    if (model) armor_->setExtSprite("pet/", model->donghuawenjian, model->zhanlidian);
    if (attributes_) {
        attributes_->setLayer1Info(*row, block, pet.star, pet);
        attributes_->setLayer2Info(*row, block, pet);
    }
}

// Refetches and sorts the user's equipment, then lists the items no pet wears. It relies on
// sortEquip putting those first, because simply the leading unworn_ entries are taken.
void PetInfoLayer::cleanEquip() {
    userLocalData.vUserEquip = userLocalData.GetUserEquip(1, false);
    userLocalData.sortEquip();
    // The count comes from a separate call, so it is capped at the list's size to keep the loop
    // below inside the vector.
    unworn_ = std::min<int>(userLocalData.GetNoPetEquipCount(), static_cast<int>(userLocalData.vUserEquip.size()));
    equips_.clear();
    // These pointers become stale as soon as vUserEquip is assigned again. The nulls added
    // afterwards fill the grid up to its minimum of cells, so an index from unworn_ on stands for
    // an empty place.
    for (int i = 0; i < unworn_; ++i) equips_.push_back(&userLocalData.vUserEquip[i]);
    while (static_cast<int>(equips_.size()) < kMinEquipCells) equips_.push_back(nullptr);
}

void PetInfoLayer::reloadGridData() {
    if (!grid_) return;
    // The rows follow the list, so an item past the rows the window was built with stays reachable.
    const int rows = (static_cast<int>(equips_.size()) + kEquipColumns - 1) / kEquipColumns;
    // The new size is set before the reload, so that the reload already works with the current
    // number of rows. Call this after cleanEquip, which settles that number.
    grid_->ResizeGrid(Size(kEquipColumns, rows));
    grid_->ReloadData();
}

void PetInfoLayer::showEquipTips(tagUserItem* item) {
    EquipBaseTips* tip = EquipBaseTips::CreateWidthEquip(item);
    if (!tip) return;
    tip->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Makes the anchor set above count, so the tip is centred on the window and not placed by its
    // corner.
    tip->ignoreAnchorPointForPosition(false);
    tip->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(tip, 300);
}

// ---------------------------------------------------------------- the equipment grid

void PetInfoLayer::ActiveAtIndex(void*, Layer* cell, int index) {
    if (!cell || index < 0) return;
    tagUserItem* item = index < static_cast<int>(equips_.size()) ? equips_[index] : nullptr;
    const tagItemData* row = item ? dataDispatcher.GetItems(item->itemId) : nullptr;
    ItemLayer* icon = nullptr;
    // An item whose table row is missing is drawn as an empty place, just like the padding.
    if (item && row && index < unworn_) {
        icon = ItemLayer::Create(row->Icon, ItemBackgroundNormal, ItemBorder1);
        if (icon) {
            if (item->plusLevel != 0) icon->setLevel(item->plusLevel);
            icon->setQuality(static_cast<QualityType>(row->Quality));
            icon->setAttribute(row->ElementType);
        }
    } else {
        // An empty place: the frame alone.
        Node* frame = nullptr;
        // The frame from the icon sheet is preferred; the single picture stands in when the sheet
        // does not have it.
        if (SpriteFrameCache::instance().spriteFrameByName(res::frame_itemIcon10frameProp1_png))
            frame = Sprite::createWithSpriteFrameName(res::frame_itemIcon10frameProp1_png);
        if (!frame) frame = kit::picture(res::ui2_general_frameProp_png);
        frame->setAnchorPoint(Vec2(0, 0));
        cell->addChild(frame, 0, index);
        return;
    }
    if (!icon) return;
    icon->setPosition(0, 0);
    // The tag is the cell's index, by which DragAtIndex finds the icon again to dim it.
    cell->addChild(icon, 0, index);
}

void PetInfoLayer::TouchAtIndex(void*, Layer*, int index) {
    // Padding places lie at or past unworn_, so touching them opens no tip.
    if (index < 0 || index >= unworn_ || index >= static_cast<int>(equips_.size())) return;
    showEquipTips(equips_[index]);
}

void PetInfoLayer::DragAtIndex(void*, Layer* cell, int index) {
    // Set before the checks, so even a drag from an empty place ends in endGridDrag, and no slot
    // drag can begin meanwhile.
    gridDragging_ = true;
    if (index < 0 || index >= unworn_ || !equips_[index] || !cell) return;
    tagUserItem* item = equips_[index];
    const tagItemData* row = dataDispatcher.GetItems(item->itemId);
    if (!row) return;
    dropFloating();
    floating_ = iconSprite(row->Icon);
    // The tag carries the item's uid to endGridDrag. An index would not do, since a reply can
    // rebuild equips_ while the finger is still down.
    floating_->setTag(item->id);
    addChild(floating_, 1);
    // Starts over the middle of the cell, converted through world space into this layer;
    // touchMoved then keeps it under the finger.
    floating_->setPosition(convertToNodeSpace(cell->convertToWorldSpace(Vec2(kEquipCell.width / 2, kEquipCell.height / 2))));
    gridSource_ = dynamic_cast<ItemLayer*>(cell->getChildByTag(index));
    if (gridSource_) gridSource_->setAllOpacity(kGridDimmed);
    // Enlarges the slot the item belongs to as a hint where it goes. Seats count from 1, and
    // resetEquip ends the enlargement.
    if (row->Seat >= 1 && armor_) armor_->equipScale(1.1f, row->Seat);
}

// ---------------------------------------------------------------- touches: wearing and taking off

bool PetInfoLayer::touchBegan(Touch* touch) {
    slotDragItem_ = 0;
    tagUserPet* pet = selectedPet();
    // A slot drag needs the equipment tab, a selected pet and no grid drag in progress. The touch
    // is claimed in any case, so that its moves and its end still arrive for a grid drag.
    if (!equipTabActive_ || !pet || !armor_ || gridDragging_) return true;
    const int slot = armor_->ContainPoint(touch->getLocation());
    if (slot == 0) return true;
    std::map<int, tagUserItem> items;
    // Looks for the worn item whose seat is the touched slot. An empty slot matches none, so no
    // picture appears and slotDragItem_ stays 0.
    for (const auto& [uid, row] : userLocalData.GetPetEquip(pet->id, items)) {
        if (row.Seat != slot) continue;
        armor_->equipScale(1.1f, slot);
        dropFloating();
        floating_ = iconSprite(row.Icon);
        floating_->setTag(uid);
        floating_->setPosition(convertToNodeSpace(touch->getLocation()));
        addChild(floating_, 1);
        slotDragItem_ = uid;
        break;
    }
    return true;
}

void PetInfoLayer::touchMoved(Touch* touch) {
    if (floating_) floating_->setPosition(convertToNodeSpace(touch->getLocation()));
}

void PetInfoLayer::touchEnded(Touch* touch) {
    // A grid drag takes precedence; slotDragItem_ is nonzero only while an item taken from a slot
    // is being dragged.
    if (gridDragging_) endGridDrag(touch);
    else if (slotDragItem_ != 0) endSlotDrag(touch);
}

// The picture's whole box counts, not the finger: an overlap with the figure is enough for a hit.
bool PetInfoLayer::floatingHitsFigure() const { return floating_ && armor_ && worldBox(floating_).intersects(worldBox(armor_)); }

// Removing the sprite ends its life, so the pointer is cleared with it; with nothing floating the
// call does nothing.
void PetInfoLayer::dropFloating() {
    if (floating_) floating_->removeFromParentAndCleanup(true);
    floating_ = nullptr;
}

void PetInfoLayer::endGridDrag(Touch*) {
    gridDragging_ = false;
    bool sent = false;
    tagUserPet* pet = selectedPet();
    if (floating_ && pet && floatingHitsFigure()) {
        tagUserItem* item = userLocalData.GetUserItemById(floating_->getTag());
        const tagItemData* row = item ? dataDispatcher.GetItems(item->itemId) : nullptr;
        // Checked before anything is sent, so an item above the pet's level leads to a warning and
        // not to a request.
        if (row && pet->level < row->UseLeve) {
            SShowWarning(armor_, dataDispatcher.GetStringData(kLevelTooLowText), 50, kit::kFont1, 35,
                         Vec2(armor_->getContentSize().width / 2, 200), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        } else if (row) {
            // Raised before the call, so that an answer arriving during it already finds the flag;
            // if nothing was sent it is lowered again.
            wearRequested_ = true;
            sent = netDispatcher.UserItemWear(item->id, pet->id) == 1;
            if (!sent) wearRequested_ = false;
        }
    }
    // The source icon regains full opacity whatever the outcome. It belongs to a grid cell that a
    // reload may replace, so the pointer is not kept past the drag.
    if (gridSource_) gridSource_->setAllOpacity(255);
    gridSource_ = nullptr;
    // After a sent request the slot stays enlarged until the answer, when the wear handler or the
    // observer for the end of an answer resets it.
    if (!sent && armor_) armor_->resetEquip(false);
    dropFloating();
}

void PetInfoLayer::endSlotDrag(Touch*) {
    const int uid = slotDragItem_;
    slotDragItem_ = 0;
    bool sent = false;
    // Letting go over the figure, which includes a plain tap on the slot, shows the item's tip.
    // Letting go elsewhere asks for the item to be taken off.
    if (floatingHitsFigure()) {
        showEquipTips(userLocalData.GetUserItemById(uid));
    } else {
        offRequested_ = true;
        sent = netDispatcher.UserItemOff(uid) == 1;
        if (!sent) offRequested_ = false;
    }
    if (!sent && armor_) armor_->resetEquip(false);
    dropFloating();
}

// ---------------------------------------------------------------- replies

void PetInfoLayer::showAttributeToast(const std::string& text) {
    if (!armor_) return;
    Label* label = Label::create(text, kit::kFont1, 40, Size(500, 0), TextHAlignment::Center, TextVAlignment::Center);
    if (!label) return;
    // A height of 0 lets the label grow with its lines; a text lower than 60 gets a fixed box of
    // 60.
    if (label->getContentSize().height < 60) label->setDimensions(Size(500, 60));
    ShowWarning_MultiLine(armor_, label, 200, Vec2(armor_->getContentSize().width / 2, 400), Vec2(0.5f, 0.5f));
}

void PetInfoLayer::NotificationUserItemOff(int itemUid) {
    // Replaces the vector equips_ points into, so equips_ must not be used again until cleanEquip
    // has run further down.
    userLocalData.vUserEquip = userLocalData.GetUserEquip(1, false);
    userLocalData.sortEquip();
    const tagUserItem* item = userLocalData.GetUserItemById(itemUid);
    const tagItemData* row = item ? dataDispatcher.GetItems(item->itemId) : nullptr;
    // Toast and slot are handled only for rows of Type 1; the refresh at the end runs for whatever
    // item was reported.
    if (item && row && row->Type == 1 && armor_) {
        removed_.clear();
        GetArmorAttribute(removed_, *item);
        if (offRequested_) {
            // The player's own take-off: the lost attributes are shown, then forgotten. An
            // unasked take-off (a wear replacing the item) keeps them for the wear's toast.
            const std::string text = withoutLast(getAttributeString(removed_, false));
            removed_.clear();
            armor_->resetEquip(false);
            showAttributeToast(text);
        }
        armor_->clearEquip(row->Seat);
        // Tells the observer for the end of the answer that the request was fulfilled, so it
        // leaves the slot alone.
        offRequested_ = false;
    }
    cleanEquip();
    reloadGridData();
    // The attribute sums include worn items, so the selected pet is worked out again after the
    // change.
    if (selected_ >= 0) setPetInfo(selected_);
}

void PetInfoLayer::NotificationUserItemWear(int itemUid) {
    userLocalData.vUserEquip = userLocalData.GetUserEquip(1, false);
    userLocalData.sortEquip();
    const tagUserItem* item = userLocalData.GetUserItemById(itemUid);
    const tagItemData* row = item ? dataDispatcher.GetItems(item->itemId) : nullptr;
    if (item && row && row->Type == 1 && armor_) {
        added_.clear();
        GetArmorAttribute(added_, *item);
        // Gains come first, then what the replaced item took away, left in removed_ by the
        // take-off before. Two gains and one loss make three lines; only the final line break is
        // cut.
        const std::string text = withoutLast(getAttributeString(added_, true) + getAttributeString(removed_, false));
        added_.clear();
        // Emptied after use, or the next wear into a free slot would list these losses again.
        removed_.clear();
        armor_->resetEquip(true);
        showAttributeToast(text);
        // Puts the new item's icon, quality and strengthen level in its slot; setPetInfo below
        // then brings the sums into line.
        armor_->setEquip(row->Seat, row->Icon, row->Quality, item->plusLevel);
        wearRequested_ = false;
    }
    cleanEquip();
    reloadGridData();
    if (selected_ >= 0) setPetInfo(selected_);
}
