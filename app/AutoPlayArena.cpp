// The scripted player in the arena and the rankings the hub opened: the arena's history, one
// challenge fought in the battle scene to its result and back to the arena the hub reopens,
// five more challenges bought, then the arena closed; the rankings' three tabs, then closed.
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "engine/TableView.h"
#include "engine/testing/TestSupport.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/battle/PKnotes.h"
#include "scenes/battle/RankLayer.h"
#include "scenes/battle/WarResult.h"
#include "scenes/battle/WarScene.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/pets/FormationLayer.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

// The arena while it stays: its list in, no fight on its way.
PKLayer* arena(Node* window) {
    auto* w = dynamic_cast<PKLayer*>(window);
    return w && !w->isLeaving() && w->numberOfCellsInTableView(w->table()) > 0 ? w : nullptr;
}

template <int Tag>
Node* arenaButton(Scene*, Node* window) {
    PKLayer* w = arena(window);
    return w ? pressable(w->button(Tag)) : nullptr;
}

Node* firstOpponent(Scene*, Node* window) {
    PKLayer* w = arena(window);
    return w && w->challenges() > 0 ? pressable(w->challengeButton(0)) : nullptr;
}

Node* closeHistory(Scene*, Node* window) {
    auto* w = dynamic_cast<PKnotes*>(window);
    return w ? pressable(buttonTagged(w, PKnotes::kClose)) : nullptr;
}

// The popup's button captioned OK buys; it is the second one.
Node* buyChallenges(Scene*, Node* window) {
    auto* w = dynamic_cast<PopupWindow*>(window);
    return w && dynamic_cast<PKLayer*>(w->getParent()) ? pressable(w->getSecondButton()) : nullptr;
}

// A window the arena opened over itself, closed by its close button.
template <class Window>
Node* closeOverArena(Scene*, Node* window) {
    auto* w = dynamic_cast<Window*>(window);
    return w && dynamic_cast<PKLayer*>(w->getParent()) ? shown(w->closeButton()) : nullptr;
}
Node* closeArenaShop(Scene*, Node* window) {
    auto* w = dynamic_cast<TMallLayer*>(window);
    return w && w->getScale() >= 1 && dynamic_cast<PKLayer*>(w->getParent()) ? pressable(w->button(TMallLayer::kCloseTag))
                                                                              : nullptr;
}

Node* backToArena(Scene* s, Node* window) {
    WarScene* war = engine::test::findByType<WarScene>(s);
    auto* result = dynamic_cast<WarResult*>(window);
    return war && war->isArenaBattle() && result && result->isSettled() ? shown(result->okButton()) : nullptr;
}

template <int Tab>
Node* rankingTab(Scene*, Node* window) {
    auto* w = dynamic_cast<RankLayer*>(window);
    if (!w || !w->tabs() || w->currentTab() == Tab || w->tabs()->cards().size() <= size_t(Tab)) return nullptr;
    return shown(w->tabs()->cards()[size_t(Tab)].card);
}

Node* closeRankings(Scene*, Node* window) {
    auto* w = dynamic_cast<RankLayer*>(window);
    return w ? pressable(w->closeButton()) : nullptr;
}

struct Step {
    const char* opened;   // the window the hub opened these steps for
    const char* scene;
    const char* window;
    const char* what;
    Node* (*target)(Scene*, Node*);
};

constexpr Step kSteps[] = {
    {"PKLayer", "PrimaryCity", "PKLayer", "look at the arena history", arenaButton<PKLayer::kHistory>},
    {"PKLayer", "PrimaryCity", "PKnotes", "close the arena history", closeHistory},
    {"PKLayer", "PrimaryCity", "PKLayer", "challenge the first opponent", firstOpponent},
    {"PKLayer", "WarScene", "WarResult", "go back to the arena", backToArena},
    {"PKLayer", "PrimaryCity", "PKLayer", "ask to buy arena challenges", arenaButton<PKLayer::kBuy>},
    {"PKLayer", "PrimaryCity", "PopupWindow", "buy the challenges", buyChallenges},
    {"PKLayer", "PrimaryCity", "PKLayer", "look at the arena's rankings", arenaButton<PKLayer::kRankings>},
    {"PKLayer", "PrimaryCity", "RankLayer", "close the arena's rankings", closeOverArena<RankLayer>},
    {"PKLayer", "PrimaryCity", "PKLayer", "look at the arena's honour shop", arenaButton<PKLayer::kShop>},
    {"PKLayer", "PrimaryCity", "TMallLayer", "close the arena's honour shop", closeArenaShop},
    {"PKLayer", "PrimaryCity", "PKLayer", "change the team from the arena", arenaButton<PKLayer::kFormation>},
    {"PKLayer", "PrimaryCity", "FormationLayer", "close the arena's formation", closeOverArena<FormationLayer>},
    {"PKLayer", "PrimaryCity", "PKLayer", "close the arena", arenaButton<PKLayer::kClose>},
    {"RankLayer", "PrimaryCity", "RankLayer", "look at the atlas ranking", rankingTab<RankLayer::kAtlasTab>},
    {"RankLayer", "PrimaryCity", "RankLayer", "look at the star ranking", rankingTab<RankLayer::kStarTab>},
    {"RankLayer", "PrimaryCity", "RankLayer", "go back to the level ranking", rankingTab<RankLayer::kLevelTab>},
    {"RankLayer", "PrimaryCity", "RankLayer", "close the rankings", closeRankings},
};

}  // namespace

std::vector<PlayerStep> arenaSteps(const std::string& opened) {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps)
        if (opened == s.opened) out.push_back(PlayerStep{s.scene, s.window, s.what, s.target});
    return out;
}

}  // namespace autoplay
