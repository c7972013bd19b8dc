#pragma once
// The bag window: the player's items in four tabs of four-column grids (all, materials, props,
// equipment), the panel of the chosen item with its use and sell buttons, a count dialog for
// stacks, the item count against the bag's room and a button that buys more room. Using,
// selling and buying are asked of the server; the window redraws from its replies.
#include <cstdint>
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class CountDialog;
class ItemLayer;
class PopupWindow;
class StretchButton;

class KnapsackLayer : public TouchDispatcherLayer,
                      public StretchButtonDelgate,
                      public TableControlDelgate,
                      public GridViewDelgate,
                      public PopupWindowDelegate,
                      public engine::EditBoxDelegate {
public:
    enum ButtonTag { kClose = 0, kUse = 1, kSell = 2, kBuyRoom = 13 };
    enum PopupTag { kSalePopup = 100, kRoomPopup = 101, kNoDiamondsPopup = 102 };
    enum CountMode { kNoCount = 0, kUseMode = 1, kSellMode = 2 };
    static constexpr int kTabCount = 4;
    static constexpr int kNameTag = 502;
    static constexpr int kCountTag = 111;
    static constexpr int kColumns = 4;
    static constexpr int kMaxCells = 4000;        // a bag room from the server is drawn up to this
    static constexpr int kRoomPrice = 50;         // diamonds
    static constexpr int kRoomCells = 4;
    static constexpr int kRoomFeature = 101;

    static int knapsackCounts;   // cells of the grid built last

    static KnapsackLayer* Create(int tab);
    bool init(int tab);
    using TouchDispatcherLayer::init;
    const char* typeName() const override { return "KnapsackLayer"; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void keyBackClicked() override;

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void SelectCardChange(int card, engine::Node* content) override;
    void UnselectCardChange(int card, engine::Node* content) override;
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void editBoxReturn(engine::EditBox* box) override;

    void showKnapsackCount(const std::vector<tagUserItem>& list);
    void showPropItemInfo(const tagUserItem& item);
    void showPropItemBtn(const tagUserItem& item);
    void showPopUpWindow(const std::string& name, int count);

    void ReloadgridViewProp() { rebuildTab(0); }
    void ReloadGridViewStuffList() { rebuildTab(1); }
    void ReloadgridViewBoxList() { rebuildTab(2); }
    void ReloadgridViewEquipList() { rebuildTab(3); }

    void callFuncAddChangeRemove(const engine::Payload&);
    void callFuncSell(const engine::Payload& status);
    void callFuncUse(const engine::Payload& status);
    void callFuncBuyKnapsack(const engine::Payload& status);

    // The order of a tab: item.csv id, then unique id, both ascending.
    static bool comp(const tagUserItem& a, const tagUserItem& b);
    // Whether an item.csv Type is shown in a tab.
    static bool tabHolds(int tab, int type);
    // A count typed or stepped for a stack of `owned`: at least 1, at most the stack.
    static int clampCount(int count, int owned);
    // The gold of selling `count` at `price` each; never overflows, never below 0.
    static int64_t salePrice(int count, int price);
    // Cells of a tab's grid: the room, or the records rounded up to a whole row when more.
    static int cellsFor(size_t records, unsigned room);

    // For tests and the scripted player.
    int currentTab() const { return tab_; }
    int selectedIndex() const { return selected_; }
    const std::vector<tagUserItem>& list(int tab) const { return lists_[validTab(tab)]; }
    GridView* grid(int tab) const { return grids_[validTab(tab)]; }
    TableControl* tabs() const { return tabs_; }
    StretchButton* useButton() const { return use_; }
    StretchButton* sellButton() const { return sell_; }
    StretchButton* buyRoomButton() const { return buyRoom_; }
    StretchButton* closeButton() const { return close_; }
    engine::Label* nameLabel() const { return name_; }
    ItemLayer* infoIcon() const { return infoIcon_; }
    CountDialog* countDialog() const { return countDialog_.get(); }
    int countMode() const { return mode_; }
    int pendingCount() const { return mode_ == kSellMode ? sellCount_ : useCount_; }
    int64_t pendingPrice() const { return price_; }
    unsigned capacity() const { return capacity_; }
    engine::Node* frame() const { return frame_; }

private:
    static int validTab(int tab) { return tab >= 0 && tab < kTabCount ? tab : 0; }
    void fillList(int tab);
    void rebuildTab(int tab);
    void rebuildAll();
    void resizeGrid(int tab);
    void showSelection();
    void showEmptyPanel();
    const tagUserItem* selectedRecord() const;
    int tabOfGrid(const void* grid) const;
    void toast(engine::Node* on, int textId, const engine::Vec2& at);
    void toast(engine::Node* on, const std::string& text, const engine::Vec2& at);
    void closeCountDialog();
    void askSale(int count);
    PopupWindow* ask(int tag, const std::string& text);
    void close();

    std::vector<tagUserItem> lists_[kTabCount];
    GridView* grids_[kTabCount] = {};
    int tab_ = 0;
    int selected_ = 0;
    int useCount_ = 1;
    int sellCount_ = 1;
    int64_t price_ = 0;
    std::string usedName_;
    unsigned capacity_ = 0;
    int mode_ = kNoCount;
    engine::RefPtr<CountDialog> countDialog_;

    engine::Node* frame_ = nullptr;      // the 1280 x 960 window picture; everything sits on it
    engine::Node* panel_ = nullptr;      // the item's panel
    ItemLayer* infoIcon_ = nullptr;
    engine::Label* name_ = nullptr;
    engine::Node* rows_ = nullptr;       // the caption rows of the panel
    StretchButton* use_ = nullptr;
    StretchButton* sell_ = nullptr;
    StretchButton* buyRoom_ = nullptr;
    StretchButton* close_ = nullptr;
    TableControl* tabs_ = nullptr;
    bool closing_ = false;
    bool touchOutside_ = false;
};
