// The scripted player follows the functional guide wherever it stands: on each step it taps
// the middle of the hole (the guided control lies under it), or anywhere on a step that goes
// on with any tap. The guide the tour meets is the arena's, started by the level-up of the
// player info's gift code; the arena it leads into is closed again afterwards, and the town
// dragged back to where it stood, for the hub's own tour to open it in its turn.
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "engine/ScrollView.h"
#include "engine/testing/TestSupport.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/town/FunctionalGuide.h"
#include "scenes/town/Guider.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

constexpr int kGuideSteps = 6;   // more than any feature's steps; those not needed are passed by

FunctionalGuide* guideIn(Scene* scene) {
    if (!FunctionalGuide::InstanceExist()) return nullptr;
    FunctionalGuide* guide = FunctionalGuide::getInstance();
    for (const Node* n = guide; n; n = n->getParent())
        if (n == scene) return guide->isRunning() ? guide : nullptr;
    return nullptr;
}

Node* followGuide(Scene* scene, Node* window) {
    FunctionalGuide* guide = guideIn(scene);
    if (!guide || guide != window || guide->isSwitching()) return nullptr;
    if (busy(scene)) return nullptr;
    // Any tap goes on: the speaker's words are tapped. Else the hole's middle.
    if (guide->tapAnywhere()) return shown(guide->speaker());
    return shown(guide->holeMark());
}

Node* closeGuidedArena(Scene* scene, Node* window) {
    auto* arena = dynamic_cast<PKLayer*>(window);
    if (!arena) return nullptr;
    if (PrimaryCity* hub = engine::test::findByType<PrimaryCity>(scene))
        if (hub->middleStrip()) hub->middleStrip()->setContentOffset(engine::Vec2(0, 0), false);
    return pressable(buttonTagged(arena, PKLayer::kClose));
}

}  // namespace

Node* guideOnShow(Scene* scene) { return guideIn(scene); }

std::vector<PlayerStep> funcGuideSteps() {
    std::vector<PlayerStep> out;
    for (int i = 1; i <= kGuideSteps; ++i)
        out.push_back(PlayerStep{"PrimaryCity", "FunctionalGuide", "follow the guide, step " + std::to_string(i), followGuide});
    out.push_back(PlayerStep{"PrimaryCity", "PKLayer", "close the arena the guide led to", closeGuidedArena});
    return out;
}

}  // namespace autoplay
