// The scripted player led by the newbie guide: it presses the speaker panels' buttons and taps
// the middle of each step's hole (the formation step's pet is dragged onto its seat), so a new
// player goes from the opening story through the first battle, the guide pet, the formation and
// the first story task onto the chapter map. The guide's overlays count as the window on show.
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/testing/TestSupport.h"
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

struct Step {
    const char* scene;
    const char* window;
    const char* what;
    Node* (*target)(Scene*, Node*);
};

constexpr Step kSteps[] = {
    {"PrimaryCity", "NGXiaoming", "ask the guide for help", panelButton<NGXiaoming::TAG_BTN_HELP>},
    {"PrimaryCity", "NGXiaoming", "take the guide pet", panelButton<NGXiaoming::TAG_BTN_WITHDRAW>},
    {"PrimaryCity", "NGLayerChild", "open the ball menu where the guide points", hole<3, 0>},
    {"PrimaryCity", "NGLayerChild", "open the formation where the guide points", hole<3, 1>},
    {"PrimaryCity", "NGLayerChild", "drag the guide pet onto its seat", dragGuidePet},
    {"PrimaryCity", "NGLayerChild", "close the formation where the guide points", hole<3, 3>},
    {"PrimaryCity", "NGLayerChild", "open the tasks where the guide points", hole<4, 0>},
    {"PrimaryCity", "NGLayerChild", "claim the story task where the guide points", hole<4, 1>},
    {"PrimaryCity", "NGLayerChild", "go to the guide's stage where the guide points", hole<5, 0>},
    {"LevelScene", "NGXiaoming", "start the adventure", panelButton<NGXiaoming::TAG_BTN_START>},
};

}  // namespace

std::vector<PlayerStep> guideSteps() {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps) out.push_back(PlayerStep{s.scene, s.window, s.what, s.target});
    return out;
}

}  // namespace autoplay
