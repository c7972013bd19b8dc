#pragma once
// Stand-in until the level-up and new-feature popups are built: a window with its name that
// closes on its close button, a touch outside it or the back key. The two statics are what the
// hub, the chapter map and the battle result share with the popups.
#include "ui/StandInWindow.h"

class UpGradeLayer : public StandInWindow {
public:
    // Open-level id of the feature the new-feature panel announced; 0 none.
    static int m_tagBuild;
    // Where the level-up was raised: 1 after a battle, 2 on the chapter map.
    static int m_tagSence;

    // kind 0 the level-up panel, any other the new-feature panel.
    static UpGradeLayer* createUpGrade(int kind);
    bool init() override { return initStandIn("UpGradeLayer"); }
    const char* typeName() const override { return "UpGradeLayer"; }
    int kind() const { return kind_; }

private:
    int kind_ = 0;
};
