#pragma once
// The pet atlas: every pet of the pet table in a grid, on six tabs (all, then one per element),
// dimmed until the player has obtained it; the chosen pet's figure, grade and element, and its
// description or its growth and innate skills.
#include <map>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/Ref.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class PetSprite;
class StretchButton;
namespace engine {
class Sprite;
}

// Carried by each icon of the atlas.
class PetIDAndState : public engine::Ref {
public:
    static PetIDAndState* create(int petId, int state);
    int petId = 0;
    int state = 0;   // 1 obtained, 0 not
};

class PetMapLayer : public TouchDispatcherLayer,
                    public StretchButtonDelgate,
                    public GridViewDelgate,
                    public TableControlDelgate {
public:
    static constexpr int kToggleTag = 100;
    static constexpr int kFrameTag = 100;
    static constexpr int kCloseTag = 1001;
    static constexpr int kTabCount = 6;
    static constexpr int kSelectedTag = 77;

    static PetMapLayer* create();
    bool init() override;
    const char* typeName() const override { return "PetMapLayer"; }
    void onEnter() override;
    void onExit() override;

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    // The back key closes the window as its close button does.
    void keyBackClicked() override;
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;
    void SelectCardChange(int tab, engine::Node* grid) override;
    void UnselectCardChange(int tab, engine::Node* grid) override;

    // The pet ids of a tab (0 all, 1..5 elements 100..500), in the table's order.
    const std::vector<int>& idsOf(int tab) const;
    static int stateOf(int petId);
    GridView* grid(int tab) const { return tab >= 0 && tab < kTabCount ? grids_[tab] : nullptr; }
    TableControl* tabs() const { return tabs_; }
    int currentTab() const { return tab_; }
    int selectedPet() const { return selectedPet_; }
    int selectedIndex() const { return selectedIndex_; }
    StretchButton* skillsButton() const { return skills_; }
    StretchButton* describeButton() const { return describe_; }
    engine::Node* infoBox() const { return info_; }
    PetSprite* figure() const { return figure_; }

private:
    void getDataID();
    void showPet(int petId, int state);
    void setPetLevelAndAttribute(const tagPetData& pet);
    void setPetAnimation(const tagPetData& pet);
    void setPetDescribe(const tagPetData& pet);
    void setPetSkill(const tagPetData& pet);
    void setButtonState();
    void markSelected(int tab, int index, bool on);
    const tagPetData* rowOf(int petId) const;

    engine::Size win_;
    engine::Sprite* grade_ = nullptr;
    engine::Sprite* element_ = nullptr;
    const tagModelData* figureModel_ = nullptr;
    PetSprite* figure_ = nullptr;
    engine::Node* figureBox_ = nullptr;
    engine::Node* info_ = nullptr;
    StretchButton* skills_ = nullptr;
    StretchButton* describe_ = nullptr;
    int selectedPet_ = 0;
    int selectedIndex_ = 0;
    int selectedState_ = 0;
    std::vector<int> ids_[kTabCount];
    TableControl* tabs_ = nullptr;
    GridView* grids_[kTabCount] = {};
    std::map<int, tagPetData> maps_[kTabCount - 1];
    int tab_ = 0;
    bool closing_ = false;
};
