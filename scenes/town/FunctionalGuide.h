#pragma once
// The functional guide: when a level-up opens a feature, the hub walks the player through it
// step by step, each step a dimmed screen with a hole over the control to use, a finger, an
// arrow and a speaker with a text. The steps come from "fgconfig.csv"; the guided windows move
// the guide on through FunctionGuideDrive once the player used the control.
#include <map>
#include <string>

#include "data/ConfigRecords.h"
#include "engine/Layer.h"
#include "engine/Types.h"

class CSVParse;
class FuncGuideTouch;
class Guider;

// One row of "fgconfig.csv". Half the window width is already added to gPosX and cPosX, and to
// xPosX when it is not 0.
struct FuncGuideData {
    int32_t FuncID = 0;
    int order = 0;
    int gPosX = 0, gPosY = 0;            // the speaker
    bool bFlipX = false;                 // the speaker mirrored
    bool bSwallow = false;               // click anywhere to continue
    bool bRectangle = false;             // a rectangular hole instead of a circle picture
    int32_t circle = 0;                  // number of the circle picture
    int cPosX = 0, cPosY = 0;            // hole centre; cPosY -1: over the feature's building
    int cSizeX = 0, cSizeY = 0;          // hole size; cSizeX 0: no hole, any tap goes on
    int whence = 0;
    int xPosX = 0, xPosY = 0, xSizeX = 0, xSizeY = 0;   // the drag hint's second point
    std::string content;                 // the speaker's text
    int direction = 0;                   // arrow: 0 none, 1 above, 2 below, 3 left, 4 right
};

class FunctionalGuide : public engine::Layer {
public:
    using Steps = std::map<int, FuncGuideData>;   // by order

    static constexpr int kTouchPriority = -126;
    static constexpr int kGuiderZ = 10;
    static constexpr float kClickNextDelay = 0.01f;
    static constexpr float kNextDelay = 0.1f;

    static FunctionalGuide* getInstance();   // made on first use
    static bool InstanceExist() { return instance_ != nullptr; }
    // Reads the steps table once per process (nothing when it was read).
    static void DataParse();
    // Moves the running guide to its next step; nothing when none runs, so guided windows may
    // call it unconditionally.
    static void FunctionGuideDrive();

    // The rows of a table read as the file is, with half the window width given; rows with a
    // field that is no decimal integer, a missing field or an order below 1 are dropped.
    static void ReadRows(CSVParse& csv, float halfWidth, std::map<int, Steps>& out);
    static std::map<int, Steps> ms_mapData;

    // Takes the feature's steps and shows the first. A feature without steps shows nothing:
    // the guide ends at once and false comes back (the hub then adds no layer).
    bool initWithInfo(OpenLevel feature);
    bool initWithInfo(int feature) { return initWithInfo(static_cast<OpenLevel>(feature)); }
    // Shows the next step after a short delay (the guided window's own tap ends first).
    void SwitchToNext();

    const char* typeName() const override { return "FunctionalGuide"; }
    ~FunctionalGuide() override;
    bool init() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    int feature() const { return feature_; }
    int order() const { return order_; }
    const FuncGuideData* currentStep() const;
    FuncGuideTouch* touchFilter() const { return touch_; }
    // What marks the hole (its ring, or a node of its size), and the speaker; null between steps.
    engine::Node* holeMark() const { return mark_; }
    Guider* speaker() const { return speaker_; }
    // A step is being changed: the next one shows in a moment.
    bool isSwitching() const { return switching_; }
    // Every tap ends the step: no hole, or click to continue.
    bool tapAnywhere() const;
    // The hole of the current step in design units (zero size when it has none).
    engine::Rect holeRect() const { return hole_; }
    // The hole's centre for a row: over the stored building when cPosY is -1.
    static engine::Vec2 holeCentre(const FuncGuideData& step);

private:
    static FunctionalGuide* instance_;
    void showStep(int order);
    void showNext(float);
    void end();

    int feature_ = 0;
    Steps steps_;
    int order_ = 0;
    FuncGuideTouch* touch_ = nullptr;
    engine::Node* mark_ = nullptr;
    Guider* speaker_ = nullptr;
    engine::Rect hole_;
    bool switching_ = false;
    bool ended_ = false;
};
