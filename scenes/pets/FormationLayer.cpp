/*
 * Builds the seat editor window and turns drags into edits of a working seat array, which is
 * compared with the stored seats and sent as the window is cleaned up. The held pets are split
 * between that array and the bag list, so each accepted move must change both before the seats and
 * the grid are redrawn. Seat cells run in the opposite direction to seat numbers: cell j shows
 * seat 6 - j. A bag drag passes from the grid callback through the touch handlers to a drop check
 * that either keeps the new seat or restores the old one. Meeting a uid the player does not hold
 * marks the session inconsistent, and from then on nothing is sent.
 */
#include "scenes/pets/FormationLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Armature.h"
#include "engine/ArmatureDataManager.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/TextureCache.h"
#include "net/NetDispatcher.h"
#include "net/RefString.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/pets/FormationDetail.h"
#include "scenes/pets/FormationDrag.h"
#include "scenes/pets/FormationGuideBook.h"
#include "scenes/pets/MyNodeArray.h"
#include "scenes/pets/PetPictures.h"
#include "scenes/pets/TipsPPLayer.h"
#include "scenes/town/NGLayer.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/PetBaseTips.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;
using kit::LayoutRow;

// Static, so every instance shares one working copy; init overwrites it from the player's stored
// seats, and unsent edits do not survive a new window.
int32_t FormationLayer::ms_userWarSeat[FormationLayer::kSeatCount] = {};

namespace {

// The layout rows and the centres below are in this window's coordinates, not the screen's;
// buildWindow centres the window on the screen.
constexpr float kWindowW = 1280, kWindowH = 960;
constexpr Size kSeatsSize(622, 690);
constexpr Vec2 kLeftFrameCentre(413.7f, 450);
constexpr Vec2 kBagFrameCentre(1036.3f, 376.4f);
constexpr Size kBagView(344, 595);
// Two cells of 172 fill the 344 wide view exactly, while 595 / 164 shows about 3.6 rows.
constexpr Size kBagCell(172, 164);
constexpr int kSeatLevelsText = 300, kLastPetText = 301, kSeatsFullText = 302, kSeatsAtMostText = 303, kSameKindText = 332;
// Opacity, out of 255, of the bag icon left behind while its pet is being dragged.
constexpr int kDimmed = 125;

// The window's static part, in the 1280 by 960 window.
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_general_GBg_png, {0, 0}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -40}).from(0.5f, 1),
    LayoutRow::picture(res::ui2_character_chrFormation_png, {0, -40}).from(0.5f, 1),
    LayoutRow::button(res::ui2_general_btnClose_png, {1292, 970}, FormationLayer::TAG_BTN_CLOSE).anchor(1, 1).z(5),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {640, 450}, {1224, 806}),
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {413.7f, 450}, {731.4f, 745.7f}),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {413.7f, 450}, {721.4f, 735.7f}),
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {1036.3f, 376.4f}, {391.3f, 618.8f}),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {1036.3f, 376.4f}, {381.3f, 608.8f}),
    LayoutRow::button(res::ui2_general_GFrameCheck_png, {80, 885}, FormationLayer::kDetailTag).z(2),
    LayoutRow::picture(res::ui2_character_chrDetail_png, {120, 885}).anchor(0, 0.5f),
    LayoutRow::picture(res::ui2_general_floorFormationCha_png, {1036.3f, 800}),
    LayoutRow::picture(res::ui2_character_chrDragTips_png, {1036.3f, 800}),
};
// Zero-based positions in kRows. A row inserted or removed before the check box, at index 9,
// shifts these and must be matched here, or the window picks up the wrong nodes.
enum Row { kCloseRow = 3, kBagFrameRow = 8, kCheckRow = 9 };

// A zero uid becomes empty text, which uidOf reads back as zero.
std::string uidText(unsigned uid) { return uid ? FormatText("%u", uid) : std::string(); }

// The node holds its own reference to the string, so the one from new is dropped at once; the text
// then lives as long as the node keeps it.
void setText(Node* node, const std::string& text) {
    auto* s = new RefString(text);
    node->setUserObject(s);
    s->release();
}

// Reads back the number stored by setText. Zero stands for no pet: a null node, a user object of
// another type, empty text, or text with anything after the digits, so "12a" gives 0 and not 12.
unsigned uidOf(const Node* node) {
    auto* s = node ? dynamic_cast<RefString*>(node->getUserObject()) : nullptr;
    if (!s || s->getString().empty()) return 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s->getString().c_str(), &end, 10);
    return (end && *end == '\0') ? static_cast<unsigned>(v) : 0;
}

// The element row of an owned pet: its own record, else its pet row's.
const tagElementData* elementOf(const tagUserPet& pet, const tagPetData* row) {
    if (const tagElementData* e = dataDispatcher.GetElementData(pet.elementRowId)) return e;
    return row ? dataDispatcher.GetElementData(row->ElementID) : nullptr;
}

}  // namespace

FormationLayer* FormationLayer::create() { return engine::createWith<FormationLayer>(); }

// The limit rises at levels 10, 25 and 35: level 9 gives 2, level 10 gives 3, level 34 gives 4 and
// level 35 gives 5. With six seats, at least one therefore stays empty under this limit. The level
// label in buildWindow repeats these thresholds and must change with them.
int FormationLayer::maxSeatedFor(int level) {
    if (level <= 9) return 2;
    if (level <= 24) return 3;
    if (level <= 34) return 4;
    return 5;
}

// A grade 4 pet at level 1 comes before a grade 3 pet at level 50, since a later key counts only
// when the earlier ones tie. A pet without a table row counts as grade 0. Level and id compare as
// unsigned and star by its low 16 bits. Full ties return false both ways, as sorting requires.
bool FormationLayer::Comp(const tagUserPet* a, const tagUserPet* b) {
    const tagPetData* ra = dataDispatcher.GetPetData(a->petId);
    const tagPetData* rb = dataDispatcher.GetPetData(b->petId);
    const int ga = ra ? ra->GrowUpType : 0, gb = rb ? rb->GrowUpType : 0;
    if (ga != gb) return ga > gb;
    if (static_cast<uint32_t>(a->level) != static_cast<uint32_t>(b->level))
        return static_cast<uint32_t>(a->level) > static_cast<uint32_t>(b->level);
    if (static_cast<uint32_t>(a->petId) != static_cast<uint32_t>(b->petId))
        return static_cast<uint32_t>(a->petId) > static_cast<uint32_t>(b->petId);
    return static_cast<uint16_t>(a->star) > static_cast<uint16_t>(b->star);
}

// The build order matters: the seats and the bag are added to window_, and buildBag converts its
// frame into the space of seats_, so the window comes first and the seats before the bag.
bool FormationLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    setKeypadEnabled(true);

    petpics::ensureIconSheets();
    // These are pointers to the player's pet records; the bag list and heldPet hand out the same
    // pointers, and nothing here deletes them.
    allPets_ = userLocalData.GetUserPet();
    bagDragging_ = false;
    dragSource_ = nullptr;
    floating_ = nullptr;
    inconsistent_ = false;
    detailShown_ = true;
    maxSeated_ = maxSeatedFor(userLocalData.level);
    std::copy(userLocalData.GetUserWarSeat(), userLocalData.GetUserWarSeat() + kSeatCount, ms_userWarSeat);

    buildWindow();
    buildSeats();
    buildBag();
    drag_ = FormationDrag::create(this);
    // Depth 20 puts the seat drag above the window at 0 but below pet tips at 200 and the floating
    // bag icon at 300.
    if (drag_) addChild(drag_, 20);
    return true;
}

void FormationLayer::buildWindow() {
    const Size win = getContentSize();
    kit::addShade(this, -1);

    window_ = Node::create();
    window_->setContentSize(Size(kWindowW, kWindowH));
    window_->setAnchorPoint(Vec2(0.5f, 0.5f));
    window_->setPosition(win.width / 2, win.height / 2);
    addChild(window_, 0);
    // The returned nodes are read by row index, in the order of kRows.
    const std::vector<Node*> nodes = kit::buildLayout(window_, kRows, this);
    bagFrame_ = nodes[kBagFrameRow];
    closeButton_ = nodes[kCloseRow];
    detailBox_ = nodes[kCheckRow];

    check_ = kit::picture(res::ui2_general_iconCheck_png);
    // The mark lies over its box, one depth higher, and showing or hiding it is the whole visual
    // state of the check box.
    check_->setPosition(nodes[kCheckRow]->getPosition());
    window_->addChild(check_, 3);

    Label* levels = Label::create(FormatText("10,25,35%s", dataDispatcher.GetStringData(kSeatLevelsText)), kit::kFont1, 25);
    if (levels) {
        levels->setAnchorPoint(Vec2(0.5f, 1));
        levels->setPosition(kBagFrameCentre.x, 800 - 34 - 13);
        window_->addChild(levels, 2);
    }
    if (StretchButton* guide = StretchButton::create()) {
        guide->initWithBackground(res::ui2_PetInfo_info_png, res::ui2_PetInfo_info_png, TAG_BTN_GUIDE);
        guide->SetDelegate(this);
        guide->setAnchorPoint(Vec2(0, 1));
        guide->setPosition(kWindowW / 2 - 570, 800);
        window_->addChild(guide, 10, TAG_BTN_GUIDE);
    }
}

void FormationLayer::buildSeats() {
    seats_ = Node::create();
    seats_->setContentSize(kSeatsSize);
    // Centres the seats on the left frame, raised by 20: x = 413.7 - 311 = 102.7 and y = 470 - 345
    // = 125.
    seats_->setPosition(kLeftFrameCentre.x - kSeatsSize.width / 2, kLeftFrameCentre.y + 20 - kSeatsSize.height / 2);
    window_->addChild(seats_, 4);
    seatLayers_.clear();
    for (int j = 0; j < kSeatCount; ++j) {
        TipsPPLayer* seat = TipsPPLayer::create();
        if (!seat) return;
        seat->SetFormationLayer(this);
        // Cells fill a column from the bottom up, then move right: j = 0, 1, 2 on the left and 3,
        // 4, 5 on the right. Seat 1 is cell 5, at the top right.
        seat->setPosition((j / 3) * TipsPPLayer::kWidth, (j % 3) * TipsPPLayer::kHeight);
        Sprite* pedestal = kit::picture(res::ui2_general_GPedestal_png);
        pedestal->setAnchorPoint(Vec2(0.5f, 0));
        pedestal->setPosition(155.5f, 0);
        seat->addChild(pedestal, 1);
        // Lower rows are drawn over higher ones so that a tall figure does not cover the pet in
        // front of it: the bottom row gets 30 and 31, the middle 20 and 21, the top 10 and 11. The
        // tag is the cell index.
        seats_->addChild(seat, 30 + j / 3 - 10 * (j % 3), j);
        seatLayers_.push_back(seat);
    }
    ShowPetOnFormation();
    detail_ = FormationDetail::createWithSize(kSeatsSize, this);
    if (detail_) {
        // Depth 100 keeps the detail plates above all the seat cells, whose depths end at 31.
        seats_->addChild(detail_, 100);
        detail_->setVisible(true);
    }
}

// Splits the held pets: those not in a war seat go into the bag. seatedCount relies on this split,
// as it subtracts the bag's size from the number of held pets.
void FormationLayer::buildBag() {
    bag_.clear();
    for (tagUserPet* p : allPets_)
        if (!userLocalData.IsInWarSeat(p->id)) bag_.push_back(p);
    std::stable_sort(bag_.begin(), bag_.end(), Comp);
    grid_ = GridView::create();
    if (!grid_) return;
    grid_->SetGrid(Size(2, bagRows()), 0, kBagCell, kBagView, ScrollDirection::Vertical);
    grid_->SetDelegate(this);
    grid_->SetEnabled(true);
    grid_->SetIsDrag(true);
    grid_->setAnchorPoint(Vec2(0.5f, 0.5f));
    grid_->setPosition(kBagFrameCentre);
    window_->addChild(grid_, 5);
    grid_->ReloadData();
    // The bag frame's box in the seats layer's space.
    const Rect box = bagFrame_->getBoundingBox();
    // Both corners go through world space because the frame's box is in window_ coordinates while
    // seat drags are tested in those of seats_.
    const Vec2 a = seats_->convertToNodeSpace(window_->convertToWorldSpace(box.origin));
    const Vec2 b = seats_->convertToNodeSpace(window_->convertToWorldSpace(Vec2(box.maxX(), box.maxY())));
    bagArea_ = Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

void FormationLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

// Armature data is released before the sweep for unused resources, so that the sweep does not
// still find it in use.
void FormationLayer::onExit() {
    TouchDispatcherLayer::onExit();
    freeArmatures();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
    log("FormationLayer: %zu textures cached after leaving", TextureCache::instance().count());
}

// Clearing the set afterwards makes a second call harmless and stops a name from being released
// twice.
void FormationLayer::freeArmatures() {
    for (const std::string& name : loaded_) ArmatureDataManager::instance().removeArmatureFileInfo(sceneres::petDescription(name));
    loaded_.clear();
}

// The back key shares the close button's path, including its guard against closing twice; that
// path does not use the button, so null will do.
void FormationLayer::keyBackClicked() { StrectButtonTouchEnded(TAG_BTN_CLOSE, nullptr); }

void FormationLayer::NGDriverAfterShowUI() {
    if (NGLayer::InNG()) NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, Payload::integer(kGuideAutoCover));
}

// The seats are committed before the base class cleans up, while this window's state is still
// whole.
void FormationLayer::_RemoveAndClean() {
    CommitToServer();
    TouchDispatcherLayer::_RemoveAndClean();
}

// Sends nothing after an inconsistency, since the working seats may then name a pet the player
// does not hold. Equal arrays are skipped too, so moving a pet away and back costs no request.
void FormationLayer::CommitToServer() {
    if (inconsistent_) return;
    const int32_t* stored = userLocalData.GetUserWarSeat();
    if (std::equal(ms_userWarSeat, ms_userWarSeat + kSeatCount, stored)) return;
    tagUserWarSeat seats;
    std::copy(ms_userWarSeat, ms_userWarSeat + kSeatCount, seats.seat);
    netDispatcher.ChangeWarSeat(seats);
}

void FormationLayer::StrectButtonTouchEnded(int tag, Node* button) {
    switch (tag) {
    case TAG_BTN_CLOSE:
        // A second press during the closing would otherwise advance the newbie guide twice.
        if (closing_) return;
        closing_ = true;
        RemoveUI(true);
        if (NGLayer::InNG()) {
            if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ResetSubID();
            NGLayer::ChangeNode();
            NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, Payload::integer(kGuideCloseCover));
        }
        break;
    case TAG_BTN_GUIDE:
        // One book at a time: book_ stays set until the book reports that it has closed, and a
        // press before then does nothing.
        if (book_ || !button) return;
        book_ = FormationGuideBook::create();
        if (!book_) return;
        // Layers ignore their anchor when positioned, so this is switched off to let the position
        // set the book's top left corner, just inside the button.
        book_->ignoreAnchorPointForPosition(false);
        book_->setAnchorPoint(Vec2(0, 1));
        book_->setPosition(10, button->getContentSize().height - 10);
        book_->setOnClosed([this] { book_ = nullptr; });
        button->addChild(book_, 103);
        break;
    case kDetailTag: menuShowDetailCallback(); break;
    default: break;
    }
}

void FormationLayer::menuShowDetailCallback() {
    detailShown_ = !detailShown_;
    if (check_) check_->setVisible(detailShown_);
    if (detail_) detail_->setVisible(detailShown_);
}

TipsPPLayer* FormationLayer::seatLayer(int j) const {
    return (j >= 0 && j < static_cast<int>(seatLayers_.size())) ? seatLayers_[j] : nullptr;
}

// Zero marks an empty seat and is turned away before the search, so callers can pass seat values
// directly. A null result for any other uid means that the seats and the pet list disagree.
tagUserPet* FormationLayer::heldPet(unsigned uid) const {
    if (uid == 0) return nullptr;
    for (tagUserPet* p : allPets_)
        if (static_cast<unsigned>(p->id) == uid) return p;
    return nullptr;
}

// ---------------------------------------------------------------- seats

void FormationLayer::ShowPetOnFormation() {
    // Collects the armatures needed now while loading them, and only then drops those that were
    // loaded before and are no longer named. A pet that stays seated thus keeps its data. If A and
    // B were loaded and B and C are needed, only A is removed.
    std::set<std::string> names;
    for (int k = 1; k <= kSeatCount; ++k) ShowPetOntoWarSeat(static_cast<unsigned>(ms_userWarSeat[k - 1]), k, names);
    for (const std::string& old : loaded_)
        if (!names.count(old)) ArmatureDataManager::instance().removeArmatureFileInfo(sceneres::petDescription(old));
    loaded_ = names;
    freeList_.assign(names.begin(), names.end());
}

void FormationLayer::ShowPetOntoWarSeat(unsigned uid, int k, std::set<std::string>& names) {
    // Here k is the seat number from 1 to 6: seat 1 goes to cell 5 and seat 6 to cell 0.
    TipsPPLayer* seat = seatLayer(kSeatCount - k);
    if (!seat) return;
    // Cleared first, so an empty seat or an unheld pet leaves the cell without a uid.
    seat->setSeatedUid(0);
    if (uid == 0) return;
    tagUserPet* pet = heldPet(uid);
    if (!pet) {
        inconsistent_ = true;
        return;
    }
    seat->setSeatedUid(uid);
    const tagPetData* row = dataDispatcher.GetPetData(pet->petId);
    const tagModelData* model = row ? dataDispatcher.GetModelData(row->ModelID) : nullptr;
    if (!model) return;   // a pet without a model keeps its seat, without a figure
    const std::string& name = model->donghuawenjian;
    ArmatureDataManager::instance().addArmatureFileInfo(sceneres::petPicture(name), sceneres::petFrameList(name),
                                                        sceneres::petDescription(name));
    // Noted before the figure is created, so the loaded file is still released later if creation
    // fails.
    names.insert(name);
    Armature* body = Armature::create(name);
    PetSprite* figure = PetSprite::create();
    if (!body || !figure) return;
    body->play("daiji", -1, 1);
    figure->AddPetBodyArmature(body);
    figure->setAnchorPoint(figure->ConvertAnchorPoint(model->zhanlidian));
    figure->setPosition(seat->getContentSize().width / 2, 38);
    // The figure carries the pet's table id, not its uid; the uid is kept by the seat cell.
    setText(figure, FormatText("%u", static_cast<unsigned>(pet->petId)));
    seat->addChild(figure, 4, TAG_ARMATURE_PET);
}

// Figures are taken off before ShowPetOnFormation runs, because that call may remove the armature
// data they were built from. The detail plates are cleared before the seats change and filled
// again once the cells have their new uids.
void FormationLayer::ResetFormation() {
    SoundManager::PlayEffect(res::music_sound_20_mp3);
    for (TipsPPLayer* seat : seatLayers_) {
        while (Node* figure = seat->getChildByTag(TAG_ARMATURE_PET)) seat->removeChild(figure);
        seat->setSeatedUid(0);
    }
    if (detail_) detail_->CleanDetail();
    ShowPetOnFormation();
    if (detail_) detail_->ShowDetail();
}

// Two columns of the bag's pets; at least as many rows as fill the view, so a short bag starts
// at the top of its frame.
int FormationLayer::bagRows() const {
    // Rounds up for an odd count: 9 pets need 5 rows. The view needs ceil(595 / 164) = 4, so 3
    // pets still get 4 rows.
    const int rows = static_cast<int>((bag_.size() + 1) / 2);
    return std::max(rows, static_cast<int>(std::ceil(kBagView.height / kBagCell.height)));
}

void FormationLayer::ResetPetBag() {
    std::stable_sort(bag_.begin(), bag_.end(), Comp);
    if (!grid_) return;
    // The grid is resized before the reload because the number of rows can change with each pet
    // moved.
    grid_->ResizeGrid(Size(2, static_cast<float>(bagRows())));
    grid_->ReloadData();
}

void FormationLayer::ForcedFormation() { callFuncForEnforcedFormation(nullptr); }

void FormationLayer::callFuncForEnforcedFormation(Ref*) {
    // The guide's formation is defined for exactly two held pets; with any other number the seats
    // and the bag stay as they are.
    if (allPets_.size() != 2) return;
    tagUserPet* first = allPets_[0];
    tagUserPet* second = allPets_[1];
    const tagPetData* row = dataDispatcher.GetPetData(first->petId);
    const tagModelData* model = row ? dataDispatcher.GetModelData(row->ModelID) : nullptr;
    // The pet whose model uses the guide armature takes seat 1. Only the first pet is tested; if
    // it does not match, the second takes seat 1 unchecked.
    const bool firstLeads = model && model->donghuawenjian == kGuidePetArmature;
    std::fill(ms_userWarSeat, ms_userWarSeat + kSeatCount, 0);
    ms_userWarSeat[0] = (firstLeads ? first : second)->id;
    ms_userWarSeat[1] = (firstLeads ? second : first)->id;
    // Both pets are now seated, so an empty bag keeps seatedCount at 2.
    bag_.clear();
    if (NGLayer::InNG()) {
        if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ChangeSubID();
        NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, Payload::integer(kGuideAutoCover));
    }
    ResetFormation();
    ResetPetBag();
}

// The seat must be occupied: an empty one finds no pet and marks the session inconsistent, just as
// an unheld uid does. On success the pet leaves the seat and enters the bag together, which keeps
// seatedCount right.
void FormationLayer::returnSeatToBag(int seatIndex) {
    if (seatIndex < 0 || seatIndex >= kSeatCount) return;
    tagUserPet* pet = heldPet(static_cast<unsigned>(ms_userWarSeat[seatIndex]));
    if (!pet) {
        inconsistent_ = true;
        return;
    }
    ms_userWarSeat[seatIndex] = 0;
    bag_.push_back(pet);
    ResetPetBag();
    ResetFormation();
}

// A swap with an empty seat is a move: 77 and 0 become 0 and 77. The seated pets stay the same, so
// neither the seat limit nor the rule on equal names needs checking.
void FormationLayer::swapSeats(int from, int to) {
    if (from < 0 || from >= kSeatCount || to < 0 || to >= kSeatCount) return;
    std::swap(ms_userWarSeat[from], ms_userWarSeat[to]);
    ResetFormation();
}

void FormationLayer::warn(int textId, const char* font) {
    ShowWarning(this, dataDispatcher.GetStringData(textId), 100, font, 45,
                Vec2(getContentSize().width / 2, getContentSize().height / 2), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void FormationLayer::ShowPetTips(tagUserPet* pet) {
    PetBaseTips* tip = PetBaseTips::CreateWidthPet(pet);
    if (!tip) return;
    tip->setAnchorPoint(Vec2(0.5f, 0.5f));
    tip->ignoreAnchorPointForPosition(false);
    tip->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(tip, 200);
}

// ---------------------------------------------------------------- the bag

void FormationLayer::ActiveAtIndex(void*, Layer* cell, int index) {
    if (!cell) return;
    // The grid has more cells than pets when the count is odd or the bag is short. Such a cell has
    // its text overwritten, so it does not keep the uid of a pet shown there before.
    if (index < 0 || index >= static_cast<int>(bag_.size())) {
        setText(cell, "");
        return;
    }
    const tagUserPet& pet = *bag_[index];
    const tagPetData* row = dataDispatcher.GetPetData(pet.petId);
    const tagModelData* model = row ? dataDispatcher.GetModelData(row->ModelID) : nullptr;
    ItemLayer* icon = ItemLayer::Create(model ? model->icon : std::string(), ItemTypeQualityBorder, ItemBackgroundNormal,
                                        static_cast<ITEMBORDERTYPE>(row ? row->GrowUpType : 1));
    // Drags identify the pet by this uid rather than by the cell's index. It is set even when no
    // icon can be made.
    setText(cell, uidText(static_cast<unsigned>(pet.id)));
    if (!icon) return;
    icon->setAnchorPoint(Vec2(0.5f, 0.5f));
    icon->ignoreAnchorPointForPosition(false);
    icon->setPosition(cell->getContentSize().width / 2, cell->getContentSize().height / 2);
    cell->addChild(icon, 2, TAG_ITEM_PET);
    MyNodeArray* badges = MyNodeArray::create();
    // The list hangs on the icon so that setSourceOpacity can reach the badges, which are added to
    // it below as they are made.
    icon->setUserObject(badges);
    const Size is = icon->getContentSize();

    const tagElementData* element = elementOf(pet, row);
    if (const res::Path* file = element ? petpics::elementIcon(element->ElementType) : nullptr) {
        if (Sprite* s = Sprite::create(*file)) {
            s->setAnchorPoint(Vec2(0, 1));
            s->setPosition(-15, is.height + 8);
            s->setScale(2.0f / 3);
            icon->addChild(s, 5);
            badges->addNode(s);
        }
    }
    if (const res::Path* file = row ? petpics::careerIcon(row->Career) : nullptr) {
        if (Sprite* s = Sprite::create(*file)) {
            s->setPosition(is.width - 20, is.height - 15);
            s->setScale(0.47f);
            icon->addChild(s, 5);
            badges->addNode(s);
        }
    }
    Node* level = Node::create();
    Sprite* lv = kit::picture(res::ui2_character_chrLv_png);
    lv->setAnchorPoint(Vec2(0, 0));
    level->addChild(lv);
    // The level's picture and digits are listed separately, not the plain node that groups them,
    // so each is faded directly.
    badges->addNode(lv);
    float w = lv->getContentSize().width, h = lv->getContentSize().height;
    if (CharMapLabel* digits = CharMapLabel::create(FormatText("%u", static_cast<unsigned>(static_cast<uint16_t>(pet.level))),
                                                    res::ui2_character_digits2_png, 32, 36, '.')) {
        digits->setAnchorPoint(Vec2(0, 0.5f));
        digits->setPosition(w, lv->getContentSize().height / 2);
        level->addChild(digits);
        badges->addNode(digits);
        w += digits->getContentSize().width;
        h = std::max(h, digits->getContentSize().height);
    }
    // The group is given the width of the picture plus the digits; without it, the middle anchor
    // would not centre the level under the icon.
    level->setContentSize(Size(w, h));
    level->setAnchorPoint(Vec2(0.5f, 0));
    level->setPosition(is.width / 2, 0);
    icon->addChild(level, 5);
}

void FormationLayer::TouchAtIndex(void*, Layer*, int index) {
    // Cells past the last pet have nothing to show, and taps open no tips during the newbie guide.
    if (index < 0 || index >= static_cast<int>(bag_.size()) || NGLayer::InNG()) return;
    ShowPetTips(bag_[index]);
}

// Only records what is being dragged; the floating icon appears with the first move. A cell
// without an icon leaves the source null, which makes touchMoved ignore the drag and touchEnded
// drop it.
void FormationLayer::DragAtIndex(void*, Layer* cell, int) {
    bagDragging_ = true;
    dragSource_ = cell ? dynamic_cast<ItemLayer*>(cell->getChildByTag(TAG_ITEM_PET)) : nullptr;
    sourceUid_ = cell ? uidOf(cell) : 0;
}

void FormationLayer::setSourceOpacity(int opacity) {
    if (!dragSource_) return;
    dragSource_->setAllOpacity(opacity);
    if (auto* badges = dynamic_cast<MyNodeArray*>(dragSource_->getUserObject()))
        for (Node* n : badges->nodes()) n->setOpacity(static_cast<uint8_t>(opacity));
}

void FormationLayer::touchMoved(Touch* touch) {
    if (!bagDragging_ || !dragSource_) return;
    // Made once per drag and then only moved. If the pet is no longer held, a plain frame follows
    // the finger instead and the session is marked inconsistent.
    if (!floating_) {
        tagUserPet* pet = heldPet(sourceUid_);
        Node* icon = nullptr;
        if (pet) {
            const tagPetData* row = dataDispatcher.GetPetData(pet->petId);
            const tagModelData* model = row ? dataDispatcher.GetModelData(row->ModelID) : nullptr;
            if (ItemLayer* il = ItemLayer::Create(model ? model->icon : std::string(), ItemBackgroundNormal, ItemBorder1)) {
                il->ignoreAnchorPointForPosition(false);
                icon = il;
            }
        } else {
            inconsistent_ = true;
        }
        if (!icon) icon = kit::picture(res::ui2_general_frameProp_png);
        icon->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(icon, 300);
        floating_ = icon;
    }
    // The icon is a child of this layer, not of the scaled-down parts of the window, so the touch
    // is converted to this layer's space.
    floating_->setPosition(convertToNodeSpace(touch->getLocation()));
    setSourceOpacity(kDimmed);
}

void FormationLayer::touchEnded(Touch* touch) {
    if (!bagDragging_ || !dragSource_) {
        bagDragging_ = false;
        dragSource_ = nullptr;
        return;
    }
    dropFromBag(touch);
}

// Where a pet dragged out of the bag lands: a seat, by the seat rules, or nowhere.
void FormationLayer::dropFromBag(Touch* touch) {
    // Tries the new uid in the working array, tests the seat rules against that result, and puts
    // the old value back on refusal. The bag changes only after the rules have passed.
    bool moved = false;
    const Vec2 p = seats_->convertToNodeSpace(touch->getLocation());
    int j = -1;
    for (int i = 0; i < kSeatCount && j < 0; ++i)
        if (seatLayers_[i]->getBoundingBox().containsPoint(p)) j = i;
    if (floating_ && j >= 0) {
        // Turns the cell into a seat number: cell 2, at the top left, is seat 4 and so array index
        // 3.
        const int s = kSeatCount - j;
        const unsigned incoming = sourceUid_;
        const int32_t old = ms_userWarSeat[s - 1];
        ms_userWarSeat[s - 1] = static_cast<int32_t>(incoming);
        // The bag still contains the dragged pet, so seatedCount is the number before the drop.
        // With a limit of 3 and 3 seated, an empty seat is refused, while replacing a seated pet
        // passes because the number does not grow.
        if (old == 0 && seatedCount() == maxSeated_) {
            ms_userWarSeat[s - 1] = old;
            warn(maxSeated_ == 5 ? kSeatsAtMostText : kSeatsFullText, kit::kFont1);
        } else {
            // Two pets of one name never stand together; seats of pets not held are skipped.
            std::set<std::string> kinds;
            bool repeated = false;
            // The array already holds the dragged pet in place of the old one, so a pet may
            // replace another of its own name, but may not join one standing on a different seat.
            for (int32_t uid : ms_userWarSeat) {
                const tagUserPet* held = heldPet(static_cast<unsigned>(uid));
                const tagPetData* row = held ? dataDispatcher.GetPetData(held->petId) : nullptr;
                if (row && !kinds.insert(row->Name).second) repeated = true;
            }
            if (repeated) {
                ms_userWarSeat[s - 1] = old;
                warn(kSameKindText, "Arial");
            } else if (tagUserPet* pet = heldPet(incoming)) {
                // The dragged pet leaves the bag before the replaced one enters it, so a
                // replacement leaves the bag's size, and with it seatedCount, unchanged.
                bag_.erase(std::remove(bag_.begin(), bag_.end(), pet), bag_.end());
                bool redraw = true;
                if (old != 0) {
                    if (tagUserPet* back = heldPet(static_cast<unsigned>(old))) bag_.push_back(back);
                    else {
                        inconsistent_ = true;
                        redraw = false;
                    }
                }
                moved = true;
                if (redraw) {
                    // The drag ends while its source icon still exists; the bag reload that
                    // follows can discard that icon and would leave dragSource_ pointing at
                    // nothing valid.
                    endBagDrag(moved);
                    // In the newbie guide the drop only triggers the fixed formation, which
                    // overwrites the seat just chosen and redraws the seats and the bag itself.
                    if (NGLayer::InNG()) ForcedFormation();
                    else {
                        ResetPetBag();
                        ResetFormation();
                    }
                    return;
                }
            } else {
                inconsistent_ = true;
            }
        }
    }
    endBagDrag(moved);
}

// Full opacity returns only when the pet stays in the bag. All the drag state is cleared together,
// so the next drag cannot pick up an old icon or uid.
void FormationLayer::endBagDrag(bool moved) {
    if (!moved) setSourceOpacity(255);
    if (floating_) removeChild(floating_);
    floating_ = nullptr;
    bagDragging_ = false;
    dragSource_ = nullptr;
    sourceUid_ = 0;
}
