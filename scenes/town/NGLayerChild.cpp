/*
 * Loads the table of guide steps and turns one row into an overlay. NGLayer::init fills the static
 * map first; after that RunNGByNGID looks up node and sub-step, and ShowCoverByInfo builds the
 * cover and the touch filter from the same row.
 */
#include "scenes/town/NGLayerChild.h"

#include "data/CSVParse.h"
#include "data/DataDispatcherConvert.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "scenes/town/FormationGuide.h"
#include "scenes/town/NGCoverLayer.h"
#include "scenes/town/NGTouchLayer.h"

using namespace engine;

int32_t NGLayerChild::ms_subID = 0;
std::map<NGID, NGCONFIG_INFO> NGLayerChild::ms_mapConfigInfo;

void NGLayerChild::LoadConfig() {
    if (!ms_mapConfigInfo.empty()) return;
    CSVParse csv;
    csv.initWidthFile(kConfigFile);
    ParseConfig(csv);
    if (ms_mapConfigInfo.empty()) log("NGLayerChild: no guide steps in %s; the guide shows no holes", kConfigFile);
}

void NGLayerChild::ParseConfig(CSVParse& csv) {
    ms_mapConfigInfo.clear();
    tablecell::Row row(csv);
    csv.Before();
    while (csv.Next()) {
        row.nextRow();
        NGCONFIG_INFO info;
        info.nodeID = row.i("nodeID");
        info.subID = row.i("subID");
        info.circleName = row.s("circleName");
        info.whence_x = row.i("whence_x");
        info.rect = Rect(row.f("delta_x"), row.f("y"), row.f("width"), row.f("height"));
        info.bSame = row.i("bSame") != 0;
        info.tpos = Vec2(row.f("tx"), row.f("ty"));
        ms_mapConfigInfo.emplace(NGID{info.nodeID, info.subID}, info);   // the first row of a key wins
    }
}

NGLayerChild* NGLayerChild::create() { return createWith<NGLayerChild>(); }

void NGLayerChild::RunNGByNGID(const NGID& id) {
    // Kept even when no row matches, so shownID can name a step that has nothing on screen.
    id_ = id;
    auto it = ms_mapConfigInfo.find(id);
    if (it == ms_mapConfigInfo.end()) return;   // an empty overlay: the screen takes touches freely
    ShowCoverByInfo(it->second);
    if (id == kDragStep) {
        if (FormationGuide* hint = FormationGuide::create()) addChild(hint, 3);
    }
}

// Starts a node at sub-step 0; -1 and 10 are not steps and change nothing.
void NGLayerChild::RunNGByNode(int node) {
    if (node >= 0 && node <= NGNODE_LAST_STEP) RunNGByNGID(NGID{node, 0});
}

void NGLayerChild::ShowCoverByInfo(const NGCONFIG_INFO& info) {
    // The previous pair goes first, so a second step on the same overlay leaves no old filter
    // swallowing touches.
    if (cover_) cover_->removeFromParentAndCleanup(true);
    if (touch_) touch_->removeFromParentAndCleanup(true);
    cover_ = NGCoverLayer::createWithInfo(info);
    touch_ = NGTouchLayer::createWithInfo(info);
    if (cover_) addChild(cover_, 1);
    if (touch_) addChild(touch_, 2);
}

// Hides only the picture: the touch filter stays, so touches outside the hole are still swallowed.
void NGLayerChild::SetCoverVisible(bool visible) {
    if (cover_) cover_->setVisible(visible);
}
