#include "app/AutoPlay.h"

#include "engine/testing/TestSupport.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/battle/WarResult.h"
#include "scenes/economy/TreasureBagShow.h"
#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/LoginScene.h"
#include "scenes/entry/NoticeWebLayer.h"
#include "scenes/entry/SelectHeadProtrait.h"
#include "scenes/entry/SelectPet.h"
#include "scenes/town/BeginningAnimation.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/NGXiaoming.h"
#include "scenes/entry/ServerListItem.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "ui/TouchDispatcherLayerTop.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

Node* shown(Node* n) {
    if (!n || !n->isRunning()) return nullptr;
    for (const Node* p = n; p; p = p->getParent())
        if (!p->isVisible()) return nullptr;
    return n;
}

Node* pressable(StretchButton* b) { return b && !b->isGray() && b->GetEnabled() ? shown(b) : nullptr; }

StretchButton* buttonTagged(Node* root, int tag) {
    std::vector<StretchButton*> all;
    engine::test::findAllByType(root, all);
    for (StretchButton* b : all)
        if (b->getButtonTag() == tag) return b;
    return nullptr;
}

namespace {


template <class Layer>
Layer* layerOf(Scene* scene) {
    return engine::test::findByType<Layer>(scene);
}

// The scene's own layer's parts, or null while that layer is not the running one.
Node* enterButton(Scene* s, Node*) {
    LoginScene* title = layerOf<LoginScene>(s);
    return title ? pressable(title->getEnterButton()) : nullptr;
}
Node* noticeClose(Scene*, Node* window) { return pressable(buttonTagged(window, noticeframe::kCloseTag)); }
Node* firstServer(Scene*, Node* window) {
    auto* choice = dynamic_cast<ChangeServer*>(window);
    return choice ? choice->itemAt(0) : nullptr;
}
Node* confirmServer(Scene*, Node* window) { return pressable(buttonTagged(window, ChangeServer::kConfirm)); }

template <int Index>
Node* portrait(Scene* s, Node*) {
    SelectHeadProtrait* head = layerOf<SelectHeadProtrait>(s);
    return head && head->introDone() ? head->portrait(Index) : nullptr;
}
Node* rollName(Scene* s, Node*) {
    SelectHeadProtrait* head = layerOf<SelectHeadProtrait>(s);
    return head && head->introDone() ? pressable(head->diceButton()) : nullptr;
}
Node* nextStep(Scene* s, Node*) {
    SelectHeadProtrait* head = layerOf<SelectHeadProtrait>(s);
    return head && head->introDone() ? pressable(head->nextButton()) : nullptr;
}

template <int Position>
Node* petBall(Scene* s, Node*) {
    SelectPet* pet = layerOf<SelectPet>(s);
    return pet ? pet->ball(Position) : nullptr;
}
Node* leftArrow(Scene* s, Node*) {
    SelectPet* pet = layerOf<SelectPet>(s);
    return pet ? pressable(pet->leftButton()) : nullptr;
}
Node* rightArrow(Scene* s, Node*) {
    SelectPet* pet = layerOf<SelectPet>(s);
    return pet ? pressable(pet->rightButton()) : nullptr;
}
Node* confirmPet(Scene* s, Node*) {
    SelectPet* pet = layerOf<SelectPet>(s);
    return pet ? pressable(pet->confirmButton()) : nullptr;
}


// In the order a player takes them; each is taken once, when its screen is on show.
constexpr SceneStep kSteps[] = {
    {"LoginScene", "NoticeWebLayer", "close the notice page", noticeClose},
    {"LoginScene", "", "press the enter button", enterButton},
    {"LoginScene", "ChangeServer", "choose the first server", firstServer},
    {"LoginScene", "ChangeServer", "confirm the server", confirmServer},
    // A new player: a face, a name rolled once, then the first pet, looked at from all sides.
    {"SelectHeadProtrait", "", "choose another face", portrait<2>},
    {"SelectHeadProtrait", "", "roll another name", rollName},
    {"SelectHeadProtrait", "", "go on to the first pet", nextStep},
    {"SelectPet", "", "look at the middle pet", petBall<SelectPet::kMiddle>},
    {"SelectPet", "", "step to the left pet", leftArrow},
    {"SelectPet", "", "step back to the middle pet", rightArrow},
    {"SelectPet", "", "step to the right pet", rightArrow},
    {"SelectPet", "", "take the right pet", confirmPet},
};

}  // namespace

std::vector<PlayerStep> steps() {
    std::vector<PlayerStep> out = stepsOf(kSteps);
    // A new player is led by the guide before touring anything.
    for (PlayerStep& s : guideSteps()) out.push_back(std::move(s));
    // The panel's own windows come first: its close is among the hub's steps.
    for (PlayerStep& s : playerInfoSteps()) out.push_back(std::move(s));
    for (PlayerStep& s : funcGuideSteps()) out.push_back(std::move(s));
    for (PlayerStep& s : hubSteps()) out.push_back(std::move(s));
    for (PlayerStep& s : campaignSteps()) out.push_back(std::move(s));
    for (PlayerStep& s : battleSteps()) out.push_back(std::move(s));
    for (PlayerStep& s : bagSteps("PrimaryCity")) out.push_back(std::move(s));
    for (PlayerStep& s : economySteps()) out.push_back(std::move(s));
    return out;
}

Node* windowOnShow(Scene* scene) {
    if (Node* guide = guideOverlay(scene)) return guide;
    if (Node* guide = guideOnShow(scene)) return guide;
    std::vector<TouchDispatcherLayer*> windows;
    engine::test::findAllByType(scene, windows);
    Node* top = nullptr;
    for (TouchDispatcherLayer* w : windows) {
        // The reward bag's popup is no modal window, yet it takes every touch while it is up.
        const bool popup = dynamic_cast<TreasureBagShow*>(w) != nullptr;
        if ((!w->isModal() && !popup) || !w->isRunning() || w->getChildrenCount() == 0) continue;
        bool shown = true;
        for (const Node* n = w; n && shown; n = n->getParent()) shown = n->isVisible();
        if (shown) top = w;
    }
    return top;
}

// A battle is looked at between blows: a unit that steps up to strike stands over its target's
// health bar for a moment, and which moment a busy machine lands on is chance. Once the result
// is up the field no longer matters.
bool unitsAtTheirPlaces(Scene* scene) {
    if (engine::test::findByType<WarResult>(scene)) return true;
    std::vector<PetSprite*> units;
    engine::test::findAllByType(scene, units);
    for (const PetSprite* unit : units) {
        if (!unit->healthBar() || unit->isDead()) continue;
        const engine::Vec2 d = unit->getPosition() - unit->standPosition();
        if (d.x * d.x + d.y * d.y > 4.0f) return false;
    }
    return true;
}

bool ready(Scene* scene, Node* window) {
    // The title is up once its intro has shown the enter button (or a window came over it).
    if (LoginScene* title = layerOf<LoginScene>(scene))
        return window || (title->getEnterButton() && title->getEnterButton()->isVisible());
    if (SelectHeadProtrait* head = layerOf<SelectHeadProtrait>(scene)) return head->introDone();
    // The guide's overlays stand over a battle that goes on under them.
    if ((!window || window == guideOverlay(scene)) && !unitsAtTheirPlaces(scene)) return false;
    // The opening story plays by itself, its pictures growing over each other, until the guide's
    // help panel comes over it; that panel is the screen the player meets.
    if (dynamic_cast<BeginningAnimation*>(window)) return false;
    // So does the guide pet's picture, until its take-the-pet panel comes.
    NGLayer* guide = NGLayer::sharedNGLayer();
    if (guide && guide->isRunning() && NGLayer::ms_node == NGNODE_GUIDE_PET && !dynamic_cast<NGXiaoming*>(window))
        return false;
    return !stampPlaying(scene);
}

bool busy(Scene* scene) {
    auto* blocker = engine::test::findByType<TouchDispatcherLayerTop>(scene);
    return blocker && blocker->isBlocking();
}

std::unique_ptr<engine::test::ScriptedPlayer> makePlayer(const std::string& shotDir) {
    engine::test::ScriptedPlayer::Options o;
    // The tour ends back on the chapter map, after the battle that a stage's fight opens.
    o.goal = "LevelScene";
    o.shotDir = shotDir;
    o.windowOf = windowOnShow;
    o.busy = busy;
    o.ready = ready;
    return std::make_unique<engine::test::ScriptedPlayer>(std::move(o), steps());
}

}  // namespace autoplay
