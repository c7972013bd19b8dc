/*
 * Shows an atlas of pets: six tabs of icon grids on the left, and the chosen pet's figure with its
 * description or skills on the right. getDataID sorts the pet table into one id list per tab
 * before init builds the grids, because the grid sizes and cells come from those lists. A cell
 * touch or a tab change moves the selection and ends in showPet, which looks the pet up through
 * the current tab and refills the right side. One toggle action swaps description and skills in
 * the same box. The selected index, the current tab and the loaded figure model are shared state
 * that these steps must keep in agreement.
 */
#include "scenes/pets/PetMapLayer.h"

#include <algorithm>
#include <cmath>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/pets/PetFigures.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;
using kit::LayoutRow;

namespace {

// Their order here is their order on screen; getDataID skips them when it later walks the whole
// table, so none is listed twice.
constexpr int kLeading[4] = {3000, 100, 101, 102};   // the all tab starts with these
// With element 100 this id is kept out of the first element tab, and getDataID leaves it out of
// the all tab whatever its element.
constexpr int kNeverInGrass = 3001;
constexpr Size kFrame(1320, 860), kCell(140, 190), kView(600, 735), kContent(606, 761);
// Text ids in the order of the grows array in setPetSkill: attack, defence, health. Reorder both
// together.
constexpr int kGrowText[3] = {103, 105, 101};
// Indexed by tab, so the order must match getDataID: 0 is the all tab, then ElementID / 100, which
// puts element 300 under the fourth picture.
const res::Path* const kCaptions[PetMapLayer::kTabCount] = {
    &res::ui2_PetMap_chrMapAll_png, &res::ui2_PetMap_chrMapGrass_png, &res::ui2_PetMap_chrMapThunder_png,
    &res::ui2_PetMap_chrMapWind_png, &res::ui2_PetMap_chrMapWater_png, &res::ui2_PetMap_chrMapFire_png,
};

// On the frame (1320 x 860).
constexpr LayoutRow kRows[] = {
    // Over the right panel: the six tabs on its top reach past the left panel's width.
    LayoutRow::nineSlice(res::ui2_PetMap_leftPanel_png, {20, 30}, {641, 798}).anchor(0, 0).z(1),
    LayoutRow::nineSlice(res::ui2_PetMap_rightPanel_png, {655, 26}, {653, 806}).anchor(0, 0),
    LayoutRow::button(res::ui2_general_btnClose_png, {9, 9}, PetMapLayer::kCloseTag).from(1, 1).anchor(1, 1).z(5),
};
// Positions in kRows, used to index the nodes buildLayout returns; a row inserted above these
// shifts them.
enum Row { kLeftRow, kRightRow };

// On the right panel (653 x 806).
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::nineSlice(res::ui2_PetMap_figureBox_png, {88, 452}, {477, 330}).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_PetMap_infoBox_png, {84, 100}, {485, 407}).anchor(0, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {326, 52}, PetMapLayer::kToggleTag).caption(res::ui2_PetMap_chrSkills_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {326, 52}, PetMapLayer::kToggleTag)
        .caption(res::ui2_PetMap_chrDescribe_png).hidden(),
};
// Must follow the order of kPanelRows. The last two rows are buttons on the same spot with the
// same tag, and setButtonState shows one or the other.
enum PanelRow { kFigureRow, kInfoRow, kSkillsRow, kDescribeRow };

// A positive width wraps the text at that width and leaves the height to grow with the lines; 0
// keeps it unwrapped. Returns null if the label can't be made, so callers that measure the result
// must check it.
Label* text(const std::string& s, float size, const Vec2& at, const Vec2& anchor, Node* parent, float width = 0) {
    Label* l = width > 0 ? Label::create(s, kit::kFont1, size, Size(width, 0), TextHAlignment::Left) : Label::create(s, kit::kFont1, size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, 1);
    return l;
}

}  // namespace

// The object is autoreleased, so whoever receives it must retain it to keep it past the current
// frame.
PetIDAndState* PetIDAndState::create(int petId, int state) {
    auto* p = new PetIDAndState();
    p->petId = petId;
    p->state = state;
    p->autorelease();
    return p;
}

PetMapLayer* PetMapLayer::create() { return engine::createWith<PetMapLayer>(); }

// Only a stored state of exactly 1 gives 1; a pet with no entry, or with any other state, gives 0.
int PetMapLayer::stateOf(int petId) {
    const auto it = userLocalData.mapUserIllustrator.find(static_cast<unsigned>(petId));
    return it != userLocalData.mapUserIllustrator.end() && it->second.state == 1 ? 1 : 0;
}

// A tab out of range falls back to the all tab's list.
const std::vector<int>& PetMapLayer::idsOf(int tab) const { return ids_[tab >= 0 && tab < kTabCount ? tab : 0]; }

// Fills ids_ with the display order of each tab and maps_ with copies of the pet rows for the
// element tabs. maps_ has no entry for the all tab, so its index is one less than the tab's.
void PetMapLayer::getDataID() {
    for (auto& list : ids_) list.clear();
    for (auto& map : maps_) map.clear();
    // The fixed head of the all tab, less any id the pet table does not hold: an icon without a
    // row would show nothing.
    for (int id : kLeading) {
        if (dataDispatcher.GetPetData(id)) ids_[0].push_back(id);
        else log("PetMapLayer: pet %d is not in the pet table; left out of the atlas", id);
    }
    for (const auto& [id, pet] : dataDispatcher.petTable) {
        const int e = pet.ElementID;
        // Only exact hundreds get an element tab. ElementID 300 gives k = 3, so the row goes to
        // maps_[2] and the id to ids_[3]; a pet with 302 appears in the all tab alone.
        if (e == 100 || e == 200 || e == 300 || e == 400 || e == 500) {
            const int k = e / 100;
            if (!(e == 100 && id == kNeverInGrass)) {
                maps_[k - 1][id] = pet;
                ids_[k].push_back(id);
            }
        }
        // Starting from the excluded id makes it count as already placed, so it is dropped here
        // along with the ids of the fixed head.
        bool leading = id == kNeverInGrass;
        for (int l : kLeading) leading = leading || id == l;
        if (!leading) ids_[0].push_back(id);
    }
}

bool PetMapLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    win_ = Director::instance().getWinSize();
    setContentSize(win_);
    getDataID();
    Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win_);
    shade->setPosition(win_.width / 2, win_.height / 2);
    addChild(shade);
    setBackdrop(shade);
    Node* frame = kit::nineSlice(res::ui2_PetMap_petMapFrame_png, kFrame);
    frame->setPosition(win_.width / 2, win_.height / 2);
    // Narrower windows (4:3) see the whole frame, its close button too, a little smaller.
    frame->setScale(std::min(1.0f, (win_.width - 40) / kFrame.width));
    addChild(frame, 0, kFrameTag);
    const std::vector<Node*> rows = kit::buildLayout(frame, kRows, this);
    const std::vector<Node*> panel = kit::buildLayout(rows[kRightRow], kPanelRows, this);
    figureBox_ = panel[kFigureRow];
    info_ = panel[kInfoRow];
    // The cast gives null if the row is not a StretchButton, which is why later uses test these
    // two pointers.
    skills_ = dynamic_cast<StretchButton*>(panel[kSkillsRow]);
    describe_ = dynamic_cast<StretchButton*>(panel[kDescribeRow]);

    tabs_ = TableControl::create();
    std::vector<TabPictures> cards(kTabCount, {res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png});
    if (!tabs_ || !tabs_->initWithBackground(10, 0, 2, kContent, res::ui2_general_GOuterFrame_png, cards)) return false;
    tabs_->setAnchorPoint(Vec2(0, 0));
    tabs_->setPosition(18, 10);
    rows[kLeftRow]->addChild(tabs_, 1);
    for (int t = 0; t < kTabCount; ++t) {
        tabs_->SetCardContent(t, kit::picture(*kCaptions[t]), 8);
        GridView* g = GridView::create();
        if (!g) return false;
        const int n = static_cast<int>(ids_[t].size());
        // Four columns, with the rows rounded up: 9 pets need 3 rows.
        g->SetGrid(Size(4, std::ceil(n / 4.0f)), 10, kCell, kView, ScrollDirection::Vertical);
        g->SetDelegate(this);
        g->setAnchorPoint(Vec2(0, 0));
        g->setPosition((kContent.width - kView.width) / 2, (kContent.height - kView.height) / 2);
        g->SetEnabled(t == 0);
        // Must be stored before ReloadData, since ActiveAtIndex finds its tab by comparing the
        // grid pointer with grids_ and ignores a grid it doesn't know.
        grids_[t] = g;
        tabs_->SetContent(t, g);
        g->ReloadData();
        markSelected(t, 0, true);
    }
    // Set after the loop because SelectCardChange uses grids_[tab] without a null test and so
    // needs every grid in place.
    tabs_->SetDelegate(this);
    setKeypadEnabled(true);
    if (!ids_[0].empty()) showPet(ids_[0][0], stateOf(ids_[0][0]));
    return true;
}

void PetMapLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

// Clearing figureModel_ after the unload keeps the same armature from being unloaded twice. The
// sweep for unused resources comes last, once the armature has been let go.
void PetMapLayer::onExit() {
    TouchDispatcherLayer::onExit();
    if (figureModel_) petfig::unloadArmature(*figureModel_);
    figureModel_ = nullptr;
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// On an element tab the row comes from that tab's own map, so an id outside it gives null even if
// the pet table holds it. Callers must set tab_ first. The pointer into maps_ is good only until
// getDataID clears them.
const tagPetData* PetMapLayer::rowOf(int petId) const {
    if (tab_ >= 1 && tab_ < kTabCount) {
        const auto it = maps_[tab_ - 1].find(petId);
        return it == maps_[tab_ - 1].end() ? nullptr : &it->second;
    }
    return dataDispatcher.GetPetData(petId);
}

void PetMapLayer::ActiveAtIndex(void* grid, Layer* cell, int index) {
    int tab = -1;
    for (int t = 0; t < kTabCount; ++t)
        if (grids_[t] == grid) tab = t;
    if (tab < 0 || !cell || index < 0 || index >= static_cast<int>(ids_[tab].size())) return;
    const int id = ids_[tab][static_cast<size_t>(index)];
    const tagPetData* pet = dataDispatcher.GetPetData(id);
    const int state = stateOf(id);
    // A cell may be filled again for another pet, so its old icon and plate go first.
    cell->removeAllChildren();
    // The pet's icon in its grade frame (the kit's item icon finds its frames by item names).
    Sprite* icon = petfig::iconWithFrame(pet);
    // Lets the opacity set on the icon reach its child nodes as well, so the whole picture dims
    // when the state is not 1.
    icon->setCascadeOpacityEnabled(true);
    icon->setOpacity(state == 1 ? 255 : 125);
    icon->setAnchorPoint(Vec2(0, 0));
    icon->setPosition(0, 50);
    const Size is = icon->getContentSize();   // fitted to the cell's 140 x 140 above its name
    // Shrinks by the longer side and never enlarges: a 175 x 175 icon gets 140 / 175 = 0.8, a 100
    // x 100 one stays as it is.
    if (is.width > 140 || is.height > 140) icon->setScale(140 / std::max(is.width, is.height));
    icon->setUserObject(PetIDAndState::create(id, state));
    // The index doubles as the icon's tag; markSelected and TouchAtIndex find the icon by it.
    cell->addChild(icon, 1, index);
    Sprite* plate = kit::picture(res::ui2_PetMap_namePlate_png);
    plate->setAnchorPoint(Vec2(0.5f, 1));
    plate->setPosition(70, 45);
    cell->addChild(plate, 1);
    if (Label* name = Label::create(pet ? pet->Name : std::string(), "PROGRAMDEFAULTFONT", 25)) {
        name->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        plate->addChild(name);
    }
    // Clearing the cell also removed any selection ring, so the selected cell gets it back here.
    if (index == selectedIndex_ && tab == tab_) markSelected(tab, index, true);
}

// Works only on cells the grid holds now; ActiveAtIndex marks a selected cell that is filled
// later. Repeating a call is harmless, as a ring is added only if absent and removed only if
// present. Being a child of the icon, the ring shares its scale.
void PetMapLayer::markSelected(int tab, int index, bool on) {
    GridView* g = grid(tab);
    if (!g) return;
    for (const tagGridLayer& c : g->cells()) {
        if (c.index != index || !c.layer) continue;
        Node* icon = c.layer->getChildByTag(index);
        if (!icon) continue;
        Node* mark = icon->getChildByTag(kSelectedTag);
        if (on && !mark) {
            Sprite* ring = kit::picture(res::ui2_general_GFrameChosen_png);
            ring->setPosition(icon->getContentSize().width / 2, icon->getContentSize().height / 2);
            icon->addChild(ring, 3, kSelectedTag);
        } else if (!on && mark) {
            mark->removeFromParent();
        }
    }
}

void PetMapLayer::TouchAtIndex(void* grid, Layer* cell, int index) {
    // Touches from a grid other than the current tab's are ignored, because selectedIndex_ and the
    // shown pet belong to tab_.
    if (grid != grids_[tab_] || index < 0 || index >= static_cast<int>(ids_[tab_].size())) return;
    markSelected(tab_, selectedIndex_, false);
    selectedIndex_ = index;
    markSelected(tab_, index, true);
    const int id = ids_[tab_][static_cast<size_t>(index)];
    int state = stateOf(id);
    // The state stored when the cell was filled wins over a fresh lookup, so the panel agrees with
    // the icon's dimming.
    if (cell)
        if (Node* icon = cell->getChildByTag(index))
            if (auto* carried = dynamic_cast<PetIDAndState*>(icon->getUserObject())) state = carried->state;
    showPet(id, state);
}

void PetMapLayer::SelectCardChange(int tab, Node*) {
    if (tab < 0 || tab >= kTabCount) return;
    GridView* g = grids_[tab];
    g->SetEnabled(true);
    // Must come before showPet, which reads the pet through rowOf and so through tab_.
    tab_ = tab;
    const float rows = std::ceil(ids_[tab].size() / 4.0f);
    // Each row takes 200, the cell's 190 plus 10. Five rows give 725 - 1000 = -275, three rows
    // give 125.
    g->SetContentOffset(Vec2(0, 725 - 200 * rows), false);
    markSelected(tab, selectedIndex_, false);
    selectedIndex_ = 0;
    markSelected(tab, 0, true);
    if (!ids_[tab].empty()) showPet(ids_[tab][0], stateOf(ids_[tab][0]));
}

void PetMapLayer::UnselectCardChange(int tab, Node*) {
    if (GridView* g = grid(tab)) g->SetEnabled(false);
}

// Each newly shown pet starts on its description, with the skills button usable only for state 1.
void PetMapLayer::showPet(int petId, int state) {
    selectedPet_ = petId;
    selectedState_ = state;
    const tagPetData* pet = rowOf(petId);
    if (!pet) {
        // An id the tables do not know (a list's fixed head): nothing to show for it.
        if (figure_) figure_->removeFromParent();
        // figureModel_ is left set, so the armature is still unloaded by the next setPetAnimation
        // or by onExit.
        figure_ = nullptr;
        if (info_) info_->removeAllChildren();
        if (skills_) skills_->setVisible(false);
        return;
    }
    setPetLevelAndAttribute(*pet);
    setPetAnimation(*pet);
    setPetDescribe(*pet);
    if (skills_) {
        skills_->setVisible(true);
        skills_->SetGray(state != 1);
        skills_->SetEnabled(state == 1);
    }
    if (describe_) describe_->setVisible(false);
}

void PetMapLayer::setPetLevelAndAttribute(const tagPetData& pet) {
    for (Sprite** s : {&grade_, &element_})
        if (*s) {
            (*s)->removeFromParent();
            *s = nullptr;
        }
    grade_ = petfig::gradePicture(pet.GrowUpType);
    if (grade_) {
        grade_->setPosition(60, figureBox_->getContentSize().height - 50);
        figureBox_->addChild(grade_, 2);
    }
    element_ = petfig::elementIcon(pet.ElementID / 100);
    if (element_ && pet.ElementID % 100 == 0) {
        element_->setPosition(figureBox_->getContentSize().width - 60, figureBox_->getContentSize().height - 50);
        figureBox_->addChild(element_, 2);
    }
}

void PetMapLayer::setPetAnimation(const tagPetData& pet) {
    // The figure is detached before the armature it was built from is unloaded.
    if (figure_) figure_->removeFromParent();
    figure_ = nullptr;
    if (figureModel_) petfig::unloadArmature(*figureModel_);
    figureModel_ = nullptr;
    const tagModelData* model = petfig::modelOf(&pet);
    if (!model || !petfig::loadArmature(*model)) return;
    // Recorded before the figure is built, so a loaded armature is unloaded later even if no
    // figure comes of it.
    figureModel_ = model;
    figure_ = petfig::figure(*model);
    if (!figure_) return;
    figure_->setPosition(figureBox_->getContentSize().width / 2, 38);
    figureBox_->addChild(figure_, 1);
}

void PetMapLayer::setPetDescribe(const tagPetData& pet) {
    info_->removeAllChildren();
    Node* box = Node::create();
    // Leaves a margin of 4 on each side of the 485 x 407 info box.
    box->setContentSize(Size(477, 399));
    box->setPosition(4, 4);
    info_->addChild(box);
    text(pet.Name, 40, Vec2(477 / 2.0f, 399 - 50), Vec2(0.5f, 0.5f), box);
    // Anchored at its top left, so a long text wraps at 465 and grows downward from y 299, below
    // the name.
    text(pet.Memo, 30, Vec2(10, 399 - 100), Vec2(0, 1), box, 465);
}

// Replaces whatever the info box held, then lays lines out from the top, with y as the running
// position. The three growth lines sit at 370, 330 and 290, leaving y at 250 for the skills.
void PetMapLayer::setPetSkill(const tagPetData& pet) {
    info_->removeAllChildren();
    Node* box = Node::create();
    box->setContentSize(Size(477, 399));
    box->setPosition(4, 4);
    info_->addChild(box);
    const float grows[3] = {pet.AttacksGrow, pet.DefenseGrow, pet.HealthGrow};
    float y = 370;
    for (int i = 0; i < 3; ++i, y -= 40)
        text(dataDispatcher.GetStringData(kGrowText[i]) + FormatText("%.2f", grows[i]), 25, Vec2(10, y), Vec2(0, 0.5f), box);
    for (int id : {pet.InnateSkillFrist, pet.InnateSkillSecond, pet.InnateSkillThird}) {
        const tagSkillData* skill = dataDispatcher.GetSkillData(id);
        // An id without a skill row takes no space, so the remaining skills close up.
        if (!skill) continue;
        y -= 10;
        text(skill->Name, 25, Vec2(10, y), Vec2(0, 0.5f), box);
        y -= 34;
        // The caption's measured height sets where the next skill starts. The first name is at 240
        // and its caption's top at 220; a caption 60 high moves y from 206 to 146, and the next
        // name goes to 136.
        if (Label* caption = text(skill->Caption, 25, Vec2(10, y + 14), Vec2(0, 1), box, 460))
            y -= caption->getContentSize().height;
    }
}

void PetMapLayer::setButtonState() {
    const tagPetData* pet = rowOf(selectedPet_);
    if (!pet || !skills_ || !describe_) return;
    // The visible button tells which text is showing: the skills button stands beside the
    // description, the other beside the skills.
    if (skills_->isVisible()) {
        skills_->setVisible(false);
        describe_->setVisible(true);
        setPetSkill(*pet);
    } else {
        skills_->setVisible(true);
        // No state test is needed here, as the describe button appears only after a press of the
        // skills button, which showPet enables just for state 1.
        skills_->SetGray(false);
        skills_->SetEnabled(true);
        describe_->setVisible(false);
        setPetDescribe(*pet);
    }
}

void PetMapLayer::keyBackClicked() { StrectButtonTouchEnded(kCloseTag, nullptr); }

void PetMapLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kToggleTag: setButtonState(); break;
    case kCloseTag:
        // Guards against a second close, by button or back key, calling RemoveUI again while the
        // window is on its way out.
        if (!closing_) {
            closing_ = true;
            RemoveUI(true);
        }
        break;
    default: break;
    }
}
