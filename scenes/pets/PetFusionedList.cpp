/*
 * Lets the player pick fusion materials from a scrolling list. The window works on copies: init
 * takes the current choice and its counter, toggle changes only those copies, and the OK button
 * writes them back and tells the tab. Closing by the other button therefore leaves the earlier
 * choice as it was. The list itself is gathered once, in init, and table rows are drawn from it on
 * demand.
 */
#include "scenes/pets/PetFusionedList.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "scenes/pets/PFData.h"
#include "scenes/pets/PetFigures.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;
using kit::LayoutRow;

constexpr Size PetFusionedList::kRowSize(700, 160);

namespace {
constexpr int kTooManyText = 18009;
// Short lists are filled up with blank rows to this number.
constexpr int kMinRows = 5;
constexpr Size kFrame(748, 830), kTable(700, 707);

constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, 0}, {738, 820}).from(0.5f, 0.5f),
    LayoutRow::button(res::ui2_general_btnClose_png, {-4, -4}, PetFusionedList::TAG_BTN_CLOSE).from(1, 1).anchor(1, 1).z(3),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 52}, PetFusionedList::TAG_BTN_OK)
        .from(0.5f, 0).caption(res::ui2_character_chrOK_png).z(3),
};
}  // namespace

PetFusionedList* PetFusionedList::create() { return engine::createWith<PetFusionedList>(); }

// Five places show up to ten stars: above 5, each further star turns one place into the first
// picture. Star 3 gives 0 and 3, star 7 gives 2 and 3, star 10 gives 5 and 0. The counter i runs
// on across both calls of put, so the second kind continues where the first stopped and no more
// than five are placed.
Layer* PetFusionedList::GetStarShow(int star) {
    Layer* layer = Layer::create();
    layer->ignoreAnchorPointForPosition(false);
    layer->setContentSize(Size(325, 65));
    const int gold = star > 5 ? star - 5 : 0;
    const int plain = star > 5 ? 10 - star : std::max(0, std::min(star, 5));
    int i = 0;
    auto put = [&](const res::Path& picture, int n) {
        for (int k = 0; k < n && i < 5; ++k, ++i) {
            Sprite* s = kit::picture(picture);
            s->setScale(0.9f);
            s->setPosition(325 * 0.2f * (i + 0.5f), 32.5f);
            layer->addChild(s);
        }
    };
    put(res::ui2_general_GIconStar2_png, gold);
    put(res::ui2_general_GIconStar3_png, plain);
    return layer;
}

bool PetFusionedList::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    PFData::ms_petFusionedList = this;
    working_ = PFData::ms_vecChosenPet;
    counter_ = userLocalData.fusionChosenCount;

    const int main = PFData::ms_chosenPetID;
    // The main pet cannot be its own material, and pets for which IsInWarSeat holds are left out
    // as well.
    auto usable = [main](const tagUserPet& p) { return p.id != main && !userLocalData.IsInWarSeat(p.id); };
    if (const auto* group = PFData::groupOf(PFData::ms_elementType))
        for (const tagUserPet& p : *group)
            if (usable(p)) candidates_.push_back(p);
    // After the pets of the main pet's element come those of grade 1 from the player's whole
    // stock. A grade 1 pet of the same element would turn up in both passes, so ids already listed
    // are skipped.
    for (const tagUserPet& p : userLocalData.vUserPet) {
        const tagPetData* row = dataDispatcher.GetPetData(p.petId);
        if (!row || row->GrowUpType != 1 || !usable(p)) continue;
        if (std::none_of(candidates_.begin(), candidates_.end(), [&](const tagUserPet& c) { return c.id == p.id; }))
            candidates_.push_back(p);
    }

    kit::addShade(this);
    frame_ = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    frame_->setPosition(win.width / 2, win.height / 2);
    addChild(frame_, 1);
    kit::buildLayout(frame_, kRows, this);
    table_ = TableView::create(this, kTable);
    if (!table_) return false;
    table_->setDirection(ScrollDirection::Vertical);
    table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    table_->setPosition((kFrame.width - kTable.width) / 2, 100);
    frame_->addChild(table_, 2);
    // Loading comes last, because it asks for row counts and cells and so needs the candidates and
    // the delegate in place.
    table_->reloadData();
    return true;
}

void PetFusionedList::onExit() {
    if (PFData::ms_petFusionedList == this) PFData::ms_petFusionedList = nullptr;
    TouchDispatcherLayer::onExit();
}

unsigned PetFusionedList::numberOfCellsInTableView(TableView*) {
    return static_cast<unsigned>(std::max<size_t>(candidates_.size(), kMinRows));
}

// The first and last rows are 10 taller, 170 instead of 160. As there are at least five rows, they
// are two different ones.
Size PetFusionedList::tableCellSizeForIndex(TableView* table, unsigned idx) {
    const unsigned n = numberOfCellsInTableView(table);
    return idx == 0 || idx + 1 == n ? Size(kRowSize.width, kRowSize.height + 10) : kRowSize;
}

// Compared by id, since working_ holds copies of the pets and not the candidates themselves.
bool PetFusionedList::chosen(int uid) const {
    return std::any_of(working_.begin(), working_.end(), [uid](const tagUserPet& p) { return p.id == uid; });
}

TableViewCell* PetFusionedList::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still carries the row it showed before, so it is stripped first.
    cell->removeAllChildren();
    if (idx >= candidates_.size()) return cell;   // the blank rows that fill the list
    const tagUserPet& pet = candidates_[idx];
    const tagPetData* row = dataDispatcher.GetPetData(pet.petId);
    const float h = kRowSize.height / 2;
    Node* back = kit::nineSlice(res::ui2_general_GCellFrame2_png, Size(kRowSize.width - 8, kRowSize.height - 10));
    back->setPosition(kRowSize.width / 2, h);
    cell->addChild(back);
    Sprite* icon = petfig::iconWithFrame(row);
    icon->setPosition(80, h);
    cell->addChild(icon, 1);
    if (Sprite* grade = petfig::gradePicture(row ? row->GrowUpType : 0)) {
        grade->setScale(0.5f);
        grade->setPosition(icon->getContentSize().width - 8, icon->getContentSize().height - 8);
        icon->addChild(grade, 2);
    }
    // The level comes from the pet's own elementRowId, but the type from its table row. Type 1
    // takes text 0 and type 5 text 4; an unknown type leaves the name blank, and a missing element
    // row shows level 0.
    const tagElementData* element = dataDispatcher.GetElementData(pet.elementRowId);
    const int type = petfig::elementTypeOf(row);
    const std::string elementName = type >= 1 ? PFData::FusionText(type - 1) : std::string();
    const std::string info = FormatText("%s\nLV.%u\n%sLV.%d", row ? row->Name : std::string(), static_cast<unsigned>(pet.level),
                                        elementName, element ? element->ElementLevel : 0);
    if (Label* text = Label::create(info, kit::kFont1, 26)) {
        text->setAnchorPoint(Vec2(0, 0.5f));
        text->setPosition(170, h);
        cell->addChild(text, 1);
    }
    Layer* stars = GetStarShow(pet.star);
    stars->setAnchorPoint(Vec2(1, 1));
    stars->setScale(0.6f);
    stars->setPosition(kRowSize.width - 110, kRowSize.height - 12);
    cell->addChild(stars, 1);
    Sprite* box = kit::picture(res::ui2_general_GFrameCheck_png);
    box->setPosition(kRowSize.width - 60, h);
    cell->addChild(box, 1);
    Sprite* tick = kit::picture(res::ui2_general_iconCheck_png);
    tick->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    // The tick follows the working copy, so it is right again after a row has scrolled out and
    // back.
    tick->setVisible(chosen(pet.id));
    box->addChild(tick, 1, TAG_SPR_CHECK);
    return cell;
}

// Touches on blank rows fall outside the candidates and are ignored. Adding meets two limits: a
// full working_ returns silently, while a counter at kMaxChosen shows a warning. The counter moves
// by one with each change of working_, but starts from the stored fusionChosenCount and so is a
// number of its own.
void PetFusionedList::toggle(int index) {
    if (index < 0 || index >= static_cast<int>(candidates_.size())) return;
    const tagUserPet& pet = candidates_[index];
    if (chosen(pet.id)) {
        working_.erase(std::find_if(working_.begin(), working_.end(), [&](const tagUserPet& p) { return p.id == pet.id; }));
        --counter_;
    } else {
        if (static_cast<int>(working_.size()) >= PFData::NUM_LIMIT_PET) return;
        if (counter_ >= PFData::kMaxChosen) {
            const Size win = getContentSize();
            SShowWarning(this, dataDispatcher.GetStringData(kTooManyText), 50, kit::kFont1, 40,
                         Vec2(win.width / 2, win.height - 200), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
            return;
        }
        working_.push_back(pet);
        ++counter_;
    }
    // Redraws the row through tableCellAtIndex, which sets the tick anew.
    if (table_) table_->updateCellAtIndex(static_cast<unsigned>(index));
}

void PetFusionedList::tableCellTouched(TableView*, TableViewCell* cell) {
    if (cell) toggle(cell->getIdx());
}

void PetFusionedList::close() {
    // A second tap while the window is going away must not remove it twice; the OK button tests
    // the same flag.
    if (closing_) return;
    closing_ = true;
    RemoveUI(true);
}

void PetFusionedList::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == TAG_BTN_CLOSE) return close();
    if (tag != TAG_BTN_OK || closing_) return;
    // The cut comes before sorting, so the picks added last are the ones dropped. The stable sort
    // then keeps the picking order among pets that Comp holds equal.
    if (working_.size() > static_cast<size_t>(PFData::NUM_LIMIT_PET)) working_.resize(PFData::NUM_LIMIT_PET);
    PFData::ms_vecChosenPet = working_;
    std::stable_sort(PFData::ms_vecChosenPet.begin(), PFData::ms_vecChosenPet.end(), PFData::Comp);
    // The preview is computed from the list just stored, and both are in place before the posts:
    // the receivers read the price and the slots' contents from PFData, not from the message.
    PFData::ms_fusionInfo = PFData::PreviewOfChosen();
    userLocalData.fusionChosenCount = counter_;
    auto& nc = NotificationCenter::instance();
    nc.post(PFData::PFD_NOTIFICATION_UPDATEFUSION, Payload::integer(0));
    nc.post(PFData::PFD_NOTIFICATION_CHANGEBTNSTATE, Payload::integer(static_cast<int64_t>(PFData::ms_vecChosenPet.size())));
    nc.post(PFData::PFD_NOTIFICATION_CHOSENCHANGE);
    close();
}
