/*
 * Assembles the two-tab window in init and links it to its surroundings while it is on stage.
 * onEnter loads the seat armatures and adds the observers that turn posted notifications into
 * popups or the material list; onExit undoes both. The two tab contents exist from the start, and
 * a tab change only moves them and switches their visibility. The close button and the back key
 * meet in StrectButtonTouchEnded.
 */
#include "scenes/pets/PetHouseLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "scenes/pets/PFData.h"
#include "scenes/pets/PSData.h"
#include "scenes/pets/PetFigures.h"
#include "scenes/pets/PetFusionLayer.h"
#include "scenes/pets/PetFusionedList.h"
#include "scenes/pets/PetStarupLayer.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;
using kit::LayoutRow;

constexpr Vec2 PetHouseLayer::POSITION_ORIGIN(0, 0);
constexpr Vec2 PetHouseLayer::POSITION_OUT_OF_VIEW(-5000, -5000);

namespace {

constexpr Size kMainBg(1280, 960);
constexpr Size kTabArea(1222, 806);
constexpr int kOpensAtLevelText = 15030;
// Indexed by Tab: the feature that decides whether a card is open, read by init and again by
// TouchDisabledCard.
constexpr OpenLevel kTabFeature[2] = {OPENLEVEL_161, OPENLEVEL_162};

// On the 1280 x 960 main background.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, 43}, {1212, 796}).from(0.5f, 0).anchor(0.5f, 0),
    LayoutRow::button(res::ui2_general_btnClose_png, {12, 10}, PetHouseLayer::TAG_BTN_CLOSE).from(1, 1).anchor(1, 1).z(5),
};
// An index into the nodes buildLayout returns, so it must follow the order of kRows: the close
// button is the second row, index 1.
enum Row { kCloseRow = 1 };

}  // namespace

PetHouseLayer* PetHouseLayer::create() { return engine::createWith<PetHouseLayer>(); }

// The tab is selected only after create() has finished, when contents and delegate are in place.
// Tab 0 needs no call, since init already leaves its content in view.
PetHouseLayer* PetHouseLayer::createWithIdx(int tab) {
    PetHouseLayer* house = create();
    if (house && tab != 0 && house->tabs_) house->tabs_->SetSelected(tab);
    return house;
}

bool PetHouseLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    // Reset before the tab contents are created, so a count left by an earlier opening is not
    // carried into them.
    userLocalData.fusionChosenCount = 0;

    kit::addShade(this);
    mainBg_ = kit::picture(res::ui2_general_GBg_png);
    mainBg_->setContentSize(kMainBg);
    mainBg_->setPosition(win.width / 2, win.height / 2);
    addChild(mainBg_, 1);
    close_ = kit::buildLayout(mainBg_, kRows, this)[kCloseRow];

    tabs_ = TableControl::create();
    if (!tabs_ || !tabs_->initWithBackground(24, 0, 4, kTabArea, res::ui2_general_GOuterFrame_png,
                                             {{res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png},
                                              {res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png}}))
        return false;
    tabs_->setAnchorPoint(Vec2(0.5f, 0));
    tabs_->setPosition(kMainBg.width / 2, 29);
    mainBg_->addChild(tabs_, 2);
    tabs_->SetCardContent(kFusionTab, kit::picture(res::ui2_character_chrFusion_png), 30);
    tabs_->SetCardContent(kStarupTab, kit::picture(res::ui2_character_chrStarRaise_png), 30);

    Node* fusion = PetFusionLayer::create();
    Node* starup = PetStarupLayer::create();
    if (!fusion || !starup) return false;
    // Only the fusion content starts in view. The star-up content is hidden and also parked far
    // off the screen; SelectCardChange reverses both.
    fusion->setPosition(POSITION_ORIGIN);
    starup->setPosition(POSITION_OUT_OF_VIEW);
    starup->setVisible(false);
    tabs_->SetContent(kFusionTab, fusion);
    tabs_->SetContent(kStarupTab, starup);
    for (int tab : {kFusionTab, kStarupTab})
        if (!dataDispatcher.isOpen(kTabFeature[tab], userLocalData.level)) tabs_->SetTableCardEnabled(tab, false);
    // Attached after the contents are set and the cards gated, so that setup cannot call back into
    // this layer.
    tabs_->SetDelegate(this);
    setKeypadEnabled(true);
    return true;
}

// Works on the seat list as PFData gives it at the moment of the call, so callers clear ms_bGotPet
// first to get a current one. A pet without a model row is skipped.
void PetHouseLayer::loadSeatArmatures(bool load) {
    for (const tagUserPet* pet : PFData::GetPetOnWarSeat()) {
        const tagModelData* model = petfig::modelOf(dataDispatcher.GetPetData(pet->petId));
        if (!model) continue;
        if (load) petfig::loadArmature(*model);
        else petfig::unloadArmature(*model);
    }
}

void PetHouseLayer::onEnter() {
    PFData::ms_bGotPet = false;
    loadSeatArmatures(true);
    TouchDispatcherLayer::onEnter();
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, PFData::PFD_NOTIFICATION_POPUPLIST, &PetHouseLayer::callFuncForPopupList);
    nc.addObserver(this, PFData::PFD_NOTIFICATION_POPUPWINDOW, &PetHouseLayer::callFuncForPopupWindow);
    nc.addObserver(this, PSData::PSD_NOTIFICATION_POPUPWINDOW, &PetHouseLayer::callFuncForPopupWindow);
    ShowUI(true);
}

void PetHouseLayer::onExit() {
    // Comes first, so no notification can open a popup on a layer that is being taken down.
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    // The seat list is rebuilt: pets may have been fused away while the house was up.
    PFData::ms_bGotPet = false;
    loadSeatArmatures(false);
    // The unload above still needed the seat list, so it is dropped only now. The resource sweep
    // follows, when the armatures no longer hold on to their textures.
    PFData::ms_bGotPet = false;
    PFData::ms_vecPetOnWarSeat.clear();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void PetHouseLayer::SelectCardChange(int, Node* content) {
    if (!content) return;
    content->setPosition(POSITION_ORIGIN);
    content->setVisible(true);
}

void PetHouseLayer::UnselectCardChange(int, Node* content) {
    if (!content) return;
    content->setPosition(POSITION_OUT_OF_VIEW);
    content->setVisible(false);
}

// The range check protects the two-entry kTabFeature. Without an open-level row the message names
// level 0.
void PetHouseLayer::TouchDisabledCard(int card) {
    if (card < 0 || card > 1) return;
    const tagOpenLevelData* open = dataDispatcher.getOpenLevel(kTabFeature[card]);
    const std::string text = FormatText(dataDispatcher.GetStringData(kOpensAtLevelText), open ? open->Level : 0);
    const Size size = getContentSize();
    SShowWarning(this, text, 50, kit::kFont1, 40, Vec2(size.width / 2, size.height / 2), Color3B(255, 255, 255),
                 Vec2(0.5f, 0.5f));
}

void PetHouseLayer::keyBackClicked() { StrectButtonTouchEnded(TAG_BTN_CLOSE, nullptr); }

void PetHouseLayer::StrectButtonTouchEnded(int tag, Node*) {
    // Once closing_ is set, further presses of the button or the back key do nothing while the
    // window goes away.
    if (tag != TAG_BTN_CLOSE || closing_) return;
    closing_ = true;
    RemoveUI(true);
}

void PetHouseLayer::callFuncForPopupList(const Payload&) {
    if (PFData::ms_petFusionedList) return;   // one list at a time
    PetFusionedList* list = PetFusionedList::create();
    if (!list) return;
    const Size size = getContentSize();
    list->setPosition(Vec2(0, 0));
    addChild(list, 20);
    (void)size;
}

// The payload carries only a choice: 1 takes PSData's text, any other number PFData's. The sender
// must therefore have stored its text before it posts.
void PetHouseLayer::callFuncForPopupWindow(const Payload& which) {
    const std::string& text = which.asInteger() == 1 ? PSData::ms_strPopupWindow : PFData::ms_strPopupWindow;
    PopupWindow* popup = PopupWindow::create();
    if (!popup) return;
    popup->InitWithOK(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png);
    popup->SetString(text);
    popup->SetDelegate(this);
    addChild(popup, 30);
}
