/*
 * Shows the player's pets as a scrolling column and passes the chosen one on to the rest of the
 * tab. order_ holds the sorted pet ids, and each row looks its pet up by id when its cell is
 * built, so sorting must come before the table reads its rows. Entering, reloading and tapping all
 * lead to highlight and then choose, which stores the pet's id in PFData and posts two
 * notifications. A derived column can replace choose, serial and sortsPerRow to serve another tab.
 */
#include "scenes/pets/PetChooseRegion.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "scenes/pets/PFData.h"
#include "scenes/pets/PetFigures.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

constexpr Size PetChooseRegion::kSize(150, 750);
constexpr Size PetChooseRegion::kTableSize(164, 760);
constexpr Size PetChooseRegion::kRowSize(160, 150);

namespace {
constexpr float kBandLow = 140, kBandHigh = 730, kScrollLow = 120;
}

PetChooseRegion* PetChooseRegion::create() { return engine::createWith<PetChooseRegion>(); }

// A pet without a data record counts as grade 0. Pets equal in seat, level and grade compare false
// both ways, as the sort requires, and the stable sort keeps them in the order of the player's
// list.
bool PetChooseRegion::PetCompare(const tagUserPet& a, const tagUserPet& b) {
    const bool sa = userLocalData.IsInWarSeat(a.id), sb = userLocalData.IsInWarSeat(b.id);
    if (sa != sb) return sa;
    if (a.level != b.level) return a.level > b.level;
    const tagPetData* ra = dataDispatcher.GetPetData(a.petId);
    const tagPetData* rb = dataDispatcher.GetPetData(b.petId);
    return (ra ? ra->GrowUpType : 0) > (rb ? rb->GrowUpType : 0);
}

bool PetChooseRegion::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(kSize);
    // Comes before reloadData, because the table takes its row count from order_.
    sortPets();
    table_ = TableView::create(this, kTableSize);
    if (!table_) return false;
    table_->setDirection(ScrollDirection::Vertical);
    table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    table_->setPosition(Vec2((kSize.width - kTableSize.width) / 2, (kSize.height - kTableSize.height) / 2));
    addChild(table_);
    table_->reloadData();
    return true;
}

void PetChooseRegion::onEnter() {
    Layer::onEnter();
    chooseRemembered();
}

void PetChooseRegion::sortPets() {
    std::vector<tagUserPet> pets = userLocalData.vUserPet;
    std::stable_sort(pets.begin(), pets.end(), PetCompare);
    order_.clear();
    for (const tagUserPet& p : pets) order_.push_back(p.id);
}

void PetChooseRegion::reload() {
    // Read before sorting, while chosen_ still matches the old order. If pet 7 was in row 3 and
    // now sorts into row 1, row 1 gets chosen.
    const int before = petAt(chosen_);
    sortPets();
    if (table_) table_->reloadData(true);
    // The pet that was chosen stays chosen in its new row while it still exists.
    const auto it = std::find(order_.begin(), order_.end(), before);
    if (before != 0 && it != order_.end()) {
        const int row = static_cast<int>(it - order_.begin());
        highlight(row);
        choose(row, false);
        return;
    }
    chooseRemembered();
}

int PetChooseRegion::petAt(int row) const {
    return row >= 0 && row < static_cast<int>(order_.size()) ? order_[row] : 0;
}

// Falls back to the first row when the remembered one is out of range or the table holds no cell
// for it. An empty column chooses nothing and posts nothing.
void PetChooseRegion::chooseRemembered() {
    if (order_.empty()) return;
    int row = serial();
    if (row < 0 || row >= rowCount() || !table_ || !table_->cellAtIndex(static_cast<unsigned>(row))) row = 0;
    highlight(row);
    choose(row, false);
}

TableViewCell* PetChooseRegion::tableCellAtIndex(TableView* table, unsigned idx) {
    if (sortsPerRow()) sortPets();
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still carries the icon and mark of its former row.
    cell->removeAllChildren();
    const tagUserPet* pet = userLocalData.GetUserPetById(petAt(static_cast<int>(idx)));
    const tagPetData* row = pet ? dataDispatcher.GetPetData(pet->petId) : nullptr;
    Sprite* icon = petfig::iconWithFrame(row);
    icon->setPosition(kRowSize.width / 2, kRowSize.height / 2);
    cell->addChild(icon, 1, kFrameTag);
    Sprite* mark = kit::picture(res::ui2_general_GFrameChosen_png);
    mark->setPosition(kRowSize.width / 2, kRowSize.height / 2);
    // highlight only reaches cells that exist at that moment, so a row built later takes its mark
    // from chosen_.
    mark->setVisible(static_cast<int>(idx) == chosen_);
    cell->addChild(mark, 2, kHighlightTag);
    return cell;
}

void PetChooseRegion::highlight(int row) {
    chosen_ = row;
    if (!table_) return;
    for (int i = 0; i < rowCount(); ++i)
        if (TableViewCell* cell = table_->cellAtIndex(static_cast<unsigned>(i)))
            if (Node* mark = cell->getChildByTag(kHighlightTag)) mark->setVisible(i == row);
}

// y is the row's height within the view. A row at 100 is below the band, so the content moves up
// 20 and the row lands at 120; a row at 760 moves down 30 to 730. The offset is then clamped to
// the table's limits, so rows near either end may stop short of that.
void PetChooseRegion::scrollIntoBand(int row) {
    if (!table_) return;
    const float y = table_->offsetFromIndex(static_cast<unsigned>(row)).y + table_->getContentOffset().y;
    Vec2 offset = table_->getContentOffset();
    if (y < kBandLow) offset.y += kScrollLow - y;
    else if (y > kBandHigh) offset.y += kBandHigh - y;
    else return;
    const Vec2 low = table_->minContainerOffset(), high = table_->maxContainerOffset();
    offset.y = std::max(low.y, std::min(high.y, offset.y));
    table_->setContentOffset(offset, false);
}

void PetChooseRegion::tapRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    highlight(row);
    scrollIntoBand(row);
    choose(row, true);
}

void PetChooseRegion::tableCellTouched(TableView*, TableViewCell* cell) {
    if (cell) tapRow(cell->getIdx());
}

// Returned by reference so that a derived column can supply its own remembered row to
// chooseRemembered.
int& PetChooseRegion::serial() { return PFData::ms_ChosenPetSerial; }

// The id is stored before the posts, so receivers can read the new pet. The button state carries
// the size of ms_vecChosenPet after a tap and 0 when the column chose by itself.
void PetChooseRegion::choose(int row, bool tapped) {
    PFData::ms_chosenPetID = petAt(row);
    auto& nc = NotificationCenter::instance();
    nc.post(PFData::PFD_NOTIFICATION_CHOSENMAIN);
    nc.post(PFData::PFD_NOTIFICATION_CHANGEBTNSTATE,
            Payload::integer(tapped ? static_cast<int64_t>(PFData::ms_vecChosenPet.size()) : 0));
}
