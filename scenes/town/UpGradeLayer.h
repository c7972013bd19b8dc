#pragma once
// The popup of a level-up: first the new level and its reward, then, when the change opened one
// of the guided features, the panel that announces it. Closing the announcement in the hub
// starts the feature's functional guide; after a battle or on the chapter map it leads back to
// the hub, which starts the guide when it is built.
#include "engine/Node.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

// The pop-in of one part of a panel.
struct actionPar {
    float scaleUpTime = 0;
    float settleTime = 0;
    float stepDelay = 0;
    int kind = 0;   // 1 fade in; 2 the children tagged 1 to 4 fade in; other: a pop after step x delay
};

class UpGradeLayer : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum Kind { kLevelUp = 0, kNewFeature = 1 };
    enum Tag { kContinue = 1000, kClose = 1001 };
    static constexpr int kZ = 10000;
    static constexpr int kAwayFromHub = 32;   // the hub's last opened tag once the player left for the map
    static constexpr int kSceneBattle = 1, kSceneMap = 2;
    static constexpr int kPanelTag = 5;

    // The feature the new-feature panel announces (an open-level id), 0 none; the hub starts its
    // functional guide and clears it.
    static int m_tagBuild;
    // Where the level-up was raised: 1 after a battle, 2 on the chapter map.
    static int m_tagSence;

    // kind 0 the level-up panel, any other the new-feature panel; null on failure.
    static UpGradeLayer* createUpGrade(int kind);
    bool initSystem(int kind);
    const char* typeName() const override { return "UpGradeLayer"; }

    // The feature a change from `previous` to `level` announces: of the guided features it
    // opened (their open level above previous, at most level), the one opening last; 0 when it
    // opened none. The ids are those the hub guides: 161, 92, 151, 190.
    static int announcedFeature(int level, int previous);
    // The text of a feature's announcement, 0 for an id that has none.
    static int announcementText(int feature);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void setAction(engine::Node* node, const actionPar* par, int step);
    void loadEffectRes() {}
    void removeEffectRes() {}

    int kind() const { return kind_; }
    engine::Node* panel() const { return panel_; }

private:
    bool initLevelUp(int level);
    bool initNewSystem(int feature);
    void close();
    void closeInHub();
    void leaveForHub();

    int kind_ = kLevelUp;
    engine::Node* panel_ = nullptr;
    bool done_ = false;   // a button was answered; the popup is going
};
