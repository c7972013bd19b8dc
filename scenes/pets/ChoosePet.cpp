/*
 * Shows the user's equipment as a vertical table and makes the tapped piece the one to be
 * strengthened. A tap goes through chooseRow, which moves petIndex, redraws the two rows
 * concerned, clears the item picked for the previous piece and hands the new one to the strengthen
 * screen through static members and globals. A successful strengthening sorts the list again while
 * the choice stays on the same piece. petIndex is an index into the sorted list_, so it has to be
 * checked or moved whenever the list is refilled.
 */
#include "scenes/pets/ChoosePet.h"

#include <algorithm>
#include <tuple>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "net/messages/PetItemNotifications.h"
#include "scenes/pets/ChooseProp.h"
#include "scenes/pets/ItemIcons.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/pets/StrengthenLayer.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;

// Static, so the chosen row outlives the layer; init checks it against the new list.
int ChoosePet::petIndex = 0;

namespace {
constexpr Size kTable(164, 760);
constexpr Size kRow(160, 150);
constexpr Vec2 kIconAt(30, 25);
constexpr float kLowest = 140, kLowestShown = 120, kHighest = 730;

struct Rank {
    int quality = 0;
    int level = 0;
};
// An item without a data row ranks as quality 0 and level 0.
Rank rankOf(const tagUserItem& item) {
    Rank r;
    if (const tagItemData* row = dataDispatcher.GetItems(item.itemId)) {
        r.quality = row->Quality;
        r.level = row->Level;
    }
    return r;
}
}  // namespace

// Worn pieces come first, then higher quality, level and plus level. At equal quality and level, a
// +3 piece precedes a +1 piece.
bool ChoosePet::EquipCompare(const tagUserItem& a, const tagUserItem& b) {
    const bool wornA = a.petUid != 0, wornB = b.petUid != 0;
    if (wornA != wornB) return wornA;
    const Rank ra = rankOf(a), rb = rankOf(b);
    // Negated values turn the ascending tuple comparison into a descending one, and 64 bits keep
    // the negation from overflowing. The id settles ties, so equal pieces don't swap places
    // between sorts.
    return std::make_tuple(-int64_t(ra.quality), -int64_t(ra.level), -int64_t(a.plusLevel), int64_t(a.id)) <
           std::make_tuple(-int64_t(rb.quality), -int64_t(rb.level), -int64_t(b.plusLevel), int64_t(b.id));
}

ChoosePet* ChoosePet::create() { return engine::createWith<ChoosePet>(); }

void ChoosePet::fillList() {
    list_ = userLocalData.GetUserEquip(1, false);
    std::sort(list_.begin(), list_.end(), EquipCompare);
}

bool ChoosePet::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(kWidth, kHeight));
    // Filled before the table exists, because reloadData asks for cells from list_.
    fillList();

    table_ = TableView::create(this, kTable);
    if (!table_) return false;
    table_->setDirection(ScrollDirection::Vertical);
    table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    table_->setPosition((kWidth - kTable.width) / 2, (kHeight - kTable.height) / 2);
    addChild(table_);
    table_->reloadData();

    // The remembered row may lie past the end of a list that has become shorter.
    if (petIndex > kMaxRememberedRow || petIndex < 0 || size_t(petIndex) >= list_.size()) petIndex = 0;
    showChosen();
    return true;
}

void ChoosePet::onEnter() {
    Layer::onEnter();
    NotificationCenter::instance().addObserver(this, PetItemNotification::kItemStrengthenResult,
                                               &ChoosePet::StrengthEquipResult);
}

void ChoosePet::onExit() {
    // Pairs with onEnter: strengthening results are handled only while the layer is on stage.
    NotificationCenter::instance().removeAllObservers(this);
    Layer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

TableViewCell* ChoosePet::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still holds the icon and worn mark of its former row.
    cell->removeAllChildren(true);
    if (idx >= list_.size()) return cell;
    const tagUserItem& item = list_[idx];
    ItemLayer* icon = itemicons::create(dataDispatcher.GetItems(item.itemId));
    if (!icon) return cell;
    icon->setPosition(kIconAt);
    // The highlight is decided when the cell is built, so a change of petIndex shows only after
    // the cells are updated.
    if (int(idx) == petIndex) icon->setSelected(true, ItemSelectedItem);
    cell->addChild(icon, 0, kIconTag);
    if (item.petUid != 0) {
        Sprite* worn = kit::picture(res::ui2_general_equiped_png);
        worn->setAnchorPoint(Vec2(0, 1));
        worn->setPosition(kIconAt.x - 4, kIconAt.y + icon->getContentSize().height);
        cell->addChild(worn, 1, kWornTag);
    }
    return cell;
}

// The old marker is replaced, not moved. Its negative order keeps it behind the table.
void ChoosePet::placeMarker(const Vec2& at) {
    if (marker_) marker_->removeFromParentAndCleanup(true);
    marker_ = Node::create();
    marker_->setPosition(at);
    if (ChooseProp* prop = ChooseProp::create()) marker_->addChild(prop);
    addChild(marker_, -1);
}

// Marks the chosen row and shows its equipment on the tab.
void ChoosePet::showChosen() {
    // The middle of the topmost row, used when there is no row to measure, as with an empty list.
    Vec2 at(kWidth / 2, kHeight - kRow.height / 2);
    if (table_ && size_t(petIndex) < list_.size() && table_->getContainer()) {
        const Vec2 corner = table_->offsetFromIndex(unsigned(petIndex));
        // Goes through world space because the container moves when the table scrolls; the result
        // is where the row's centre currently lies in this layer.
        const Vec2 world = table_->getContainer()->convertToWorldSpace(corner + Vec2(kRow.width / 2, kRow.height / 2));
        at = convertToNodeSpace(world);
    }
    placeMarker(at);
    // With an empty list only the marker is placed, and the shared selection stays as it was.
    if (size_t(petIndex) >= list_.size()) return;
    beSwallowedMaxStrengthenLevel = userLocalData.level;
    ChooseProp::showStrengthenInfo(list_[size_t(petIndex)].id);
    StrengthenLayer::mCurSelEquip = list_[size_t(petIndex)];
}

// Keeps a row inside the band the player sees.
void ChoosePet::keepInView(int row) {
    Node* container = table_ ? table_->getContainer() : nullptr;
    if (!container || row < 0 || size_t(row) >= list_.size()) return;
    // The row's middle is compared in world coordinates. At y 800 the shift is -70, which brings
    // it to 730; a row inside the band leaves the offset untouched.
    const Vec2 corner = table_->offsetFromIndex(unsigned(row));
    const float y = container->convertToWorldSpace(corner + Vec2(0, kRow.height / 2)).y;
    float shift = 0;
    if (y < kLowest) shift = kLowestShown - y;
    else if (y > kHighest) shift = kHighest - y;
    if (shift != 0) table_->setContentOffset(table_->getContentOffset() + Vec2(0, shift), false);
}

void ChoosePet::tableCellTouched(TableView*, TableViewCell* cell) {
    if (cell) chooseRow(cell->getIdx());
}

void ChoosePet::chooseRow(int row) {
    // While another table index is selected, a tap only empties the shared selection; petIndex and
    // the rows stay as they are.
    if (StrengthenEquipmentLayer::tableSelectIndex != 0) {
        StrengthenLayer::mCurSelEquip = tagUserItem();
        return;
    }
    if (row < 0 || size_t(row) >= list_.size() || !table_) return;
    const int old = petIndex;
    // Set before the updates below, since tableCellAtIndex reads it: the old row loses its
    // highlight and the new one gains it.
    petIndex = row;
    if (old >= 0 && size_t(old) < list_.size()) table_->updateCellAtIndex(unsigned(old));
    table_->updateCellAtIndex(unsigned(row));

    // Has to come before showChosen, which places the marker by the row's position after
    // scrolling.
    keepInView(row);

    // The item picked so far belonged to the previous piece, so its slot is emptied and its panel
    // removed before the new piece is shown.
    if (g_strengthenItem) {
        itemicons::showEmpty(g_strengthenItem);
        if (Node* parent = g_strengthenItem->getParent())
            if (Node* panel = parent->getChildByTag(StrengthenLayer::kPanelTag)) panel->removeFromParentAndCleanup(true);
        g_propInfoLayer = nullptr;
    }
    if (StrengthenLayer::btnSwallow) StrengthenLayer::btnSwallow->SetGray(true);
    canSellectCheck = false;
    if (StrengthenEquipmentLayer::strengthenLayer) StrengthenEquipmentLayer::strengthenLayer->ToSetTouchEnableByIndex(false, 0);
    showChosen();
}

void ChoosePet::StrengthEquipResult(const Payload& payload) {
    if (payload.asStatus(-1) != 0) return;
    // The id is kept before fillList reorders the list. If piece 7 moves from row 3 to row 1, the
    // loop below sets petIndex to 1.
    const int chosen = size_t(petIndex) < list_.size() ? list_[size_t(petIndex)].id : 0;
    fillList();
    // The strengthened piece may move in the order: the choice follows it.
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].id == chosen) petIndex = int(i);
    // If the piece is gone, the old row number stays in use unless it is now past the end.
    if (size_t(petIndex) >= list_.size()) petIndex = 0;
    if (!table_) return;
    // From the top (a longer list would push the rows kept in place down), the choice in sight.
    table_->reloadData();
    // Comes after reloadData, so that the row is measured in the rebuilt table.
    keepInView(petIndex);
}
