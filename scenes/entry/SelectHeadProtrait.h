#pragma once
// The first screen of a new player: one of eight portraits and a nickname, typed or drawn
// at random from "name.csv", checked by the local name rules and sent to the game server.
// Accepted, it goes on to the first-pet choice.
#include <cstddef>
#include <map>
#include <string>

#include "engine/EditBox.h"
#include "ui/BaseLayer.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"

class StretchButton;

class SelectHeadProtrait : public BaseLayer,
                           public engine::EditBoxDelegate,
                           public GridViewDelgate,
                           public StretchButtonDelgate {
public:
    enum Tag { kDiceTag = 0, kNextTag = 1 };
    static constexpr int kPortraits = 8;
    static constexpr int kWidthLimit = 10;
    static constexpr size_t kMinNameBytes = 4;
    static constexpr int kEmptyTextId = 9110;
    static constexpr int kShortTextId = 9111;
    static constexpr int kBlockedTextId = 6002;
    static constexpr int kRefusedTextId = 913;
    static constexpr float kIntroStep = 0.1f;
    static constexpr int kFrameTag = 100;
    static constexpr int kGridTag = 101;
    static constexpr int kNameBoxTag = 102;

    static engine::Scene* scene();
    static SelectHeadProtrait* create();
    bool init() override;
    const char* typeName() const override { return "SelectHeadProtrait"; }
    void onEnter() override;
    void onExit() override;

    void LoadName();
    std::string getName() const;
    // The text cut to the width limit: Latin letters count 1, other characters 2.
    static std::string Character_Candling(const std::string& text);
    // The reason a nickname cannot be sent (a text id), or 0.
    int checkName(const std::string& nickname) const;

    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;
    void DragAtIndex(void*, engine::Layer*, int) override {}
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void getChangePhotoResult(const engine::Payload& p);
    void Dispatcher(float dt);

    // State, for tests.
    const std::string& nickname() const { return nickname_; }
    int chosenPortrait() const { return chosen_; }
    bool introDone() const { return introDone_; }
    engine::EditBox* nameBox() const { return nameBox_; }
    StretchButton* nextButton() const { return next_; }
    StretchButton* diceButton() const { return dice_; }
    GridView* grid() const { return grid_; }
    const std::map<int, std::string>& firstNames() const { return firstNames_; }
    const std::map<int, std::string>& secondNames() const { return secondNames_; }
    // The portraits in the order they appeared.
    const std::vector<int>& introOrder() const { return introOrder_; }
    engine::Node* portrait(int index) const;   // null before its cell is made

private:
    void showPortrait(int index);
    void endIntro();
    void warn(int textId);

    engine::EditBox* nameBox_ = nullptr;
    std::string nickname_;
    GridView* grid_ = nullptr;
    int chosen_ = 0;
    engine::Node* frame_ = nullptr;
    StretchButton* next_ = nullptr;
    StretchButton* dice_ = nullptr;
    std::map<int, std::string> firstNames_;
    std::map<int, std::string> secondNames_;
    std::map<int, engine::Node*> cells_;
    std::vector<int> introOrder_;
    bool introDone_ = false;
};
