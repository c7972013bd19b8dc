// The scripted player in a campaign battle and its result: the skip (a toast below its VIP
// level), double speed, the fight to its result; the replay from the result, watched to its end;
// then back to the chapter map. What opens the battle (a stage of the chapter map) is the
// chapter map's own step.
#include <vector>

#include "app/AutoPlay.h"
#include "engine/Menu.h"
#include "engine/testing/TestSupport.h"
#include "scenes/battle/WarResult.h"
#include "scenes/battle/WarScene.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {


// A battle whose units have all come in and whose replay still goes on.
WarScene* fighting(Scene* s) {
    WarScene* war = engine::test::findByType<WarScene>(s);
    // The arena's battle has steps of its own (app/AutoPlayArena.cpp).
    if (!war || war->isGuideBattle() || war->isArenaBattle() || war->isStopped()) return nullptr;
    if (war->entrancesExpected() <= 0 || war->entrancesDone() != war->entrancesExpected()) return nullptr;
    return war;
}

Node* speedButton(Scene* s, Node*) {
    WarScene* war = fighting(s);
    return war && war->speedButton() && war->speedButton()->isEnabled() ? shown(war->speedButton()) : nullptr;
}

Node* skipButton(Scene* s, Node*) {
    WarScene* war = fighting(s);
    return war && war->skipButton() && war->skipButton()->isEnabled() ? shown(war->skipButton()) : nullptr;
}

// The result's buttons, once its show is over.
WarResult* settled(Node* window) {
    auto* result = dynamic_cast<WarResult*>(window);
    return result && result->isSettled() ? result : nullptr;
}
bool arenaBattle(Scene* s) {
    WarScene* war = engine::test::findByType<WarScene>(s);
    return war && war->isArenaBattle();
}
Node* replayButton(Scene* s, Node* window) {
    if (arenaBattle(s)) return nullptr;
    WarResult* result = settled(window);
    return result ? shown(result->replayButton()) : nullptr;
}
Node* okButton(Scene* s, Node* window) {
    if (arenaBattle(s)) return nullptr;
    WarResult* result = settled(window);
    return result ? shown(result->okButton()) : nullptr;
}

struct Step {
    const char* window;   // over the battle; empty: the battle itself
    const char* what;
    Node* (*target)(Scene*, Node*);
};

// Each step is taken once: the replay finds skip and speed done and plays to its end.
constexpr Step kSteps[] = {
    {"", "try to skip to the result", skipButton},
    {"", "double the battle's speed", speedButton},
    {"WarResult", "replay the battle", replayButton},
    {"WarResult", "go back to the chapter map", okButton},
};

}  // namespace

std::vector<PlayerStep> battleSteps() {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps) out.push_back(PlayerStep{"WarScene", s.window, s.what, s.target});
    return out;
}

}  // namespace autoplay
