#pragma once
// The shop: the offers of the props shop and of the honour shop in two tabs of cards, the
// player's money in the shop's currency, the VIP level with its progress, and buttons to
// refresh the offers, to top up and to close. A card's buy button opens the buy dialog.
#include <string>

#include "engine/CharMapLabel.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "ui/Delegates.h"
#include "ui/PopupWindow.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;
class TMallPropLayer;

class TMallLayer : public TouchDispatcherLayer,
                   public TableControlDelgate,
                   public StretchButtonDelgate,
                   public PopupWindowDelegate {
public:
    enum Tag { kCloseTag = 1000, kTopUpTag = 1001, kRefreshTag = 1002, kTenThousandTag = 10, kRefreshPopupTag = 100 };
    enum Card { kFirstCard = 0, kSecondCard = 1 };
    static constexpr int kWindowZ = 10000;
    static constexpr int kHonorEntry = 10;   // PrimaryCity::buildNode of the honour-shop building
    static const engine::Vec2 POSITION_ORIGIN;
    static const engine::Vec2 POSITION_OUT_OF_VIEW;

    static TMallLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "TMallLayer"; }

    // The VIP bar's percentage for a VIP experience; have, need and level as the bar shows them.
    // Any of the three may be null.
    static float GetVipProgressByExp(unsigned exp, unsigned* have, unsigned* need, unsigned* level);
    // A money figure as the labels write it: "%u" below 10000, else its ten-thousands (with the
    // unit picture beside it).
    static std::string MoneyText(unsigned value, bool* tenThousands);
    void TopUpThisWay();

    // Notifications.
    void callFuncForShopDataEnd(const engine::Payload&);
    void callFuncForBuyResult(const engine::Payload& status);
    void callFuncForShowBuyUI(const engine::Payload& storeId);
    void callFuncForPopupWindow(const engine::Payload& kind);
    void callFuncForDiamondAdded(const engine::Payload&);
    void updateMoney(const engine::Payload&);
    void updateVip(const engine::Payload&);

    void UnselectCardChange(int card, engine::Node* content) override;
    void SelectCardChange(int card, engine::Node* content) override;
    void TouchDisabledCard(int card) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void OnPopupNoClicked(PopupWindow* window) override;
    void OnPopupOKClicked(PopupWindow* window) override;

    // For the tests and the scripted player.
    int shopOfCard(int card) const;   // TMData shop type of a tab card
    int frontShop() const { return shopOfCard(front_); }
    TableControl* tabs() const { return tabs_; }
    TMallPropLayer* grid(int shopType) const;
    engine::CharMapLabel* diamondLabel() const { return diamond_; }
    engine::CharMapLabel* honorLabel() const { return honor_; }
    engine::Label* hint(int shopType) const { return shopType == 2 ? honorHint_ : propsHint_; }
    engine::CharMapLabel* vipLabel() const { return vipLevel_; }
    engine::ProgressTimer* vipBar() const { return vipBar_; }
    engine::CharMapLabel* vipFigures() const { return vipFigures_; }
    StretchButton* button(int tag) const;

private:
    void writeMoney(engine::CharMapLabel* label, unsigned value);
    void showShop(int shopType, bool shown);
    PopupWindow* popup(const std::string& text, bool yesNo, int tag = 0, int kind = 0);

    TableControl* tabs_ = nullptr;
    engine::Node* frame_ = nullptr;
    engine::CharMapLabel* diamond_ = nullptr;
    engine::CharMapLabel* honor_ = nullptr;
    engine::Label* propsHint_ = nullptr;
    engine::Label* honorHint_ = nullptr;
    engine::CharMapLabel* vipLevel_ = nullptr;
    engine::Sprite* vipFloor_ = nullptr;
    engine::ProgressTimer* vipBar_ = nullptr;
    engine::CharMapLabel* vipFigures_ = nullptr;
    StretchButton* topUp_ = nullptr;
    StretchButton* refresh_ = nullptr;
    StretchButton* close_ = nullptr;
    bool honorFirst_ = false;
    int front_ = kFirstCard;
};
