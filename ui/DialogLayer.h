#pragma once
// The hint dialog: why something cannot go on (vitality, pet house, equipment, knapsack) and a
// button that opens the screen where the player can fix it.
#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

enum DialogType : int { DialogVitality = 0, DialogPetHouseFull = 1, DialogEquipmentFull = 2, DialogKnapsackFull = 3 };

class DialogLayer : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum ButtonTag { kActionButton = 1, kOkButton = 2 };
    static constexpr int kOpenedScreenZ = 10000;

    static DialogLayer* CreateDialogLayer(DialogType type);
    static std::string getLineString(std::string text);
    // What the action button opens for the pet house, equipment and knapsack types; those
    // screens sit above the kit, so the application registers them. Unset: nothing opens.
    static void setScreenFactory(DialogType type, std::function<engine::Node*()> factory);

    using TouchDispatcherLayer::init;
    virtual bool init(DialogType type);
    const char* typeName() const override { return "DialogLayer"; }
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    DialogType type() const { return type_; }
    engine::Label* textLabel() const { return text_; }
    engine::Sprite* titleSprite() const { return title_; }

private:
    DialogType type_ = DialogVitality;
    engine::Sprite* namePlate_ = nullptr;
    engine::Sprite* title_ = nullptr;
    engine::Label* text_ = nullptr;
};
