// The scripted player's tour of the town hub: every building, every button of the hub and of
// its two bars, each window they open looked at and closed again. The way out to the chapter
// map is left for the chapter map's own steps.
#include <algorithm>
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/testing/TestSupport.h"
#include "scenes/economy/DailyRewardsLayer.h"
#include "scenes/economy/FirstRewardLayer.h"
#include "scenes/economy/FundRuleShow.h"
#include "scenes/economy/NewServerFundLayer.h"
#include "scenes/economy/OnlineRewardsLayer.h"
#include "scenes/economy/PrivilegeLayer.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/pets/AttributeContainer.h"
#include "scenes/pets/FormationGuideBook.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/InfoLayer.h"
#include "scenes/pets/PetCallLayer.h"
#include "scenes/pets/PetFusionLayer.h"
#include "scenes/pets/PetFusionRegion.h"
#include "scenes/pets/PetFusionedList.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/PetInfoLayer.h"
#include "scenes/pets/PetMapLayer.h"
#include "scenes/pets/PetStarupLayer.h"
#include "scenes/town/MainCityDownBar.h"
#include "scenes/town/MainCityTopBar.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/BuyDialog.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "ui/TableControl.h"
#include "ui/ExtSprite.h"
#include "ui/SpriteButton.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

// Looks the hub up afresh on each call and keeps no pointer, so a target asked about a scene
// without the town gets null and gives null in turn, rather than touching a hub that has gone.
PrimaryCity* hubOf(Scene* scene) { return engine::test::findByType<PrimaryCity>(scene); }


// A building, once the town is dragged (as little as it takes) so that it stands in the window.
template <int Tag>
Node* building(Scene* s, Node*) {
    // Null means the step cannot be taken now. The hub, the building and its armature are tested
    // before the strip is touched, so a town that is not ready is not dragged.
    PrimaryCity* hub = hubOf(s);
    ExtSprite* b = hub ? hub->building(Tag) : nullptr;
    if (!b || !b->getArmature()) return nullptr;
    engine::ScrollView* town = hub->middleStrip();
    const float W = engine::Director::instance().getWinSize().width;
    // Half the width that must stand in the window on each side of the building's position: half
    // the armature plus 40.
    const float half = b->getArmature()->getContentSize().width / 2 + 40;   // and a margin
    float x = town->getContentOffset().x;
    // Where the building stands in the window: the strip's offset plus its place on the strip.
    // With the offset at -300 and the building at 1000, it stands at 700.
    const float at = x + b->getPositionX();
    // Drags only by the part that sticks out. With W 960, half 140 and offset 0, a building at 900
    // reaches 1040, so the offset becomes -80 and the building stands at 820. One at 100 begins at
    // -40, so the offset grows by 40.
    if (at - half < 0) x -= at - half;
    else if (at + half > W) x -= at + half - W;
    // The offset runs from minContainerOffset().x up to 0; the clamp keeps the drag from going
    // past either end of the town. A building close to an end may therefore stand nearer the
    // window's edge than the margin asks: a wanted offset of 30 becomes 0.
    x = std::max(town->minContainerOffset().x, std::min(0.0f, x));
    // Written only when it changes, so asking again for a building already in view leaves the
    // strip alone.
    if (x != town->getContentOffset().x) town->setContentOffset(engine::Vec2(x, 0), false);
    // The armature is the node to tap, not the ExtSprite that holds it. Unlike the icons below, it
    // is returned without going through shown().
    return b->getArmature();
}

// The task, chat and recharge buttons have getters of their own; any other tag is looked up
// through iconButton(). Tag is fixed at compile time, so each instance takes just one of these
// branches.
template <int Tag>
Node* icon(Scene* s, Node*) {
    PrimaryCity* hub = hubOf(s);
    if (!hub) return nullptr;
    switch (Tag) {
    case PrimaryCity::kTask: return shown(hub->taskButton());
    case PrimaryCity::kChat: return shown(hub->chatButton());
    case PrimaryCity::kRecharge: return shown(hub->rechargeButton());
    default: return shown(hub->iconButton(Tag));
    }
}

// The bar may be absent while the hub is there, so both are tested before the button is asked for.
template <int Tag>
Node* topBarButton(Scene* s, Node*) {
    PrimaryCity* hub = hubOf(s);
    return hub && hub->topBar() ? shown(hub->topBar()->button(Tag)) : nullptr;
}

// The ball, when the menu is closed (Open false) or open, and still.
template <bool Open>
Node* ball(Scene* s, Node*) {
    PrimaryCity* hub = hubOf(s);
    MainCityDownBar* bar = hub ? hub->downBar() : nullptr;
    // The menu's enabled flag tells that the ball is still. Open must match the shared ballIsOpen,
    // so ball<false> can only open the menu and ball<true> can only close it; a tap in the wrong
    // state would do the reverse.
    if (!bar || !bar->ballItem() || MainCityDownBar::ballIsOpen != Open || !bar->ballMenu()->isEnabled()) return nullptr;
    return bar->ballItem();
}

// The icons can be tapped only while the ball menu is open and enabled, so these rows must stand
// between ball<false> and ball<true> in the table.
template <int Tag>
Node* menuIcon(Scene* s, Node*) {
    PrimaryCity* hub = hubOf(s);
    MainCityDownBar* bar = hub ? hub->downBar() : nullptr;
    if (!bar || !MainCityDownBar::ballIsOpen || !bar->ballMenu()->isEnabled()) return nullptr;
    return shown(bar->icon(Tag));
}

// A live button of a built window, by its tag; null while it is grey or hidden.
template <int Tag>
Node* windowButton(Scene*, Node* window) {
    // The window's type is not checked: the row's window name in kSteps has to pair the tag with
    // the right window. The search ends at the first touch-enabled button with the tag, even if
    // shown() then gives null for it.
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType(window, buttons);
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == Tag && b->isTouchEnabled()) return shown(b);
    return nullptr;
}
// The pet detail: another pet from the list, the attributes' second page, the equipment tab.
template <unsigned Row>
Node* petRow(Scene*, Node* window) {
    auto* w = dynamic_cast<PetInfoLayer*>(window);
    // Row counts from 0, so petRow<1> is the second pet. A pet already selected gives null, so the
    // tap always changes the selection.
    if (!w || !w->petList() || w->selectedIndex() == static_cast<int>(Row)) return nullptr;
    return shown(w->petList()->cellAtIndex(Row));
}
Node* attributePage(Scene*, Node* window) {
    auto* w = dynamic_cast<PetInfoLayer*>(window);
    AttributeContainer* panel = w ? w->attributePanel() : nullptr;
    // Null once the second page is up, so the page button is not pressed again and the page does
    // not turn back.
    return panel && !panel->isPage2Shown() ? shown(panel->pageButton()) : nullptr;
}
Node* equipmentTab(Scene*, Node* window) {
    auto* w = dynamic_cast<PetInfoLayer*>(window);
    // The cards are counted before one is indexed, since the tab control may exist before its
    // cards do. With the equipment tab already in front there is nothing to tap.
    if (!w || !w->tabs() || w->tabs()->cards().size() < 2 || w->tabs()->selectedIndex() == PetInfoLayer::kEquipTab) return nullptr;
    return shown(w->tabs()->cards()[PetInfoLayer::kEquipTab].card);
}
Node* closePetInfo(Scene*, Node* window) {
    auto* w = dynamic_cast<PetInfoLayer*>(window);
    return w ? shown(w->closeButton()) : nullptr;
}
// The formation: its guide book opened from the info button, closed by a tap outside it.
Node* guideBookButton(Scene*, Node* window) {
    auto* f = dynamic_cast<FormationLayer*>(window);
    // The button is found by tag from the formation layer down, and only while no guide book is
    // open.
    return f && !f->guideBook() ? shown(engine::test::findByTag(f, FormationLayer::TAG_BTN_GUIDE)) : nullptr;
}
// The window on show is the book, so the formation is looked up from the scene. The target is the
// same close button that closeFormation uses; the book's state is what tells the two steps apart.
// A book already closing gets no second tap.
Node* outsideGuideBook(Scene* s, Node* window) {
    auto* book = dynamic_cast<FormationGuideBook*>(window);
    auto* f = engine::test::findByType<FormationLayer>(s);
    return book && !book->isClosing() && f ? shown(f->closeButton()) : nullptr;   // the close button stands outside the book
}
Node* closeFormation(Scene*, Node* window) {
    auto* f = dynamic_cast<FormationLayer*>(window);
    // Waits until the guide book is gone, since a tap on this button while the book is open is the
    // one meant to close the book.
    return f && !f->guideBook() ? shown(f->closeButton()) : nullptr;
}

Node* cancelPurchase(Scene*, Node* window) {
    // Goes by the tag alone, so the row's window name must be the dialog's. The first button with
    // the tag decides the result.
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType(window, buttons);
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == BuyDialog::kCancelButton) return shown(b);
    return nullptr;
}

// A button of a window by its delegate tag.
Node* buttonOf(Node* window, int tag) {
    // Unlike windowButton, this passes over a hidden button with the same tag and goes on
    // searching, and it does not ask whether the button is touch-enabled. A null window leaves the
    // list empty and gives null.
    std::vector<StretchButton*> buttons;
    if (window) engine::test::findAllByType(window, buttons);
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == tag && shown(b)) return b;
    return nullptr;
}

// The pet house's first material slot, once the main pet is on its pedestal.
Node* materialSlot(Scene*, Node* window) {
    // The fusion layer lies inside the pet house, so it is searched for from the window down, not
    // cast from it. A shown pet of 0 means none is on the pedestal yet.
    auto* fusion = engine::test::findByType<PetFusionLayer>(window);
    if (!fusion || fusion->shownPet() == 0 || !fusion->fusionRegion()) return nullptr;
    return shown(fusion->fusionRegion()->slot(0));
}

Node* listOk(Scene*, Node* window) { return buttonOf(window, PetFusionedList::TAG_BTN_OK); }

Node* starupTab(Scene*, Node* window) {
    auto* house = dynamic_cast<PetHouseLayer*>(window);
    // Taken only from the fusion tab; with any other tab in front the step gives null.
    if (!house || !house->GetTableCtrl() || house->GetTableCtrl()->selectedIndex() != PetHouseLayer::kFusionTab) return nullptr;
    return shown(house->GetTableCtrl()->cards()[PetHouseLayer::kStarupTab].card);
}

Node* starupButton(Scene*, Node* window) {
    auto* starup = engine::test::findByType<PetStarupLayer>(window);
    // Needs a pet on show in the star-up layer, so the button is not pressed before the tab has
    // its pet.
    return starup && starup->shownPet() != 0 ? shown(starup->starupButton()) : nullptr;
}

// The OK of the pet house's own message popup (not another screen's).
Node* popupOk(Scene*, Node* window) {
    auto* popup = dynamic_cast<PopupWindow*>(window);
    // PopupWindow is a shared type, so the parent decides whose popup it is. A popup without a
    // parent fails too, as dynamic_cast of null gives null.
    return popup && dynamic_cast<PetHouseLayer*>(popup->getParent()) ? shown(popup->getFirstButton()) : nullptr;
}

Node* houseClose(Scene*, Node* window) {
    auto* house = dynamic_cast<PetHouseLayer*>(window);
    return house ? shown(house->closeButton()) : nullptr;
}

// Goes by the tag alone and takes any window; the table uses it for the atlas's close button.
template <int Tag>
Node* houseButton(Scene*, Node* window) { return buttonOf(window, Tag); }

template <int Tag>
Node* summonButton(Scene*, Node* window) {
    auto* call = dynamic_cast<PetCallLayer*>(window);
    // Waits until the overlay, the reveal and the physics are all over. The gold summon and the
    // closing therefore cannot be tapped while the diamond summon's result is still on show.
    if (!call || call->overlay() || call->revealShowing() || call->physicsRunning()) return nullptr;
    return buttonOf(window, Tag);
}

// Outside the rules panel: the gold summon's button, which the rules' blocker keeps from summoning.
Node* outsideRules(Scene* s, Node* window) {
    auto* rules = dynamic_cast<InfoLayer*>(window);
    // Running actions mean the panel is still moving; the tap waits for it to stand still.
    if (!rules || !rules->panel() || rules->panel()->numberOfRunningActions() > 0) return nullptr;
    // The button belongs to the summoning layer, not to the rules window, so the layer is looked
    // up from the scene.
    auto* call = engine::test::findByType<PetCallLayer>(s);
    return call ? buttonOf(call, PetCallLayer::kTen) : nullptr;
}

// The reveal's OK on the summoning's grey layer, once every result is out.
Node* revealOk(Scene* s, Node* window) {
    auto* call = engine::test::findByType<PetCallLayer>(s);
    // The window must be this summoning's own overlay, compared by pointer, because its type alone
    // does not tell whose grey layer it is. The same target serves the diamond and the gold
    // result.
    return call && call->revealShowing() && window == call->overlay() ? buttonOf(window, PetCallLayer::kOK) : nullptr;
}

template <int Tab>
Node* atlasTab(Scene*, Node* window) {
    auto* atlas = dynamic_cast<PetMapLayer*>(window);
    // Tab is compared with currentTab() and also indexes the cards, so both count alike from 0:
    // atlasTab<5> taps the sixth card, or nothing if that tab is already in front.
    if (!atlas || !atlas->tabs() || atlas->currentTab() == Tab) return nullptr;
    return shown(atlas->tabs()->cards()[Tab].card);
}

Node* atlasToggle(Scene*, Node* window) {
    auto* atlas = dynamic_cast<PetMapLayer*>(window);
    // Gives null while the button is disabled, so the skills are not asked for before the atlas
    // allows it.
    return atlas && atlas->skillsButton() && atlas->skillsButton()->GetEnabled() ? shown(atlas->skillsButton()) : nullptr;
}

struct Step {
    const char* window;   // on the hub; empty: the hub itself
    const char* what;
    // A plain function pointer carries no arguments, so tags, rows and tabs are template
    // parameters of the targets, which also lets the table be constexpr. It is handed the scene
    // and the window on show; null marks a row to be replaced by another file's steps.
    Node* (*target)(Scene*, Node*);
};

// Each opening step is followed by the closing of what it opened; the bag and the smithy are
// toured and closed by their own steps (app/AutoPlayBag.cpp), the task window and the shop by
// theirs (app/AutoPlayEconomy.cpp). A row without a target stands for the steps of a built
// window (app/AutoPlaySocial.cpp, app/AutoPlayArena.cpp), which end with its closing.
constexpr Step kSteps[] = {
    {"", "open the mail box", building<PrimaryCity::kMail>},
    {"MailLayer", "look through the mail box", nullptr},
    {"", "open the shop", building<PrimaryCity::kShop>},
    {"", "open the rankings", building<PrimaryCity::kBoard>},
    {"RankLayer", "look through the rankings", nullptr},
    {"", "open the pet house", building<PrimaryCity::kHospital>},
    {"PetHouseLayer", "open the fusion material list", materialSlot},
    {"PetFusionedList", "take the material list as it is", listOk},
    {"PetHouseLayer", "turn to the star-up tab", starupTab},
    {"PetHouseLayer", "ask for a star the pet lacks the materials for", starupButton},
    {"PopupWindow", "close the star-up's refusal", popupOk},
    {"PetHouseLayer", "close the pet house", houseClose},
    {"", "open the smithy", building<PrimaryCity::kSmithy>},
    {"", "open the summoning", building<PrimaryCity::kSummon>},
    {"PetCallLayer", "read the summoning rules", summonButton<PetCallLayer::kRules>},
    {"InfoLayer", "close the rules with a tap beside them", outsideRules},
    {"PetCallLayer", "take the free diamond summon", summonButton<PetCallLayer::kDiamond>},
    {"TouchDispatcherLayer", "take the diamond result", revealOk},
    {"PetCallLayer", "summon with gold", summonButton<PetCallLayer::kGold>},
    {"TouchDispatcherLayer", "take the gold result", revealOk},
    {"PetCallLayer", "close the summoning", summonButton<PetCallLayer::kClose>},
    {"", "tap the tower", building<PrimaryCity::kTower>},
    {"", "open the tasks", icon<PrimaryCity::kTask>},
    {"", "open the chat", icon<PrimaryCity::kChat>},
    {"ChatLayer", "look through the chat", nullptr},
    {"", "open the recharge from its button", icon<PrimaryCity::kRecharge>},
    {"RechargeLayer", "look at the VIP privileges", windowButton<RechargeLayer::kPrivileges>},
    {"PrivilegeLayer", "turn to the next privileges", windowButton<PrivilegeLayer::kNext>},
    {"PrivilegeLayer", "back to the recharge", windowButton<PrivilegeLayer::kRecharge>},
    {"RechargeLayer", "close the recharge", windowButton<RechargeLayer::kClose>},
    {"", "open the activity centre", icon<PrimaryCity::kActivity>},
    {"ExcellentActivity", "tour the activity centre", nullptr},
    {"", "open the funds", icon<PrimaryCity::kFund>},
    {"NewServerFundLayer", "read the fund rules", windowButton<NewServerFundLayer::kRules>},
    {"FundRuleShow", "close the fund rules", windowButton<FundRuleShow::kClose>},
    {"NewServerFundLayer", "close the funds", windowButton<NewServerFundLayer::kClose>},
    {"", "open the daily rewards", icon<PrimaryCity::kDailyRewards>},
    {"DailyRewardsLayer", "sign in today", windowButton<DailyRewardsLayer::kSignIn>},
    {"DailyRewardsLayer", "close the daily rewards", windowButton<DailyRewardsLayer::kClose>},
    {"", "open the first-recharge reward", icon<PrimaryCity::kFirstRecharge>},
    {"FirstRewardLayer", "open the recharge from the first-recharge reward", windowButton<FirstRewardLayer::kMain>},
    {"RechargeLayer", "close the first-recharge reward's recharge", windowButton<RechargeLayer::kClose>},
    {"FirstRewardLayer", "close the first-recharge reward", windowButton<FirstRewardLayer::kClose>},
    {"", "open the online reward", icon<PrimaryCity::kOnlineReward>},
    {"OnlineRewardsLayer", "claim the online reward", windowButton<OnlineRewardsLayer::kClaim>},
    {"OnlineRewardsLayer", "close the online reward", windowButton<OnlineRewardsLayer::kClose>},
    {"", "open the player info", topBarButton<MainCityTopBar::kPortrait>},
    {"PlayerInfo", "close the player info", closePlayerInfo},
    // The gift code of the player info lifted the player to the arena's level.
    {"", "open the arena", building<PrimaryCity::kArena>},
    {"PKLayer", "fight in the arena", nullptr},
    {"", "open the recharge from the status bar", topBarButton<MainCityTopBar::kRecharge>},
    {"RechargeLayer", "close that recharge", windowButton<RechargeLayer::kClose>},
    {"", "ask to buy vitality", topBarButton<MainCityTopBar::kBuyVitality>},
    {"BuyDialog", "keep the diamonds", cancelPurchase},
    {"", "open the ball menu", ball<false>},
    {"", "open the pet detail", menuIcon<MainCityDownBar::kPetInfo>},
    {"PetInfoLayer", "choose the second pet", petRow<1>},
    {"PetInfoLayer", "turn to the second page of attributes", attributePage},
    {"PetInfoLayer", "open the equipment tab", equipmentTab},
    {"PetInfoLayer", "close the pet detail", closePetInfo},
    {"", "open the knapsack", menuIcon<MainCityDownBar::kKnapsack>},
    {"", "open the formation", menuIcon<MainCityDownBar::kFormation>},
    {"FormationLayer", "open the formation guide book", guideBookButton},
    {"FormationGuideBook", "close the guide book by a tap outside it", outsideGuideBook},
    {"FormationLayer", "close the formation", closeFormation},
    {"", "open the friends", menuIcon<MainCityDownBar::kFriends>},
    {"FriendLayer", "look through the friends", nullptr},
    {"", "open the atlas", menuIcon<MainCityDownBar::kAtlas>},
    {"PetMapLayer", "look at the fire pets", atlasTab<5>},
    {"PetMapLayer", "read the chosen pet's skills", atlasToggle},
    {"PetMapLayer", "close the atlas", houseButton<PetMapLayer::kCloseTag>},
    {"", "close the ball menu", ball<true>},
};

}  // namespace

// Flattens the table in its own order. A row without a target is replaced, at its place, by the
// steps built for its window, so they fall between the opening of that window and the next row.
std::vector<PlayerStep> hubSteps() {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps) {
        // Such a row gives only its window name; its text does not reach the list.
        if (!s.target) {
            // A std::string, so that == below compares the letters; on two const char* it would
            // compare addresses.
            const std::string opened = s.window;
            std::vector<PlayerStep> inside;
            // The mail, chat and friends windows fall through to socialSteps. A new row without a
            // target goes there as well unless its window is named here.
            if (opened == "ExcellentActivity") inside = activitySteps();
            else if (opened == "PKLayer" || opened == "RankLayer") inside = arenaSteps(opened);
            else inside = socialSteps(opened);
            // The list is a local that is dropped after this row, so its steps can be moved out of
            // it.
            for (PlayerStep& step : inside) out.push_back(std::move(step));
            continue;
        }
        // The table's own rows all belong to the town scene; an empty window name stands for the
        // hub with nothing open over it.
        out.push_back(PlayerStep{"PrimaryCity", s.window, s.what, s.target});
    }
    return out;
}

}  // namespace autoplay
