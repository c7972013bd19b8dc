/*
 * Builds the shop window and keeps it in step with the player's data through notifications. init
 * creates the frame, VIP block, tabs and money labels without any offers; onEnter subscribes and
 * asks the server for shop data, and the answer makes callFuncForShopDataEnd build one grid per
 * tab. Which shop sits behind which tab depends on honorFirst_, so code goes through shopOfCard
 * rather than assuming an order. Button touches lead to popups whose tag and user data tell
 * OnPopupYesClicked what was being asked.
 */
#include "scenes/economy/TMallLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/MallBuyLayer.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/economy/TMData.h"
#include "scenes/economy/TMallPropLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

constexpr Vec2 TMallLayer::POSITION_ORIGIN(0, 0);
// A hidden shop's grid is moved here instead of being detached, so it stays in its tab and returns
// just by being set back to the origin.
constexpr Vec2 TMallLayer::POSITION_OUT_OF_VIEW(-100000, -100000);

namespace {
using kit::LayoutRow;

// This gate decides whether the second tab can be selected, and its level is quoted when a
// disabled tab is touched.
constexpr int kRefreshFeature = OPENLEVEL_61;
constexpr int kPropsHintId = 18053, kHonorHintId = 18054;
constexpr int kClosedTextId = 15030, kVipTextId = 18020, kNoRefreshTextId = 18049;
constexpr int kRefreshPropsTextId = 18046, kRefreshHonorTextId = 18047;
constexpr int kNoDiamondsTextId = 15036, kNoHonorTextId = 10318, kArenaHonorTextId = 10320;
constexpr int kDiamondShortId = 10304, kTopUpAskId = 10305, kGoldShortId = 10315;
// These are the values carried by the popup notification and stored in a popup as its kind. Zero
// is also the default kind of popup(), so a yes/no popup made without a kind leads to the top-up
// window.
constexpr int kShortDiamonds = 0, kShortGold = 1, kShortHonor = 2;
constexpr Size kFrame(1280, 960);
constexpr Size kStripContent(1222, 720);
constexpr float kStripY = 30;
constexpr float kVipGlyphWidth = 114;

// On the frame: the VIP title, the close button and the panel behind the tabs.
enum FrameRow { kVipTitleRow = 0, kCloseRow = 1 };
// init finds the nodes by their FrameRow index, so the order here must match the enum. The last
// row has no enum name because no code looks it up.
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::picture(res::ui2_tmall_tmallVip_png, {45, -20}).from(0, 1).anchor(0, 1),
    LayoutRow::button(res::ui2_general_btnClose_png, {12, 10}, TMallLayer::kCloseTag).from(1, 1).anchor(1, 1).z(5),
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {0, 30}, {1212, 710}).from(0.5f, 0).anchor(0.5f, 0),
};
// On the tab strip: the refresh button and the two shops' hints over the grid.
enum StripRow { kRefreshRow = 0, kPropsHintRow = 1, kHonorHintRow = 2 };
// The same rule holds here: the order must follow StripRow. Both hints share one position, since
// showShop shows the hint of the front shop and hides the other.
constexpr LayoutRow kStripRows[] = {
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 765}, TMallLayer::kRefreshTag)
        .from(1, 0).anchor(1, 0.5f).caption(res::ui2_character_chr_refubish_png).z(200),
    LayoutRow::label(kPropsHintId, {350, 775}, 30).anchor(0, 0.5f).z(200),
    LayoutRow::label(kHonorHintId, {350, 775}, 30).anchor(0, 0.5f).z(200),
};

// Negative balances become 0, because a plain cast would turn -5 into more than four billion.
unsigned money(int value) { return value > 0 ? static_cast<unsigned>(value) : 0u; }
}  // namespace

TMallLayer* TMallLayer::create() { return createWith<TMallLayer>(); }

// ---------------------------------------------------------------- figures

float TMallLayer::GetVipProgressByExp(unsigned exp, unsigned* have, unsigned* need, unsigned* level) {
    const tagVipProgress p = dataDispatcher.GetVipProgressByExp(exp);
    if (have) *have = p.have;
    if (need) *need = p.need;
    if (level) *level = p.level;
    return p.percent;
}

std::string TMallLayer::MoneyText(unsigned value, bool* tenThousands) {
    // The division drops the remainder: 9999 stays "9999", while 10000 and 19999 both give "1"
    // with the flag set.
    const bool big = value >= 10000;
    if (tenThousands) *tenThousands = big;
    return FormatText("%u", big ? value / 10000 : value);
}

// ---------------------------------------------------------------- building

bool TMallLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    const Vec2 centre(win.width / 2, win.height / 2);
    // This must be settled before the tabs are built, since the captions and every shopOfCard call
    // depend on it.
    honorFirst_ = PrimaryCity::buildNode == kHonorEntry;
    if (!honorFirst_) {
        Node* back = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
        back->setPosition(centre);
        addChild(back);
        setBackdrop(back);
    }
    frame_ = kit::nineSlice(res::ui2_general_GBg_png, kFrame);
    frame_->setPosition(centre);
    addChild(frame_, 1);
    std::vector<Node*> frameNodes = kit::buildLayout(frame_, kFrameRows, this);
    close_ = dynamic_cast<StretchButton*>(frameNodes[kCloseRow]);
    Node* vipTitle = frameNodes[kVipTitleRow];

    // The VIP block: level, bar with its figures, top-up button; placed by updateVip.
    vipLevel_ = CharMapLabel::create("0", res::ui2_tmall_tmallVipDigits_png, 114, 107, '0');
    if (vipLevel_) {
        vipLevel_->setAnchorPoint(Vec2(0, 0.5f));
        vipLevel_->setPosition(vipTitle->getPositionX() + vipTitle->getContentSize().width + 10,
                               vipTitle->getPositionY() - vipTitle->getContentSize().height / 2);
        frame_->addChild(vipLevel_, 2);
    }
    vipFloor_ = kit::picture(res::ui2_tmall_tmallProgressFloor_png);
    vipFloor_->setAnchorPoint(Vec2(0, 0.5f));
    frame_->addChild(vipFloor_, 2);
    vipBar_ = ProgressTimer::create(kit::picture(res::ui2_tmall_tmallProgress_png));
    if (vipBar_) {
        vipBar_->setType(ProgressTimer::Type::Bar);
        // A midpoint on the left edge and a change rate on x alone make the bar fill from left to
        // right at full height.
        vipBar_->setMidpoint(Vec2(0, 0.5f));
        vipBar_->setBarChangeRate(Vec2(1, 0));
        vipBar_->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size fs = vipFloor_->getContentSize();
        vipBar_->setPosition(fs.width / 2, fs.height / 2);
        vipFloor_->addChild(vipBar_, 1);
        // This map starts at '/', the character just before '0', which is what lets "120/500" be
        // drawn with one digit picture.
        vipFigures_ = CharMapLabel::create("0/0", res::ui2_character_digits1_png, 20, 30, '/');
        if (vipFigures_) {
            vipFigures_->setAnchorPoint(Vec2(0.5f, 0.5f));
            vipFigures_->setPosition(fs.width / 2, fs.height / 2);
            vipFloor_->addChild(vipFigures_, 2);
        }
    }
    topUp_ = StretchButton::create();
    topUp_->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, kTopUpTag);
    topUp_->AddBackgroundCenter(kit::picture(res::ui2_character_TopUp_png));
    topUp_->SetDelegate(this);
    topUp_->setAnchorPoint(Vec2(0, 0.5f));
    frame_->addChild(topUp_, 2);

    // The two shops' tabs: the honour building opens on the honour shop.
    const res::Path& firstCaption = honorFirst_ ? res::ui2_character_chr_honour_shop_png : res::ui2_character_chrProp_png;
    const res::Path& secondCaption = honorFirst_ ? res::ui2_character_chrProp_png : res::ui2_character_chr_honour_shop_png;
    tabs_ = TableControl::create();
    // A failed tab strip ends init, because everything below hangs on it.
    if (!tabs_->initWithBackground(15, 9, -30, kStripContent, res::ui2_general_GOuterFrame_png,
                                   {{res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png},
                                    {res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png}}))
        return false;
    tabs_->setAnchorPoint(Vec2(0.5f, 0));
    tabs_->setPosition(kFrame.width / 2, kStripY);
    frame_->addChild(tabs_, 3);
    tabs_->SetCardContent(kFirstCard, kit::picture(firstCaption), 15);
    tabs_->SetCardContent(kSecondCard, kit::picture(secondCaption), 15);
    // The level is tested once, while the window is built, so a level gained later counts the next
    // time the shop is created.
    tabs_->SetTableCardEnabled(kSecondCard, dataDispatcher.isOpen(static_cast<OpenLevel>(kRefreshFeature), userLocalData.level));
    tabs_->SetDelegate(this);

    std::vector<Node*> stripNodes = kit::buildLayout(tabs_, kStripRows, this);
    refresh_ = dynamic_cast<StretchButton*>(stripNodes[kRefreshRow]);
    propsHint_ = dynamic_cast<Label*>(stripNodes[kPropsHintRow]);
    honorHint_ = dynamic_cast<Label*>(stripNodes[kHonorHintRow]);
    for (Label* h : {propsHint_, honorHint_})
        if (h) h->setDimensions(Size(540, 0));

    const float moneyX = tabs_->getContentSize().width - 300;
    // The loop runs over the addresses of the two fields so that each new label is stored in the
    // member itself.
    for (CharMapLabel** label : {&diamond_, &honor_}) {
        *label = CharMapLabel::create("0", res::ui2_character_digits5_png, 30, 36, '/');
        if (!*label) continue;
        (*label)->setAnchorPoint(Vec2(0, 0.5f));
        (*label)->setPosition(moneyX, 737);
        Sprite* icon = kit::picture(*label == diamond_ ? res::ui2_general_iconDiamond_png : res::ui2_general_iconHonor_png);
        icon->setPosition(-23, (*label)->getContentSize().height / 2);
        // writeMoney finds the icon again by tag 1; the unit picture uses kTenThousandTag, so the
        // two children are not confused.
        icon->setTag(1);
        (*label)->addChild(icon);
        tabs_->addChild(*label, 200);
    }
    updateMoney(Payload());
    updateVip(Payload());
    // No grid exists yet, so these two calls set only the visibility of the money labels and
    // hints.
    showShop(shopOfCard(kFirstCard), true);
    showShop(shopOfCard(kSecondCard), false);
    return true;
}

int TMallLayer::shopOfCard(int card) const {
    const bool first = card == kFirstCard;
    // With honorFirst_ false, the first card gives true != false and so the props shop; with it
    // true, true != true is false and gives the honour shop. The second card always gets the other
    // one.
    return first != honorFirst_ ? TMData::kPropsShop : TMData::kHonorShop;
}

StretchButton* TMallLayer::button(int tag) const {
    switch (tag) {
    case kCloseTag: return close_;
    case kTopUpTag: return topUp_;
    case kRefreshTag: return refresh_;
    default: return nullptr;
    }
}

TMallPropLayer* TMallLayer::grid(int shopType) const {
    // The card is found by asking shopOfCard for each. The result is null until the shop data has
    // arrived, so callers must check it.
    for (int card : {kFirstCard, kSecondCard})
        if (shopOfCard(card) == shopType) return dynamic_cast<TMallPropLayer*>(tabs_ ? tabs_->GetContent(card) : nullptr);
    return nullptr;
}

void TMallLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    auto& c = NotificationCenter::instance();
    // Observers go in before the request at the end, so that an answer cannot arrive while nobody
    // listens.
    c.addObserver(this, TaskShopNotification::kShopDataResult, &TMallLayer::callFuncForShopDataEnd);
    c.addObserver(this, TaskShopNotification::kBuyItemResult, &TMallLayer::callFuncForBuyResult);
    c.addObserver(this, LoginPlayerNotification::kDiamondAdded, &TMallLayer::callFuncForDiamondAdded);
    c.addObserver(this, TMData::TMD_NOTIFICATION_SHOWBUYUI, &TMallLayer::callFuncForShowBuyUI);
    c.addObserver(this, TMData::TMD_NOTIFICATION_POPUPWINDOW, &TMallLayer::callFuncForPopupWindow);
    c.addObserver(this, TMData::TMD_NOTIFICATION_DIAMONDUPDATE, &TMallLayer::updateMoney);
    c.addObserver(this, TMData::TMD_NOTIFICATION_VIPLVUPDATE, &TMallLayer::updateVip);
    ShowUI(true);
    netDispatcher.GetShopItemData();
}

void TMallLayer::onExit() {
    // The observers hold this layer's address, so they have to be gone before it can be destroyed.
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// ---------------------------------------------------------------- money and VIP

void TMallLayer::writeMoney(CharMapLabel* label, unsigned value) {
    if (!label) return;
    bool big = false;
    // The text goes first because the label's size changes with it, and both the icon and the unit
    // are placed from that size.
    label->setString(MoneyText(value, &big));
    if (Node* icon = label->getChildByTag(1)) icon->setPositionY(label->getContentSize().height / 2);
    Node* unit = label->getChildByTag(kTenThousandTag);
    // The unit picture is created the first time an amount reaches 10000 and is then kept, hidden
    // or shown as needed. Going from 25000 to 9000 changes "2" with the unit to "9000" without it.
    if (big && !unit) {
        unit = kit::picture(res::ui2_character_chrW1_png);
        unit->setAnchorPoint(Vec2(0, 0.5f));
        label->addChild(unit, 0, kTenThousandTag);
    }
    if (unit) {
        unit->setVisible(big);
        unit->setPosition(label->getContentSize().width + 2, label->getContentSize().height / 2);
    }
}

void TMallLayer::updateMoney(const Payload&) {
    writeMoney(diamond_, money(userLocalData.diamond));
    writeMoney(honor_, money(userLocalData.honor));
}

void TMallLayer::updateVip(const Payload&) {
    // The bar and the top-up button are placed from the level label, so without it there is
    // nothing to lay out from.
    if (!vipLevel_) return;
    vipLevel_->setString(FormatText("%u", money(userLocalData.vip)));
    unsigned have = 0, need = 0;
    const float percent = GetVipProgressByExp(money(userLocalData.vipExperience), &have, &need, nullptr);
    if (vipBar_) vipBar_->setPercentage(percent);
    if (vipFigures_) vipFigures_->setString(FormatText("%u/%u", have, need));
    // Read after the new level is written, since a second digit widens the label and pushes the
    // bar to the right.
    const Vec2 at = vipLevel_->getPosition();
    const float levelWidth = vipLevel_->getContentSize().width;
    vipFloor_->setPosition(at.x + levelWidth + 20, at.y);
    // Two digits take one glyph more: the button keeps its place by the bar's end.
    const float wide = levelWidth >= 2 * kVipGlyphWidth ? kVipGlyphWidth : 0;
    // With one digit the x offset is 114 + 20 + bar + 150, with two it is 228 + 20 + bar + 150 -
    // 114; both come to 284 plus the bar's width.
    topUp_->setPosition(vipFloor_->getPositionX() + vipFloor_->getContentSize().width + 150 - wide, at.y - 10);
}

void TMallLayer::callFuncForDiamondAdded(const Payload&) {
    // Posting, rather than calling updateMoney and updateVip directly, also reaches any other
    // observer of these two notifications.
    NotificationCenter::instance().post(TMData::TMD_NOTIFICATION_DIAMONDUPDATE);
    NotificationCenter::instance().post(TMData::TMD_NOTIFICATION_VIPLVUPDATE);
}

// ---------------------------------------------------------------- offers and tabs

void TMallLayer::showShop(int shopType, bool shown) {
    // Each part is tested for null, which lets this run from init and between the removal and
    // rebuilding of a grid.
    if (CharMapLabel* m = shopType == TMData::kHonorShop ? honor_ : diamond_) m->setVisible(shown);
    if (Label* h = hint(shopType)) h->setVisible(shown);
    if (TMallPropLayer* g = grid(shopType)) g->setPosition(shown ? POSITION_ORIGIN : POSITION_OUT_OF_VIEW);
}

void TMallLayer::callFuncForShopDataEnd(const Payload&) {
    // The lists are rebuilt before the grids, which are created from a shop type alone.
    TMData::InitStoreData();
    for (int card : {kFirstCard, kSecondCard}) {
        if (Node* old = tabs_->GetContent(card)) {
            old->removeFromParentAndCleanup(true);
            if (card == kFirstCard) updateMoney(Payload());
        }
        TMallPropLayer* g = TMallPropLayer::Create(shopOfCard(card));
        if (!g) continue;
        tabs_->SetContent(card, g);
        // The tab the player was on stays in front after a refresh, because the position follows
        // front_ and not the first card.
        g->setPosition(card == front_ ? POSITION_ORIGIN : POSITION_OUT_OF_VIEW);
    }
}

void TMallLayer::SelectCardChange(int card, Node*) {
    // front_ also decides, through frontShop, which shop the refresh button acts on, so it must
    // change with every tab switch.
    front_ = card;
    showShop(shopOfCard(card), true);
}

void TMallLayer::UnselectCardChange(int card, Node*) { showShop(shopOfCard(card), false); }

void TMallLayer::TouchDisabledCard(int) {
    const tagOpenLevelData* open = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(kRefreshFeature));
    const Size win = Director::instance().getWinSize();
    // If there is no record for the gate, the message is written with level 0.
    SShowWarning(this, FormatText(dataDispatcher.GetStringData(kClosedTextId), open ? open->Level : 0), 50,
                 kit::kFont1, 40, Vec2(win.width / 2, win.height / 2), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

// ---------------------------------------------------------------- buttons and popups

PopupWindow* TMallLayer::popup(const std::string& text, bool yesNo, int tag, int kind) {
    PopupWindow* w = PopupWindow::create();
    if (!w) return nullptr;
    if (yesNo) w->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrYes_png, res::ui2_character_chrNo_png);
    else w->InitWithOK(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png);
    w->SetString(text);
    w->SetDelegate(this);
    w->setTag(tag);
    // The kind is stored as a number inside the pointer and read back in OnPopupYesClicked. No
    // memory is attached, so nothing needs freeing.
    w->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
    addChild(w, kWindowZ);
    return w;
}

void TMallLayer::StrectButtonTouchEnded(int tag, Node*) {
    const Size win = Director::instance().getWinSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    auto toast = [&](const std::string& text) {
        SShowWarning(this, text, 50, kit::kFont1, 40, centre, Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
    };
    switch (tag) {
    case kCloseTag: RemoveUI(true); break;
    case kTopUpTag: {
        // The parent is fetched while this layer is still attached, because the top-up window
        // takes the shop's place there. If either is missing, the shop stays open.
        Node* parent = getParent();
        RechargeLayer* recharge = RechargeLayer::create();
        if (!parent || !recharge) break;
        parent->addChild(recharge, 7);
        // Removal can destroy this layer, so no member may be used after it.
        removeFromParentAndCleanup(true);
        break;
    }
    case kRefreshTag:
        // The props shop asks for a VIP level above 0 and at least one refresh left before it
        // shows the price. The honour shop has no such conditions and goes straight to the
        // question.
        if (frontShop() == TMData::kPropsShop) {
            if (userLocalData.vip == 0) toast(FormatText(dataDispatcher.GetStringData(kVipTextId), 1));
            else if (TMData::GetRefurbishCount() < 1) toast(dataDispatcher.GetStringData(kNoRefreshTextId));
            else
                popup(FormatText(dataDispatcher.GetStringData(kRefreshPropsTextId), TMData::GetRefurbishCount(),
                                 TMData::GetRefurbishDiamond()),
                      true, kRefreshPopupTag);
        } else {
            popup(FormatText(dataDispatcher.GetStringData(kRefreshHonorTextId), TMData::GetRefurbishHonor()), true,
                  kRefreshPopupTag);
        }
        break;
    default: break;
    }
}

void TMallLayer::TopUpThisWay() {
    // Unlike the top-up button, this opens the window on top of the shop, which stays in place
    // underneath.
    if (RechargeLayer* recharge = RechargeLayer::create()) addChild(recharge, kWindowZ);
}

void TMallLayer::OnPopupYesClicked(PopupWindow* window) {
    if (!window) return;
    // Tag and kind are copied out first, since removing the window may free it.
    const int tag = window->getTag();
    const auto kind = static_cast<int>(reinterpret_cast<intptr_t>(window->getUserData()));
    window->removeFromParentAndCleanup(true);
    if (tag == kRefreshPopupTag) {
        const Size win = Director::instance().getWinSize();
        const Vec2 centre(win.width / 2, win.height / 2);
        const bool props = frontShop() == TMData::kPropsShop;
        // The balance is compared when yes is pressed, not when the question was shown. Having
        // exactly the price is enough: 50 diamonds pay for a refresh that costs 50.
        const unsigned have = props ? money(userLocalData.diamond) : money(userLocalData.honor);
        const unsigned price = props ? TMData::GetRefurbishDiamond() : TMData::GetRefurbishHonor();
        if (have >= price) netDispatcher.GetRefurbishShopItemData(props ? TMData::kPropsShop : TMData::kHonorShop);
        else
            SShowWarning(this, dataDispatcher.GetStringData(props ? kNoDiamondsTextId : kNoHonorTextId), 50,
                         kit::kFont1, 40, centre, Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        return;
    }
    // Only popups of kind 0 get here with a yes button, and that is the default kind, so the gold
    // and diamond questions from callFuncForBuyResult both lead to topping up.
    if (kind == kShortDiamonds) TopUpThisWay();
}

void TMallLayer::OnPopupNoClicked(PopupWindow* window) {
    if (window) window->removeFromParentAndCleanup(true);
}

void TMallLayer::OnPopupOKClicked(PopupWindow* window) {
    if (window) window->removeFromParentAndCleanup(true);
}

void TMallLayer::callFuncForBuyResult(const Payload& p) {
    // A payload without a status becomes -1 and falls through to the default case.
    const int status = p.asStatus(-1);
    const char* nl = "\n";
    auto text = [](int id) { return dataDispatcher.GetStringData(id); };
    switch (status) {
    case 0:
        SoundManager::PlayEffect(res::music_sound_17_mp3);
        // The labels are redrawn from the player state by updateMoney, which writes both
        // currencies, so a purchase paid in honour is covered too.
        NotificationCenter::instance().post(TMData::TMD_NOTIFICATION_DIAMONDUPDATE);
        break;
    case 1: popup(text(10312), false); break;
    case 2: popup(text(10313), false); break;
    case 3: popup(text(10314), false); break;
    // The kind is left at 0 on purpose of the yes button: pressing it opens the top-up window.
    case 4: popup(text(kGoldShortId) + nl + text(kTopUpAskId), true); break;
    case 5: popup(text(kDiamondShortId) + nl + text(kTopUpAskId), true); break;
    case 6: popup(text(kNoHonorTextId) + nl + text(kArenaHonorTextId), false); break;
    case 7: popup(text(18048), false); break;
    default: popup("ERROR", false); break;
    }
}

void TMallLayer::callFuncForShowBuyUI(const Payload& p) {
    // The payload carries a store ID, looked up in the whole table and not in the current offers.
    // An unknown ID opens nothing.
    auto it = dataDispatcher.storeTable.find(static_cast<int>(p.asInteger(0)));
    if (it == dataDispatcher.storeTable.end()) return;
    MallBuyLayer* dialog = MallBuyLayer::create();
    if (!dialog || !dialog->InitWithData(it->second)) return;
    addChild(dialog, kWindowZ);
}

void TMallLayer::callFuncForPopupWindow(const Payload& p) {
    // An empty payload gives -1, which matches no kind, so no popup appears.
    const int kind = static_cast<int>(p.asInteger(-1));
    auto text = [](int id) { return dataDispatcher.GetStringData(id); };
    switch (kind) {
    // The only one of the three with a yes button; the other two just have OK, so their kind is
    // never read back.
    case kShortDiamonds: popup(text(kDiamondShortId) + "\n" + text(kTopUpAskId), true, 0, kind); break;
    case kShortGold: popup(text(kGoldShortId), false, 0, kind); break;
    case kShortHonor: popup(text(kNoHonorTextId) + "\n" + text(kArenaHonorTextId), false, 0, kind); break;
    default: break;
    }
}
