#pragma once
// The new player's first pet: three balls side by side; touching one (or stepping to it
// with the arrows) shows that pet with its information panel; confirm sends the choice.
// Accepted, the loading scene takes over and loads the hub.
#include <string>

#include "engine/Menu.h"
#include "ui/BaseLayer.h"
#include "ui/Delegates.h"

class StretchButton;

class SelectPet : public BaseLayer, public StretchButtonDelgate {
public:
    enum Tag { kConfirmTag = 0, kLeftTag = 1, kRightTag = 2 };
    enum Position { kNone = -1, kLeft = 0, kMiddle = 1, kRight = 2 };
    static constexpr int kPetPictureTag = 10002;
    static constexpr int kLightTag = 10001;
    static constexpr int kRefusedTextId = 9109;
    static constexpr int kPanelWidth = 535;

    static engine::Scene* scene();
    static SelectPet* create();
    bool init() override;
    const char* typeName() const override { return "SelectPet"; }
    void onEnter() override;
    void onExit() override;

    void Dispatcher(float dt);
    void menuCallBack(engine::Node* ball);
    void selectBtnCallBack(int position, bool right);
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void getFirstPetResult(const engine::Payload& p);

    engine::MenuItemSprite* createSpriteBall(const engine::Vec2& point, int petId);
    engine::Node* createPetAndIntroduction(const std::string& picture, const engine::Vec2& point, int panelRow,
                                           const engine::Vec2& panelPosition);
    engine::Node* setPetAttribute(int panelRow);
    static int getBkSize(int panelRow);
    static engine::Node* setSkillString(unsigned skillId, int unused, int* height);
    // Lines of a skill description as the panel counts them.
    static int descriptionLines(const std::string& description);

    // State, for tests.
    int chosenPosition() const { return chosen_; }
    engine::MenuItemSprite* ball(int position) const;
    StretchButton* confirmButton() const { return confirm_; }
    StretchButton* leftButton() const { return left_; }
    StretchButton* rightButton() const { return right_; }

private:
    StretchButton* confirm_ = nullptr;
    StretchButton* left_ = nullptr;
    StretchButton* right_ = nullptr;
    bool confirmEnabled_ = false;
    int firstChoice_ = -1;
    engine::Vec2 middlePos_, leftPos_, rightPos_;
    int chosen_ = kNone;
    engine::Node* title_ = nullptr;
    engine::Node* arrows_[3] = {};
    engine::MenuItemSprite* balls_[3] = {};   // middle, left, right
    engine::MenuItemSprite* shown_ = nullptr;
};
