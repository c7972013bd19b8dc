// The scripted player led by the newbie guide: it presses the speaker panels' buttons and taps
// the middle of each step's hole (the formation step's pet is dragged onto its seat), so a new
// player goes from the opening story through the first battle, the guide pet, the formation, the
// first story task, the guide's stage, its result and the star exchange back to town, where the
// closing panel ends the guide. The guide's overlays count as the window on show.
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/testing/TestSupport.h"
#include "scenes/battle/Exchange.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/WarResult.h"
#include "scenes/town/BeginningAnimation.h"
#include "scenes/town/FormationGuide.h"
#include "scenes/town/FullCoverLayer.h"
#include "scenes/town/NGCoverLayer.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/NGXiaoming.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

Node* guideOverlay(Scene* scene) {
    NGLayer* guide = NGLayer::sharedNGLayer();
    if (!guide || !scene || !shown(guide)) return nullptr;
    // The newest speaker panel, then the step on show, then a blocker while the guide waits.
    std::vector<NGXiaoming*> panels;
    engine::test::findAllByType(guide, panels);
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (shown(*it) && (*it)->getButton()) return *it;
    if (NGLayerChild* child = NGLayer::getNGLayerChild())
        if (child->getCover() && shown(child)) return child;
    if (FullCoverLayer* cover = NGLayer::getFullCover())
        if (cover->isRunning()) return cover;
    if (BeginningAnimation* story = engine::test::findByType<BeginningAnimation>(guide))
        if (shown(story)) return story;
    return nullptr;
}

bool guideScreenWaits(Scene* scene, Node* window) {
    // The guide's stage battle plays under the step that leads back from its result: the screen
    // is met once the result has shown itself and the guide has explained it.
    NGLayer* guide = NGLayer::sharedNGLayer();
    if (!guide || !guide->isRunning() || NGLayer::ms_node != 7 || !dynamic_cast<NGLayerChild*>(window)) return false;
    WarResult* result = engine::test::findByType<WarResult>(scene);
    return !result || !result->isSettled() || NGLayer::explainLayer() != nullptr;
}

namespace {

template <int Tag>
Node* panelButton(Scene*, Node* window) {
    auto* panel = dynamic_cast<NGXiaoming*>(window);
    StretchButton* b = panel ? panel->getButton() : nullptr;
    return b && b->getButtonTag() == Tag ? pressable(b) : nullptr;
}

// The ring over the step's hole: a tap at its middle reaches the guided control.
template <int Node_, int Sub>
Node* hole(Scene*, Node* window) {
    auto* child = dynamic_cast<NGLayerChild*>(window);
    if (!child || !(child->shownID() == NGID{Node_, Sub}) || !child->getCover()) return nullptr;
    return shown(child->getCover()->getRing());
}

// Some steps come up before their control does (the result's way back shows over the battle
// while it plays); the hole is tapped once the control is there to take it.
bool always(Scene*) { return true; }
bool onPanel(Scene* s) { return engine::test::findByType<ExploreLayer>(s) != nullptr; }
bool onExchange(Scene* s) { return engine::test::findByType<Exchange>(s) != nullptr; }
bool resultSettled(Scene* s) {
    WarResult* result = engine::test::findByType<WarResult>(s);
    return result && result->isSettled() && result->okButton() && shown(result->okButton());
}

template <int Node_, int Sub, bool (*Ready)(Scene*)>
Node* holeWhen(Scene* s, Node* window) {
    return Ready(s) ? hole<Node_, Sub>(s, window) : nullptr;
}

// The last step points at nothing: the player goes back to town, where the closing panel waits.
Node* backToTown(Scene* s, Node*) {
    NGLayer* guide = NGLayer::sharedNGLayer();
    if (!guide || !guide->isRunning() || NGLayer::ms_node != NGNODE_LAST_STEP) return nullptr;
    LevelScene* map = engine::test::findByType<LevelScene>(s);
    return map ? pressable(map->button(LevelScene::kBack)) : nullptr;
}

// The formation step: the guide pet dragged from the bag onto its seat, as the hint shows. The
// drag runs on the next frame, once, so the overlay it replaces is not taken from under the
// player while it looks at it.
Node* dragGuidePet(Scene*, Node* window) {
    static const Node* dragged = nullptr;
    auto* child = dynamic_cast<NGLayerChild*>(window);
    NGLayer* guide = NGLayer::sharedNGLayer();
    if (!guide || !child || !(child->shownID() == NGLayerChild::kDragStep) || !child->getCover() || dragged == child)
        return nullptr;
    dragged = child;
    guide->runAction(engine::CallFunc::create([] {
        const float W = engine::Director::instance().getWinSize().width;
        engine::test::dragBetween(FormationGuide::dragStart(W) + engine::Vec2(20, 16), FormationGuide::dragEnd(W), 6);
    }));
    return nullptr;   // the drag is the step; the guide moves on by itself
}


constexpr SceneStep kSteps[] = {
    {"PrimaryCity", "NGXiaoming", "ask the guide for help", panelButton<NGXiaoming::TAG_BTN_HELP>},
    {"PrimaryCity", "NGXiaoming", "take the guide pet", panelButton<NGXiaoming::TAG_BTN_WITHDRAW>},
    {"PrimaryCity", "NGLayerChild", "open the ball menu where the guide points", hole<3, 0>},
    {"PrimaryCity", "NGLayerChild", "open the formation where the guide points", hole<3, 1>},
    {"PrimaryCity", "NGLayerChild", "drag the guide pet onto its seat", dragGuidePet},
    {"PrimaryCity", "NGLayerChild", "close the formation where the guide points", hole<3, 3>},
    {"PrimaryCity", "NGLayerChild", "open the tasks where the guide points", hole<4, 0>},
    {"PrimaryCity", "NGLayerChild", "claim the story task where the guide points", hole<4, 1>},
    {"PrimaryCity", "NGLayerChild", "go to the guide's stage where the guide points", hole<5, 0>},
    {"LevelScene", "NGLayerChild", "fight the guide's stage where the guide points", holeWhen<6, 0, onPanel>},
    {"WarScene", "NGLayerChild", "go back to the chapter map where the guide points", holeWhen<7, 0, resultSettled>},
    {"LevelScene", "NGLayerChild", "open the star rewards where the guide points", holeWhen<8, 0, onPanel>},
    {"LevelScene", "NGLayerChild", "take the first star reward where the guide points", holeWhen<8, 1, onExchange>},
    {"LevelScene", "NGLayerChild", "close the star rewards where the guide points", holeWhen<8, 2, onExchange>},
    {"LevelScene", "NGLayerChild", "close the stage panel where the guide points", holeWhen<8, 3, always>},
    {"LevelScene", "", "go back to town for the guide's end", backToTown},
    {"PrimaryCity", "NGXiaoming", "start the adventure", panelButton<NGXiaoming::TAG_BTN_START>},
};

}  // namespace

std::vector<PlayerStep> guideSteps() {
    return stepsOf(kSteps);
}

}  // namespace autoplay
