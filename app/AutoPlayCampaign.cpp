// The scripted player's campaign, after its tour of the hub: out of town to the chapter map, the
// first big chapter's stage panel, a star reward taken, a won stage swept four times, and a
// fight that goes through the transition scene into the battle; back on the map, the stage panel
// closed. A new player has no star and no cleared stage yet; those steps are passed by.
#include <algorithm>
#include <vector>

#include "app/AutoPlay.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/testing/TestSupport.h"
#include "scenes/battle/Exchange.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/Sweep.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ExtSprite.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

template <class Layer>
Layer* layerOf(Scene* scene) {
    return engine::test::findByType<Layer>(scene);
}


// The way out of town, once the town is dragged so that it stands in the window.
Node* wayOutOfTown(Scene* s, Node*) {
    PrimaryCity* hub = layerOf<PrimaryCity>(s);
    ExtSprite* way = hub ? hub->building(PrimaryCity::kWay) : nullptr;
    if (!way || !way->getArmature()) return nullptr;
    engine::ScrollView* town = hub->middleStrip();
    const float W = engine::Director::instance().getWinSize().width;
    const float x = std::max(town->minContainerOffset().x, std::min(0.0f, W / 2 - way->getPositionX()));
    if (x != town->getContentOffset().x) town->setContentOffset(engine::Vec2(x, 0), false);
    return way->getArmature();
}
Node* firstBigChapter(Scene* s, Node*) {
    LevelScene* map = layerOf<LevelScene>(s);
    ExtSprite* place = map ? map->place(1) : nullptr;
    return place ? place->getArmature() : nullptr;
}
template <int Tag>
Node* panelButton(Scene*, Node* window) {
    auto* panel = dynamic_cast<ExploreLayer*>(window);
    return panel ? pressable(panel->button(Tag)) : nullptr;
}
// The first stage's card, above the difficulty row at its foot.
Node* firstStage(Scene*, Node* window) {
    auto* panel = dynamic_cast<ExploreLayer*>(window);
    if (!panel || panel->selectedGroup() == 0) return nullptr;
    engine::TableViewCell* card = panel->table()->cellAtIndex(0);
    return card ? card->getChildByTag(ExploreLayer::kCardFrameTag) : nullptr;
}
Node* easyFirstStage(Scene*, Node* window) {
    auto* panel = dynamic_cast<ExploreLayer*>(window);
    return panel && panel->selectedGroup() == 0 ? pressable(panel->difficultyButton(101)) : nullptr;
}
Node* takeFirstReward(Scene*, Node* window) {
    auto* exchange = dynamic_cast<Exchange*>(window);
    return exchange ? pressable(exchange->takeButton(0)) : nullptr;
}
Node* closeExchange(Scene*, Node* window) {
    auto* exchange = dynamic_cast<Exchange*>(window);
    return exchange ? pressable(buttonTagged(exchange, Exchange::kCloseTag)) : nullptr;
}
Node* fourSweeps(Scene*, Node* window) {
    auto* sweep = dynamic_cast<Sweep*>(window);
    return sweep && sweep->isIdle() ? sweep->optionBox(1) : nullptr;
}
Node* startSweeping(Scene*, Node* window) {
    auto* sweep = dynamic_cast<Sweep*>(window);
    return sweep && sweep->option() == 1 ? pressable(sweep->startButton()) : nullptr;
}
// Closed once the run has brought its results.
Node* closeSweep(Scene*, Node* window) {
    auto* sweep = dynamic_cast<Sweep*>(window);
    if (!sweep || !sweep->isIdle() || sweep->results().empty()) return nullptr;
    return pressable(buttonTagged(sweep, Sweep::kClose));
}

// Only a stage the player has won may be swept, and only from the VIP level that opens sweeping;
// a new player has neither, so the sweep is passed by rather than left open with nothing to show.
Node* sweepButton(Scene* s, Node* window) {
    auto* panel = dynamic_cast<ExploreLayer*>(window);
    if (!panel || userLocalData.vip < Sweep::findVipNeeded()) return nullptr;
    auto it = userLocalData.mapUserChapter.find(static_cast<unsigned>(panel->fightChapter()));
    if (it == userLocalData.mapUserChapter.end() || it->second.stars <= 0) return nullptr;
    return panelButton<ExploreLayer::kSweep>(s, window);
}


constexpr SceneStep kSteps[] = {
    {"PrimaryCity", "", "walk out of town to the chapter map", wayOutOfTown},
    {"LevelScene", "", "open the first big chapter", firstBigChapter},
    {"LevelScene", "ExploreLayer", "look at the star rewards", panelButton<ExploreLayer::kExchange>},
    {"LevelScene", "Exchange", "take the first star reward", takeFirstReward},
    {"LevelScene", "Exchange", "close the star rewards", closeExchange},
    {"LevelScene", "ExploreLayer", "choose the first stage", firstStage},
    {"LevelScene", "ExploreLayer", "choose its easy difficulty", easyFirstStage},
    {"LevelScene", "ExploreLayer", "sweep the cleared stage", sweepButton},
    {"LevelScene", "Sweep", "choose four sweeps", fourSweeps},
    {"LevelScene", "Sweep", "start sweeping", startSweeping},
    {"LevelScene", "Sweep", "close the sweep once it is done", closeSweep},
    {"LevelScene", "ExploreLayer", "fight the stage", panelButton<ExploreLayer::kFight>},
    // Back from the battle the map shows the stage panel again (the fight above comes first).
    {"LevelScene", "ExploreLayer", "close the stage panel after the battle", panelButton<ExploreLayer::kClose>},
    // A new player came to the panel by the guide's way; the tour opens the chapter once more.
    {"LevelScene", "ExploreLayer", "close the stage panel once more", panelButton<ExploreLayer::kClose>},
};

}  // namespace

std::vector<PlayerStep> campaignSteps() {
    return stepsOf(kSteps);
}

}  // namespace autoplay
