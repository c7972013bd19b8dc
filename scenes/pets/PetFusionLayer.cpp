/*
 * Runs the fusion tab from the choice of a main pet to the server's answer. The main pet's id, the
 * chosen materials and the cost preview are shared through PFData, and notifications tell the tab
 * when they change. A new main pet clears the materials and rebuilds the figure and bars, while a
 * change of materials repaints the price and the button. A tap on the fusion button passes a row
 * of checks, and for rare materials a question, before sendFusion. A good answer starts an effect,
 * and its callback empties the choice for the next round.
 */
#include "scenes/pets/PetFusionLayer.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/messages/PetItemNotifications.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/pets/PFData.h"
#include "scenes/pets/PFExpProgress.h"
#include "scenes/pets/FusionSuccessEffect.h"
#include "scenes/pets/PetChooseRegion.h"
#include "scenes/pets/PetFigures.h"
#include "scenes/pets/PetFusionRegion.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;
using kit::LayoutRow;

namespace {

constexpr Size kTab(1222, 806);
// These are indexes for PFData::FusionText, whereas kAutoVipText is an id for GetStringData; the
// two kinds of number cannot be exchanged. The prefix and suffix stand on either side of the gold
// figure.
constexpr int kCostPrefix = 5, kCostSuffix = 6, kTooManyText = 7, kNoMaterialText = 8, kRareText = 9;
constexpr int kFailedText = 10, kNoGoldText = 12, kNoMainText = 13;
constexpr int kAutoVipText = 18010;
const Color3B kWhite(255, 255, 255), kRed(255, 0, 0);

// Each pair is the frame list, then its texture. onEnter loads both, and onExit removes the frames
// by the frame list alone.
const res::Path* const kSheets[4][2] = {
    {&res::effect_uiEffect_ExpProgress0_plist, &res::effect_uiEffect_ExpProgress0_png},
    {&res::effect_uiEffect_PetLevelUp0_plist, &res::effect_uiEffect_PetLevelUp0_png},
    {&res::effect_uiEffect_StarExplode0_plist, &res::effect_uiEffect_StarExplode0_png},
    {&res::effect_uiEffect_StarRotation0_plist, &res::effect_uiEffect_StarRotation0_png},
};

// On the tab (1222 x 806).
constexpr LayoutRow kTabRows[] = {
    LayoutRow::nineSlice(res::ui2_PetHouse_leftPanel_png, {25, 28}, {165, 750}).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_PetHouse_rightPanel_png, {210, 28}, {989, 750}).anchor(0, 0),
};
// Indexes into the vector that buildLayout returns for kTabRows, so a row added or moved there has
// to be added or moved here too. PanelRow is tied to kPanelRows in the same way.
enum TabRow { kLeftRow, kRightRow };

// On the right panel (989 x 750).
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {300, 462}, {670, 273}).anchor(0, 0),
    LayoutRow::picture(res::ui2_general_GPedestal_png, {160, 480}),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame2_png, {50, 445}, {880, 250}).anchor(0, 1),
    LayoutRow::picture(res::ui2_character_chrFusionedPet_png, {490, 445}).anchor(0.5f, 0.5f).z(2),
    LayoutRow::button(res::ui2_general_GFrameCheck_png, {540, 95}, PetFusionLayer::kCheckTag),
    LayoutRow::picture(res::ui2_character_chrChooseC_png, {580, 95}).anchor(0, 0.5f),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {860, 95}, PetFusionLayer::TAG_BTN_FUSION)
        .caption(res::ui2_character_chrFusionBtn_png),
};
enum PanelRow { kAttributeRow, kPedestalRow, kMaterialFrameRow, kMaterialTitleRow, kCheckRow, kCheckTextRow, kFuseRow };

// Grey, the button still answers: its tap says why nothing can be done yet.
void setGrey(StretchButton* b, bool grey) {
    b->SetGray(grey);
    b->SetEnabled(true);
}

// A pet missing from the table counts as grade 0, which is below the rare grades and so never
// brings up the question before a fusion.
int gradeOf(const tagUserPet& p) {
    const tagPetData* row = dataDispatcher.GetPetData(p.petId);
    return row ? row->GrowUpType : 0;
}

}  // namespace

PetFusionLayer* PetFusionLayer::create() { return engine::createWith<PetFusionLayer>(); }

// Builds the fixed parts; whatever depends on the main pet is added later by
// callFuncForShowChosenPet. PFData receives plain pointers to the column, the pedestal and the
// slots, which stay the same from here on, while the pointers to the two bars are renewed with
// each new main pet.
bool PetFusionLayer::init() {
    if (!Layer::init()) return false;
    PFData::ms_mainLayer = this;
    PFData::InitVectorForElement();
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(kTab);
    const std::vector<Node*> tab = kit::buildLayout(this, kTabRows);
    right_ = tab[kRightRow];
    column_ = PetChooseRegion::create();
    if (!column_) return false;
    // The centre of the left panel, (82.5, 375), worked out from the 165 x 750 given in kTabRows;
    // the two places must change together.
    column_->setPosition(165 / 2.0f, 750 / 2.0f);
    tab[kLeftRow]->addChild(column_);
    PFData::ms_petChooseRegion = column_;

    const std::vector<Node*> rows = kit::buildLayout(right_, kPanelRows, this);
    attributes_ = rows[kAttributeRow];
    attributes_->setOpacity(150);
    pedestal_ = rows[kPedestalRow];
    PFData::ms_sePosition.pedestal = pedestal_;
    slots_ = PetFusionRegion::create();
    if (!slots_) return false;
    slots_->setPosition(40, 10);
    rows[kMaterialFrameRow]->addChild(slots_, 1);
    for (int i = 0; i < 5; ++i) PFData::ms_sePosition.slots[i] = slots_->slot(i);
    check_ = dynamic_cast<StretchButton*>(rows[kCheckRow]);
    if (check_) {
        tick_ = kit::picture(res::ui2_general_iconCheck_png);
        tick_->setPosition(check_->getContentSize().width / 2, check_->getContentSize().height / 2);
        tick_->setVisible(false);
        check_->addChild(tick_, 5);
    }
    fuse_ = dynamic_cast<StretchButton*>(rows[kFuseRow]);
    if (fuse_) setGrey(fuse_, true);
    // The label starts hidden with a cost of 0. callFuncForChosenChange writes the amount and
    // callFuncForChangeBtnState decides whether it is seen.
    gold_ = Label::create(PFData::FusionText(kCostPrefix) + "0" + PFData::FusionText(kCostSuffix), kit::kFont1, 30);
    if (!gold_) return false;
    gold_->setPosition(860, 165);
    gold_->setVisible(false);
    right_->addChild(gold_, 3);
    ticked_ = false;
    return true;
}

void PetFusionLayer::onEnter() {
    // Observers first: the column chooses its row as it comes on stage.
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, PetItemNotification::kFuseUserPetResult, &PetFusionLayer::callFuncForFuseResult);
    nc.addObserver(this, PFData::PFD_NOTIFICATION_CHOSENMAIN, &PetFusionLayer::callFuncForShowChosenPet);
    nc.addObserver(this, PFData::PFD_NOTIFICATION_CHOSENCHANGE, &PetFusionLayer::callFuncForChosenChange);
    nc.addObserver(this, PFData::PFD_NOTIFICATION_CHANGEBTNSTATE, &PetFusionLayer::callFuncForChangeBtnState);
    // The sheets come in before Layer::onEnter, like the observers, so frames are ready when the
    // children enter. leaving_ is cleared before that call too, otherwise a bar's request to hold
    // touches would be ignored.
    for (const auto& sheet : kSheets) SpriteFrameCache::instance().addSpriteFramesWithFile(*sheet[0], *sheet[1]);
    PFData::ms_mainLayer = this;
    leaving_ = false;
    Layer::onEnter();
}

void PetFusionLayer::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    // The hold goes before the children leave: a bar that stops its run as it leaves must
    // not take a child away in the middle of this layer's own leaving.
    leaving_ = true;
    holds_ = 0;
    if (holder_) {
        holder_->removeFromParent();
        holder_ = nullptr;
    }
    Layer::onExit();
    // The armature is given back only after the children have left the stage. Clearing shownModel_
    // and shownPet_ lets the same pet be built afresh on the next entry, as
    // callFuncForShowChosenPet would otherwise take it for already shown.
    if (shownModel_) petfig::unloadArmature(*shownModel_);
    shownModel_ = nullptr;
    shownPet_ = 0;
    // The shared state is wiped only while it still belongs to this tab; if another layer has put
    // itself into ms_mainLayer, its data stays.
    if (PFData::ms_mainLayer == this) PFData::Clean();
    for (const auto& sheet : kSheets) SpriteFrameCache::instance().removeSpriteFramesFromFile(*sheet[0]);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Counts holds, because both bars may run at once. Two holds raise the count to 2 with a single
// blocker; the first release brings it to 1 and returns, the second brings it to 0 and removes the
// blocker. Each hold therefore needs its own release. Calls made while the tab is leaving do
// nothing, since onExit has already reset the count.
void PetFusionLayer::holdTouches(bool hold) {
    if (leaving_) return;
    if (hold) {
        if (holds_++ == 0 && !holder_) {
            // A blocker at the tab's priority, registered after every widget of the house, so it
            // is asked first; a child of the tab, it cannot outlive it.
            holder_ = TouchDispatcherLayerChild::Create(true, 0);
            if (holder_) addChild(holder_, 100);
        }
        return;
    }
    if (holds_ > 0 && --holds_ > 0) return;
    if (holder_) {
        holder_->removeFromParent();
        holder_ = nullptr;
    }
}

void PetFusionLayer::setTicked(bool on) {
    ticked_ = on;
    if (tick_) tick_->setVisible(on);
}

// The preview is computed from ms_vecChosenPet, so callers empty that list first; the CHOSENCHANGE
// post then repaints the price and the slots from the new state.
void PetFusionLayer::_MenuReset() {
    setTicked(false);
    PFData::ms_fusionInfo = PFData::PreviewOfChosen();
    NotificationCenter::instance().post(PFData::PFD_NOTIFICATION_CHOSENCHANGE);
}

// Rebuilds everything that belongs to the main pet. An unknown pet, or the one already shown,
// changes nothing, so a repeated notification keeps the chosen materials. For a new pet the old
// pictures go first and their armature after them, since the figure plays from it.
void PetFusionLayer::callFuncForShowChosenPet(const Payload&) {
    const tagUserPet* pet = userLocalData.GetUserPetById(PFData::ms_chosenPetID);
    if (!pet || pet->id == shownPet_) return;
    userLocalData.fusionChosenCount = 0;
    PFData::ms_vecChosenPet.clear();
    _MenuReset();

    for (Node* parent : {pedestal_, attributes_})
        for (int tag : {TAG_AMT_PET, TAG_SPR_GROWUP, TAG_SPR_ELEMENT, TAG_EXP_BLUE, TAG_EXP_RED})
            if (Node* old = parent->getChildByTag(tag)) old->removeFromParent();
    if (shownModel_) petfig::unloadArmature(*shownModel_);
    shownModel_ = nullptr;
    shownPet_ = pet->id;

    const tagPetData* row = dataDispatcher.GetPetData(pet->petId);
    const tagModelData* model = petfig::modelOf(row);
    if (model && petfig::loadArmature(*model)) {
        // Remembered as soon as loading succeeds, even if no figure can be made from it, so that
        // each load is matched by an unload.
        shownModel_ = model;
        if (PetSprite* figure = petfig::figure(*model)) {
            figure->setPosition(pedestal_->getContentSize().width / 2, pedestal_->getContentSize().height / 2);
            pedestal_->addChild(figure, 1, TAG_AMT_PET);
        }
    }
    if (Sprite* grade = petfig::gradePicture(row ? row->GrowUpType : 0)) {
        grade->setPosition(70, 225);
        attributes_->addChild(grade, 1, TAG_SPR_GROWUP);
    }
    const int element = petfig::elementTypeOf(row);
    // An unknown element leaves the previous ms_elementType in place. The material list uses this
    // value to pick its group of pets.
    if (element >= 1) PFData::ms_elementType = element;
    if (Sprite* icon = petfig::elementIcon(element)) {
        const float h = icon->getContentSize().height;
        // Brings icons to a height of 90 whatever their picture size: one 120 high gets the scale
        // 0.75. The test keeps a picture without height from causing a division by zero.
        if (h > 0) icon->setScale(90 / h);
        icon->setPosition(180, 225);
        attributes_->addChild(icon, 1, TAG_SPR_ELEMENT);
    }
    PFData::ms_petExp = pet->experience;
    PFData::ms_elementExp = pet->elementExperience;
    PFExpProgress* exp = PFExpProgress::create(false);
    PFExpProgress* elem = PFExpProgress::create(true);
    if (!exp || !elem) return;
    for (PFExpProgress* bar : {exp, elem}) bar->setRunHold([this](bool hold) { holdTouches(hold); });
    exp->setPosition(110, 120);
    // The second bar sits lower by 29 plus its own height, so with a height of 40 its y is 120 -
    // 29 - 40 = 51.
    elem->setPosition(110, 120 - 29 - elem->getContentSize().height);
    attributes_->addChild(exp, 1, TAG_EXP_BLUE);
    attributes_->addChild(elem, 1, TAG_EXP_RED);
    PFData::ms_sePosition.expBar = exp;
    PFData::ms_sePosition.elementBar = elem;
}

void PetFusionLayer::callFuncForChosenChange(const Payload&) {
    const int64_t gold = PFData::ms_fusionInfo.gold;
    // The cost is shown in units of ten thousand without decimals: 250000 reads as 25, and 4000
    // reads as 0. The colour is decided on the full amount, and a cost equal to the player's gold
    // stays white, matching the check made when the fusion button is tapped.
    gold_->setString(FormatText("%s%.0f%s", PFData::FusionText(kCostPrefix), static_cast<double>(gold) / 10000,
                                PFData::FusionText(kCostSuffix)));
    gold_->setColor(gold <= static_cast<int64_t>(userLocalData.gold) ? kWhite : kRed);
}

void PetFusionLayer::callFuncForChangeBtnState(const Payload& count) {
    const bool any = count.asInteger() != 0;
    if (fuse_) setGrey(fuse_, !any);
    gold_->setVisible(any);
}

// The toast is an addition: with or without it, the text is stored in ms_strPopupWindow and then
// announced. It has to be stored before the post, which itself carries only a 0.
void PetFusionLayer::refuse(int textIndex, bool toast) {
    const std::string text = PFData::FusionText(textIndex);
    if (toast && fuse_) {
        // The button's position is in the space of the right panel, so it goes through world space
        // to reach the tab's own.
        const Vec2 at = fuse_->getParent()->convertToWorldSpace(fuse_->getPosition());
        TouchDispatcherLayer::SShowWarning(this, text, 50, kit::kFont1, 40, convertToNodeSpace(at), kWhite, Vec2(0.5f, 0.5f));
    }
    PFData::ms_strPopupWindow = text;
    NotificationCenter::instance().post(PFData::PFD_NOTIFICATION_POPUPWINDOW, Payload::integer(0));
}

// Automatic choice is open to a player who has either the VIP level or the player level for it.
// The VIP level comes from the first row of vipTable with AkeyUpgrade set; if no row has it, the
// requirement stays 0.
void PetFusionLayer::callFuncForMenuChoose() {
    if (PFData::ms_chosenPetID == 0) return;
    int requiredVip = 0;
    for (const auto& [key, vip] : dataDispatcher.vipTable)
        if (vip.AkeyUpgrade != 0) {
            requiredVip = vip.VIP;
            break;
        }
    if (userLocalData.vip < requiredVip && !dataDispatcher.isOpen(OPENLEVEL_240, userLocalData.level)) {
        const tagOpenLevelData* open = dataDispatcher.getOpenLevel(OPENLEVEL_240);
        const Size s = getContentSize();
        TouchDispatcherLayer::SShowWarning(this,
                                           FormatText(dataDispatcher.GetStringData(kAutoVipText), requiredVip,
                                                      open ? open->Level : 0),
                                           50, kit::kFont1, 40, Vec2(s.width / 2, s.height / 2), kWhite, Vec2(0.5f, 0.5f));
        return;
    }
    setTicked(!ticked_);
    // Both directions start from an empty list, so ticking replaces materials picked by hand and
    // unticking removes them all. The preview follows the new list and precedes the posts, whose
    // receivers read it.
    PFData::ms_vecChosenPet.clear();
    if (ticked_) PFData::ChoosePetLessThanC();
    else userLocalData.fusionChosenCount = 0;
    PFData::ms_fusionInfo = PFData::PreviewOfChosen();
    auto& nc = NotificationCenter::instance();
    nc.post(PFData::PFD_NOTIFICATION_UPDATEFUSION, Payload::integer(0));
    nc.post(PFData::PFD_NOTIFICATION_CHANGEBTNSTATE, Payload::integer(static_cast<int64_t>(PFData::ms_vecChosenPet.size())));
    nc.post(PFData::PFD_NOTIFICATION_CHOSENCHANGE);
}

// The first check that fails ends the tap with its own text: no main pet, more than 200 materials,
// none at all, then too little gold. Grades 4 to 6 (GA, GS and GSSS) do not stop the fusion but
// ask for a yes first.
void PetFusionLayer::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == kCheckTag) return callFuncForMenuChoose();
    if (tag != TAG_BTN_FUSION) return;
    if (PFData::ms_chosenPetID == 0) return refuse(kNoMainText, true);
    const size_t n = PFData::ms_vecChosenPet.size();
    if (n > static_cast<size_t>(kMaxMaterials)) return refuse(kTooManyText, false);
    if (n == 0) return refuse(kNoMaterialText, true);
    if (PFData::ms_fusionInfo.gold > static_cast<int64_t>(userLocalData.gold)) return refuse(kNoGoldText, false);
    const bool rare = std::any_of(PFData::ms_vecChosenPet.begin(),
                                  PFData::ms_vecChosenPet.begin() + static_cast<long>(std::min<size_t>(n, kMaxMaterials)),
                                  [](const tagUserPet& p) { return gradeOf(p) >= 4 && gradeOf(p) <= 6; });
    if (!rare) return sendFusion();
    PopupWindow* ask = PopupWindow::create();
    if (!ask) return;
    ask->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrYes_png, res::ui2_character_chrCancel_png);
    ask->SetString(PFData::FusionText(kRareText));
    ask->SetDelegate(this);
    // Puts the window at the world's origin, wherever the tab itself stands.
    ask->setPosition(convertToNodeSpace(Vec2(0, 0)));
    addChild(ask, 200);
}

void PetFusionLayer::OnPopupYesClicked(PopupWindow* window) {
    OnTouchOutOfWindow(window);
    sendFusion();
}

void PetFusionLayer::OnTouchOutOfWindow(PopupWindow* window) {
    if (window) window->removeFromParent();
}

// Sends the main pet and up to kMaxMaterials material ids. The effect's star count is capped at 5,
// one for each slot: 12 materials give 12 ids and 5 stars. The chosen list is kept until the
// effect is over; only the counter is zeroed at once.
void PetFusionLayer::sendFusion() {
    unsigned ids[kMaxMaterials] = {};
    const int n = static_cast<int>(std::min<size_t>(PFData::ms_vecChosenPet.size(), kMaxMaterials));
    for (int i = 0; i < n; ++i) ids[i] = static_cast<unsigned>(PFData::ms_vecChosenPet[static_cast<size_t>(i)].id);
    PFData::ms_sePosition.stars = std::min(n, 5);
    netDispatcher.FusePet(PFData::ms_chosenPetID, n, ids);
    userLocalData.fusionChosenCount = 0;
}

// Any status but 0 shows the failure text and leaves the chosen materials alone. On success the
// effect is added before the column is reloaded. shownPet_ is kept if the main pet is still the
// one shown, so a renewed notice of that pet does not tear down the figure and bars under the
// effect.
void PetFusionLayer::callFuncForFuseResult(const Payload& status) {
    if (status.asStatus(-1) != 0) {
        const Size s = getContentSize();
        TouchDispatcherLayer::SShowWarning(this, PFData::FusionText(kFailedText), 50, kit::kFont1, 40,
                                           Vec2(s.width / 2, s.height / 2), kWhite, Vec2(0.5f, 0.5f));
        return;
    }
    if (PFSpecialEffectLayer* effect = PFSpecialEffectLayer::create([this] { ResetAfterFusionSucceed(); }))
        addChild(effect, 150, kEffectTag);
    // The fused materials are gone: the column is rebuilt from the pets that are left.
    shownPet_ = shownPet_ == PFData::ms_chosenPetID ? shownPet_ : 0;
    if (column_) column_->reload();
}

// Called back by the effect. The experience is read again from the user data, which the fusion has
// changed, and the materials are emptied before _MenuReset computes the preview. The closing post
// carries 1, where a mere change of materials posts 0.
void PetFusionLayer::ResetAfterFusionSucceed() {
    PFData::InitVectorForElement();
    PFData::ms_vecChosenPet.clear();
    if (const tagUserPet* pet = userLocalData.GetUserPetById(PFData::ms_chosenPetID)) {
        PFData::ms_petExp = pet->experience;
        PFData::ms_elementExp = pet->elementExperience;
    }
    PFData::ms_fusionInfo = tagFuseExpInfo();
    _MenuReset();
    NotificationCenter::instance().post(PFData::PFD_NOTIFICATION_UPDATEFUSION, Payload::integer(1));
}
