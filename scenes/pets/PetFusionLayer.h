#pragma once
// The fusion tab of the pet house: the main pet on its pedestal with its two bars, the five
// material slots, the automatic choice of low-grade materials, the gold cost and the fusion
// button; the server fuses, and an effect carries the materials onto the main pet.
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine
class StretchButton;
class PetChooseRegion;
class PetFusionRegion;
class PFExpProgress;
class TouchDispatcherLayerChild;

class PetFusionLayer : public engine::Layer, public StretchButtonDelgate, public PopupWindowDelegate {
public:
    static constexpr int TAG_BTN_FUSION = 1000;
    static constexpr int TAG_AMT_PET = 1001;
    static constexpr int TAG_SPR_GROWUP = 1002;
    static constexpr int TAG_SPR_ELEMENT = 1003;
    static constexpr int TAG_EXP_BLUE = 1004;
    static constexpr int TAG_EXP_RED = 1005;
    static constexpr int kCheckTag = 1006;
    static constexpr int kEffectTag = 1007;
    static constexpr int kMaxMaterials = 200;

    static PetFusionLayer* create();
    bool init() override;
    const char* typeName() const override { return "PetFusionLayer"; }
    void onEnter() override;
    void onExit() override;

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void OnTouchOutOfWindow(PopupWindow* window) override;

    void callFuncForShowChosenPet(const engine::Payload&);
    void callFuncForChosenChange(const engine::Payload&);
    void callFuncForChangeBtnState(const engine::Payload& count);
    void callFuncForFuseResult(const engine::Payload& status);
    void callFuncForMenuChoose();
    void ResetAfterFusionSucceed();

    // Held by the bars while they run: the tab takes no touch, and nothing global is posted.
    void holdTouches(bool hold);
    bool touchesHeld() const { return holds_ > 0; }

    engine::Node* rightPanel() const { return right_; }
    engine::Node* pedestal() const { return pedestal_; }
    PetChooseRegion* chooseRegion() const { return column_; }
    PetFusionRegion* fusionRegion() const { return slots_; }
    StretchButton* fusionButton() const { return fuse_; }
    StretchButton* checkBox() const { return check_; }
    engine::Label* goldLabel() const { return gold_; }
    bool ticked() const { return ticked_; }
    int shownPet() const { return shownPet_; }

private:
    void _MenuReset();
    void sendFusion();
    void refuse(int textIndex, bool toast);
    void setTicked(bool on);
    engine::Node* right_ = nullptr;
    engine::Node* pedestal_ = nullptr;
    engine::Node* attributes_ = nullptr;
    PetChooseRegion* column_ = nullptr;
    PetFusionRegion* slots_ = nullptr;
    StretchButton* fuse_ = nullptr;
    StretchButton* check_ = nullptr;
    engine::Sprite* tick_ = nullptr;
    engine::Label* gold_ = nullptr;
    TouchDispatcherLayerChild* holder_ = nullptr;
    int holds_ = 0;
    bool leaving_ = false;
    bool ticked_ = false;
    int shownPet_ = 0;
    const struct tagModelData* shownModel_ = nullptr;
};
