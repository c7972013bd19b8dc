#pragma once
// Sweeping a cleared chapter: the server fights it again and again without a battle on show,
// one sweep every three seconds of countdown, and the window lists what each sweep brought.
// It runs until the planned number is done (or, on the first option of a normal chapter, until
// vitality runs out), until a condition fails or until the player stops it. Closing it brings
// back the stage panel of the chapter's group.
#include <string>
#include <vector>

#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TouchDispatcherLayer.h"

namespace engine {
class CharMapLabel;
class Label;
class Sprite;
}  // namespace engine
class StretchButton;

class Sweep : public TouchDispatcherLayer,
              public StretchButtonDelgate,
              public GridViewDelgate,
              public PopupWindowDelegate {
public:
    enum Button { kClose = 0, kStartStop = 1 };
    static constexpr int kResetPopupTag = 100;
    static constexpr int kPanelZ = 2;   // of the stage panel brought back
    static constexpr float kTickSeconds = 1.0f;
    static constexpr int kTicksPerSweep = 3;
    static constexpr int kUntilVitalityRunsOut = 1000;
    static constexpr int kOptionCount = 3;

    static Sweep* createSweep(int chapterId);
    using TouchDispatcherLayer::init;
    bool initData(int chapterId);
    const char* typeName() const override { return "Sweep"; }

    void onEnter() override;
    void onExit() override;
    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;

    void ShowMessage(float dt);
    void SweepFinish(const engine::Payload&);
    void setPlayerVIT(const engine::Payload&);
    void closeSweep(const engine::Payload&);
    void callReSetChapter(const engine::Payload&);
    // The result text of the sweep just answered (four lines); the last drop is cleared.
    std::string getData();

    // Inspection (tests, the scripted player).
    int chapterId() const { return chapterId_; }
    int option() const { return option_; }
    int done() const { return done_; }
    int planned() const { return planned_; }
    int countStop() const { return countStop_; }
    bool isIdle() const { return idle_; }
    bool isSweeping() const { return sweeping_; }
    bool isCounting() const;
    int tick() const { return tick_; }
    const std::vector<std::string>& results() const { return results_; }
    GridView* list() const { return list_; }
    engine::Label* countdownLabel() const { return countdown_; }
    StretchButton* startButton() const { return startButton_; }
    engine::Sprite* startCaption() const { return caption_; }
    engine::Node* optionBox(int option) const;
    engine::Node* rightPanel() const { return right_; }
    engine::CharMapLabel* vitalityDigits() const { return vitality_; }
    int vipNeeded() const { return vipNeeded_; }
    // The least VIP level that opens sweeping (INT_MAX when none does).
    static int findVipNeeded();

private:
    void buildLeft(engine::Node* left);
    void buildRight();
    void startRun();
    void endRun();
    void stopCountdown();
    void setCaption(bool sweeping);
    void panelToast(int textId);
    void conditionToast(int code, bool onPanel);

    int tick_ = 0;
    int done_ = 0;
    int planned_ = 0;
    std::string line1_, line2_, line3_, itemLine_, text_;
    engine::Node* options_[kOptionCount] = {};
    engine::Sprite* marker_ = nullptr;
    engine::CharMapLabel* vitality_ = nullptr;
    int chapterId_ = 0;
    int difficulty_ = 0;
    int countStop_ = 0;
    std::vector<std::string> results_;
    GridView* list_ = nullptr;
    engine::Label* countdown_ = nullptr;
    StretchButton* startButton_ = nullptr;
    engine::Sprite* caption_ = nullptr;
    engine::Node* right_ = nullptr;
    int vipNeeded_ = 0;
    bool idle_ = true;
    bool keepResults_ = true;
    bool sweeping_ = false;

    int option_ = 0;   // the marked option, 0..2
    engine::Node* optionsBox_ = nullptr;
};
