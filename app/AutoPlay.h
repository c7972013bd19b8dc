#pragma once
// The game's scripted player: the steps a player takes on each screen, from the title through
// the hub and the chapter map to a stage's battle, for a returning player and for a new one. Each screen built later adds its steps here,
// so the run grows into a tour of the whole game.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/ScriptedPlayer.h"

class StretchButton;

namespace autoplay {

// Shown all the way up and running; null otherwise.
engine::Node* shown(engine::Node* n);
// A button a player can press: shown, running, not greyed out and enabled.
engine::Node* pressable(StretchButton* b);
// The first button under root with that tag, or null.
StretchButton* buttonTagged(engine::Node* root, int tag);

// One row of a step table: on which scene and window, what the player does, and what it taps.
struct SceneStep {
    const char* scene;
    const char* window;   // empty: the scene itself
    const char* what;
    engine::Node* (*target)(engine::Scene*, engine::Node*);
};
template <std::size_t N>
std::vector<engine::test::PlayerStep> stepsOf(const SceneStep (&rows)[N]) {
    std::vector<engine::test::PlayerStep> out;
    for (const SceneStep& s : rows) out.push_back(engine::test::PlayerStep{s.scene, s.window, s.what, s.target});
    return out;
}

// What the player does, screen by screen, in the order it does it.
std::vector<engine::test::PlayerStep> steps();
// The tour of the town hub (app/AutoPlayHub.cpp), part of steps().
std::vector<engine::test::PlayerStep> hubSteps();
// The campaign after it (app/AutoPlayCampaign.cpp): the chapter map, a star reward, a sweep and
// a fight, part of steps().
std::vector<engine::test::PlayerStep> campaignSteps();
// In a campaign battle and its result (app/AutoPlayBattle.cpp), part of steps().
std::vector<engine::test::PlayerStep> battleSteps();
// The player-info panel's windows, opened from the hub (app/AutoPlayPlayerInfo.cpp), part of steps().
std::vector<engine::test::PlayerStep> playerInfoSteps();
// Closes the player-info panel once its own windows were seen.
engine::Node* closePlayerInfo(engine::Scene* scene, engine::Node* window);
// The tour of the bag and the equipment screen (app/AutoPlayBag.cpp) over the scene that opens
// them, part of steps().
std::vector<engine::test::PlayerStep> bagSteps(const std::string& scene);
// Inside the chat, mail or friends window the hub opened (app/AutoPlaySocial.cpp), named by
// the window's class; part of the hub's tour.
std::vector<engine::test::PlayerStep> socialSteps(const std::string& opened);
// Inside the activity centre the hub opened, and the ranking and lucky cat it opens
// (app/AutoPlayActivity.cpp); part of the hub's tour.
std::vector<engine::test::PlayerStep> activitySteps();
// Inside the arena or the rankings the hub opened (app/AutoPlayArena.cpp), named by the
// window's class: the history, one arena battle to its result and back, buying challenges, the
// three ranking tabs; part of the hub's tour.
std::vector<engine::test::PlayerStep> arenaSteps(const std::string& opened);
// Following the functional guide a level-up starts in the hub, and closing the window it led
// to (app/AutoPlayFuncGuide.cpp), part of steps().
std::vector<engine::test::PlayerStep> funcGuideSteps();
// The functional guide when it runs over the scene (it stands over every window), else null.
engine::Node* guideOnShow(engine::Scene* scene);
// The steps in the task window and the shop (app/AutoPlayEconomy.cpp), part of steps().
std::vector<engine::test::PlayerStep> economySteps();
// A task just claimed is covered by its stamp until the stamp has played.
bool stampPlaying(engine::Scene* scene);

// The newbie guide's steps (app/AutoPlayGuide.cpp), ahead of the hub's tour in steps().
std::vector<engine::test::PlayerStep> guideSteps();
// The guide's speaker panel, step overlay, blocker or story on show over a scene, or null.
engine::Node* guideOverlay(engine::Scene* scene);

// The window on show over a scene: the guide's overlay while the guide leads, else the
// topmost shown modal window with something in it.
engine::Node* windowOnShow(engine::Scene* scene);
// A request is pending: the scene's busy blocker takes every touch.
bool busy(engine::Scene* scene);
// A screen whose intro waits for an animation is up once the intro is over.
bool ready(engine::Scene* scene, engine::Node* window);

// A player with the game's steps and windows that tours the hub, then the campaign, and ends at
// the battle of a stage.
std::unique_ptr<engine::test::ScriptedPlayer> makePlayer(const std::string& shotDir);

}  // namespace autoplay
