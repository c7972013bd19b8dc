// The player-info panel: its figures, each of its buttons through the real dispatcher, the
// sound switches and their marks, and the account switch through the link's pump.
#include "scenes/town/PlayerInfo.h"

#include "scenes/entry/NoticePopLayer.h"
#include "scenes/town/CDKLayer.h"
#include "town_support.h"

using namespace towntest;

namespace {
// Drives the player-info panel with synthetic taps and reads the results back from its child
// nodes, userLocalData, the sound settings and the fake host. A test prepares the player data
// first, then calls openPanel, which hangs the panel on the fixture's below_ layer and lets the
// opening animation finish before a tap. Tests that loop over cases build a new panel for each one
// and remove it again, so no window or mark carries over. The account switch needs a call of
// netDispatcher.RunDispatcher() after the tap, and the server list needs a local HTTP process
// whose port is set before the panel is built.
class PlayerInfoPanel : public TownTest {
protected:
    PlayerInfo* openPanel() { return open(PlayerInfo::create()); }
    // The window the panel opened last (its newest child that is a window), or null.
    static TouchDispatcherLayer* openedBy(PlayerInfo* panel) {
        TouchDispatcherLayer* last = nullptr;
        // The last match in child order wins, and isModal() passes over touch layers that are not
        // windows.
        for (Node* n : panel->getChildren())
            if (auto* w = dynamic_cast<TouchDispatcherLayer*>(n); w && w->isModal()) last = w;
        return last;
    }
};
}  // namespace

TEST_F(PlayerInfoPanel, ShowsTheSixFiguresWithTheAtlasCountedWithoutItsExtraEntry) {
    userLocalData.gold = 12500;
    userLocalData.diamond = 340;
    userLocalData.honor = 75;
    userLocalData.rank = 512;
    userLocalData.melee = 2680;
    // Each value pairs an id with an obtained flag. Of the four entries 1002 has flag 0 and 3001
    // is left out whatever its flag, so 1001 and 1003 remain and the atlas row reads 2.
    userLocalData.mapUserIllustrator = {{1001, {1001, 1}}, {1002, {1002, 0}}, {3001, {3001, 1}}, {1003, {1003, 1}}};
    PlayerInfo* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // A row is a label from the string table with the number set directly behind it. Comparing
    // whole vectors also fixes the order and the number of the rows.
    const std::vector<std::string> expected = {text(929) + "12500", text(930) + "340", text(931) + "75",
                                               text(938) + "2", text(939) + "512", text(940) + "2680"};
    EXPECT_EQ(panel->rowTexts(), expected) << "an entry counts when obtained, and 3001 never";
    // "tester" and "Local" are the savedAccount and serverName that TownTest::SetUp() stores.
    EXPECT_EQ(panel->getCurrentAccount(), "tester");
    EXPECT_EQ(panel->getCurrentServer(), "Local");
}

TEST_F(PlayerInfoPanel, EachButtonOpensItsWindowOnThePanel) {
    // Activity 1 has to be on, or the panel has no gift-code button for that case to tap.
    userLocalData.vActiveSwitch = {1};
    struct Case { int tag; const char* opens; int z; };
    // opens is the typeName() of the expected window and z its order on the panel; a null opens
    // marks a button that must change nothing.
    const Case cases[] = {
        {PlayerInfo::kBindEmail, "BindingEmail", 10000},
        {PlayerInfo::kChangePassword, "ChangePassword", 10000},
        {PlayerInfo::kHelp, "HelpTips", 10000},
        {PlayerInfo::kAbout, "About", 10000},
        {PlayerInfo::kGiftCode, "CDKLayer", 10000},
        {PlayerInfo::kNotices, "NoticePopLayer", 1000},
        {PlayerInfo::kChangeServer, nullptr, 0},
    };
    for (const Case& c : cases) {
        PlayerInfo* panel = openPanel();
        // Counted once the panel has finished opening, so a difference later can only come from
        // the tap.
        const size_t before = panel->getChildrenCount();
        ASSERT_TRUE(engine::test::tap(panel->button(c.tag))) << c.tag;
        harness_->advance(0.3);
        TouchDispatcherLayer* opened = openedBy(panel);
        if (!c.opens) {
            EXPECT_EQ(panel->getChildrenCount(), before) << "tag " << c.tag << " does nothing";
            EXPECT_EQ(userLocalData.accountSwitchState, 0);
        } else {
            ASSERT_NE(opened, nullptr) << c.opens;
            EXPECT_STREQ(opened->typeName(), c.opens);
            EXPECT_EQ(opened->getZOrder(), c.z) << c.opens;
        }
        // The opened window is a child of the panel and leaves with it, so the next case starts
        // without either.
        panel->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(PlayerInfoPanel, TheGiftCodeButtonExistsOnlyWhileItsActivityIsOn) {
    struct Case { std::vector<int16_t> on; bool button; };
    // {4, 1} shows that the position in the list does not matter. 257 is 256 + 1, so a comparison
    // cut down to eight bits would take it for 1; -1 would match if the sign were dropped.
    const Case cases[] = {{{}, false}, {{4, 8}, false}, {{4, 1}, true}, {{-1, 257}, false}};
    for (const Case& c : cases) {
        userLocalData.vActiveSwitch = c.on;
        PlayerInfo* panel = openPanel();
        EXPECT_EQ(panel->button(PlayerInfo::kGiftCode) != nullptr, c.button) << c.on.size();
        panel->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(PlayerInfoPanel, SoundSwitchesFlipTheirSettingAndMarkAndTwoTapsRestoreBoth) {
    // Music and effects start in opposite states in both rounds, so a tap that reached the wrong
    // setting would show.
    for (bool startOn : {true, false}) {
        SoundManager::SetSoundOpen(startOn);
        SoundManager::SetEffectOpen(!startOn);
        PlayerInfo* panel = openPanel();
        // A mark is visible while its sound is off. With startOn true the music plays and the
        // effects are off, so only the effect mark shows.
        EXPECT_EQ(panel->musicOffMark()->isVisible(), !startOn);
        EXPECT_EQ(panel->effectOffMark()->isVisible(), startOn);

        ASSERT_TRUE(engine::test::tap(panel->button(PlayerInfo::kMusicSwitch)));
        EXPECT_EQ(SoundManager::GetSoundOpen(), !startOn);
        EXPECT_EQ(SoundManager::GetEffectOpen(), !startOn) << "the music switch leaves the effects alone";
        EXPECT_EQ(panel->musicOffMark()->isVisible(), startOn);
        // The default of true makes the round with startOn true the telling one: false is expected
        // there, and a key that was not written would read as true.
        EXPECT_EQ(engine::UserDefault::instance().getBoolForKey("issoundopen", true), !startOn) << "kept in the settings";

        ASSERT_TRUE(engine::test::tap(panel->button(PlayerInfo::kEffectSwitch)));
        EXPECT_EQ(SoundManager::GetEffectOpen(), startOn);
        EXPECT_EQ(panel->effectOffMark()->isVisible(), !startOn);

        ASSERT_TRUE(engine::test::tap(panel->button(PlayerInfo::kMusicSwitch)));
        ASSERT_TRUE(engine::test::tap(panel->button(PlayerInfo::kEffectSwitch)));
        EXPECT_EQ(SoundManager::GetSoundOpen(), startOn);
        EXPECT_EQ(SoundManager::GetEffectOpen(), !startOn);
        EXPECT_EQ(panel->musicOffMark()->isVisible(), !startOn);
        EXPECT_EQ(panel->effectOffMark()->isVisible(), startOn);
        // The mark stands just over its switch.
        const Vec2 mark = panel->musicOffMark()->getPosition(), at = panel->button(PlayerInfo::kMusicSwitch)->getPosition();
        EXPECT_FLOAT_EQ(mark.x, at.x);
        EXPECT_FLOAT_EQ(mark.y, at.y + 3);
        panel->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(PlayerInfoPanel, SwitchingAccountLogsOutThroughTheHostAndReturnsToTheTitle) {
    PlayerInfo* panel = openPanel();
    ASSERT_TRUE(engine::test::tap(panel->button(PlayerInfo::kChangeAccount)));
    // The tap only leaves a request in accountSwitchState. Stepping frames does not pump the link
    // here, so the logout waits for the explicit RunDispatcher() call below.
    EXPECT_EQ(userLocalData.accountSwitchState, 3);
    EXPECT_EQ(host_->count("logout"), 0u) << "the pump does it, not the panel";
    netDispatcher.RunDispatcher();
    harness_->stepFrames(2);
    EXPECT_EQ(host_->count("logout"), 1u);
    // The scene comes from the factory installed in SetUp(), whose single layer reports "Title".
    EXPECT_STREQ(engine::test::sceneName(running()).c_str(), "Title");
}

TEST_F(PlayerInfoPanel, TheCloseButtonTakesThePanelAwayAfterItsScaleOut) {
    PlayerInfo* panel = openPanel();
    // Holds a reference so that getParent() can still be read once the panel has left the tree.
    engine::RefPtr<PlayerInfo> keep(panel);
    // The result expected of the last probe: with the panel gone, no node is hit near the middle
    // of the 1706 x 960 frame.
    const Node* before = nullptr;
    ASSERT_TRUE(engine::test::tap(panel->button(PlayerInfo::kClose)));
    harness_->stepFrames(2);
    EXPECT_EQ(panel->getParent(), below_) << "still scaling out";
    harness_->advance(0.3);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(engine::test::probeTouch(Vec2(850, 480)), before) << "nothing of the panel takes touches";
}

TEST_F(PlayerInfoPanel, AsksTheAccountServerForTheServerListWhenBuilt) {
    testing_support::HttpServerProcess http({"--game-port", "8073"});
    ASSERT_TRUE(http.ok());
    // Has to come before openPanel(), because the request goes out while the panel is built and
    // SetUp() left a closed port in the setting.
    useAccountServer(http);
    // Emptied first, so that a filled list can only be the server's answer.
    userLocalData.vServerInfo.clear();
    openPanel();
    ASSERT_TRUE(stepUntil([] { return !userLocalData.vServerInfo.empty(); }));
    EXPECT_EQ(userLocalData.vServerInfo.front().name.str(), "Local");
}
