#pragma once
// The panel over a finished battle. A win shows the stage's stars and then the rewards one
// after another, rolling each amount before it settles; a loss suggests what makes the player
// stronger. Its buttons replay the battle, go back to the chapter map (or, after an arena
// fight, to the hub), or open the strengthening, pet house, summoning and formation screens.
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "engine/SpriteFrame.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine
class StretchButton;
class WarScene;

// One reward row.
struct integrationData {
    std::string value;   // the amount as "%d", "-1" for an item
    std::string icon;
    std::string label;
    int itemType = 0;    // the item's Type, 0 for currencies
};

class WarResult : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum Tag { kReplayTag = 0, kOkTag = 2, kEquipmentTag = 3, kPetTag = 4, kSummonTag = 5, kFormationTag = 6 };
    static constexpr int kMaxRows = 5;
    static constexpr int kMaxStars = 3;
    static constexpr float kLossHeight = 419;
    static constexpr float kWinHeight = 537, kArenaHeight = 450;
    static constexpr float kRowLabelFontSize = 35;
    static constexpr int kWindowZ = 10000;
    static constexpr int kExplainStars = 1, kExplainFirstRow = 2, kExplainButtons = 3;
    static constexpr int kFullCoverStep = 1250501;

    static WarResult* createWithDrop(tagDropResult drop, bool win);
    bool initWithWarData(const tagDropResult& drop, bool win);
    const char* typeName() const override { return "WarResult"; }
    void onEnter() override;
    void onExit() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // The rows of a drop: the seven amounts that are not zero, then one row per item.
    static std::vector<integrationData> getWinData(const tagDropResult& drop);

    // State, for tests.
    bool isWin() const { return win_; }
    int rowCount() const { return rowCount_; }
    int starCount() const { return starCount_; }
    int revealedRows() const { return revealIndex_; }
    const std::vector<integrationData>& rows() const { return rows_; }
    engine::Node* panel() const { return panel_; }
    engine::Node* lossButtons() const { return lossLayer_; }
    StretchButton* replayButton() const { return replay_; }
    StretchButton* okButton() const { return ok_; }
    engine::Label* valueLabel(int row) const { return row >= 0 && row < kMaxRows ? labels_[row] : nullptr; }
    engine::Sprite* star(int i) const { return i >= 0 && i < kMaxStars ? stars_[i] : nullptr; }
    // Every step of the panel's show has run: the buttons are there.
    bool isSettled() const { return settled_; }

private:
    void buildLoss();
    void buildWin(const tagDropResult& drop);
    void panelArrived();
    void star();
    void playStar(int index);
    void startRows();
    void revealRow();
    void actionNumber(float dt);
    void actionNumberPvP(float dt);
    void resultWithPvP();
    void addRow(int i, const engine::Vec2& iconAt, bool popIn);
    void rollTick(float dt, float step);
    void showButtons();
    void finishRows();
    WarScene* battle() const;
    void closedFeatureToast(int feature);
    void openOver(engine::Node* window);

    std::vector<integrationData> rows_;
    int rowCount_ = 0;
    int starCount_ = 0;
    int starIndex_ = 0;
    int revealIndex_ = 0;
    engine::Size winSize_;
    engine::Size panelSize_;
    bool win_ = false;
    bool arena_ = false;
    engine::Node* panel_ = nullptr;
    engine::Sprite* stars_[kMaxStars] = {};
    std::vector<engine::RefPtr<engine::SpriteFrame>> starFrames_;
    engine::Node* lossLayer_ = nullptr;
    StretchButton* replay_ = nullptr;
    StretchButton* ok_ = nullptr;
    engine::Label* labels_[kMaxRows] = {};
    float rollTime_ = 0;
    int rollIndex_ = 0;
    bool rolling_ = false;
    bool settled_ = false;
    bool leaving_ = false;
};
