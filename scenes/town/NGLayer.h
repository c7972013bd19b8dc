#pragma once
// The newbie guide: one layer that the hub, the chapter map and the battle scene put over
// themselves. It keeps the guide's node, shows for each node and sub-step an overlay that dims
// the screen and lets touches through only inside a hole over the control to use, and moves on
// when the guided screens report that the player did the step.
#include <cstdint>
#include <string>

#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Types.h"

class NGLayerChild;
class FullCoverLayer;

// The key of one guide step.
struct NGID {
    int32_t node = 0;
    int32_t sub = 0;
    bool operator<(const NGID& o) const { return node != o.node ? node < o.node : sub < o.sub; }
    bool operator==(const NGID& o) const { return node == o.node && sub == o.sub; }
};

// The guide's node: 0 to 9 are steps, 10 finished, -1 not loaded.
enum NGNODE : int32_t { NGNODE_NONE = -1, NGNODE_STORY = 0, NGNODE_FIRST_BATTLE = 1, NGNODE_GUIDE_PET = 2,
                        NGNODE_LAST_STEP = 9, NGNODE_FINISHED = 10 };

// The kind of speaker panel.
enum NGTYPE : int { NGTYPE_HELP = 1, NGTYPE_TAKE_PET = 2, NGTYPE_START = 3 };

// One row of "ngconfig2.csv".
struct NGCONFIG_INFO {
    int32_t nodeID = 0;
    int32_t subID = 0;
    int32_t whence_x = 0;        // 0 left edge, 1 centre, 2 right edge of the window
    std::string circleName;      // the hole picture, under "ui2/newbieguide/"
    engine::Rect rect;           // origin: (offset from the anchor, centre y); size: the touch hole
    bool bSame = false;          // read and kept; no step uses them
    engine::Vec2 tpos;
};

class NGLayer : public engine::Layer {
public:
    static constexpr int kZOrder = 20000;
    static constexpr int kPriority = -125;
    static constexpr const char* NG_NOTIFICATION_SHOW_FULLCOVER = "NG_NOTIFICATION_SHOW_FULLCOVER";
    static constexpr const char* NG_NOTIFICATION_SHOW_FULLCOVER_AUTO = "NG_NOTIFICATION_SHOW_FULLCOVER_AUTO";
    static constexpr const char* NG_NOTIFICATION_SHOW_NG = "NG_NOTIFICATION_SHOW_NG";
    static constexpr const char* NG_NOTIFICATION_SHOW_EXPLAIN = "NG_NOTIFICATION_SHOW_EXPLAIN";
    static constexpr const char* NG_NOTIFICATION_TERMINATE_NG = "NG_NOTIFICATION_TERMINATE_NG";

    // The packed objects the guide and the guided screens post.
    static constexpr int kBlockAll = 1250000;         // invisible blocker at -125
    static constexpr int kDimCover = 1250501;         // dim (alpha 50) blocker at -125
    static constexpr int kAutoShow = 125050051;       // dim blocker, the step 0.5 s later with its cover
    static constexpr int kAutoShowHidden = 125050050; // the same, the step's cover hidden
    static constexpr int kAutoClear = 125000050;      // clear blocker, the step 0.5 s later, cover hidden

    // A full cover: -priority x 10000 + alpha x 10 + visible.
    struct FullCover {
        int priority = 0;
        uint8_t alpha = 0;
        bool visible = false;
    };
    // An automatic cover: -priority x 1000000 + alpha x 1000 + tenths of a second x 10 + flag.
    struct AutoCover {
        int priority = 0;
        uint8_t alpha = 0;
        float delay = 0;
        int flag = 0;
    };
    static FullCover decodeFullCover(int64_t value);
    static AutoCover decodeAutoCover(int64_t value);

    static int ms_node;   // the current node, -1 until the first guide layer loads it

    // A new guide layer (the previous one leaves its parent) with z-order 20000.
    static NGLayer* sharedNGLayerEx();
    static NGLayer* sharedNGLayer();
    static NGLayerChild* getNGLayerChild();   // may be null
    static FullCoverLayer* getFullCover();    // may be null
    // True while the server's guide step, as an unsigned number, is below 10.
    static bool InNG();
    static void ChangeNode();   // one node on, unless at 10 or -1

    bool init() override;
    const char* typeName() const override { return "NGLayer"; }
    ~NGLayer() override;
    void onEnter() override;
    void onExit() override;

    // The speaker panels' buttons.
    void onHelp(engine::Node* panel);
    void onTakePet(engine::Node* panel);
    void onStart(engine::Node* panel);

    // The explanation panels' layer while it is being filled (tests).
    static engine::Node* explainLayer();

private:
    void runGuide();
    void showFullCover(const engine::Payload& p);
    void showFullCoverAuto(const engine::Payload& p);
    void showNG(const engine::Payload& p);
    void showExplain(const engine::Payload& p);
    void terminate(const engine::Payload& p);
    void canTouch(const engine::Payload& p);
    void clearOverlays();
    static bool running();
    void putFullCover(uint8_t alpha, int priority, bool visible);
    void playGuidePet();   // NGLayerPictures.cpp
    void explain(int panel);
    void forgetExplainLayer();

    bool fightStarted_ = false;

    static NGLayer* ms_layer;
    static NGLayerChild* ms_layerChild;
    static FullCoverLayer* ms_layerFullCover;
};

// The guided screens move the sub-step through the step overlay.
#include "scenes/town/NGLayerChild.h"
