// The hub's two bars: the status bar's counters, bars and buttons with the vitality purchase
// through the local game server, and the ball menu with its icons and friend-request badge.
#include "engine/CharMapLabel.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "hub_support.h"
#include "scenes/town/PlayerInfo.h"
#include "scenes/economy/RechargeLayer.h"
#include "ui/BuyDialog.h"
#include "ui/StretchButton.h"

using namespace hubtest;
using engine::Payload;

namespace {

// Adds two helpers to the hub fixture: one finds a dialog's button by tag, the other counts the
// requests of one type that the local server has received.
class HubBars : public HubTest {
protected:
    StretchButton* dialogButton(BuyDialog* dialog, int tag) {
        std::vector<StretchButton*> all;
        engine::test::findAllByType(dialog, all);
        for (StretchButton* b : all)
            if (b->getButtonTag() == tag) return b;
        // No button has this tag. Callers tap the result inside an assertion.
        return nullptr;
    }
    size_t sent(int type) const { return countOf(requestTypes(*server_), type); }
};

}  // namespace

TEST_F(HubBars, CountersShowTenThousandsWithTheirUnit) {
    struct Case {
        unsigned gold, diamond;
        const char* goldText;
        bool goldUnit;
        const char* diamondText;
        bool diamondUnit;
    };
    // From 10000 on the number is divided by 10000 and cut, not rounded: 99999 shows 9 and 123456
    // shows 12. The gold value of four thousand million does not fit a signed 32-bit integer, so
    // it also checks that the figure stays unsigned.
    const Case cases[] = {
        {9999, 0, "9999", false, "0", false},
        {10000, 99999, "1", true, "9", true},
        {9999, 123456, "9999", false, "12", true},   // back below: the unit goes
        {4'000'000'000u, 10, "400000", true, "10", false},
    };
    // One hub serves all the rows, so a unit added for one row must be removed again when a later
    // amount falls below 10000.
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    MainCityTopBar* bar = hub->topBar();
    auto& center = engine::NotificationCenter::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goldText);
        // The figures are written before the posts, because the bar reads userLocalData when the
        // notification arrives.
        userLocalData.gold = c.gold;
        userLocalData.diamond = c.diamond;
        center.post("NOTIFICATIONGOLDCHANGED");
        center.post("NOTIFICATIONDIAMONDCHANGED");
        EXPECT_EQ(bar->goldLabel()->getString(), c.goldText);
        EXPECT_EQ(bar->diamondLabel()->getString(), c.diamondText);
        // The unit is a tagged child of the number's label; a null result means that no unit is
        // shown.
        engine::Node* goldUnit = bar->goldLabel()->getChildByTag(MainCityTopBar::kUnitTag);
        engine::Node* diamondUnit = bar->diamondLabel()->getChildByTag(MainCityTopBar::kUnitTag);
        EXPECT_EQ(goldUnit != nullptr, c.goldUnit);
        EXPECT_EQ(diamondUnit != nullptr, c.diamondUnit);
        if (goldUnit) {
            // The unit starts where the number ends, so it has to be placed anew whenever the text
            // changes its width. The diamond unit sits at 0.85 of that width instead.
            EXPECT_FLOAT_EQ(goldUnit->getPositionX(), bar->goldLabel()->getContentSize().width);
        }
        if (diamondUnit) {
            EXPECT_FLOAT_EQ(diamondUnit->getPositionX(), bar->diamondLabel()->getContentSize().width * 0.85f);
        }
    }
}

TEST_F(HubBars, BarsFollowTheFigures) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    MainCityTopBar* bar = hub->topBar();
    struct Case {
        float percent;
        const char* label;
    };
    // The label cuts the fraction while the bar keeps it: 57.9 gives "57%" and a bar at 57.9.
    // Above 100 both stop at 100.
    for (const Case& c : {Case{0, "0%"}, Case{57.9f, "57%"}, Case{100, "100%"}, Case{180, "100%"}}) {
        bar->SetExpPercentage(c.percent);
        EXPECT_EQ(bar->expLabel()->getString(), c.label) << c.percent;
        EXPECT_FLOAT_EQ(bar->expBar()->getPercentage(), std::min(c.percent, 100.0f)) << "the timer keeps its range";
    }
    // Vitality: the bar at vitality x 100 / 200 (at most 100), the label against the maximum.
    auto& center = engine::NotificationCenter::instance();
    for (int vitality : {0, 120, 260}) {
        userLocalData.vitality = vitality;
        center.post("NOTIFICATIONVITALITYCHANGED");
        EXPECT_FLOAT_EQ(bar->vitBar()->getPercentage(), std::min(100.0f, vitality * 100.0f / 200)) << vitality;
        // Bar and label use different scales: at 120 the bar stands at 120 x 100 / 200 = 60
        // percent while the label reads "120/60". At 260 the bar stops at 100 but the label still
        // gives the real figure.
        EXPECT_EQ(bar->vitLabel()->getString(), std::to_string(vitality) + "/60");
    }
    userLocalData.level = 19;
    userLocalData.vip = 3;
    center.post("NOTIFICATIONLEVELCHANGED");
    center.post("NOTIFICATIONVIPCHANGED");
    EXPECT_EQ(bar->levelLabel()->getString(), "19");
    EXPECT_EQ(bar->vipLabel()->getString(), "V3");
    EXPECT_NE(engine::test::findByType<UpGradeLayer>(hub), nullptr) << "a level change raises the level-up popup";
}

// Follows a purchase from the button to the toast: the dialog's confirm sends request 20466, the
// scripted server answers with 20467, and its status picks the text. Cancelling must send nothing
// at all.
TEST_F(HubBars, VitalityIsBoughtThroughTheDialogAndTheReplyIsToasted) {
    struct Case {
        int16_t status;
        bool confirm;
    };
    const Case cases[] = {{0, true}, {2, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << (c.confirm ? " confirmed" : " cancelled"));
        auto scenario = loadtest::scenarioJson("default.json");
        // Replaces the default answer to this request, so that each case decides the status the
        // client receives.
        scenario["replies"]["20466"] = nlohmann::json::array({{{"type", 20467}, {"fields", {{"status", c.status}}}}});
        PrimaryCity* hub = enterHub(scenario);
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(engine::test::tap(hub->topBar()->button(MainCityTopBar::kBuyVitality)));
        auto* dialog = engine::test::findByType<BuyDialog>(hub);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getZOrder(), MainCityTopBar::kBuyDialogZ);
        animate();
        ASSERT_TRUE(engine::test::tap(dialogButton(dialog, c.confirm ? BuyDialog::kOkButton : BuyDialog::kCancelButton)));
        EXPECT_EQ(engine::test::findByType<BuyDialog>(hub), nullptr);
        if (!c.confirm) {
            // Time for a request sent by mistake to reach the server; counting straight after the
            // tap could miss it.
            harness_.advance(0.5);
            EXPECT_EQ(sent(20466), 0u);
            EXPECT_EQ(toastOn(hub), "");
        } else {
            // The reply comes back through the server, so the toast takes some frames. The wait is
            // bounded, and a lost reply fails the test instead of hanging it.
            ASSERT_TRUE(stepUntil([&] { return toastOn(hub) != ""; }, 5));
            EXPECT_EQ(sent(20466), 1u);
            // The text number is 1010 plus the status: 1010 for status 0 and 1012 for status 2.
            EXPECT_EQ(toastOn(hub), text(1010 + c.status));
        }
        // Each case needs its own session: the next one brings another scenario and again expects
        // exactly one request.
        endSession(server_);
    }
}

TEST_F(HubBars, PortraitAndRechargeOpenTheirWindowsOverTheHub) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    struct Case {
        int tag;
        const char* opens;
    };
    for (const Case& c : {Case{MainCityTopBar::kPortrait, "PlayerInfo"}, Case{MainCityTopBar::kRecharge, "RechargeLayer"}}) {
        SCOPED_TRACE(c.opens);
        SpriteButton* button = hub->topBar()->button(c.tag);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(engine::test::tap(button));
        engine::Node* w = engine::test::findByTypeName(hub, c.opens);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getParent(), hub);
        EXPECT_EQ(w->getZOrder(), MainCityTopBar::kWindowZ);
        animate();
        // Each window closes in its own way, so the concrete type decides which control is tapped.
        if (auto* info = dynamic_cast<PlayerInfo*>(w)) ASSERT_TRUE(engine::test::tap(info->button(PlayerInfo::kClose)));
        else if (auto* recharge = dynamic_cast<RechargeLayer*>(w)) engine::test::tap(recharge->closeButton());
        else engine::test::tapAt(Vec2(5, 5));   // a stand-in: outside the frame
        animate();
        // The window must be gone before the next pass, or it would lie over the bar's button that
        // is tapped then.
        EXPECT_EQ(engine::test::findByTypeName(hub, c.opens), nullptr);
    }
}

TEST_F(HubBars, TheMenuIconsOpenTheirWindows) {
    struct Case {
        int tag;
        const char* opens;
    };
    const Case cases[] = {
        {MainCityDownBar::kPetInfo, "PetInfoLayer"}, {MainCityDownBar::kKnapsack, "KnapsackLayer"},
        {MainCityDownBar::kFormation, "FormationLayer"}, {MainCityDownBar::kFriends, "FriendLayer"},
        {MainCityDownBar::kAtlas, "PetMapLayer"},
    };
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    MainCityDownBar* bar = hub->downBar();
    // The icons belong to the menu that the ball opens, so it is opened first and given time to
    // finish moving.
    ASSERT_TRUE(engine::test::tap(bar->ballItem()));
    harness_.advance(0.5);
    ASSERT_TRUE(MainCityDownBar::ballIsOpen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        ASSERT_NE(bar->icon(c.tag), nullptr);
        ASSERT_TRUE(engine::test::tap(bar->icon(c.tag)));
        engine::Node* w = window(hub, c.tag);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->typeName(), c.opens);
        // buildNode remembers the last screen opened from the hub, using the icon's tag as its
        // value.
        EXPECT_EQ(PrimaryCity::buildNode, c.tag);
        animate();
        // Closes the window with the back key, which works for all five without knowing their
        // close buttons.
        engine::Director::instance().keypadDispatcher().dispatchBack();
        animate();
        EXPECT_EQ(window(hub, c.tag), nullptr);
    }
    // The friends below their open level: a toast, no window, the last screen kept.
    PrimaryCity::buildNode = 4;
    // One level short of the requirement, with buildNode just set to 4: a refused tap has to leave
    // that value alone, since no screen was opened.
    userLocalData.level = openLevel(MainCityDownBar::kFriendFeature) - 1;
    ASSERT_TRUE(engine::test::tap(bar->icon(MainCityDownBar::kFriends)));
    EXPECT_EQ(window(hub, MainCityDownBar::kFriends), nullptr);
    EXPECT_EQ(PrimaryCity::buildNode, 4);
    EXPECT_EQ(toastOn(hub), FormatText(text(15030), openLevel(MainCityDownBar::kFriendFeature)));
}

// Opening and closing move the ball, the icon strip and the chat line together. Positions are
// checked after the moves have run, while the state flag and the notification are checked right
// after the tap.
TEST_F(HubBars, TheBallOpensAndClosesTheMenuAndTheChatLineMakesRoom) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    MainCityDownBar* bar = hub->downBar();
    const float W = bar->getContentSize().width;
    engine::test::NotificationRecorder rec;
    // The later positions assume a closed start. The ball then travels 740 units, from W - 300 to
    // W - 1040.
    ASSERT_EQ(bar->ballItem()->getPositionX(), W - 300);
    EXPECT_FLOAT_EQ(hub->chatStrip()->getPositionY(), -94);

    ASSERT_TRUE(engine::test::tap(bar->ballItem()));
    EXPECT_TRUE(MainCityDownBar::ballIsOpen);
    // Posted as soon as the ball is tapped, before the movement ends, so listeners can start their
    // own moves along with it.
    EXPECT_EQ(rec.count("NOTIFICATIONMAINMENUOPEN"), 1u);
    EXPECT_FALSE(bar->ballMenu()->isEnabled()) << "no second tap while it moves";
    harness_.advance(0.5);
    EXPECT_TRUE(bar->ballMenu()->isEnabled());
    EXPECT_FLOAT_EQ(bar->ballItem()->getPositionX(), W - 1040);
    EXPECT_FLOAT_EQ(bar->strip()->getPositionX(), W + MainCityDownBar::kStripOpenX);
    // The line moves by 112: from 56 down to -56 while the menu is open, and back up to 56 when it
    // closes.
    EXPECT_FLOAT_EQ(hub->chatLabel()->getPositionY(), 56 - 112);
    EXPECT_FALSE(hub->chatLabel()->isVisible()) << "the line is put away below the window";
    EXPECT_FLOAT_EQ(hub->chatStrip()->getPositionY(), 0);

    ASSERT_TRUE(engine::test::tap(bar->ballItem()));
    EXPECT_FALSE(MainCityDownBar::ballIsOpen);
    EXPECT_EQ(rec.count("NOTIFICATIONMAINMENUCLOSE"), 1u);
    harness_.advance(1.0);
    EXPECT_FLOAT_EQ(bar->ballItem()->getPositionX(), W - 300);
    EXPECT_FLOAT_EQ(bar->strip()->getPositionX(), W + MainCityDownBar::kStripClosedX);
    EXPECT_FLOAT_EQ(hub->chatLabel()->getPositionY(), -56 + 112);
    EXPECT_TRUE(hub->chatLabel()->isVisible()) << "and back with the menu closed";
    EXPECT_FLOAT_EQ(hub->chatStrip()->getPositionY(), -94);

    // Closing a closed menu does nothing; closing an open one runs the ball.
    bar->CloseBall();
    // Still the one close from the tap above, so listeners hear nothing when there was nothing to
    // close.
    EXPECT_EQ(rec.count("NOTIFICATIONMAINMENUCLOSE"), 1u);
    ASSERT_TRUE(engine::test::tap(bar->ballItem()));
    harness_.advance(0.1);   // half way: the next one stops these moves
    // Called directly, so it takes effect although the ball's menu does not accept taps while it
    // moves.
    bar->CloseBall();
    EXPECT_EQ(rec.count("NOTIFICATIONMAINMENUCLOSE"), 2u);
    harness_.advance(1.0);
    // The same resting places as after an undisturbed close. An opening broken off part of the way
    // must not leave the ball or the strip shifted.
    EXPECT_FLOAT_EQ(bar->ballItem()->getPositionX(), W - 300);
    EXPECT_FLOAT_EQ(bar->strip()->getPositionX(), W + MainCityDownBar::kStripClosedX);
    // And open again at once, before the closing animation has run: it ends open.
    ASSERT_TRUE(engine::test::tap(bar->ballItem()));
    harness_.advance(0.05);
    bar->toSpriteBallContract();
    // Contract and expand follow each other within one frame. The later call has to win, so the
    // close must not finish afterwards and pull the strip back.
    bar->toSpriteBallExpand(true);
    harness_.advance(1.0);
    EXPECT_FLOAT_EQ(bar->strip()->getPositionX(), W + MainCityDownBar::kStripOpenX);
}

// The badge depends on the player's level and not on the count: from the open level on it is shown
// even with no requests and reads "0", while one level below it stays hidden even with three.
TEST_F(HubBars, TheFriendBadgeWaitsForTheFriendsFeature) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    MainCityDownBar* bar = hub->downBar();
    struct Case {
        int level, count;
        bool shown;
    };
    const int open = openLevel(MainCityDownBar::kFriendFeature);
    for (const Case& c : {Case{open - 1, 3, false}, Case{open, 3, true}, Case{open, 0, true}}) {
        // Set before setNumber, which decides from the current level whether the badge is shown.
        userLocalData.level = c.level;
        bar->setNumber(c.count);
        EXPECT_EQ(bar->badge()->isVisible(), c.shown) << c.level << " " << c.count;
        if (c.shown) {
            EXPECT_EQ(bar->badgeLabel()->getString(), std::to_string(c.count));
        }
    }
}
