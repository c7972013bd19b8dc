#pragma once
// The pet detail window: the player's pets in a list on the left, the chosen pet's figure with
// its six equipment slots in the middle, and on the right two tabs, the attribute panel and the
// unworn equipment. Equipment goes on by dragging it from the grid onto the figure and comes
// off by dragging it from a slot off the figure; the server does both and the window redraws
// from the replies. The attributes are summed here from the pet's row, star, level, element,
// passive skills and worn equipment.
#include <map>
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "engine/TableView.h"
#include "net/PetAttributes.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class PetArmor;
class AttributeContainer;
class ItemLayer;
class StretchButton;
struct tagSkillFunctionData;
struct tagItemData;

class PetInfoLayer : public TouchDispatcherLayer,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate,
                     public StretchButtonDelgate,
                     public TableControlDelgate,
                     public GridViewDelgate {
public:
    enum Tag {
        kCloseTag = 0,
        kUpArrowTag = 2,
        kDownArrowTag = 3,
        kTabsTag = 9,
        kArmorTag = 10,
        kAttributePanelTag = 1,   // in the attribute tab's content
        kPetIconTag = 456,        // in a pet row
        kCountTag = 11,
    };
    static constexpr int kAttributeTab = 0, kEquipTab = 1;
    static constexpr int kMinEquipCells = 15;
    static constexpr int kEquipColumns = 3;
    static constexpr int kEquipOpenFeature = 92;
    static constexpr const char* kLoadKey = "PetInfoLayer";
    static constexpr const char* kWearNotification = "NOTIFICATIONGETUSERITEMWEARRESULT";
    static constexpr const char* kOffNotification = "NOTIFICATIONGETUSERITEMOFFRESULT";

    static PetInfoLayer* create();
    bool init() override;
    const char* typeName() const override { return "PetInfoLayer"; }
    void onEnter() override;
    void onExit() override;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override { touchEnded(touch); }

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void keyBackClicked() override;

    // The pet list.
    engine::Size tableCellSizeForIndex(engine::TableView* table, unsigned idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;

    // The tabs.
    void SelectCardChange(int card, engine::Node* content) override;
    void UnselectCardChange(int card, engine::Node* content) override;
    void TouchDisabledCard(int card) override;

    // The equipment grid.
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;
    void DragAtIndex(void* grid, engine::Layer* cell, int index) override;

    void setPetInfo(int index);
    void cleanEquip();
    // Reloads the grid's cells; the grid keeps as many rows as the list needs.
    void reloadGridData();
    void showEquipTips(tagUserItem* item);
    void loadRes();
    void removeRes();

    void NotificationUserItemWear(int itemUid);
    void NotificationUserItemOff(int itemUid);

    // The order of the player's pets: seated first, then the higher level, then the higher grade.
    static bool PetCompare(const tagUserPet& a, const tagUserPet& b);

    // ---- attribute sums (FunctionValue ids)
    static void getAddAttribute(tagBattlePetAttribute& block, int id, float x);
    // target += x * the source field
    static void getAddAttribute(tagBattlePetAttribute& block, int target, int source, float x);
    static void getAddAttribute(std::map<int, float>& map, int id, float x);
    static float fieldValue(const tagBattlePetAttribute& block, int id);   // 0 for ids without one field
    static void getElementAttribute(tagBattlePetAttribute& block, int elementId);
    static void getSinglePassiveSkillAttribute(tagBattlePetAttribute& block, const tagSkillFunctionData& function);
    // True for a passive skill (SkillType 2); its nonzero function ids are appended.
    static bool isPassiveSkill(int skillId, std::vector<int>& functions);
    static void getPassiveSkillsAttribute(tagBattlePetAttribute& block, const tagUserPet& pet);
    static void getPetArmorAttribute(tagBattlePetAttribute& block, const std::map<int, tagItemData>& worn, int petUid);
    static void GetArmorAttribute(std::map<int, float>& map, const tagUserItem& item);
    // One line per entry in id order: text 13001 + id, then the signed value.
    static std::string getAttributeString(const std::map<int, float>& map, bool plus);
    // The pet's whole block as the window shows it.
    static tagBattlePetAttribute petAttributes(const tagUserPet& pet);
    // The experience bar of a pet, 0..100.
    static int experiencePercent(const tagUserPet& pet);

    // For tests and the scripted player.
    int selectedIndex() const { return selected_; }
    PetArmor* armor() const { return armor_; }
    AttributeContainer* attributePanel() const { return attributes_; }
    GridView* equipGrid() const { return grid_; }
    engine::TableView* petList() const { return list_; }
    TableControl* tabs() const { return tabs_; }
    const std::vector<tagUserItem*>& equipList() const { return equips_; }
    int unwornCount() const { return unworn_; }
    bool isWearRequested() const { return wearRequested_; }
    bool isOffRequested() const { return offRequested_; }
    engine::Node* floatingIcon() const { return floating_; }
    engine::Node* closeButton() const { return close_; }
    engine::Node* window() const { return window_; }

private:
    void buildLayout();
    void buildTabs();
    void showAttributeToast(const std::string& text);
    void endGridDrag(engine::Touch* touch);
    void endSlotDrag(engine::Touch* touch);
    void dropFloating();
    bool floatingHitsFigure() const;
    tagUserPet* selectedPet();
    void observe(bool on);

    int selected_ = -1;
    std::vector<tagUserItem*> equips_;   // unworn equipment, then nulls up to kMinEquipCells
    int unworn_ = 0;
    PetArmor* armor_ = nullptr;
    AttributeContainer* attributes_ = nullptr;
    engine::TableView* list_ = nullptr;
    StretchButton* up_ = nullptr;
    StretchButton* down_ = nullptr;
    TableControl* tabs_ = nullptr;
    GridView* grid_ = nullptr;
    bool equipTabActive_ = false;
    bool gridDragging_ = false;
    engine::Node* floating_ = nullptr;        // the icon under the finger (grid or slot)
    ItemLayer* gridSource_ = nullptr;         // the grid cell's icon it came from
    int slotDragItem_ = 0;                    // unique id of the worn item being dragged off
    bool wearRequested_ = false;
    bool offRequested_ = false;
    std::map<int, float> added_;
    std::map<int, float> removed_;
    engine::Node* window_ = nullptr;
    engine::Node* close_ = nullptr;
    bool closing_ = false;
};
