#pragma once
// Stand-in until the stage panel is built: a window naming itself that keeps the place it was
// opened at; it closes on its close button, a tap outside and the back key.
#include "ui/StandInWindow.h"

class ExploreLayer : public StandInWindow {
public:
    // The stages of a chapter group (from 0) of a big chapter at a difficulty.
    static ExploreLayer* createWithChapterID(int bigMapId, int group, int difficulty);
    bool init(int bigMapId, int group, int difficulty) {
        bigMapId_ = bigMapId;
        group_ = group;
        difficulty_ = difficulty;
        return initStandIn("ExploreLayer");
    }
    using StandInWindow::init;
    const char* typeName() const override { return "ExploreLayer"; }

    int bigMapId() const { return bigMapId_; }
    int group() const { return group_; }
    int difficulty() const { return difficulty_; }

private:
    int bigMapId_ = 0;
    int group_ = 0;
    int difficulty_ = 0;
};
