/*
 * Shows a window listing the equipment that can be used up to strengthen another item and lets the
 * player tick a limited number of it. The selection lives in static members, so it outlasts the
 * window: one list is the confirmed choice, another the working copy that ticks change, and a
 * third holds the ticked row numbers. Opening the window works out those row numbers again from
 * the working copy. OK sorts the working copy, confirms it and asks for the preview, while closing
 * puts the confirmed choice back.
 */
#include "scenes/pets/PropSwallowedList.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "scenes/pets/ChooseProp.h"
#include "scenes/pets/EquipOrderings.h"
#include "scenes/pets/ItemIcons.h"
#include "scenes/pets/StrengthenLayer.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

// The confirmed choice; it changes only when OK is tapped, so it is also what closing goes back
// to.
std::vector<tagUserItem> PropSwallowedList::vectorChosenEquip;
std::vector<tagUserItem> PropSwallowedList::vectorChosen;
// Row numbers are kept beside the items because the units of a stack share one id, and the id
// alone cannot tell which of their rows is ticked.
std::vector<int> PropSwallowedList::vecIndex;
int64_t PropSwallowedList::allBeSwalllowedExp = 0;

namespace {
using kit::LayoutRow;

constexpr Size kOuter(685, 885);
constexpr Size kInner(580, 780);
constexpr Size kTable(560, 650);
constexpr Size kRow(560, 160);
constexpr Size kRowFrame(550, 150);
const Color3B kInk(255, 236, 200);   // light on the rows' dark frames
constexpr int kTextLevel = 10438, kTextStrengthen = 10402;

// On the outer frame; the index of a row is the index of its node.
enum Row { kInnerRow = 0, kCloseRow = 3, kOkRow = 4 };
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_colorPopupFrame_png, {0, 0}, kInner).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate_png, {0, 4}).from(0.5f, 1).anchor(0.5f, 1).z(2),
    LayoutRow::picture(res::ui2_character_chrChooseSwallowedEquip_png, {0, -32}).from(0.5f, 1).z(3),
    LayoutRow::button(res::ui2_general_btnClose_png, {-41, -41}, PropSwallowedList::kClose).from(1, 1).z(3),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 90}, PropSwallowedList::kOk)
        .from(0.5f, 0).caption(res::ui2_character_chrOK_png).z(3),
};

Label* label(const std::string& s, float size) {
    Label* l = Label::create(s, kit::kFont1, size);
    if (l) {
        l->setColor(kInk);
        l->setAnchorPoint(Vec2(0, 0.5f));
    }
    return l;
}
}  // namespace

// Leaves out items bound to a pet and the item being strengthened, which must not be used up on
// itself. A stack becomes one row per unit, so a stack of 3 gives three rows with the same id, and
// an amount of 0 gives none.
std::vector<tagUserItem> PropSwallowedList::candidates(int equipmentUid) {
    std::vector<tagUserItem> out;
    for (const tagUserItem& item : userLocalData.GetUserEquip(1, true)) {
        if (item.petUid != 0 || item.id == equipmentUid) continue;
        // More units than can be chosen are never needed as rows.
        const int units = item.itemId == kStackableItem ? std::clamp(item.amount, 0, kMaxChosen) : 1;
        for (int i = 0; i < units; ++i) out.push_back(item);
    }
    // Stable, so items that compare equal keep the order of the user data and the units of a stack
    // stay in sequence.
    std::stable_sort(out.begin(), out.end(), compEquipList);
    return out;
}

PropSwallowedList* PropSwallowedList::create() { return engine::createWith<PropSwallowedList>(); }

bool PropSwallowedList::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    // The id of the item to strengthen must be set before the window is created, as the rows are
    // worked out once, here.
    rows_ = candidates(ChooseProp::beStrengthenPropId);

    // The rows the working selection stands on, in the order of the selection.
    vecIndex.clear();
    for (const tagUserItem& chosen : vectorChosen)
        for (size_t r = 0; r < rows_.size(); ++r)
            if (rows_[r].id == chosen.id && std::find(vecIndex.begin(), vecIndex.end(), int(r)) == vecIndex.end()) {
                // Each chosen item takes the first row of its id that is still free. With a stack
                // on rows 2 to 4 and two units chosen, the first gets row 2 and the second row 3.
                // An item no longer listed gets no row.
                vecIndex.push_back(int(r));
                break;
            }
    savedIndex_ = vecIndex;

    kit::addShade(this);
    Node* outer = kit::nineSlice(res::ui2_general_GOuterFrame_png, kOuter);
    outer->setPosition(win.width / 2, win.height / 2);
    addChild(outer, 1);
    const std::vector<Node*> nodes = kit::buildLayout(outer, kRows, this);
    close_ = static_cast<StretchButton*>(nodes[kCloseRow]);
    ok_ = static_cast<StretchButton*>(nodes[kOkRow]);

    // The table asks this object for its row count and cells, so rows_ and vecIndex have to be
    // filled before this point.
    table_ = TableView::create(this, kTable);
    if (!table_) return false;
    table_->setDirection(ScrollDirection::Vertical);
    table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    table_->setPosition((kOuter.width - kTable.width) / 2, 150);
    outer->addChild(table_, 2);
    table_->reloadData();
    refreshOk();
    return true;
}

void PropSwallowedList::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

Size PropSwallowedList::cellSizeForTable(TableView*) { return kRow; }

unsigned PropSwallowedList::numberOfCellsInTableView(TableView*) {
    // Short lists are padded with empty frames up to kMinRows. An index from the table can
    // therefore lie beyond rows_, and fillCell, rowChosen and toggleRow each check for it.
    return unsigned(std::max(rows_.size(), size_t(kMinRows)));
}

bool PropSwallowedList::IsInChosenProp(const tagUserItem& item) const {
    return std::any_of(vectorChosen.begin(), vectorChosen.end(), [&](const tagUserItem& c) { return c.id == item.id; });
}

bool PropSwallowedList::rowChosen(int row) const {
    if (row < 0 || size_t(row) >= rows_.size()) return false;
    // A unit of the stack is looked up by its row, because a lookup by id would tick all its rows
    // as soon as one was chosen. Other items are found by id.
    if (rows_[size_t(row)].itemId == kStackableItem)
        return std::find(vecIndex.begin(), vecIndex.end(), row) != vecIndex.end();
    return IsInChosenProp(rows_[size_t(row)]);
}

TableViewCell* PropSwallowedList::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still holds the frame, labels and tick of the row it showed before.
    cell->removeAllChildren(true);
    fillCell(cell, idx);
    return cell;
}

void PropSwallowedList::fillCell(TableViewCell* cell, unsigned idx) {
    Node* frame = kit::nineSlice(res::ui2_general_GCellFrame_png, kRowFrame);
    frame->setPosition(kRow.width / 2, kRow.height / 2);
    cell->addChild(frame);
    if (idx >= rows_.size()) {
        cell->setTag(kInvalidTag);
        return;
    }
    const tagUserItem& item = rows_[idx];
    // The units of a stack share this tag, so touches go by the cell's index instead.
    cell->setTag(item.id);
    // The item may have no table row; it is then still listed, with an empty name and zeros for
    // level and maximum.
    const tagItemData* row = dataDispatcher.GetItems(item.itemId);
    if (ItemLayer* icon = itemicons::create(row)) {
        icon->setPosition(20, (kRow.height - icon->getContentSize().height) / 2);
        cell->addChild(icon, 1);
    }
    const float x = 140;
    if (Label* name = label(row ? row->Name : std::string(), 30)) {
        name->setPosition(x, 118);
        cell->addChild(name, 1);
    }
    if (Label* level = label(dataDispatcher.GetStringData(kTextLevel) +
                                 FormatText("%u", static_cast<unsigned>(row ? row->Level : 0)),
                             25)) {
        level->setPosition(x, 78);
        cell->addChild(level, 1);
    }
    if (Label* plus = label(dataDispatcher.GetStringData(kTextStrengthen) +
                                FormatText("%u/%u", static_cast<unsigned>(item.plusLevel),
                                           static_cast<unsigned>(row ? row->MaxStrengthenLevel : 0)),
                            25)) {
        plus->setPosition(x, 40);
        cell->addChild(plus, 1);
    }
    Sprite* box = kit::picture(res::ui2_general_GFrameCheck_png);
    box->setPosition(490, kRow.height / 2);
    cell->addChild(box, 1);
    Sprite* tick = kit::picture(res::ui2_general_iconCheck_png);
    tick->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    // The tick is created for every item and only hidden when not chosen; toggling a row redraws
    // its cell, which sets this afresh.
    tick->setVisible(rowChosen(int(idx)));
    box->addChild(tick, 1, kTickTag);
}

void PropSwallowedList::tableCellTouched(TableView*, TableViewCell* cell) {
    if (cell) toggleRow(cell->getIdx());
}

// Keeps vectorChosen and vecIndex in step: a tick adds to both and an untick removes from both.
// Taps on padding rows, or after the window has been answered, are ignored.
void PropSwallowedList::toggleRow(int row) {
    if (done_ || row < 0 || size_t(row) >= rows_.size()) return;
    const tagUserItem& item = rows_[size_t(row)];
    if (rowChosen(row)) {
        // Removes one entry only. For a stack it may be the entry of another unit, which makes no
        // difference as they are copies of one item; the row number taken out below decides which
        // tick goes.
        auto it = std::find_if(vectorChosen.begin(), vectorChosen.end(),
                               [&](const tagUserItem& c) { return c.id == item.id; });
        if (it != vectorChosen.end()) vectorChosen.erase(it);
        // A row not of the stack stands for every unit of its item.
        if (item.itemId == kStackableItem) vecIndex.erase(std::remove(vecIndex.begin(), vecIndex.end(), row), vecIndex.end());
        else
            for (size_t r = 0; r < rows_.size(); ++r)
                if (rows_[r].id == item.id) vecIndex.erase(std::remove(vecIndex.begin(), vecIndex.end(), int(r)), vecIndex.end());
    } else {
        // The limit counts units, so each ticked row of a stack uses up one of the kMaxChosen
        // places. At the limit a tap changes nothing but shows the warning.
        if (vectorChosen.size() >= size_t(kMaxChosen)) {
            const Size s = getContentSize();
            SShowWarning(this, dataDispatcher.GetStringData(kFullText), 50, kit::kFont1, 35,
                         Vec2(s.width / 2, s.height / 2), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
            return;
        }
        vectorChosen.push_back(item);
        if (std::find(vecIndex.begin(), vecIndex.end(), row) == vecIndex.end()) vecIndex.push_back(row);
    }
    if (table_) table_->updateCellAtIndex(unsigned(row));
    refreshOk();
}

void PropSwallowedList::refreshOk() {
    // An empty working selection does not grey the button while a confirmed choice exists, since
    // confirming the empty selection is how that choice is cleared.
    if (ok_) ok_->SetGray(vectorChosen.empty() && vectorChosenEquip.empty());
}

void PropSwallowedList::StrectButtonTouchEnded(int tag, Node*) {
    // Set by either button, so a second tap while the window is going away can neither undo nor
    // repeat the first answer.
    if (done_) return;
    if (tag == kClose) {
        done_ = true;
        // Drops the ticks made since the window opened, together with the row numbers they stood
        // on.
        vectorChosen = vectorChosenEquip;
        vecIndex = savedIndex_;
        RemoveUI(true);
    } else if (tag == kOk) {
        done_ = true;
        // Positions are sorted instead of the items because the comparison takes pointers to
        // items; the list stays unmoved while they are compared. Equal items keep the order in
        // which they were ticked.
        std::vector<size_t> order(vectorChosen.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [](size_t a, size_t b) { return compEquipChooed(&vectorChosen[a], &vectorChosen[b]); });
        std::vector<tagUserItem> sorted;
        for (size_t i : order) sorted.push_back(vectorChosen[i]);
        vectorChosenEquip = sorted;
        // Both lists end up equal, so the next opening starts from the confirmed choice and
        // rebuilds vecIndex in this sorted order.
        vectorChosen = sorted;
        RemoveUI(true);
        // The preview is given no arguments, so the choice is stored in the static lists first.
        // Being a static call, it needs nothing of this window after RemoveUI.
        StrengthenLayer::showPreview();
    }
}
