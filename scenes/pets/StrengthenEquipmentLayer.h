#pragma once
// The equipment screen: two tabs, strengthening (StrengthenLayer) and item synthesis. The
// synthesis tab lists the player's items that have a recipe; the chosen one shows its target,
// its materials with the amounts owned and needed and its gold; the synthesize button asks the
// server for one, or for a chosen number when the materials suffice for more.
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "data/UserRecords.h"
#include "engine/EditBox.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class CountDialog;
class ItemLayer;
class StrengthenLayer;
class StretchButton;

class StrengthenEquipmentLayer : public TouchDispatcherLayer,
                                 public StretchButtonDelgate,
                                 public TableControlDelgate,
                                 public GridViewDelgate,
                                 public PopupWindowDelegate,
                                 public engine::EditBoxDelegate {
public:
    enum ButtonTag { kClose = 0, kSynthesize = 3 };
    enum Tab { kStrengthenTab = 0, kSynthesisTab = 1 };
    static constexpr int kInfoTag = 502;
    static constexpr int kPopupMode = 3;
    static constexpr int kColumns = 4;
    static constexpr int kMaxCells = 4000;
    enum Text {
        kTextNoEquipment = 18028, kTextStrengthenLevel = 10440, kTextClosed = 15030, kTextGold = 212,
        kTextBagFull = 243,
    };
    static constexpr int kStrengthenFeature = 151;
    static constexpr int kSynthesisFeature = 102;

    static int tableSelectIndex;                        // the tab on show
    static engine::Node* outerFrame;                    // parent of the tab's pop-ups (null without the screen)
    static StrengthenLayer* strengthenLayer;            // the strengthening tab (null without the screen)
    static int knapsackUseCounts;                       // cells of the synthesis grid

    static StrengthenEquipmentLayer* create();
    static StrengthenEquipmentLayer* CreateToStrengthenEquipment(int tab);
    bool init() override;
    ~StrengthenEquipmentLayer() override;
    const char* typeName() const override { return "StrengthenEquipmentLayer"; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void keyBackClicked() override;

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void SelectCardChange(int card, engine::Node* content) override;
    void UnselectCardChange(int card, engine::Node* content) override;
    void TouchDisabledCard(int card) override;
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;
    void editBoxReturn(engine::EditBox* box) override;

    // ---- synthesis
    void initComposeItem();
    void ReloadgridViewProp();
    void ReloadgridViewSynthetize();
    void showSynthetizesItemInfo(const tagUserItem& item);
    void showSynthetizesItemInfo2();
    void showSynthetizesNoItem();
    void HideSynthetizesItemInfo();
    void showPopUpWindow(const std::string& targetName, int quantity);
    void callFuncSynthesis(const engine::Payload& payload);
    void callFuncItemsChanged(const engine::Payload&);

    // How many a recipe allows with the amounts owned: the least owned / needed over its used
    // pairs; a pair that needs 0 is left out, and a recipe with no pair to count allows 1.
    // Both lists are of held items; `owned` counts the item.csv ids.
    static int maxQuantity(const tagSynthesisData& recipe, const std::vector<tagUserItem>& owned);
    static int ownedAmount(int itemId, const std::vector<tagUserItem>& owned);
    // The number typed in the quantity popup, as its return key leaves it: 1 to the maximum.
    static int clampQuantity(int typed, int maximum);

    // For tests and the scripted player.
    TableControl* tabs() const { return tabs_; }
    GridView* synthesisGrid() const { return grid_; }
    StretchButton* synthesizeButton() const { return synthesize_; }
    StretchButton* closeButton() const { return close_; }
    const std::vector<tagUserItem>& synthesisEntries() const { return entries_; }
    const std::vector<tagUserItem>& props() const { return props_; }
    int selectedEntry() const { return selected_; }
    int quantity() const { return quantity_; }
    int maximumQuantity() const { return maxQuantity_; }
    CountDialog* quantityPopup() const { return popup_.get(); }
    engine::Node* synthesisInfo() const { return info_; }
    engine::Node* synthesisEffect() const { return effectLayer_; }
    const std::vector<ItemLayer*>& materialIcons() const { return materials_; }
    engine::Node* background() const { return main_; }

private:
    void close();
    void toastCentre(const std::string& text);
    void buildSynthesisTab(engine::Node* content);
    void resizeSynthesisGrid();
    void scrollGridToTop();
    const tagUserItem* selectedSynthesis() const;
    void synthesize();
    void confirmQuantity();
    void closePopup();
    void runSynthesisEffect();
    void onBallShot();

    engine::Node* shade_ = nullptr;
    engine::Node* main_ = nullptr;
    engine::Node* info_ = nullptr;            // the synthesis info panel
    TableControl* tabs_ = nullptr;
    int selected_ = 0;
    int previous_ = 0;
    GridView* grid_ = nullptr;
    std::vector<tagUserItem> entries_;        // items with a recipe
    std::vector<tagUserItem> props_;          // items of Type 2, 3 and 5
    std::vector<ItemLayer*> materials_;
    ItemLayer* target_ = nullptr;
    StretchButton* synthesize_ = nullptr;
    StretchButton* close_ = nullptr;
    unsigned capacity_ = 0;
    bool effectPending_ = false;
    int quantity_ = 1;
    int maxQuantity_ = 0;
    int balls_ = 0;
    int ballsShot_ = 0;
    engine::Node* effectLayer_ = nullptr;
    engine::RefPtr<CountDialog> popup_;
    int popupMode_ = 0;
    std::string lastTarget_;
    int quantitySent_ = 0;
    bool closing_ = false;
    bool touchOutside_ = false;
    StrengthenLayer* ownTab_ = nullptr;
    engine::Node* ownFrame_ = nullptr;
};
