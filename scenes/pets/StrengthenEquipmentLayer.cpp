/*
 * Builds the two-tab equipment window and routes its input. init gathers the item lists, builds
 * the frame and the tabs, then picks the opening tab; after that TableControl reports to
 * SelectCardChange and its companions, while the buttons of both the window and the quantity popup
 * arrive at StrectButtonTouchEnded. The static pointers name the frame and strengthening tab of
 * the newest window, so an instance remembers its own and clears the statics only while they still
 * match. Observers live from onEnter to onExit.
 */
#include "scenes/pets/StrengthenEquipmentLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/pets/CountDialog.h"
#include "scenes/pets/PropSwallowedList.h"
#include "scenes/pets/StrengthenLayer.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;

int StrengthenEquipmentLayer::tableSelectIndex = 0;
Node* StrengthenEquipmentLayer::outerFrame = nullptr;
StrengthenLayer* StrengthenEquipmentLayer::strengthenLayer = nullptr;
int StrengthenEquipmentLayer::knapsackUseCounts = 0;

namespace {
using kit::LayoutRow;

constexpr Size kMain(1280, 960);
constexpr Size kContent(1200, 780);
constexpr Size kOuterFrame(1220, 800);
constexpr float kTabsBelowTop = 55;
constexpr int kOuterFrameZ = 5;

enum Row { kOuterRow = 0, kCloseRow };
// The order must match enum Row, since init picks the frame and the close button out of the built
// nodes by those numbers.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame2_png, {30, 35}, kOuterFrame).anchor(0, 0).z(kOuterFrameZ),
    LayoutRow::button(res::ui2_general_btnClose_png, {-41, -41}, StrengthenEquipmentLayer::kClose).from(1, 1).z(6),
};
}  // namespace

StrengthenEquipmentLayer* StrengthenEquipmentLayer::create() { return engine::createWith<StrengthenEquipmentLayer>(); }

StrengthenEquipmentLayer* StrengthenEquipmentLayer::CreateToStrengthenEquipment(int tab) {
    StrengthenEquipmentLayer* screen = create();
    // Any other tab number is ignored, and the choice made in init stands.
    if (screen && screen->tabs_ && (tab == kStrengthenTab || tab == kSynthesisTab)) screen->tabs_->SetSelected(tab);
    return screen;
}

bool StrengthenEquipmentLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    tableSelectIndex = 0;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    // Comes before the tabs, because buildSynthesisTab sizes its grid from the lists filled here.
    initComposeItem();

    shade_ = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade_->setPosition(win.width / 2, win.height / 2);
    addChild(shade_);
    setBackdrop(shade_);
    main_ = kit::nineSlice(res::ui2_general_GBg_png, kMain);
    main_->setPosition(win.width / 2, win.height / 2);
    addChild(main_, 1);

    const std::vector<TabPictures> cards(2, TabPictures(res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png));
    tabs_ = TableControl::create();
    if (!tabs_ || !tabs_->initWithBackground(0, 0, 0, kContent, res::ui2_general_GContentBg_png, cards)) return false;
    tabs_->setAnchorPoint(Vec2(0.5f, 1));
    tabs_->setPosition(kMain.width / 2, kMain.height - kTabsBelowTop);
    main_->addChild(tabs_, 1);
    tabs_->SetCardContent(kStrengthenTab, kit::picture(res::ui2_character_chrStrengthen_png), 30);
    tabs_->SetCardContent(kSynthesisTab, kit::picture(res::ui2_character_chrSynthetizeBtn_png), 30);

    const std::vector<Node*> rows = kit::buildLayout(main_, kRows, this);
    // Kept twice: the static is replaced when another window opens, while ownFrame_ lets the
    // destructor tell whether the static is still its own.
    outerFrame = ownFrame_ = rows[kOuterRow];
    close_ = static_cast<StretchButton*>(rows[kCloseRow]);

    StrengthenLayer* tab = StrengthenLayer::create();
    if (tab) {
        tab->setMainLayer(this);
        tab->setPosition(-10, -8);
        tabs_->SetContent(kStrengthenTab, tab);
    }
    strengthenLayer = ownTab_ = tab;

    Node* synthesis = Node::create();
    synthesis->setContentSize(kContent);
    tabs_->SetContent(kSynthesisTab, synthesis);
    buildSynthesisTab(synthesis);

    const bool strengthenOpen =
        dataDispatcher.isOpen(static_cast<OpenLevel>(kStrengthenFeature), userLocalData.level);
    const bool synthesisOpen = dataDispatcher.isOpen(static_cast<OpenLevel>(kSynthesisFeature), userLocalData.level);
    tabs_->SetTableCardEnabled(kStrengthenTab, strengthenOpen);
    tabs_->SetTableCardEnabled(kSynthesisTab, synthesisOpen);
    // Set after both tabs are filled, so that a card change reported here finds grid_ and the
    // recipe panel in place.
    tabs_->SetDelegate(this);
    // Without equipment, or while strengthening is closed, the screen opens on synthesis.
    const bool noEquipment = userLocalData.GetUserEquip(1, false).empty();
    // With neither equipment nor an open synthesis tab no card is chosen here, and the recipe
    // panel is hidden with its button.
    if ((noEquipment || !strengthenOpen) && synthesisOpen) tabs_->SetSelected(kSynthesisTab);
    else if (!noEquipment) SelectCardChange(kStrengthenTab, tab);
    else HideSynthetizesItemInfo();
    setKeypadEnabled(true);
    return true;
}

StrengthenEquipmentLayer::~StrengthenEquipmentLayer() {
    // The swallow selection is static and would otherwise carry over into the next window.
    PropSwallowedList::vectorChosenEquip.clear();
    PropSwallowedList::vectorChosen.clear();
    PropSwallowedList::vecIndex.clear();
    PropSwallowedList::allBeSwalllowedExp = 0;
    g_gold = 0;
    canSellectCheck = false;
    // A screen opened after this one keeps its own.
    if (strengthenLayer == ownTab_) strengthenLayer = nullptr;
    if (outerFrame == ownFrame_) outerFrame = nullptr;
}

void StrengthenEquipmentLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    auto& centre = NotificationCenter::instance();
    centre.addObserver(this, TaskShopNotification::kSynthesisResult, &StrengthenEquipmentLayer::callFuncSynthesis);
    centre.addObserver(this, NetNotification::kItemAddChangeRemove, &StrengthenEquipmentLayer::callFuncItemsChanged);
    SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_package0_plist);
    ShowUI(true);
}

void StrengthenEquipmentLayer::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    SpriteFrameCache::instance().removeSpriteFramesFromFile(res::effect_uiEffect_package0_plist);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void StrengthenEquipmentLayer::close() {
    // A second call while the window is already going, such as a tap after the close button, does
    // nothing.
    if (closing_) return;
    closing_ = true;
    if (strengthenLayer == ownTab_) strengthenLayer = nullptr;
    RemoveUI(true);
}

bool StrengthenEquipmentLayer::touchBegan(Touch* touch) {
    // The window closes only if the touch both starts and ends outside the main frame, so a drag
    // across its edge in either direction leaves it open.
    touchOutside_ = main_ && !main_->boundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
    return true;
}

void StrengthenEquipmentLayer::touchEnded(Touch* touch) {
    if (!touchOutside_ || !main_) return;
    touchOutside_ = false;
    if (!main_->boundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) close();
}

void StrengthenEquipmentLayer::keyBackClicked() {
    // One press closes one thing: the quantity popup first, then an open swallow list through its
    // own close button, and the window last.
    if (popup_) return closePopup();
    // A list or question over the tab goes first.
    if (outerFrame)
        for (Node* child : outerFrame->getChildren())
            if (auto* list = dynamic_cast<PropSwallowedList*>(child)) return list->StrectButtonTouchEnded(PropSwallowedList::kClose, nullptr);
    close();
}

void StrengthenEquipmentLayer::toastCentre(const std::string& text) {
    const Size s = getContentSize();
    SShowWarning(this, text, 50, kit::kFont1, 35, Vec2(s.width / 2, s.height / 2), Color3B(255, 255, 255),
                 Vec2(0.5f, 0.5f));
}

void StrengthenEquipmentLayer::SelectCardChange(int card, Node*) {
    if (card == kStrengthenTab) {
        if (userLocalData.GetUserEquip(1, false).empty()) {
            toastCentre(dataDispatcher.GetStringData(kTextNoEquipment));
            // The refused card is left for the last accepted one. The test keeps the strengthening
            // card from being selected again, which would bring the same refusal back.
            if (tableSelectIndex != kStrengthenTab && tabs_) tabs_->SetSelected(tableSelectIndex);
            return;
        }
        tableSelectIndex = kStrengthenTab;
        if (grid_) grid_->SetEnabled(false);
        if (strengthenLayer) strengthenLayer->ToSetTouchEnableByIndex(true, 0);
        HideSynthetizesItemInfo();
    } else if (card == kSynthesisTab) {
        tableSelectIndex = kSynthesisTab;
        if (grid_) grid_->SetEnabled(true);
        scrollGridToTop();
        if (strengthenLayer) strengthenLayer->ToSetTouchEnableByIndex(false, 0);
        if (!entries_.empty() && grid_) grid_->Reload();
        showSynthetizesItemInfo2();
    }
}

void StrengthenEquipmentLayer::UnselectCardChange(int card, Node*) {
    // Whichever card is left, the next visit to the synthesis tab starts from the first entry.
    selected_ = 0;
    previous_ = 0;
    if (card == kSynthesisTab && grid_) grid_->SetEnabled(false);
}

void StrengthenEquipmentLayer::TouchDisabledCard(int card) {
    const OpenLevel feature = static_cast<OpenLevel>(card == kStrengthenTab ? kStrengthenFeature : kSynthesisFeature);
    const tagOpenLevelData* open = dataDispatcher.getOpenLevel(feature);
    const unsigned level = static_cast<unsigned>(open ? open->Level : 0);
    // The two texts take the level differently: here the number is put after the text, below it
    // fills a placeholder inside it. A feature without a level row shows 0.
    if (card == kStrengthenTab) toastCentre(dataDispatcher.GetStringData(kTextStrengthenLevel) + FormatText("%u", level));
    else toastCentre(FormatText(dataDispatcher.GetStringData(kTextClosed), level));
}

void StrengthenEquipmentLayer::StrectButtonTouchEnded(int tag, Node*) {
    // Both sets of buttons report here, so the popup's tags are tried first while it is open. A
    // tag it does not know falls through to the window's own switch.
    if (popup_ && popupMode_ == kPopupMode) {
        switch (tag) {
        case CountDialog::kClose: closePopup(); return;
        case CountDialog::kMinus: {
            // The field is read before each step, so typed digits count. With a maximum of 7, a
            // typed 20 is held to 7 and minus gives 6; a typed 0 becomes 1 and stays there.
            quantity_ = clampQuantity(popup_->typedCount(), maxQuantity_);
            if (quantity_ >= 2) --quantity_;
            popup_->setCount(quantity_);
            return;
        }
        case CountDialog::kPlus: {
            quantity_ = clampQuantity(popup_->typedCount(), maxQuantity_);
            if (quantity_ < maxQuantity_) ++quantity_;
            popup_->setCount(quantity_);
            return;
        }
        case CountDialog::kMax:
            quantity_ = maxQuantity_;
            popup_->setCount(quantity_);
            return;
        case CountDialog::kConfirm: confirmQuantity(); return;
        default: break;
        }
    }
    switch (tag) {
    case kClose: close(); break;
    case kSynthesize: synthesize(); break;
    default: break;
    }
}
