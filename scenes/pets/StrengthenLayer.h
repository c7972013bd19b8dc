#pragma once
// The strengthening tab of the equipment screen: the equipment column on the left, the chosen
// equipment with its level, attribute and wearer, four slots for the items it swallows (chosen
// in a list or filled automatically with green and blue items behind a VIP gate), the preview of
// the level and attribute they give and their gold, and the swallow button. The server decides;
// a success flies the swallowed items into the equipment and shows its new state.
#include <cstdint>
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"

class ItemLayer;
class StretchButton;
class ChoosePet;

// The state of a strengthening in progress, shared by the tab, its list and the equipment column.
extern int beSwallowedMaxStrengthenLevel;   // the level cap: the player's level when an equipment is chosen
extern int64_t g_gold;                      // gold the confirmed selection costs
extern bool canSellectCheck;                // an equipment is chosen: the automatic fill may be used
extern bool canSwallow;                     // the chosen equipment is below the cap
extern ItemLayer* g_strengthenItem;         // icon of the chosen equipment (null without the tab)
extern engine::Node* g_propInfoLayer;       // its attribute panel (null without one)

class StrengthenLayer : public engine::Layer, public StretchButtonDelgate, public PopupWindowDelegate {
public:
    static constexpr int kSwallowButton = 0;
    static constexpr int kSlots = 4;
    static constexpr int kSlotFrameTag = 100;   // + slot
    static constexpr int kSlotLabelTag = 200;   // + slot
    static constexpr int kPanelTag = 999;
    enum PopupTag { kConfirmPopup = 1, kRefusedPopup = 2 };
    enum Text {
        kTextAttributeBase = 10402, kTextConfirm = 10431, kTextRefused = 10433, kTextArrow = 10434,
        kTextNoGold = 10435, kTextStillNeeded = 10436, kTextLevel = 10437, kTextVipGate = 18010,
        kTextAtCap = 18032, kTextWearer = 18035, kTextNobody = 130,
    };
    static constexpr int kAutoFillFeature = 240;

    static tagUserItem mCurSelEquip;            // the chosen equipment as it was when chosen
    static float percent1;                      // the bar's percentage on show
    static bool strengthen_level_max;           // the chosen equipment has reached the cap
    static bool isChooseBlueProp;               // the automatic fill is ticked
    static engine::Node* iconCheck;             // its tick (null without the tab)
    static StretchButton* btnSwallow;           // (null without the tab)
    static std::vector<ItemLayer*> vecPropAddItems;   // the four slots (empty without the tab)

    static StrengthenLayer* create();
    bool init() override;
    ~StrengthenLayer() override;
    const char* typeName() const override { return "StrengthenLayer"; }

    void setMainLayer(engine::Node* layer) { mainLayer_ = layer; }
    void ToSetTouchEnableByIndex(bool enabled, int index);

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch*) override { touchedSlot_ = -1; }

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void propSwallow(const engine::Payload& status);
    void callFuncForMenuChoose();

    // The preview of the confirmed selection: slots, gained experience and gold, the levels and
    // values it gives, the swallow button's state.
    static void showPreview();
    // The current state of the chosen equipment with no selection.
    static void showCurrentState();
    static void resetSlots();

    void ShowEffect(int oldLevel, int newLevel);
    static void showAttribute(int64_t stillNeeded, int level, int nextLevel, int value, int nextValue, int64_t gained,
                              int attributeType, float percent, bool showNext, bool animate, bool levelUp,
                              int wearerPetUid);
    static std::string getTypeValue(int type);

    // The required VIP level of the automatic fill: that of the first vip.csv row that grants it.
    static int autoFillVip();

    // For tests and the scripted player.
    ChoosePet* column() const { return column_; }
    engine::Node* checkBox() const { return checkBox_; }
    engine::Node* effectLayer() const { return effect_; }
    const std::vector<std::pair<unsigned, unsigned>>& lastRequest() const { return lastRequest_; }

private:
    void swallow();
    void onFlightArrived(engine::Node* ball);
    void finishEffect();
    engine::Node* topParent() const;

    engine::Node* leftPanel_ = nullptr;
    engine::Node* rightPanel_ = nullptr;
    engine::Node* attributeFrame_ = nullptr;
    engine::Node* effect_ = nullptr;
    engine::Node* checkBox_ = nullptr;
    ChoosePet* column_ = nullptr;
    int ballsInAir_ = 0;
    int ballsLaunched_ = 0;
    bool levelUp_ = false;
    bool effectEnded_ = false;
    int levelBefore_ = 0;
    int valueBefore_ = 0;
    int touchedSlot_ = -1;
    engine::Node* mainLayer_ = nullptr;
    StretchButton* ownSwallow_ = nullptr;
    std::vector<std::pair<unsigned, unsigned>> lastRequest_;   // (unique id, units) of the last swallow
};
