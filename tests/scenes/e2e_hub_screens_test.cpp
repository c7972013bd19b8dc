// The whole game from the hub, as a returning player meets it after launch, the platform login,
// the server choice and the loading scene, against the local servers: every screen the hub's
// buttons lead to opens (its class is on stage) and closes again with no touch lock left behind
// (no window of it, no extra swallowing handler, touches reaching the hub as before); and a
// fight, a formation change, a purchase and a mail read change the player as the local
// server's replies say.
#include "e2e_hub_support.h"
#include "engine/EditBox.h"
#include "engine/Menu.h"
#include "engine/TableView.h"
#include "scenes/battle/Exchange.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/battle/PKnotes.h"
#include "scenes/battle/RankLayer.h"
#include "scenes/battle/Sweep.h"
#include "scenes/battle/WarResult.h"
#include "scenes/battle/WarScene.h"
#include "scenes/economy/ConsumeRankLayer.h"
#include "scenes/economy/DailyRewardsLayer.h"
#include "scenes/economy/ExcellentActivity.h"
#include "scenes/economy/FirstRewardLayer.h"
#include "scenes/economy/FortuneCatLayer.h"
#include "scenes/economy/FundRuleShow.h"
#include "scenes/economy/ItemCard.h"
#include "scenes/economy/MallBuyLayer.h"
#include "scenes/economy/NewServerFundLayer.h"
#include "scenes/economy/OnlineRewardsLayer.h"
#include "scenes/economy/PrivilegeLayer.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/economy/TMData.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/economy/TMallPropLayer.h"
#include "scenes/entry/NoticeWebLayer.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/KnapsackLayer.h"
#include "scenes/pets/PetCallLayer.h"
#include "scenes/pets/PetFusionLayer.h"
#include "scenes/pets/PetFusionRegion.h"
#include "scenes/pets/PetFusionedList.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/PetInfoLayer.h"
#include "scenes/pets/PetMapLayer.h"
#include "scenes/pets/PropSwallowedList.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/pets/StrengthenLayer.h"
#include "scenes/pets/TipsPPLayer.h"
#include "scenes/town/About.h"
#include "scenes/town/BindingEmail.h"
#include "scenes/town/CDKLayer.h"
#include "scenes/town/ChangePassword.h"
#include "scenes/town/ChatLayer.h"
#include "scenes/town/FriendLayer.h"
#include "scenes/town/FunctionalGuide.h"
#include "scenes/town/Guider.h"
#include "scenes/town/HelpTips.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/MailViewLayer.h"
#include "scenes/town/PlayerInfo.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/BuyDialog.h"
#include "ui/ItemLayer.h"
#include "util/SoundManager.h"
#include "ui/PopUpButton.h"
#include "ui/TableControl.h"

using namespace e2ehub;

namespace {

using Finder = std::function<Node*()>;

// One thing the player does: a button pressed (waited for), a tap at a point, the back key.
struct Act {
    // Handed to pressWhenReady() along with the finder, to say which press is meant.
    std::string what;
    // A function rather than a node, because the list of acts is built before the windows exist.
    // It is asked when the press is due, and a null result means the button is not ready yet.
    Finder button;                                // null: a tap at `at`
    // Used just when `button` is null, so an act sets one of the two and leaves the other empty.
    std::function<Vec2()> at;
};
// With `at` left null, act() waits for the finder to give a node instead of tapping a fixed point.
Act press(std::string what, Finder f) { return Act{std::move(what), std::move(f), nullptr}; }
// A tap near the bottom-left corner of the screen: outside every window's frame.
Act tapOutside(std::string what) {
    // The point is fixed and nothing is waited for, so the window to be dismissed must already be
    // up. The act before it sees to that by coming to rest.
    return Act{std::move(what), nullptr, [] { return Vec2(8, 8); }};
}

// The window's name and the tag are captured by value, since the act outlives this call and is run
// much later.
Act tagged(const std::string& what, const std::string& window, int tag) {
    return press(what, [window, tag] { return buttonOf(window, tag); });
}
// Looks up the window of class T on the current scene and returns its close button, or null while
// the window is absent. A StretchButton has to pass pressable(), while another kind of node just
// has to pass shown().
template <class T>
Node* closeOf() {
    T* w = engine::test::findByType<T>(scene());
    if (!w) return nullptr;
    Node* b = w->closeButton();
    auto* stretch = dynamic_cast<StretchButton*>(b);
    return stretch ? pressable(stretch) : shown(b);
}
// The class is fixed here but the window is looked up at the press, so the act can be made before
// the window opens and reused for several screens.
template <class T>
Act closing(const std::string& what) {
    return press(what, [] { return closeOf<T>(); });
}
// Null until the tab control exists and has that many cards, so a press on a tab waits for the
// window to build it.
Node* tabCard(TableControl* tabs, size_t card) {
    return tabs && card < tabs->cards().size() ? shown(tabs->cards()[card].card) : nullptr;
}

// An activity's tab in the centre's list, the list scrolled first so the whole tab shows.
Node* activityTab(unsigned id) {
    // The tab's row in the activity data gives its cell index in the list. The list is scrolled if
    // that cell is partly out of view, and then the tab's button is returned. Without the scroll a
    // tab far down the list could not be tapped.
    auto* centre = engine::test::findByType<ExcellentActivity>(scene());
    engine::TableView* list = centre ? centre->tabList() : nullptr;
    if (!list) return nullptr;
    const auto& rows = ExcellentActivity::m_vecActivityData;
    // The ID is searched for because a tab's position in the list need not match its activity
    // number.
    auto it = std::find_if(rows.begin(), rows.end(), [id](const tagActivityData& r) { return r.ID == int(id); });
    if (it == rows.end()) return nullptr;
    const unsigned index = static_cast<unsigned>(it - rows.begin());
    // The cell's position is in the list's content. Adding the content offset turns it into a
    // position in the view, where 0 is the bottom edge and the view's height the top.
    const float cellY = list->offsetFromIndex(index).y;
    const float cellH = centre->tableCellSizeForIndex(list, index).height;
    const float viewH = list->getViewSize().height;
    const float y = list->getContentOffset().y;
    // The list moves just when the cell sticks out below or above, so a repeated call leaves a
    // good position alone. For a view of 400, a cell of 100 at 50 and an offset of -100, the
    // bottom edge is at -50 and the list has to move.
    if (cellY + y < 0 || cellY + cellH + y > viewH) {
        const float want = (viewH - cellH) / 2 - cellY;
        // `want` would centre the cell, and the clamp keeps the list within its ends. In the
        // example above it is 150 - 50 = 100, cut to 0, which puts the cell at 50 to 150, in full
        // view.
        list->setContentOffset(Vec2(0, std::max(list->minContainerOffset().y, std::min(0.0f, want))));
    }
    return pressable(centre->tabButton(id));
}
// The activity the centre shows, or 0.
int activityShown() {
    auto* centre = engine::test::findByType<ExcellentActivity>(scene());
    // A centre with no tab selected or no panel built yet counts as showing nothing, so a check
    // made too early fails instead of reading a stale choice.
    if (!centre || centre->selectedIndex() < 0 || !centre->panel()) return 0;
    const auto& rows = ExcellentActivity::m_vecActivityData;
    // The selection is a row index, so it is turned into the activity's ID. Screens need this
    // because several activities are shown by the same window class, and the class alone cannot
    // tell them apart.
    const size_t i = static_cast<size_t>(centre->selectedIndex());
    return i < rows.size() ? rows[i].ID : 0;
}

// The first offer on show of a shop that is not sold out.
Node* firstOffer(int shopType) {
    auto* shop = engine::test::findByType<TMallLayer>(scene());
    // A scale below 1 means the window is still growing into place. The offer is withheld until
    // then, so that the tap does not aim at a moving button.
    TMallPropLayer* grid = shop && shop->getScale() >= 1 ? shop->grid(shopType) : nullptr;
    // The grid on show stands at x 0; one standing elsewhere belongs to a tab that is not in
    // front.
    if (!grid || grid->getPositionX() != 0) return nullptr;
    std::vector<ItemCard*> cards;
    engine::test::findAllByType(grid, cards);
    // Cards whose buy button cannot be pressed are passed over, and null is returned if no card
    // qualifies, which keeps the press waiting.
    for (ItemCard* c : cards)
        if (Node* b = pressable(c->buyButton())) return b;
    return nullptr;
}

Node* fusionSlot() {
    auto* fusion = engine::test::findByType<PetFusionLayer>(scene());
    // The slot is withheld until a pet is shown in the fusion page, because shownPet() is 0
    // without one.
    if (!fusion || fusion->shownPet() == 0 || !fusion->fusionRegion()) return nullptr;
    return shown(fusion->fusionRegion()->slot(0));
}

Node* bigChapter(int id) {
    LevelScene* map = engine::test::findByType<LevelScene>(scene());
    // The chapter's armature is what gets tapped. It is returned without the shown() or
    // pressable() test that the other finders use, and is null while the map or the place does not
    // exist.
    ExtSprite* place = map ? map->place(id) : nullptr;
    return place ? place->getArmature() : nullptr;
}
Node* mapButton(int tag) {
    LevelScene* map = engine::test::findByType<LevelScene>(scene());
    // The map's own buttons are withheld while the stage panel lies over them. A "back to town"
    // therefore waits until the panel has gone and cannot tap through it.
    return map && !engine::test::findByType<ExploreLayer>(scene()) ? pressable(map->button(tag)) : nullptr;
}
Node* stagePanelButton(int tag) {
    auto* panel = engine::test::findByType<ExploreLayer>(scene());
    // The same rule one level up: the panel's buttons wait until neither the sweep nor the star
    // rewards cover it. Closing acts must therefore run from the innermost window outwards.
    return panel && !engine::test::findByType<Sweep>(scene()) && !engine::test::findByType<Exchange>(scene())
               ? pressable(panel->button(tag))
               : nullptr;
}
Node* firstStageCard() {
    auto* panel = engine::test::findByType<ExploreLayer>(scene());
    // cellAtIndex() can give null while the table has no such cell, so each step is checked before
    // the frame is looked up by its tag.
    engine::TableViewCell* card = panel && panel->table() ? panel->table()->cellAtIndex(0) : nullptr;
    return card ? shown(card->getChildByTag(ExploreLayer::kCardFrameTag)) : nullptr;
}
Node* easyFirstStage() {
    auto* panel = engine::test::findByType<ExploreLayer>(scene());
    // The difficulty button is offered once group 0 is selected, so the tap on the first stage
    // card must have taken effect before this press goes through.
    return panel && panel->selectedGroup() == 0 ? pressable(panel->difficultyButton(101)) : nullptr;
}

// Types into a box as the keyboard would.
void type(engine::EditBox* box, const std::string& text) {
    // A null box is ignored without an error, so the caller has to make sure that the window is
    // up.
    if (!box) return;
    box->openKeyboard();
    while (!box->getText().empty()) box->deleteBackward();
    // The old text has been deleted character by character by now, so the box ends up holding
    // exactly `text` and not a mixture.
    box->insertText(text);
    box->closeKeyboard();
}

Node* upgradeButton(int kind, int tag) {
    auto* popup = engine::test::findByType<UpGradeLayer>(scene());
    // One class shows both the level-up and the new-feature popup. Checking the kind keeps a press
    // meant for the second from landing on the first.
    return popup && popup->kind() == kind ? buttonOf("UpGradeLayer", tag) : nullptr;
}

// Each screen: how it is reached from the hub at rest, the class that shows it, and how the
// player closes it (and whatever led to it) again.
struct Screen {
    // Printed with failures, and also compared by the test: the name "arena" sets off the gift
    // code, so renaming that row would leave the arena rows without the level they need.
    std::string name;
    // Run in order from the hub at rest, each act starting once the one before has settled.
    std::vector<Act> open;
    // Looked up by class name after opening, and expected to be gone again after closing.
    const char* shows;                   // null: nothing opens (a toast)
    // Run in order, innermost window first, and has to end in the hub at rest for the next screen.
    std::vector<Act> close;
    // Optional, so rows for which the class name is proof enough leave it out.
    std::function<bool()> opened = nullptr;   // more than the class, where a class shows several things
};

// The qualified name is needed: a plain building() would find this function with its two
// parameters and not the finder of the support code.
Act building(const std::string& what, int tag) { return press(what, [tag] { return e2ehub::building(tag); }); }
Act icon(const std::string& what, int tag) { return press(what, [tag] { return hubIcon(tag); }); }
Act bar(const std::string& what, int tag) { return press(what, [tag] { return topBar(tag); }); }
// The ball menu must have been opened by an earlier act, as these buttons are part of it.
Act ballMenu(int tag) {
    return press("a button of the ball menu", [tag] { return menuIcon(tag); });
}
Act openBall() { return press("open the ball menu", [] { return ball(false); }); }
// Closing a window opened from the ball menu leaves the menu itself open, so such rows end with
// this act. Without it the touches would not match those recorded before the row.
Act closeBall() { return press("close the ball menu", [] { return ball(true); }); }

// Builds the rows in the order in which they are played. Nothing is tapped here; the acts just
// hold finders. The order matters towards the end, where the arena rows rely on a level that the
// player gains on the way.
std::vector<Screen> hubScreens() {
    // Acts that several rows share are made once and copied into each of them.
    const Act mail = building("the mail building", PrimaryCity::kMail);
    const Act closeMail = closing<MailLayer>("close the mail");
    const Act shop = building("the shop building", PrimaryCity::kShop);
    const Act closeShop = tagged("close the shop", "TMallLayer", TMallLayer::kCloseTag);
    const Act house = building("the pet house", PrimaryCity::kHospital);
    const Act closeHouse = closing<PetHouseLayer>("close the pet house");
    const Act smithy = building("the smithy", PrimaryCity::kSmithy);
    const Act closeSmithy = closing<StrengthenEquipmentLayer>("close the smithy");
    const Act summon = building("the summoning", PrimaryCity::kSummon);
    const Act closeSummon = tagged("close the summoning", "PetCallLayer", PetCallLayer::kClose);
    const Act arena = building("the arena", PrimaryCity::kArena);
    const Act closeArena = tagged("close the arena", "PKLayer", PKLayer::kClose);
    const Act recharge = icon("the recharge button", PrimaryCity::kRecharge);
    const Act closeRecharge = tagged("close the recharge", "RechargeLayer", RechargeLayer::kClose);
    const Act centre = icon("the activity centre", PrimaryCity::kActivity);
    const Act closeCentre = closing<ExcellentActivity>("close the activity centre");
    const Act info = bar("the portrait", MainCityTopBar::kPortrait);
    const Act closeInfo = tagged("close the player info", "PlayerInfo", PlayerInfo::kClose);
    auto infoButton = [](const char* what, int tag) { return tagged(what, "PlayerInfo", tag); };
    // Read when the list is built, before any row has run. The two switch rows expect the opposite
    // value after one press, and their closing acts press the switch again, which puts the
    // player's setting back.
    const bool music = SoundManager::GetSoundOpen(), effects = SoundManager::GetEffectOpen();
    const Act toMap = building("the way out of town", PrimaryCity::kWay);
    // This goes through mapButton(), so it waits for the stage panel to be closed first.
    const Act backToTown = press("back to town", [] { return mapButton(LevelScene::kBack); });
    const Act firstChapter = press("the first big chapter", [] { return bigChapter(1); });
    const Act closePanel = press("close the stage panel", [] { return stagePanelButton(ExploreLayer::kClose); });

    std::vector<Screen> s = {
        // The buildings.
        {"mail", {mail}, "MailLayer", {closeMail}},
        {"mail: the player mail", {mail, press("the player tab", [] {
             // The window's pages are views of one kind, so the row also asks whether the player
             // page is on show; the class name alone would not prove that the tab was switched.
             auto* m = engine::test::findByType<MailLayer>(scene());
             return m ? tabCard(m->tabs(), MailLayer::kPlayerTab) : nullptr;
         })}, "MailViewLayer", {closeMail},
         [] { auto* m = engine::test::findByType<MailLayer>(scene()); return m && m->playerPage()->isOnShow(); }},
        {"mail: compose", {mail, press("the compose tab", [] {
             // This page has a class of its own, so the class name is enough and no further check
             // is given.
             auto* m = engine::test::findByType<MailLayer>(scene());
             return m ? tabCard(m->tabs(), MailLayer::kWriteTab) : nullptr;
         })}, "MailWriteLayer", {closeMail}},
        {"shop", {shop}, "TMallLayer", {closeShop}},
        {"shop: an offer", {shop, press("an offer", [] { return firstOffer(1); })}, "MallBuyLayer",
         {tagged("keep the diamonds", "MallBuyLayer", MallBuyLayer::kCancelTag), closeShop}},
        {"shop: the honour shop", {shop, press("the honour tab", [] {
             // The tab waits for the shop to reach full size, as in firstOffer(). The honour shop
             // is grid 2, and the row's check wants it at x 0, since a grid can exist without
             // being in front.
             auto* m = engine::test::findByType<TMallLayer>(scene());
             return m && m->getScale() >= 1 ? tabCard(m->tabs(), TMallLayer::kSecondCard) : nullptr;
         })}, "TMallPropLayer", {closeShop},
         [] { auto* m = engine::test::findByType<TMallLayer>(scene()); return m && m->grid(2) && m->grid(2)->getPositionX() == 0; }},
        {"rankings", {building("the board", PrimaryCity::kBoard)}, "RankLayer", {closing<RankLayer>("close the rankings")}},
        {"pet house: fusion", {house}, "PetFusionLayer", {closeHouse}},
        {"pet house: fusion materials", {house, press("a material slot", fusionSlot)}, "PetFusionedList",
         {tagged("take the list", "PetFusionedList", PetFusionedList::TAG_BTN_OK), closeHouse}},
        {"pet house: star-up", {house, press("the star-up tab", [] {
             // The tab is looked up through the window each time, so the press waits until the pet
             // house has opened and built its cards.
             auto* h = engine::test::findByType<PetHouseLayer>(scene());
             return h ? tabCard(h->GetTableCtrl(), PetHouseLayer::kStarupTab) : nullptr;
         })}, "PetStarupLayer", {closeHouse}},
        {"smithy: strengthening", {smithy}, "StrengthenLayer", {closeSmithy}},
        {"smithy: synthesis", {smithy, press("the synthesis tab", [] {
             // Both tabs live in the same window class, so the row checks the selected tab index
             // to know that the synthesis page is the one in front.
             auto* w = engine::test::findByType<StrengthenEquipmentLayer>(scene());
             return w ? tabCard(w->tabs(), StrengthenEquipmentLayer::kSynthesisTab) : nullptr;
         })}, "StrengthenEquipmentLayer", {closeSmithy},
         [] { return StrengthenEquipmentLayer::tableSelectIndex == StrengthenEquipmentLayer::kSynthesisTab; }},
        {"smithy: the swallow list", {smithy, press("the first slot", [] {
             // The slots are held in a static list. An empty list means the strengthening page has
             // not filled it yet, and front() may not be called on it.
             return StrengthenLayer::vecPropAddItems.empty() ? nullptr : shown(static_cast<Node*>(StrengthenLayer::vecPropAddItems.front()));
         })}, "PropSwallowedList", {tagged("close the list", "PropSwallowedList", PropSwallowedList::kClose), closeSmithy}},
        {"summoning", {summon}, "PetCallLayer", {closeSummon}},
        {"summoning: its rules", {summon, tagged("the rules", "PetCallLayer", PetCallLayer::kRules)}, "InfoLayer",
         {tapOutside("a tap beside the rules"), closeSummon}},
        {"the tower", {building("the tower", PrimaryCity::kTower)}, nullptr, {}},
        // The row of icons and the buttons of the hub.
        {"tasks", {icon("the task button", PrimaryCity::kTask)}, "PlotTask", {closing<TaskLayer>("close the tasks")}},
        {"tasks: the daily tasks", {icon("the task button", PrimaryCity::kTask), press("the daily tab", [] {
             // As with the shop, the tab is withheld until the window has grown to full size.
             auto* t = engine::test::findByType<TaskLayer>(scene());
             return t && t->getScale() >= 1 ? tabCard(t->tabs(), TaskLayer::kDailyTab) : nullptr;
         })}, "EveryDayTask", {closing<TaskLayer>("close the tasks")}},
        {"chat", {icon("the chat button", PrimaryCity::kChat)}, "ChatLayer", {closing<ChatLayer>("close the chat")}},
        {"recharge", {recharge}, "RechargeLayer", {closeRecharge}},
        {"recharge: the VIP privileges", {recharge, tagged("the privileges", "RechargeLayer", RechargeLayer::kPrivileges)},
         "PrivilegeLayer", {tagged("close the privileges", "PrivilegeLayer", PrivilegeLayer::kClose)}},
        {"recharge: back from the privileges", {recharge, tagged("the privileges", "RechargeLayer", RechargeLayer::kPrivileges),
                                                tagged("back to the recharge", "PrivilegeLayer", PrivilegeLayer::kRecharge)},
         "RechargeLayer", {closeRecharge}},
        {"activity centre", {centre}, "ExcellentActivity", {closeCentre}},
        {"activity centre: the recharge gifts", {centre, press("its tab", [] { return activityTab(1); })},
         "ActivityChongzhi", {closeCentre}},
        {"activity centre: the spending gifts", {centre, press("its tab", [] { return activityTab(2); })},
         "ActivityConsume", {closeCentre}},
    };
    // The centre's own panels, by the activity they show.
    for (unsigned id : {3u, 4u, 5u, 6u, 7u, 8u, 9u})
        s.push_back({"activity centre: activity " + std::to_string(id), {centre, press("its tab", [id] { return activityTab(id); })},
                     "ExcellentActivity", {closeCentre}, [id] { return activityShown() == int(id); }});
    // These rows come after the ones the loop above has added. The ranking and lucky-cat rows
    // check activityShown() before giving their button, because the panels share one window and
    // the tab's panel has to be in place first.
    const std::vector<Screen> more = {
        {"activity centre: the consumption ranking",
         {centre, press("its tab", [] { return activityTab(9); }),
          press("the ranking", [] { return activityShown() == 9 ? buttonOf("ExcellentActivity", ExcellentActivity::kRanking) : nullptr; })},
         "ConsumeRankLayer", {closing<ConsumeRankLayer>("close the ranking")}},
        {"activity centre: the lucky cat",
         {centre, press("its tab", [] { return activityTab(5); }),
          press("the lucky cat", [] { return activityShown() == 5 ? buttonOf("ExcellentActivity", ExcellentActivity::kLuckyCat) : nullptr; })},
         "FortuneCatLayer", {closing<FortuneCatLayer>("close the lucky cat")}},
        {"funds", {icon("the fund button", PrimaryCity::kFund)}, "NewServerFundLayer",
         {tagged("close the funds", "NewServerFundLayer", NewServerFundLayer::kClose)}},
        {"funds: the rules", {icon("the fund button", PrimaryCity::kFund),
                              tagged("the rules", "NewServerFundLayer", NewServerFundLayer::kRules)},
         "FundRuleShow", {tagged("close the rules", "FundRuleShow", FundRuleShow::kClose),
                          tagged("close the funds", "NewServerFundLayer", NewServerFundLayer::kClose)}},
        {"daily rewards", {icon("the daily-reward button", PrimaryCity::kDailyRewards)}, "DailyContinusSingleLayer",
         {tagged("close the daily rewards", "DailyRewardsLayer", DailyRewardsLayer::kClose)}},
        {"first-recharge reward", {icon("the first-recharge button", PrimaryCity::kFirstRecharge)}, "FirstRewardLayer",
         {tagged("close it", "FirstRewardLayer", FirstRewardLayer::kClose)}},
        {"first-recharge reward: its recharge", {icon("the first-recharge button", PrimaryCity::kFirstRecharge),
                                                 tagged("recharge", "FirstRewardLayer", FirstRewardLayer::kMain)},
         "RechargeLayer", {closeRecharge, tagged("close it", "FirstRewardLayer", FirstRewardLayer::kClose)}},
        {"online reward", {icon("the online-reward button", PrimaryCity::kOnlineReward)}, "OnlineRewardsLayer",
         {tagged("close it", "OnlineRewardsLayer", OnlineRewardsLayer::kClose)}},
        // The status bar.
        {"player info", {info}, "PlayerInfo", {closeInfo}},
        {"player info: password", {info, infoButton("the password", PlayerInfo::kChangePassword)}, "ChangePassword",
         {tagged("close it", "ChangePassword", ChangePassword::kClose), closeInfo}},
        {"player info: e-mail", {info, infoButton("the e-mail", PlayerInfo::kBindEmail)}, "BindingEmail",
         {tagged("close it", "BindingEmail", BindingEmail::kClose), closeInfo}},
        {"player info: help", {info, infoButton("the help", PlayerInfo::kHelp)}, "HelpTips",
         {tagged("close it", "HelpTips", HelpTips::kCloseTag), closeInfo}},
        {"player info: about", {info, infoButton("the about", PlayerInfo::kAbout)}, "About",
         {tagged("close it", "About", About::kCloseTag), closeInfo}},
        {"player info: notices", {info, infoButton("the notices", PlayerInfo::kNotices)}, "NoticePopLayer",
         {tagged("close it", "NoticePopLayer", noticeframe::kCloseTag), closeInfo}},
        {"player info: the music switch", {info, infoButton("the music switch", PlayerInfo::kMusicSwitch)}, "PlayerInfo",
         {infoButton("the music switch again", PlayerInfo::kMusicSwitch), closeInfo},
         [music] { return SoundManager::GetSoundOpen() != music; }},
        {"player info: the sound-effect switch", {info, infoButton("the effect switch", PlayerInfo::kEffectSwitch)}, "PlayerInfo",
         {infoButton("the effect switch again", PlayerInfo::kEffectSwitch), closeInfo},
         [effects] { return SoundManager::GetEffectOpen() != effects; }},
        {"player info: gift code", {info, infoButton("the gift code", PlayerInfo::kGiftCode)}, "CDKLayer",
         {tagged("close it", "CDKLayer", CDKLayer::kClose), closeInfo}},
        {"recharge from the status bar", {bar("the status bar's recharge", MainCityTopBar::kRecharge)}, "RechargeLayer",
         {closeRecharge}},
        {"vitality", {bar("buy vitality", MainCityTopBar::kBuyVitality)}, "BuyDialog",
         {tagged("keep the diamonds", "BuyDialog", BuyDialog::kCancelButton)}},
        // The ball menu of the bottom bar.
        {"pet detail", {openBall(), ballMenu(MainCityDownBar::kPetInfo)}, "PetInfoLayer",
         {closing<PetInfoLayer>("close the pet detail"), closeBall()}},
        {"pet detail: equipment", {openBall(), ballMenu(MainCityDownBar::kPetInfo), press("the equipment tab", [] {
             // The class is the same before and after the tab is pressed, so the row compares the
             // selected tab index as well.
             auto* w = engine::test::findByType<PetInfoLayer>(scene());
             return w ? tabCard(w->tabs(), PetInfoLayer::kEquipTab) : nullptr;
         })}, "PetInfoLayer", {closing<PetInfoLayer>("close the pet detail"), closeBall()},
         [] { auto* w = engine::test::findByType<PetInfoLayer>(scene()); return w && w->tabs()->selectedIndex() == PetInfoLayer::kEquipTab; }},
        {"bag", {openBall(), ballMenu(MainCityDownBar::kKnapsack)}, "KnapsackLayer",
         {closing<KnapsackLayer>("close the bag"), closeBall()}},
        {"formation", {openBall(), ballMenu(MainCityDownBar::kFormation)}, "FormationLayer",
         {closing<FormationLayer>("close the formation"), closeBall()}},
        {"formation: its guide book", {openBall(), ballMenu(MainCityDownBar::kFormation),
                                       tagged("the guide book", "FormationLayer", FormationLayer::TAG_BTN_GUIDE)},
         "FormationGuideBook", {tapOutside("a tap beside the book"), closing<FormationLayer>("close the formation"), closeBall()}},
        {"friends", {openBall(), ballMenu(MainCityDownBar::kFriends)}, "FriendLayer",
         {closing<FriendLayer>("close the friends"), closeBall()}},
        {"atlas", {openBall(), ballMenu(MainCityDownBar::kAtlas)}, "PetMapLayer",
         {tagged("close the atlas", "PetMapLayer", PetMapLayer::kCloseTag), closeBall()}},
        // The chapter map, a scene of its own, and back.
        {"chapter map", {toMap}, "LevelScene", {backToTown}},
        {"chapter map: a stage panel", {toMap, firstChapter}, "ExploreLayer", {closePanel, backToTown}},
        {"chapter map: the star rewards", {toMap, firstChapter, press("the star rewards", [] { return stagePanelButton(ExploreLayer::kExchange); })},
         "Exchange", {tagged("close them", "Exchange", Exchange::kCloseTag), closePanel, backToTown}},
        {"chapter map: a sweep", {toMap, firstChapter, press("the first stage", firstStageCard),
                                  press("its easy difficulty", easyFirstStage),
                                  press("sweep", [] { return stagePanelButton(ExploreLayer::kSweep); })},
         "Sweep", {tagged("close the sweep", "Sweep", Sweep::kClose), closePanel, backToTown}},
        // The arena opens at a level the player reaches through the gift code above.
        {"arena", {arena}, "PKLayer", {closeArena}},
        {"arena: its history", {arena, tagged("the history", "PKLayer", PKLayer::kHistory)}, "PKnotes",
         {tagged("close it", "PKnotes", PKnotes::kClose), closeArena}},
        {"arena: its rankings", {arena, tagged("the rankings", "PKLayer", PKLayer::kRankings)}, "RankLayer",
         {closing<RankLayer>("close the rankings"), closeArena}},
        {"arena: the honour shop", {arena, tagged("the shop", "PKLayer", PKLayer::kShop)}, "TMallLayer",
         {closeShop, closeArena},
         [] { auto* m = engine::test::findByType<TMallLayer>(scene()); return m && m->frontShop() == TMData::kHonorShop; }},
        {"arena: its formation", {arena, tagged("the formation", "PKLayer", PKLayer::kFormation)}, "FormationLayer",
         {closing<FormationLayer>("close the formation"), closeArena}},
    };
    // Appending keeps the arena rows last, after the gift-code window has been opened and closed
    // as a screen of its own.
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// The functional guide while it runs over the scene.
FunctionalGuide* guide() {
    // A guide that exists but is not running counts as none, so a loop on guide() ends as soon as
    // the guide has left the stage.
    if (!FunctionalGuide::InstanceExist()) return nullptr;
    FunctionalGuide* g = FunctionalGuide::getInstance();
    return g->isRunning() ? g : nullptr;
}

// Adds to the hub session one way to perform an act and wait it out, and the longer route that
// raises the player to the arena's level. Both tests below play through act().
class HubScreens : public HubSession {
protected:
    // False if the button never became ready or the game did not come to rest. Callers assert on
    // it, because later acts would start from the wrong screen.
    bool act(const Act& a) {
        if (a.button) {
            if (!pressWhenReady(a.button, a.what)) return false;
        } else {
            // The point is worked out at the moment of the tap.
            engine::test::tapAt(a.at());
        }
        // Waiting here lets acts be chained with no pauses between them. Without it the next tap
        // could fall into an animation or arrive before the server's reply.
        return atRest();   // what the tap asked answered, the window's animation over
    }

    // The gift code the local server takes lifts the player to the arena's level; the level-up
    // and new-feature popups come up and are closed.
    void redeemGiftCode() {
        // A failed ASSERT leaves just this function, so the caller has to check HasFatalFailure()
        // before it goes on.
        ASSERT_TRUE(act(bar("the portrait", MainCityTopBar::kPortrait)));
        ASSERT_TRUE(act(tagged("the gift code", "PlayerInfo", PlayerInfo::kGiftCode)));
        // The box is used right below, and type() would quietly do nothing with a null one.
        ASSERT_TRUE(stepUntil([] { return engine::test::findByType<CDKLayer>(scene()) != nullptr; }, 10));
        type(engine::test::findByType<CDKLayer>(scene())->codeBox(), "SPRING026");
        ASSERT_TRUE(act(tagged("redeem", "CDKLayer", CDKLayer::kRedeem)));
        // The expected level is read from the scenario's own reply, so the test follows the
        // scenario if its numbers change.
        const int level = replyFrame("20910", 20103)["fields"].value("level", 0);
        // The level is waited for because it is set when the reply is handled, not when the button
        // is tapped.
        ASSERT_TRUE(stepUntil([&] { return userLocalData.level == level; }, 20)) << "the reply's level";
        // The two popups come one after the other in this order, and each press waits for a popup
        // of its own kind.
        ASSERT_TRUE(act(press("go on from the level-up", [] { return upgradeButton(UpGradeLayer::kLevelUp, UpGradeLayer::kContinue); })));
        ASSERT_TRUE(act(press("close the new feature", [] { return upgradeButton(UpGradeLayer::kNewFeature, UpGradeLayer::kClose); })));
        ASSERT_TRUE(atRest());
        // The new feature's guide runs over the hub: each step's hole (or, where any tap goes
        // on, its speaker) is tapped until it ends; the arena it led into is closed again.
        for (int step = 0; step < 10 && guide(); ++step) {
            // At most ten steps are played, so a guide that does not finish fails the check after
            // the loop and cannot hang the test.
            ASSERT_TRUE(act(press("the guide's next step", [] {
                FunctionalGuide* g = guide();
                // Between two steps the hole is not settled, so null keeps the press waiting. The
                // cast gives both returns of the lambda the same type.
                if (!g || g->isSwitching()) return static_cast<Node*>(nullptr);
                // When any tap will do, the speaker is a node to aim at; otherwise the tap has to
                // hit the hole.
                return g->tapAnywhere() ? shown(g->speaker()) : shown(g->holeMark());
            })));
        }
        ASSERT_EQ(guide(), nullptr) << "the guide ends";
        // Listed from the front window to the back one. Each is closed just if it is topmost at
        // its turn, so it does not matter which of them the guide has left open.
        for (const char* left : {"PKLayer", "CDKLayer", "PlayerInfo"}) {
            if (!topmost(left)) continue;
            // The tags are turned into int so that all branches of the choice have one type.
            const int tag = std::string(left) == "PKLayer" ? int(PKLayer::kClose)
                            : std::string(left) == "CDKLayer" ? int(CDKLayer::kClose) : int(PlayerInfo::kClose);
            ASSERT_TRUE(act(tagged(std::string("close ") + left, left, tag)));
        }
        ASSERT_TRUE(atRest());
    }
};

}  // namespace

// Plays every row from the hub and back. The touch state is recorded before each row and compared
// after it, so a window, lock or handler left behind is pinned on the row that caused it.
TEST_F(HubScreens, EveryScreenOfTheHubOpensByItsButtonAndClosesWithNoTouchLockLeft) {
    ASSERT_NE(enterHub(), nullptr);
    for (const Screen& screen : hubScreens()) {
        SCOPED_TRACE(screen.name);
        // The names match in full, so this runs once, before the first arena row; a row such as
        // "arena: its history" does not trigger it and relies on the level already gained.
        if (screen.name == "arena") redeemGiftCode();
        // The ASSERTs of redeemGiftCode() do not stop this test by themselves.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(atRest());
        // Taken after the gift code and at rest, so the comparison covers this row's own acts and
        // nothing earlier.
        const TouchState before = touchState();
        for (const Act& a : screen.open) ASSERT_TRUE(act(a)) << screen.name;
        ASSERT_TRUE(atRest());
        if (screen.shows) {
            // The tree is printed on failure, which shows what was on stage instead.
            EXPECT_NE(engine::test::findByTypeName(running(), screen.shows), nullptr)
                << screen.shows << " is not on stage\n" << engine::test::dumpTree(running());
        } else {
            // A toast only: it goes by itself.
            EXPECT_TRUE(stepUntil([&] { return touchState().windows == before.windows; }, 10)) << "nothing opens";
        }
        if (screen.opened) {
            // Asked while the screen is still open, since these checks read live windows.
            EXPECT_TRUE(screen.opened()) << "what it shows";
        }
        for (const Act& a : screen.close) ASSERT_TRUE(act(a)) << screen.name;
        // The chapter map is a scene of its own, so the town may have to be built again, which the
        // long limit allows for. For a window over the hub the condition is met at once.
        ASSERT_TRUE(stepUntil([&] { return find<PrimaryCity>() != nullptr; }, 60)) << "back in town";
        ASSERT_TRUE(atRest());
        if (screen.shows) {
            // Checked after the town is at rest, when closing animations are over and the window
            // must really be gone.
            EXPECT_EQ(engine::test::findByTypeName(running(), screen.shows), nullptr) << screen.shows << " stays";
        }
        // The touches must now equal those recorded before the row was opened.
        expectSameTouches(before, screen.name);
    }
}

namespace {

// The requests of a type the server got since `from`, whole frames.
std::vector<std::vector<uint8_t>> sentSince(const testing_support::GameServerProcess& server, size_t from, int type) {
    // `from` is the number of requests counted before the act. Filtering by type keeps other
    // traffic out, so callers can insist on an exact count.
    std::vector<std::vector<uint8_t>> out;
    const auto all = server.requests();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].type == type) out.push_back(all[i].bytes);
    return out;
}
int32_t frameInt(const std::vector<uint8_t>& frame, size_t offset) {
    // A frame too short for four bytes at the offset gives -1 and is not read past its end.
    if (frame.size() < offset + 4) return -1;
    // The lowest byte comes first: 2C 01 00 00 is 0x2C + 256 = 300. The bytes are widened to
    // unsigned before the shift, so a high top byte does not overflow a signed int.
    return int32_t(uint32_t(frame[offset]) | uint32_t(frame[offset + 1]) << 8 | uint32_t(frame[offset + 2]) << 16 |
                   uint32_t(frame[offset + 3]) << 24);
}
// A request frame: a 6-byte header, the type, then the payload.
constexpr size_t kPayload = 8;

}  // namespace

// Four blocks run on one session, and each returns to the hub for the next. The expected values
// come from the scenario's replies. Most blocks first check that the player differs from them, so
// that equality afterwards shows that the reply was applied.
TEST_F(HubScreens, AMailReadAPurchaseAFormationChangeAndAFightChangeThePlayerAsTheRepliesSay) {
    ASSERT_NE(enterHub(), nullptr);

    // A mail read: the system mail of the scenario, opened on the mail window's first page,
    // its attachments taken.
    {
        SCOPED_TRACE("mail");
        const auto& mail = replyFrame("20301", 20305)["fields"];
        const unsigned id = mail.value("mailId", 0u);
        // The count comes first because indexing a map with an unknown key would insert an empty
        // mail, and the checks below would then look at that one.
        ASSERT_EQ(userLocalData.mapSystemMail.count(id), 1u);
        EXPECT_EQ(userLocalData.mapSystemMail[id].opened, 0);
        EXPECT_EQ(userLocalData.mapSystemMail[id].attachTaken, 0);
        // Counted before the window opens, since showing it is what sends the first request.
        const size_t from = game_->requests().size();
        ASSERT_TRUE(act(building("the mail building", PrimaryCity::kMail)));
        ASSERT_EQ(sentSince(*game_, from, 20312).size(), 1u) << "the unread mail opened as it shows";
        // The first number of the payload is the mail's id.
        EXPECT_EQ(frameInt(sentSince(*game_, from, 20312)[0], kPayload), int32_t(id));
        EXPECT_EQ(userLocalData.mapSystemMail[id].opened, 1);
        // The button is withheld until row 0 is selected on the system page, so the attachments
        // taken are those of the mail just opened.
        ASSERT_TRUE(act(press("take the attachments", [] {
            auto* m = engine::test::findByType<MailLayer>(scene());
            return m && m->systemPage()->selectedIndex() == 0 ? pressable(m->systemPage()->withdrawButton()) : nullptr;
        })));
        const auto& taken = replyFrame("20313", 20314)["fields"];
        ASSERT_EQ(taken.value("mailId", 0u), id);
        // The flag is expected to follow the reply: status 0 sets it to 1, and another status, or
        // none, leaves it at 0.
        EXPECT_EQ(userLocalData.mapSystemMail[id].attachTaken, taken.value("status", -1) == 0 ? 1 : 0);
        ASSERT_TRUE(act(closing<MailLayer>("close the mail")));
    }

    // A purchase: the first offer of the props shop, one of it.
    {
        SCOPED_TRACE("shop");
        // The key is the request type followed by the payload in hex, so this reply belongs to a
        // request for row 1, amount 1. The sent frame is checked for the same two numbers below.
        const auto& replies = scenario()["replies"]["20360:0100000001000000"];
        // Makes sure that the entries indexed below exist: the first holds the item, the second
        // the gold.
        ASSERT_EQ(replies.size(), 3u);
        const auto& item = replies[0]["fields"];
        const int gold = replies[1]["fields"].value("gold", -1);
        const tagUserItem* owned = userLocalData.GetUserItemById(item.value("uid", 0));
        ASSERT_NE(owned, nullptr);
        // Amount and gold must still differ from the reply, or the checks after the purchase would
        // pass without one.
        EXPECT_NE(owned->amount, item.value("amount", 0));
        EXPECT_NE(userLocalData.gold, gold);
        const size_t from = game_->requests().size();
        ASSERT_TRUE(act(building("the shop building", PrimaryCity::kShop)));
        ASSERT_TRUE(act(press("the offer of store row 1", [] {
            Node* b = firstOffer(1);
            auto* card = b ? dynamic_cast<ItemCard*>(b->getParent()) : nullptr;
            // The first offer must also be row 1 of the store. With another row in front this
            // stays null and the press fails, which is better than buying something for which the
            // scenario has no such answer.
            return card && card->row() && card->row()->ID == 1 ? b : nullptr;
        })));
        ASSERT_TRUE(act(tagged("buy it", "MallBuyLayer", MallBuyLayer::kBuyTag)));
        const auto bought = sentSince(*game_, from, 20360);
        // Exactly one request: a doubled tap would buy twice.
        ASSERT_EQ(bought.size(), 1u);
        EXPECT_EQ(frameInt(bought[0], kPayload), 1);
        EXPECT_EQ(frameInt(bought[0], kPayload + 4), 1);
        EXPECT_EQ(userLocalData.gold, gold) << "the price paid, as the server's record says";
        // Looked up again, so the check reads the record that the bag holds now and not the one
        // found before the purchase.
        owned = userLocalData.GetUserItemById(item.value("uid", 0));
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(owned->itemId, item.value("itemId", 0));
        EXPECT_EQ(owned->amount, item.value("amount", 0)) << "the bag holds what the server says";
        ASSERT_TRUE(act(tagged("close the shop", "TMallLayer", TMallLayer::kCloseTag)));
    }

    // A formation change: the first two seats swapped; the server's answer is the formation.
    {
        SCOPED_TRACE("formation");
        const auto& reply = replyFrame("20142", 20143);
        int32_t expected[6];
        // The six seats start 2 bytes into the reply and take 4 bytes each, so seat 1 is at 2 and
        // seat 6 at 22.
        for (int i = 0; i < 6; ++i) expected[i] = hexInt(reply, 2 + 4 * size_t(i));
        // Copied before the drag, because the reply overwrites the seats and the request is
        // compared with the old order.
        const int32_t first = userLocalData.warSeat.seat[0], second = userLocalData.warSeat.seat[1];
        // Both seats must be taken, so that the swap moves two pets and not one into an empty
        // place.
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        const size_t from = game_->requests().size();
        ASSERT_TRUE(act(openBall()));
        ASSERT_TRUE(act(ballMenu(MainCityDownBar::kFormation)));
        auto* f = engine::test::findByType<FormationLayer>(scene());
        ASSERT_NE(f, nullptr);
        // Seat s (1..6) is shown by seat layer 6 - s.
        engine::test::dragBetween(engine::test::centreOf(f->seatLayer(5)), engine::test::centreOf(f->seatLayer(4)), 6);
        ASSERT_TRUE(atRest());
        ASSERT_TRUE(act(closing<FormationLayer>("close the formation")));
        const auto sent = sentSince(*game_, from, 20142);
        // Counted after the window has closed, so the drag and the closing together must send one
        // request.
        ASSERT_EQ(sent.size(), 1u);
        // Seat 1 follows 2 bytes into the payload, as in the reply, and has to hold the pet that
        // stood in seat 2. Seat 2 follows 4 bytes later.
        EXPECT_EQ(frameInt(sent[0], kPayload + 2), second) << "the swap as asked";
        EXPECT_EQ(frameInt(sent[0], kPayload + 6), first);
        // All six seats are compared with the server's answer and not with the swap made here,
        // since the answer is what the player keeps.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(userLocalData.warSeat.seat[i], expected[i]) << "seat " << i + 1;
        ASSERT_TRUE(act(closeBall()));
    }

    // A fight: the first stage of the first big chapter, fought to its result and back to the map.
    {
        SCOPED_TRACE("fight");
        const auto& replies = scenario()["replies"]["20160"];
        // The frames are picked by type, so their order in the scenario does not matter. One that
        // is not found stays null.
        nlohmann::json cleared, drop, record;
        for (const auto& f : replies) {
            if (f.value("type", 0) == 20205) cleared = f;
            if (f.value("type", 0) == 20220) drop = f;
            if (f.value("type", 0) == 20103) record = f;
        }
        // Without this a frame that is absent would be read as defaults further down.
        ASSERT_FALSE(cleared.is_null() || drop.is_null() || record.is_null());
        const int gold = record["fields"].value("gold", -1), experience = record["fields"].value("experience", -1);
        // Gold and experience must differ beforehand, so the later equality can come from the
        // fight's reply alone.
        EXPECT_NE(userLocalData.gold, gold);
        EXPECT_NE(int(userLocalData.experience), experience);
        const size_t from = game_->requests().size();
        ASSERT_TRUE(act(building("the way out of town", PrimaryCity::kWay)));
        ASSERT_TRUE(act(press("the first big chapter", [] { return bigChapter(1); })));
        ASSERT_TRUE(act(press("the first stage", firstStageCard)));
        ASSERT_TRUE(act(press("its easy difficulty", easyFirstStage)));
        // Pressed without act(), which would wait for rest while the battle is being played. The
        // wait for the result below takes its place.
        ASSERT_TRUE(pressWhenReady([] { return stagePanelButton(ExploreLayer::kFight); }, "fight"));
        WarResult* result = nullptr;
        ASSERT_TRUE(stepUntil([&] {
            result = find<WarResult>();
            // A result that is on stage but not settled is not enough, as the player's data and
            // the button are used next.
            return result && result->isSettled();
        }, 120)) << engine::test::dumpTree(running());
        ASSERT_EQ(sentSince(*game_, from, 20160).size(), 1u);
        EXPECT_EQ(userLocalData.gold, gold);
        EXPECT_EQ(int(userLocalData.experience), experience);
        // The reply holds numbers of 4 bytes, so reward[0] is at offset 0 and reward[2] at offset
        // 8.
        EXPECT_EQ(userLocalData.dropResult.reward[0], hexInt(drop, 0)) << "the gold dropped";
        EXPECT_EQ(userLocalData.dropResult.reward[2], hexInt(drop, 8)) << "the experience won";
        EXPECT_EQ(userLocalData.unlockedChapter.chapterId, hexInt(cleared, 0));
        EXPECT_EQ(userLocalData.unlockedChapter.stars, hexInt(cleared, 4));
        // The result is looked up again on each try, so the press does not depend on the pointer
        // found above.
        ASSERT_TRUE(pressWhenReady([] {
            WarResult* r = engine::test::findByType<WarResult>(scene());
            return r && r->isSettled() ? shown(r->okButton()) : nullptr;
        }, "back to the map"));
        ASSERT_TRUE(stepUntil([&] { return find<LevelScene>() != nullptr; }, 60)) << engine::test::dumpTree(running());
        ASSERT_TRUE(atRest());
        // The map comes back with the stage panel open. It has to be closed first, because
        // mapButton() gives no button while the panel is there.
        ASSERT_TRUE(act(press("close the stage panel", [] { return stagePanelButton(ExploreLayer::kClose); })));
        ASSERT_TRUE(act(press("back to town", [] { return mapButton(LevelScene::kBack); })));
        ASSERT_TRUE(stepUntil([&] { return find<PrimaryCity>() != nullptr; }, 60));
        ASSERT_TRUE(atRest());
        // Compared a second time, now that two scene changes have passed since the reply was
        // applied.
        EXPECT_EQ(userLocalData.gold, gold) << "kept through the way back";
    }
}
