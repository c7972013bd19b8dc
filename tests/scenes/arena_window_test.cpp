// The arena window against the local game server: the opponents and the standing, the
// challenges left and the cooldown, a challenge fought through the battle scene and back, the
// refusals, and buying challenges.
#include "arena_support.h"
#include "net/messages/ArenaSummonRankNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/battle/WarResult.h"
#include "scenes/battle/WarScene.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/entry/LoadScene.h"

using namespace arenatest;

namespace {

// These tests drive the arena window through a real hub and a local game server process, checking
// what it shows, what it sends and what it refuses. Tests that set player fields do so after the
// hub is entered, and mostly before openArena, which returns once the opponent list has been asked
// for and has settled. Taps then lead either to a request, counted by its type number, or to a
// toast alone. Some refusals are posted straight to the notification centre instead, so several
// status codes can be tried without a server scenario for each. Time is moved by hand, so cooldown
// and day changes are exact.
class Arena : public ArenaTest {};

// Gives setNow the machine's real time, so a test begins on today's date and moves on from there
// by hand.
int64_t nowish() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

TEST_F(Arena, TheHubOpensItWithTheOpponentsNearThePlayersRank) {
    PrimaryCity* hub = enterArenaHub(withPlayerListed());
    ASSERT_NE(hub, nullptr);
    userLocalData.level = openLevel(190);
    ASSERT_TRUE(tapBuilding(hub, PrimaryCity::kArena));
    auto* w = dynamic_cast<PKLayer*>(window(hub, PrimaryCity::kArena));
    ASSERT_NE(w, nullptr);
    animate();
    // Exactly one request is expected: a window that asked for its list twice on opening would
    // pass 1 and could fail here.
    ASSERT_TRUE(stepUntil([&] { return sent(20523) == 1; }, 5));
    ASSERT_TRUE(settle());

    // The list: four opponents, the player among them with a grey button.
    ASSERT_EQ(userLocalData.vArenaUser.size(), 4u);
    // Four rows count as in the list, whereas the seven rows of ALongListScrollsToItsEnd do not.
    EXPECT_TRUE(w->inList());
    ASSERT_EQ(w->table()->builtCellCount(), 4u);
    for (unsigned row = 0; row < 4; ++row) {
        StretchButton* b = w->challengeButton(row);
        ASSERT_NE(b, nullptr) << row;
        // The row is carried in the button's tag, so kFirstChallenge + 2 is the third opponent.
        // Tags handed to other buttons must stay clear of that range.
        EXPECT_EQ(b->getButtonTag(), PKLayer::kFirstChallenge + int(row));
        // Grey is tied to an equal rank, not to a user id or a row. withPlayerListed copies the
        // scenario's player rank into the fourth entry so that one row meets the condition.
        EXPECT_EQ(b->isGray(), userLocalData.vArenaUser[row].arenaRank == userLocalData.rank) << row;
    }
    // The standing.
    EXPECT_EQ(labelText(w->rankLabel()), text(15009) + " 512");
    EXPECT_EQ(labelText(w->honourLabel()), text(15002) + "  75");
    EXPECT_EQ(labelText(w->titleLabel()), text(15001) + text(15012));
    // Row 3 of the table supplies the figure after the slash in the label and the divisor of the
    // bar below.
    const tagLevelExperienceData* next = dataDispatcher.GetLevelExperience(3);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(labelText(w->reputeLabel()), FormatText("120/%d", int(next->ReputeRequiredExperience)));
    // The multiplication comes before the division, as a whole percentage: if the row required
    // 400, the bar would stand at 120 * 100 / 400 = 30.
    EXPECT_FLOAT_EQ(w->reputeBar()->getPercentage(), float(120 * 100 / next->ReputeRequiredExperience));
    EXPECT_EQ(labelText(w->countLabel()), "5") << "a new day starts with five challenges";
    EXPECT_FALSE(w->cooldownPanel()->isVisible());
    // The history came with the list; the window keeps it for its history page.
    EXPECT_EQ(userLocalData.vArenaBattle.size(), 3u);

    // The back key closes it.
    engine::Director::instance().keypadDispatcher().dispatchBack();
    // The closing has to run to its end before the hub lookup can come back empty.
    animate();
    EXPECT_EQ(window(hub, PrimaryCity::kArena), nullptr);
}

// Checks the two static helpers alone, with no hub or server. The clock is pinned to noon so that
// subtracting an hour stays on the same day, while subtracting 86400 seconds lands on the day
// before.
TEST_F(Arena, ChallengesLeftAndTheCooldownReadAsTheyShould) {
    const int64_t noon = hubtest::localTime(2026, 12, 10, 12, 0);
    setNow(noon);
    // With no offset the server's time equals the pinned clock, so the times in the table can be
    // written relative to noon.
    userLocalData.serverTimeOffset = 0;
    struct Case { int stored; int64_t changed; int shown; const char* why; };
    const Case cases[] = {
        {2, noon - 86400, 5, "first open of a day with 2 stored"},
        {7, noon - 86400, 7, "more than a day's allowance stays"},
        {6, noon - 86400, 6, "six stored is not below six"},
        {2, noon - 3600, 2, "changed earlier today"},
        {0, noon, 0, "all used today"},
        {3, noon - 365 * 86400, 5, "the same day a year ago is another day"},
    };
    // On a new day the count is raised to five but never lowered, so 2 becomes 5 while 7 stays 7.
    // On the same day the stored count is shown as it is, even 0. The last case shares month and
    // day with the pinned date, so a comparison that left out the year would show 3.
    for (const Case& c : cases) {
        userLocalData.arenaCount = static_cast<int16_t>(c.stored);
        userLocalData.arenaCountTime = c.changed;
        EXPECT_EQ(PKLayer::shownChallenges(), c.shown) << c.why;
    }
    struct Time { int64_t left; const char* text; };
    // Minutes and seconds are whole numbers without zero padding: 61 is 1 minute and 1 second,
    // giving "1:1", and 600 gives "10:0". A padded format would break these strings.
    for (const Time& t : {Time{600, "10:0"}, Time{61, "1:1"}, Time{59, "0:59"}, Time{1, "0:1"}})
        EXPECT_EQ(PKLayer::cooldownText(t.left), t.text);
}

TEST_F(Arena, TheCooldownCountsDownAndHoldsEveryChallenge) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    // The clock is set before the cooldown end is derived from it; the other way round, the 61
    // seconds would be measured from another moment.
    setNow(nowish());
    userLocalData.arenaCooldownEnd = userLocalData.getTimestamp() + 61;
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cooldownPanel()->isVisible());
    EXPECT_EQ(labelText(w->cooldownLabel()), "1:1");

    // A challenge now only tells why; nothing is sent.
    const size_t before = sent(20520);
    StretchButton* first = w->challengeButton(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine::test::tap(first));
    // The toast is looked up on the button's parent rather than on the window, unlike in the
    // purchase tests.
    EXPECT_EQ(toastOn(first->getParent()), text(15021));
    // Proving that nothing was sent takes a wait: arrives gives a request up to a second to turn
    // up before it reports false.
    EXPECT_FALSE(arrives(20520, before));

    // Two clocks have to move together: testNow is the time the remaining seconds are worked out
    // from, and advance runs the frames in which the scheduled update fires. Moving only one would
    // leave the label unchanged or skip the update.
    testNow() += 1;
    harness_.advance(1.0);
    EXPECT_EQ(labelText(w->cooldownLabel()), "1:0");
    testNow() += 60;
    harness_.advance(1.0);
    // 61 seconds have now passed in all, so nothing is left. The panel hides and the update
    // unschedules itself, so it does not go on running behind an idle window.
    EXPECT_FALSE(w->cooldownPanel()->isVisible());
    EXPECT_FALSE(w->isScheduled(&PKLayer::CDUpdate));
}

TEST_F(Arena, WithNoChallengesLeftNothingIsSent) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    setNow(nowish());
    userLocalData.arenaCount = 0;
    // The count needs today's time beside it. With an older day the stored 0 would be shown as 5,
    // and the challenge would go ahead.
    userLocalData.arenaCountTime = userLocalData.getTimestamp();
    // Clears the cooldown, so the toast must come from the empty count (15022) and not from the
    // waiting time (15021).
    userLocalData.arenaCooldownEnd = 0;
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(labelText(w->countLabel()), "0");
    const size_t before = sent(20520);
    StretchButton* first = w->challengeButton(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine::test::tap(first));
    EXPECT_EQ(toastOn(first->getParent()), text(15022));
    EXPECT_FALSE(arrives(20520, before));
}

// Follows one challenge the whole way: request, battle scene, result, loading scene and a new
// arena window. The first window is not used after the battle; the one on the returned hub is
// looked up afresh.
TEST_F(Arena, AChallengeIsFoughtInTheBattleSceneAndTheArenaComesBack) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    userLocalData.dropResult.reward[0] = 99;   // a campaign's drop, emptied by the challenge
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(engine::test::tap(w->challengeButton(0)));
    ASSERT_TRUE(stepUntil([&] { return sent(20520) == 1; }, 5));
    // The opponent is named by user id.
    const auto asked = requestsOf(20520);
    ASSERT_EQ(asked.size(), 1u);
    // The opponent's id is a little-endian 32-bit value at byte 8 of the request frame; 5001
    // belongs to the first row.
    EXPECT_EQ(le32(asked[0].bytes, 8), 5001);
    EXPECT_TRUE(asked[0].sizeOk);

    ASSERT_TRUE(stepUntil([&] { return showing<WarScene>(); }, 10)) << engine::test::dumpTree(running());
    // A leftover 99 here would mean that a campaign's drop had been carried into the arena battle.
    EXPECT_EQ(userLocalData.dropResult.reward[0], 0);
    EXPECT_TRUE(userLocalData.isArenaFight);
    WarScene* war = find<WarScene>();
    ASSERT_NE(war, nullptr);
    EXPECT_TRUE(war->isArenaBattle());
    ASSERT_TRUE(stepUntil([&] { return find<WarResult>() != nullptr; }, 60));
    EXPECT_EQ(find<WarScene>()->units(TrendTypeEnemy).size(), 2u) << "the rival's two pets";
    WarResult* result = find<WarResult>();
    // The result window exists before it is ready for input, so the OK button is tapped only once
    // it reports itself settled.
    ASSERT_TRUE(stepUntil([&] { return result->isSettled(); }, 10));
    ASSERT_TRUE(engine::test::tap(result->okButton()));

    // Back through the loading scene to the hub, which shows the arena again at once.
    ASSERT_TRUE(stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 30));
    // This is a different window from w, made by the hub on its return, so w must not be touched
    // from here on.
    PKLayer* again = find<PKLayer>();
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->getScale(), 1.0f) << "no opening animation after the battle";
    EXPECT_EQ(again->getMask(), nullptr);
    EXPECT_FALSE(PrimaryCity::isPVP);
    // The second list request comes from the new window, which fetches fresh opponents instead of
    // reusing the old list.
    ASSERT_TRUE(stepUntil([&] { return sent(20523) == 2; }, 5));
    settle();
    // Five challenges less the one just fought.
    EXPECT_EQ(labelText(again->countLabel()), "4");
    EXPECT_TRUE(again->cooldownPanel()->isVisible());
    EXPECT_GT(userLocalData.arenaCooldownEnd, userLocalData.getTimestamp());
}

// Feeds each result status straight to the open window. Statuses 2, 3 and 4 have a text of their
// own; 5 and -1 show no toast, marked by a 0 in the table.
TEST_F(Arena, ARefusedChallengeSaysWhyAndStays) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    struct Case { int16_t status; int text; };
    const Case cases[] = {{2, 15027}, {3, 15028}, {4, 15029}, {5, 0}, {-1, 0}};
    for (const Case& c : cases) {
        // The toast of the case before is removed by hand. Without this, the cases that expect no
        // toast would find the old one and fail.
        w->removeChildByTag(TouchDispatcherLayer::kToastHolderTag);
        w->removeChildByTag(TouchDispatcherLayer::kToastBackgroundTag);
        engine::NotificationCenter::instance().post(ArenaSummonRankNotification::kUserArenaBattleResult,
                                                    engine::Payload::status(c.status));
        EXPECT_EQ(toastOn(w), c.text ? text(c.text) : "") << c.status;
        EXPECT_FALSE(userLocalData.isArenaFight) << c.status;
    }
    // Gives a delayed scene change time to happen before the test concludes that no battle began.
    harness_.advance(0.5);
    EXPECT_FALSE(showing<WarScene>());
}

TEST_F(Arena, ARefusalFromTheServerLeavesTheStateAlone) {
    nlohmann::json scenario = loadtest::scenarioJson("default.json");
    // The server answers the challenge with status 3 and no battle, so the refusal passes through
    // the real message path this time.
    scenario["replies"]["20520"] = nlohmann::json::array({{{"type", 20521}, {"fields", {{"status", 3}}}}});
    PrimaryCity* hub = enterArenaHub(scenario);
    ASSERT_NE(hub, nullptr);
    // A known starting value, so that the check below shows whether a refused challenge started a
    // cooldown.
    userLocalData.arenaCooldownEnd = 0;
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(engine::test::tap(w->challengeButton(1)));
    ASSERT_TRUE(stepUntil([&] { return toastOn(w) == text(15028); }, 5));
    EXPECT_EQ(userLocalData.arenaCooldownEnd, 0);
    // The second row was tapped, so the id sent is 5002, which shows that the button's row picks
    // the opponent.
    EXPECT_EQ(le32(requestsOf(20520).at(0).bytes, 8), 5002);
    EXPECT_FALSE(showing<WarScene>());
}

TEST_F(Arena, BuyingChallengesAsksFirstAndOnlyTheOkCaptionBuys) {
    PrimaryCity* hub = enterArenaHub(withChallengesBought(9));
    ASSERT_NE(hub, nullptr);
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    const tagVipData* vip = dataDispatcher.getVipData(userLocalData.vip);
    ASSERT_NE(vip, nullptr);

    // The left button, captioned "cancel", only closes.
    ASSERT_TRUE(engine::test::tap(w->button(PKLayer::kBuy)));
    PopupWindow* ask = w->buyQuestion();
    ASSERT_NE(ask, nullptr);
    // The question ends with the purchases still open today: the VIP row's allowance less those
    // already made.
    EXPECT_EQ(labelText(ask->getLabel()), text(15010) + FormatText(text(10670), vip->ArenaAmount - userLocalData.arenaBuyCount));
    ASSERT_TRUE(engine::test::tap(ask->getFirstButton()));
    // The popup goes away with the next frame, not within the tap itself.
    harness_.stepFrames(1);
    EXPECT_EQ(popupOn(w), nullptr);
    EXPECT_FALSE(arrives(20470, 0));

    // The right one, captioned "OK", buys; the new count comes with the player's record.
    ASSERT_TRUE(engine::test::tap(w->button(PKLayer::kBuy)));
    ASSERT_NE(w->buyQuestion(), nullptr);
    ASSERT_TRUE(engine::test::tap(w->buyQuestion()->getSecondButton()));
    ASSERT_TRUE(stepUntil([&] { return sent(20470) == 1; }, 5));
    ASSERT_TRUE(stepUntil([&] { return toastOn(w) == text(15035); }, 5));
    // The 9 comes from the player record that the scripted reply sends ahead of the purchase
    // result, not from adding to the old count.
    EXPECT_EQ(labelText(w->countLabel()), "9");

    // No purchases left today: told, nothing sent.
    userLocalData.arenaBuyCount = static_cast<int16_t>(vip->ArenaAmount);
    // The question still opens with the allowance used up; the limit is tested only when the OK
    // button is tapped.
    ASSERT_TRUE(engine::test::tap(w->button(PKLayer::kBuy)));
    ASSERT_NE(w->buyQuestion(), nullptr);
    ASSERT_TRUE(engine::test::tap(w->buyQuestion()->getSecondButton()));
    EXPECT_EQ(toastOn(w), text(15037));
    // One purchase was sent earlier in this test, so the comparison starts from 1, not 0.
    EXPECT_FALSE(arrives(20470, 1));

    // The server's refusals.
    struct Case { int16_t status; int text; };
    // Toasts are not cleared between these cases, so each one also checks that a new toast takes
    // the place of the last.
    for (const Case& c : {Case{1, 15036}, Case{2, 15037}, Case{3, 15038}}) {
        engine::NotificationCenter::instance().post(TaskShopNotification::kBuyArenaResult, engine::Payload::status(c.status));
        EXPECT_EQ(toastOn(w), text(c.text)) << c.status;
    }
}

TEST_F(Arena, BelowTheBuyingVipLevelOnlyTheLevelIsTold) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    // A copy and not a reference, so the rows changed below can be put back from it at the end.
    const auto vipTable = dataDispatcher.vipTable;
    // The first row that allows buying is the VIP 1 row.
    for (auto& [key, row] : dataDispatcher.vipTable)
        if (row.VIP == 0) row.ArenaAmount = 0;
    // buyVipLevel looks for the lowest row with a nonzero allowance, so emptying the VIP 0 rows
    // moves the answer to 1, and a player at VIP 0 falls below it.
    ASSERT_EQ(PKLayer::buyVipLevel(), 1);
    userLocalData.vip = 0;
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(engine::test::tap(w->button(PKLayer::kBuy)));
    // The level is tested before the question is asked, unlike the daily limit, which is tested
    // after it.
    EXPECT_EQ(w->buyQuestion(), nullptr);
    EXPECT_EQ(toastOn(w), FormatText(text(18020), 1));
    dataDispatcher.vipTable = vipTable;
}

TEST_F(Arena, TheButtonsOpenTheirWindowsOverTheArena) {
    PrimaryCity* hub = enterArenaHub();
    ASSERT_NE(hub, nullptr);
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    using Closer = engine::Node* (*)(engine::Node*);
    // Each case names the type expected to open and how to reach its close button. The closers
    // cast without checking, which holds because the child is first matched by its type name. They
    // capture nothing, so they convert to plain function pointers.
    struct Case { int tag; const char* opens; Closer close; };
    const Case cases[] = {
        {PKLayer::kFormation, "FormationLayer", [](engine::Node* n) { return static_cast<FormationLayer*>(n)->closeButton(); }},
        {PKLayer::kHistory, "PKnotes", [](engine::Node* n) -> engine::Node* { return engine::test::findByType<StretchButton>(n); }},
        {PKLayer::kRankings, "RankLayer", [](engine::Node* n) -> engine::Node* { return static_cast<RankLayer*>(n)->closeButton(); }},
        {PKLayer::kShop, "TMallLayer", [](engine::Node* n) -> engine::Node* { return static_cast<TMallLayer*>(n)->button(TMallLayer::kCloseTag); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        ASSERT_TRUE(engine::test::tap(w->button(c.tag)));
        engine::Node* opened = nullptr;
        for (engine::Node* child : w->getChildren())
            if (std::string(child->typeName()) == c.opens) opened = child;
        ASSERT_NE(opened, nullptr);
        // The windows are children of the arena, not of the hub, so their order counts among the
        // arena's own children.
        EXPECT_EQ(opened->getZOrder(), PKLayer::kChildZ);
        animate();
        settle();
        ASSERT_TRUE(engine::test::tap(c.close(opened)));
        animate();
        settle();
        // Every case starts from a bare arena; a window left behind would lie over the next button
        // and could take its tap.
        for (engine::Node* child : w->getChildren()) EXPECT_STRNE(child->typeName(), c.opens);
        ASSERT_NE(window(hub, PrimaryCity::kArena), nullptr) << "the arena stays";
    }
}

TEST_F(Arena, ALongListScrollsToItsEnd) {
    nlohmann::json scenario = loadtest::scenarioJson("default.json");
    // Entries are numbered from 1 in the field names, so userId1 to userId7 have to agree with the
    // count of 7.
    nlohmann::json fields = {{"count", 7}};
    for (int i = 1; i <= 7; ++i) {
        fields["userId" + std::to_string(i)] = 6000 + i;
        fields["nickname" + std::to_string(i)] = "Rival" + std::to_string(i);
        fields["arenaRank" + std::to_string(i)] = 500 + i;
        fields["level" + std::to_string(i)] = 20;
    }
    scenario["replies"]["20523"] = nlohmann::json::array({{{"type", 20524}, {"fields", fields}}});
    PrimaryCity* hub = enterArenaHub(scenario);
    ASSERT_NE(hub, nullptr);
    PKLayer* w = openArena(hub);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(userLocalData.vArenaUser.size(), 7u);
    EXPECT_FALSE(w->inList());
    // The test never scrolls: the window itself places a list that is too long at its furthest
    // offset, which brings the last row into view.
    EXPECT_FLOAT_EQ(w->table()->getContentOffset().y, w->table()->maxContainerOffset().y);
    EXPECT_NE(w->challengeButton(6), nullptr) << "the last row is on show";
}
