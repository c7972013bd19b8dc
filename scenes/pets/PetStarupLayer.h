#pragma once
// The star-up tab of the pet house: the chosen pet with its stars, its growth now and after the
// next star, and what that star costs; the server raises the star, and an effect flies from
// the cost slots into the pet.
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"

class StretchButton;
class MaterialRegion;
class PetChooseRegionEx;
struct tagModelData;

class PetStarupLayer : public engine::Layer, public StretchButtonDelgate, public PopupWindowDelegate {
public:
    static constexpr int TAG_AMT_PET = 1000;
    static constexpr int TAG_LYR_STAR = 1001;
    static constexpr int TAG_LYR_GROW = 1002;
    static constexpr int TAG_BTN_STARUP = 1003;
    static constexpr int kEffectTag = 1004;
    static constexpr int kBlinkTag = 55;

    static PetStarupLayer* create();
    bool init() override;
    const char* typeName() const override { return "PetStarupLayer"; }
    void onEnter() override;
    void onExit() override;

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnTouchOutOfWindow(PopupWindow*) override {}

    void callFuncForShowChosenPet(const engine::Payload&);
    void callFuncForChangeBtnState(const engine::Payload& possible);
    void callFuncForStarResult(const engine::Payload& status);

    // Five star places for a star level 0..10 (the one to be gained blinks).
    static engine::Layer* GetStarShow(int star);
    // The growth now and after the next star (670 x 168).
    static engine::Layer* ShowGrowInfo(int star);

    engine::Node* pedestal() const { return pedestal_; }
    StretchButton* starupButton() const { return button_; }
    MaterialRegion* materials() const { return materials_; }
    PetChooseRegionEx* chooseRegion() const { return column_; }
    int shownPet() const { return shownPet_; }

private:
    void RefreshPetShow();
    void refuse(int textId);
    engine::Node* right_ = nullptr;
    engine::Node* pedestal_ = nullptr;
    engine::Node* attributes_ = nullptr;
    MaterialRegion* materials_ = nullptr;
    PetChooseRegionEx* column_ = nullptr;
    StretchButton* button_ = nullptr;
    int shownPet_ = 0;
    const tagModelData* shownModel_ = nullptr;
};
