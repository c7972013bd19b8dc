/*
 * Builds the star-up tab and redraws it whenever a notification names another pet or asks for a
 * refresh. The choice, the growth rows and the verdict on whether a star can be gained live in the
 * statics of PSData, which the tab shares with the pet column and the material slots. A tap on the
 * button either sends the star request or explains the refusal, depending on that verdict. The
 * server's answer comes back as a notification, which reloads the growth rows, sets the refresh
 * flag and starts the effect. Observers are held between onEnter and onExit, and leaving the tab
 * also releases the figure's armature and resets the shared state.
 */
#include "scenes/pets/PetStarupLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/pets/MaterialRegion.h"
#include "scenes/pets/PSData.h"
#include "scenes/pets/StarUpSuccessEffect.h"
#include "scenes/pets/PetChooseRegionEx.h"
#include "scenes/pets/PetFigures.h"
#include "ui/KitParts.h"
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
// Same order as base in ShowGrowInfo: attack, defence, health. The two arrays are read with one
// index, so they must change together.
constexpr int kGrowText[3] = {10500, 10501, 10502};
constexpr int kNoGoldText = 10504, kNoItemsText = 10505, kNoPetText = 10506, kDoneText = 10507, kFailedText = 10508;
constexpr int kTopStarText = 10509, kCannotText = 10510;
constexpr int kTopStar = 10;
const Color3B kWhite(255, 255, 255);

constexpr LayoutRow kTabRows[] = {
    LayoutRow::nineSlice(res::ui2_PetHouse_leftPanel_png, {25, 28}, {165, 750}).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_PetHouse_rightPanel_png, {210, 28}, {989, 750}).anchor(0, 0),
};
// Indexes into the nodes buildLayout returns for kTabRows, so the enumerators must keep the order
// of the rows.
enum TabRow { kLeftRow, kRightRow };

// Positions are relative to the right panel. The separator's x of 635 is the middle of the
// attribute frame, 300 + 670 / 2, and the title's 490 is the middle of the material frame, 50 +
// 880 / 2, on its top edge at 445.
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {300, 462}, {670, 273}).anchor(0, 0),
    LayoutRow::picture(res::ui2_PetHouse_separator_png, {635, 462 + 187}),
    LayoutRow::picture(res::ui2_general_GPedestal_png, {160, 480}),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame2_png, {50, 445}, {880, 250}).anchor(0, 1),
    LayoutRow::picture(res::ui2_character_chrMaterialNeeded_png, {490, 445}).z(2),
    LayoutRow::picture(res::ui2_character_chrPSActivateTalent_png, {30, 15}).anchor(0, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {860, 95}, PetStarupLayer::TAG_BTN_STARUP)
        .caption(res::ui2_character_chrStarRaiseBtn_png),
};
// One enumerator for each row of kPanelRows, in the same order; a row inserted there needs its
// enumerator at the same place, or init picks up the wrong nodes.
enum PanelRow { kAttributeRow, kSeparatorRow, kPedestalRow, kMaterialFrameRow, kTitleRow, kTalentRow, kButtonRow };

Sprite* star(const res::Path& picture, int i) {
    Sprite* s = kit::picture(picture);
    s->setScale(0.9f);
    // Each place is a fifth of the 325 wide strip, 65, with the star in its middle: x is 32.5 for
    // place 0 and 292.5 for place 4.
    s->setPosition(325 * 0.2f * (i + 0.5f), 32.5f);
    return s;
}

// Alternates a star place between two pictures every half second, forever.
void blink(Layer* layer, int i, const res::Path& a, const res::Path& b) {
    Sprite* first = star(a, i);
    Sprite* second = star(b, i);
    // The two start with opposite visibility and toggle at the same pace, so one of them is
    // showing at a time. Starting both visible would make the place flash between a star and
    // nothing.
    second->setVisible(false);
    layer->addChild(first, 1, PetStarupLayer::kBlinkTag);
    layer->addChild(second, 1, PetStarupLayer::kBlinkTag + 1);
    for (Sprite* s : {first, second})
        s->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), ToggleVisibility::create())));
}

// Returns null when the label cannot be made, so a caller that goes on to change the label has to
// check it.
Label* growLabel(const std::string& text, float x, float y, Node* parent) {
    Label* l = Label::create(text, kit::kFont1, 40);
    if (!l) return nullptr;
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setPosition(x, y);
    l->setColor(Color3B(70, 40, 20));
    parent->addChild(l, 1);
    return l;
}

}  // namespace

PetStarupLayer* PetStarupLayer::create() { return engine::createWith<PetStarupLayer>(); }

// Levels 1 to 5 fill the places with the first star picture, and levels 6 to 10 replace those one
// by one with the second. The place the next star would change blinks between its present and its
// coming picture. Level 10 has no blinking place.
Layer* PetStarupLayer::GetStarShow(int s) {
    Layer* layer = Layer::create();
    layer->ignoreAnchorPointForPosition(false);
    layer->setContentSize(Size(325, 65));
    // a counts places with the second picture, b those with the first. Level 3 gives a = 0 and b =
    // 3, and place 3 blinks; level 7 gives a = 2 and b = 3, and place 2 blinks, leaving the first
    // picture on places 3 and 4.
    const int a = std::max(0, s - 5);
    const int b = s <= 5 ? std::max(0, s) : 10 - s;
    for (int i = 0; i < 5; ++i) {
        const bool blinks = (s < 5 && i == s) || (s >= 5 && s <= 9 && i == s - 5);
        if (blinks) {
            if (s < 5) blink(layer, i, res::ui2_general_GIconStar4_png, res::ui2_general_GIconStar3_png);
            else blink(layer, i, res::ui2_general_GIconStar3_png, res::ui2_general_GIconStar2_png);
            continue;
        }
        const res::Path& picture = i < a ? res::ui2_general_GIconStar2_png
                                   : i < a + b ? res::ui2_general_GIconStar3_png
                                               : res::ui2_general_GIconStar4_png;
        // Fixed stars carry their place, 0 to 4, as tag, well clear of the blink tags 55 and 56.
        layer->addChild(star(picture, i), 0, i);
    }
    return layer;
}

// Takes its numbers from PSData::ms_levelStarData, row 0 for the present star and row 1 for the
// next, so those rows must belong to the pet being shown. The argument only decides the layout and
// the "(Max)" marks.
Layer* PetStarupLayer::ShowGrowInfo(int s) {
    Layer* layer = Layer::create();
    layer->ignoreAnchorPointForPosition(false);
    layer->setContentSize(Size(670, 168));
    const tagLevelStarData* now = PSData::ms_levelStarData[0];
    const tagLevelStarData* next = PSData::ms_levelStarData[1];
    // Either row can be missing, and whichever exists names the pet. With neither, the base values
    // stay 0 and the lines read 0.0.
    const tagLevelStarData* rowForPet = now ? now : next;
    const tagPetData* pet = rowForPet ? dataDispatcher.GetPetData(rowForPet->PetID) : nullptr;
    // Without a present row the pet grows at its plain base rate, factor 1. A missing next row
    // gives 0, which the loop below takes as nothing to compare with.
    const float nowFactor = now ? now->AttributeGrow : 1.0f;
    const float nextFactor = next ? next->AttributeGrow : 0.0f;
    const float base[3] = {pet ? pet->AttacksGrow : 0, pet ? pet->DefenseGrow : 0, pet ? pet->HealthGrow : 0};
    const float ys[3] = {140, 84, 28};
    for (int r = 0; r < 3; ++r) {
        Label* name = Label::create(dataDispatcher.GetStringData(kGrowText[r]), kit::kFont1, 30);
        if (name) {
            name->setAnchorPoint(Vec2(0, 0.5f));
            name->setColor(Color3B(70, 40, 20));
            name->setPosition(56, ys[r]);
            layer->addChild(name);
        }
        // Growth is base times factor: a base of 12 with factors 1.5 and 2 shows 18.0, then 24.0
        // after the arrow.
        std::string current = FormatText("%.1f", base[r] * nowFactor);
        if (s >= kTopStar) current += "(Max)";
        growLabel(current, s >= kTopStar ? 300 : 200, ys[r], layer);
        if (nextFactor == 0) continue;
        Sprite* arrow = kit::picture(res::ui2_PetHouse_growArrow_png);
        arrow->setPosition(362, ys[r]);
        layer->addChild(arrow);
        std::string after = FormatText("%.1f", base[r] * nextFactor);
        // The step from 9 reaches kTopStar, so the value after it is already the highest.
        if (s == 9) after += "(Max)";
        if (Label* l = growLabel(after, 420, ys[r], layer)) {
            l->setColor(Color3B(0, 120, 50));
            if (s < kTopStar) l->runAction(RepeatForever::create(Blink::create(1, 1)));
        }
    }
    return layer;
}

bool PetStarupLayer::init() {
    if (!Layer::init()) return false;
    PSData::ms_mainLayer = this;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(kTab);
    const std::vector<Node*> tab = kit::buildLayout(this, kTabRows);
    right_ = tab[kRightRow];
    const std::vector<Node*> rows = kit::buildLayout(right_, kPanelRows, this);
    // The nodes go on the right panel, while this layer is passed as the one to receive the
    // button's taps.
    attributes_ = rows[kAttributeRow];
    attributes_->setOpacity(150);
    pedestal_ = rows[kPedestalRow];
    materials_ = MaterialRegion::create();
    if (!materials_) return false;
    materials_->setPosition(40, 10);
    rows[kMaterialFrameRow]->addChild(materials_, 1);
    column_ = PetChooseRegionEx::create();
    if (!column_) return false;
    column_->setPosition(165 / 2.0f, 750 / 2.0f);
    tab[kLeftRow]->addChild(column_);
    PSData::ms_petChooseRegion = column_;
    // Left null if the row's node is no StretchButton, which is why the later uses of button_
    // check it.
    button_ = dynamic_cast<StretchButton*>(rows[kButtonRow]);
    if (button_) {
        button_->SetGray(true);
        button_->SetEnabled(true);   // grey, it still says why the star cannot rise
    }
    return true;
}

void PetStarupLayer::onEnter() {
    // Registered before the base class enters the children, so a notification posted while they
    // enter already reaches this layer.
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, PSData::PSD_NOTIFICATION_CHOSENMAIN, &PetStarupLayer::callFuncForShowChosenPet);
    nc.addObserver(this, TaskShopNotification::kStarLevelResult, &PetStarupLayer::callFuncForStarResult);
    nc.addObserver(this, PSData::PSD_NOTIFICATION_CHANGEBTNSTATE, &PetStarupLayer::callFuncForChangeBtnState);
    PSData::ms_mainLayer = this;
    Layer::onEnter();
}

void PetStarupLayer::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    Layer::onExit();
    if (shownModel_) petfig::unloadArmature(*shownModel_);
    // Forgetting the model and the pet makes the next chosen-pet notification load the armature
    // and draw again, even for the same pet.
    shownModel_ = nullptr;
    shownPet_ = 0;
    // Clean wipes state shared through PSData, so it runs only while this layer is still the
    // registered one; a newer tab that has taken over keeps its data. The chosen serial is carried
    // across the wipe.
    if (PSData::ms_mainLayer == this) {
        const int serial = PSData::ms_ChosenPetSerial;
        PSData::Clean();
        PSData::ms_ChosenPetSerial = serial;
    }
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void PetStarupLayer::callFuncForShowChosenPet(const Payload&) {
    // A repeated notification for the pet on show is dropped unless ms_bRefresh asks for a redraw,
    // as after a gained star, when the id is the same but the stars and growth have changed. The
    // flag is used up by one redraw.
    if (shownPet_ == PSData::ms_chosenPetID && !PSData::ms_bRefresh) return;
    PSData::ms_bRefresh = false;
    RefreshPetShow();
}

void PetStarupLayer::RefreshPetShow() {
    const tagUserPet* pet = userLocalData.GetUserPetById(PSData::ms_chosenPetID);
    shownPet_ = PSData::ms_chosenPetID;
    // The old figure, stars and growth go first. The figure has to leave before its armature is
    // unloaded below, and an unknown pet then simply leaves the panel empty.
    for (Node* parent : {pedestal_, attributes_})
        for (int tag : {TAG_AMT_PET, TAG_LYR_STAR, TAG_LYR_GROW})
            if (Node* old = parent->getChildByTag(tag)) old->removeFromParent();
    if (!pet) return;
    const tagModelData* model = petfig::modelOf(dataDispatcher.GetPetData(pet->petId));
    // Pets sharing a model keep the loaded armature. If loading fails, shownModel_ stays null: no
    // figure is drawn, the stars and growth still are, and the next refresh tries again.
    if (model && model != shownModel_) {
        if (shownModel_) petfig::unloadArmature(*shownModel_);
        shownModel_ = petfig::loadArmature(*model) ? model : nullptr;
    }
    if (model && shownModel_)
        if (PetSprite* figure = petfig::figure(*model)) {
            figure->setPosition(pedestal_->getContentSize().width / 2, pedestal_->getContentSize().height / 2);
            pedestal_->addChild(figure, 1, TAG_AMT_PET);
        }
    const float centre = attributes_->getContentSize().width / 2;
    Layer* stars = GetStarShow(pet->star);
    stars->setScale(0.673077f);
    stars->setAnchorPoint(Vec2(0.5f, 0.5f));
    stars->setPosition(centre, 233);
    attributes_->addChild(stars, 1, TAG_LYR_STAR);
    Layer* grow = ShowGrowInfo(pet->star);
    grow->setAnchorPoint(Vec2(0.5f, 1));
    // Hung by its top edge from 187, the height of the separator within this frame, so the 168
    // high block fills 19 to 187 and the stars sit above the line.
    grow->setPosition(centre, 187);
    attributes_->addChild(grow, 1, TAG_LYR_GROW);
    const Size ps = pedestal_->getContentSize();
    // Kept in this layer's coordinates, because the success effect is added to this layer and not
    // to the pedestal.
    PSData::ms_posAnimation = convertToNodeSpace(pedestal_->convertToWorldSpace(Vec2(ps.width / 2, ps.height / 2))) + Vec2(0, 80);
}

void PetStarupLayer::callFuncForChangeBtnState(const Payload& possible) {
    if (!button_) return;
    button_->SetGray(possible.asInteger() == 0);
    button_->SetEnabled(true);
}

void PetStarupLayer::refuse(int textId) {
    const std::string text = dataDispatcher.GetStringData(textId);
    if (button_) {
        const Size bs = button_->getContentSize();
        const Vec2 at = convertToNodeSpace(button_->convertToWorldSpace(Vec2(bs.width, bs.height)));
        TouchDispatcherLayer::SShowWarning(this, text, 50, kit::kFont1, 40, at, kWhite, Vec2(0.5f, 0.5f));
    }
    // The text is stored before the post, since the notification itself carries only the number 1.
    PSData::SetStringForPopupWindow(text);
    NotificationCenter::instance().post(PSData::PSD_NOTIFICATION_POPUPWINDOW, Payload::integer(1));
}

void PetStarupLayer::StrectButtonTouchEnded(int tag, Node*) {
    if (tag != TAG_BTN_STARUP) return;
    const tagUserPet* pet = userLocalData.GetUserPetById(shownPet_);
    if (shownPet_ == 0 || !pet) return refuse(kNoPetText);
    // The verdict in ms_uhCanStarUp is taken as it stands; nothing is counted again here. Whatever
    // is neither possible nor a shortage falls to the default, where the pet's star tells the top
    // level from other refusals.
    switch (PSData::ms_uhCanStarUp) {
    case PSData::kPossible: netDispatcher.LevelStar(PSData::ms_chosenPetID); break;
    case PSData::kGoldShort: refuse(kNoGoldText); break;
    case PSData::kItemsShort: refuse(kNoItemsText); break;
    default: refuse(pet->star >= kTopStar ? kTopStarText : kCannotText); break;
    }
}

void PetStarupLayer::callFuncForStarResult(const Payload& status) {
    const Size s = getContentSize();
    // Unlike refuse, this shows the text in the middle of the tab and stores it without posting
    // the pop-up notification.
    auto toast = [&](int id) {
        const std::string text = dataDispatcher.GetStringData(id);
        TouchDispatcherLayer::SShowWarning(this, text, 50, kit::kFont1, 40, Vec2(s.width / 2, s.height / 2), kWhite,
                                           Vec2(0.5f, 0.5f));
        PSData::SetStringForPopupWindow(text);
    };
    switch (status.asStatus(-1)) {
    case 0: {
        // The flag lets the next chosen-pet notification pass the same-pet check, and the rows are
        // set for the star now held in the user data, so that redraw shows the new growth. No
        // redraw happens here.
        PSData::ms_bRefresh = true;
        if (const tagUserPet* pet = userLocalData.GetUserPetById(PSData::ms_chosenPetID))
            PSData::SetLevelStarData(pet->petId, pet->star);
        toast(kDoneText);
        if (PSSpecialEffectLayer* effect = PSSpecialEffectLayer::create()) addChild(effect, 150, kEffectTag);
        break;
    }
    case 1: toast(kNoItemsText); break;
    case 2: toast(kNoGoldText); break;
    case 4: toast(kFailedText); break;
    default: break;
    }
}
