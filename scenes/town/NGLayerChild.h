#pragma once
// One step overlay of the newbie guide: the dim cover with its hole and the touch filter that
// lets only touches inside the hole through, built from the step's row of "ngconfig2.csv".
#include <map>
#include <string>

#include "engine/Layer.h"
#include "scenes/town/NGLayer.h"

class CSVParse;
class NGCoverLayer;
class NGTouchLayer;

class NGLayerChild : public engine::Layer {
public:
    static constexpr const char* kConfigFile = "ngconfig2.csv";
    // The formation step: the player drags the guided pet onto a seat. Its hole is fixed, its
    // ring stands still and a dragging hand stands in for the finger and the arrow.
    static constexpr NGID kDragStep{3, 2};

    static int32_t ms_subID;                              // the sub-step of the current node
    static std::map<NGID, NGCONFIG_INFO> ms_mapConfigInfo;

    // Fills the table from the file once per process (nothing when it is already filled).
    static void LoadConfig();
    // Fills it from a reader: the first row of a key wins. Rows are kept as they are read.
    static void ParseConfig(CSVParse& csv);

    static NGLayerChild* create();
    const char* typeName() const override { return "NGLayerChild"; }

    void ChangeSubID() { ++ms_subID; }
    void ResetSubID() { ms_subID = 0; }

    void RunNGByNGID(const NGID& id);
    void RunNGByNode(int node);
    void Readdy_Go() { RunNGByNode(NGLayer::ms_node); }
    void ShowCoverByInfo(const NGCONFIG_INFO& info);
    void SetCoverVisible(bool visible);

    const NGID& shownID() const { return id_; }
    NGCoverLayer* getCover() const { return cover_; }
    NGTouchLayer* getTouch() const { return touch_; }

private:
    NGID id_{-1, -1};
    NGCoverLayer* cover_ = nullptr;
    NGTouchLayer* touch_ = nullptr;
};
