// The hub's buttons: each building and icon opens its screen, or tells the level that opens
// it; the row of reward and activity buttons, where it stands and when each button glows;
// the finished-task popup's conditions.
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "hub_support.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/economy/ExcellentActivity.h"
#include "scenes/economy/NewServerFundLayer.h"
#include "scenes/town/FunctionalGuide.h"
#include "ui/ItemLayer.h"

using namespace hubtest;
using engine::Payload;

namespace {

class HubButtons : public HubTest {
protected:
    // The next login's player state shows every button of the row.
    static nlohmann::json everyButtonScenario() {
        auto s = loadtest::scenarioJson("default.json");
        s["player"]["fund1"] = 0;
        s["player"]["fund2"] = 0;
        s["player"]["firstRecharge"] = 0;
        s["player"]["nextDayTaken"] = 3;
        s["player"]["onlineStage"] = 0;
        s["player"]["serverOpenTime"] = "now";
        return s;
    }
    static void switchOn(nlohmann::json& scenario, std::initializer_list<int> ids) {
        auto& frames = scenario["replies"]["20920"];
        for (int id : ids) frames.push_back({{"type", 20922}, {"fields", {{"activityId", id}}}});
        frames[0]["fields"]["count"] = static_cast<int>(frames.size()) - 1;
    }
};

}  // namespace

TEST_F(HubButtons, BuildingsOpenTheirScreenOrTellTheOpenLevel) {
    struct Case {
        int tag;
        int feature;          // 0: always open
        const char* opens;    // type of the window, null for none
    };
    const Case cases[] = {
        {PrimaryCity::kHospital, 160, "PetHouseLayer"},
        {PrimaryCity::kMail, 0, "MailLayer"},
        {PrimaryCity::kShop, 60, "TMallLayer"},
        {PrimaryCity::kArena, 190, "PKLayer"},
        {PrimaryCity::kBoard, 0, "RankLayer"},
        {PrimaryCity::kSmithy, 150, "StrengthenEquipmentLayer"},
        {PrimaryCity::kSummon, 0, "PetCallLayer"},
    };
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        // One level below the open level: the toast names the level, nothing opens.
        if (c.feature) {
            PrimaryCity::buildNode = PrimaryCity::kInitialBuildNode;
            userLocalData.level = openLevel(c.feature) - 1;
            ASSERT_TRUE(tapBuilding(hub, c.tag));
            EXPECT_EQ(window(hub, c.tag), nullptr);
            EXPECT_EQ(toastOn(hub), FormatText(text(15030), openLevel(c.feature)));
            EXPECT_EQ(PrimaryCity::buildNode, PrimaryCity::kInitialBuildNode);
            userLocalData.level = openLevel(c.feature);
        }
        // At the open level (or always): the window, tagged by the building, at z 10000.
        ASSERT_TRUE(tapBuilding(hub, c.tag));
        engine::Node* w = window(hub, c.tag);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->typeName(), c.opens);
        EXPECT_EQ(PrimaryCity::buildNode, c.tag);
        animate();
        ASSERT_TRUE(settle()) << "the shop's offers come in";
        if (StretchButton* close = closeButtonOf(w)) ASSERT_TRUE(engine::test::tap(close));
        else engine::Director::instance().keypadDispatcher().dispatchBack();   // a built window that takes the key
        animate();
        EXPECT_EQ(window(hub, c.tag), nullptr);
    }
}

// The loading scene releases the hub's list as it leaves; the icon sheets of the table load
// stay, so the smithy's icons have their pictures.
TEST_F(HubButtons, TheIconSheetsOutliveTheLoadingScene) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    auto& frames = engine::SpriteFrameCache::instance();
    for (const char* frame : {"itemIcon10frameProp1.png", "petIcon10frameProp1.png"})
        EXPECT_NE(frames.spriteFrameByName(frame), nullptr) << frame;
    ASSERT_TRUE(tapBuilding(hub, PrimaryCity::kSmithy));
    engine::Node* smithy = window(hub, PrimaryCity::kSmithy);
    ASSERT_NE(smithy, nullptr);
    std::vector<ItemLayer*> icons;
    engine::test::findAllByType(smithy, icons);
    ASSERT_FALSE(icons.empty());
    for (ItemLayer* icon : icons) {
        ASSERT_NE(icon->border(), nullptr);
        EXPECT_NE(icon->border()->getTexture(), nullptr) << engine::test::dumpTree(icon);
    }
}

TEST_F(HubButtons, TheTowerOnlyTellsAndTheWayLeadsToTheChapterMap) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(tapBuilding(hub, PrimaryCity::kTower));
    EXPECT_EQ(toastOn(hub), text(17012));
    EXPECT_EQ(PrimaryCity::buildNode, PrimaryCity::kTower);
    for (engine::Node* child : hub->getChildren()) EXPECT_NE(child->getZOrder(), PrimaryCity::kWindowZ) << "no window opens";

    ASSERT_TRUE(tapBuilding(hub, PrimaryCity::kWay));
    EXPECT_EQ(PrimaryCity::buildNode, PrimaryCity::kWay);
    EXPECT_TRUE(TextureManager2::SharedTextureManager()->hasLoadKey("LevelScene"));
    ASSERT_TRUE(stepUntil([&] { return showing<LevelScene>() && !showing<PrimaryCity>(); }, 5));
}

TEST_F(HubButtons, TheGuidedBuildingsMoveTheFunctionalGuideOn) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    userLocalData.level = openLevel(190);   // the arena's guide runs once the arena has opened
    hub->setPricityGuidePosition(190);
    ASSERT_TRUE(FunctionalGuide::InstanceExist());
    EXPECT_EQ(FunctionalGuide::getInstance()->feature(), 190);
    EXPECT_TRUE(hub->guideStarted());
    ASSERT_EQ(PrimaryCity::mapBuildPosition.count(190), 1u);
    const int before = FunctionalGuide::getInstance()->order();
    // The guide's hole is over the arena: the mail beside it (the town left as the guide put
    // it) takes no tap and moves nothing.
    ASSERT_TRUE(hub->building(PrimaryCity::kMail) && hub->building(PrimaryCity::kMail)->getArmature());
    ASSERT_TRUE(engine::test::tap(hub->building(PrimaryCity::kMail)->getArmature()));
    harness_.advance(0.2);
    EXPECT_EQ(window(hub, PrimaryCity::kMail), nullptr);
    ASSERT_TRUE(FunctionalGuide::InstanceExist());
    EXPECT_EQ(FunctionalGuide::getInstance()->order(), before);
    ASSERT_TRUE(tapBuilding(hub, PrimaryCity::kArena));
    harness_.advance(0.2);
    EXPECT_NE(window(hub, PrimaryCity::kArena), nullptr);
    ASSERT_TRUE(FunctionalGuide::InstanceExist());
    EXPECT_EQ(FunctionalGuide::getInstance()->order(), before + 1);
}

TEST_F(HubButtons, TheGuidePlacementScrollsToTheBuilding) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    const float W = engine::Director::instance().getWinSize().width;   // one unit a pixel here
    struct Case {
        int feature;
        Vec2 building;
    };
    const Case cases[] = {{151, Vec2(283, 434)}, {161, Vec2(1360, 326)}, {190, Vec2(1822, 217)}, {80, Vec2(828, 182)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        PrimaryCity::mapBuildPosition.clear();
        hub->middleStrip()->setContentOffset(Vec2(-50, 0), false);
        hub->setPricityGuidePosition(c.feature);
        ASSERT_EQ(PrimaryCity::mapBuildPosition.count(c.feature), 1u);
        const engine::Size point = PrimaryCity::mapBuildPosition[c.feature];
        if (c.building.x > W / 2) {
            EXPECT_FLOAT_EQ(hub->middleStrip()->getContentOffset().x, -(c.building.x - W / 2));
            EXPECT_FLOAT_EQ(point.width, W / 2);
        } else {
            EXPECT_FLOAT_EQ(point.width, c.building.x);
            EXPECT_FLOAT_EQ(hub->middleStrip()->getContentOffset().x, 0) << "the town at its start, as the point was taken";
        }
        EXPECT_FLOAT_EQ(point.height, c.building.y);
        EXPECT_EQ(UpGradeLayer::m_tagBuild, 0);
    }
    // An existing entry stays.
    PrimaryCity::mapBuildPosition[190] = engine::Size(1, 2);
    hub->setPricityGuidePosition(190);
    EXPECT_FLOAT_EQ(PrimaryCity::mapBuildPosition[190].width, 1);
}

TEST_F(HubButtons, IconsOpenTheirScreens) {
    struct Case {
        int tag;
        const char* opens;
        bool setsBuildNode;
    };
    const Case cases[] = {
        {PrimaryCity::kTask, "TaskLayer", true},
        {PrimaryCity::kActivity, "ExcellentActivity", true},
        {PrimaryCity::kOnlineReward, "OnlineRewardsLayer", true},
        {PrimaryCity::kFirstRecharge, "FirstRewardLayer", false},
        {PrimaryCity::kDailyRewards, "DailyRewardsLayer", true},
        {PrimaryCity::kFund, "NewServerFundLayer", true},
        {PrimaryCity::kRecharge, "RechargeLayer", true},
        {PrimaryCity::kChat, "ChatLayer", false},
    };
    PrimaryCity* hub = enterHub(everyButtonScenario());
    ASSERT_NE(hub, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        SpriteButton* button = c.tag == PrimaryCity::kTask       ? hub->taskButton()
                               : c.tag == PrimaryCity::kChat     ? hub->chatButton()
                               : c.tag == PrimaryCity::kRecharge ? hub->rechargeButton()
                                                                 : hub->iconButton(c.tag);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        PrimaryCity::buildNode = PrimaryCity::kInitialBuildNode;
        ASSERT_TRUE(engine::test::tap(button));
        engine::Node* w = window(hub, c.tag);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->typeName(), c.opens);
        EXPECT_EQ(PrimaryCity::buildNode, c.setsBuildNode ? c.tag : PrimaryCity::kInitialBuildNode);
        animate();
        // Each window takes the back key, except the task window: there the key is the hub's,
        // which asks whether to leave the game, so its close button closes it.
        if (dynamic_cast<TaskLayer*>(w)) ASSERT_TRUE(engine::test::tap(closeButtonOf(w)));
        else engine::Director::instance().keypadDispatcher().dispatchBack();
        animate();
        EXPECT_EQ(window(hub, c.tag), nullptr);
        settle();   // the answers to what the window asked for release the hub's touches
    }
    EXPECT_FALSE(hub->taskMark()->isVisible()) << "the task button hides the mark";
    // The chat below its open level tells the level instead.
    userLocalData.level = openLevel(10) - 1;
    ASSERT_TRUE(engine::test::tap(hub->chatButton()));
    EXPECT_EQ(window(hub, PrimaryCity::kChat), nullptr);
    EXPECT_EQ(toastOn(hub), FormatText(text(15030), openLevel(10)));
}

TEST_F(HubButtons, TheRowStandsFromTheTopRightAndClosesItsGaps) {
    PrimaryCity* hub = enterHub(everyButtonScenario());
    ASSERT_NE(hub, nullptr);
    const engine::Size win = engine::Director::instance().getWinSize();
    // Order: activity, fund, daily rewards, first recharge, online reward.
    const int order[] = {PrimaryCity::kActivity, PrimaryCity::kFund, PrimaryCity::kDailyRewards,
                         PrimaryCity::kFirstRecharge, PrimaryCity::kOnlineReward};
    auto expectRow = [&](std::vector<int> shown) {
        for (int tag : order) {
            SpriteButton* b = hub->iconButton(tag);
            ASSERT_NE(b, nullptr);
            auto at = std::find(shown.begin(), shown.end(), tag);
            EXPECT_EQ(b->isVisible(), at != shown.end()) << tag;
            if (at == shown.end()) continue;
            const float n = static_cast<float>(at - shown.begin());
            EXPECT_FLOAT_EQ(b->getPositionX(), win.width - 169 * n - 94.5f) << tag;
            EXPECT_FLOAT_EQ(b->getPositionY(), win.height - 80) << tag;
        }
    };
    expectRow({order[0], order[1], order[2], order[3], order[4]});
    // The first recharge's reward taken: the online reward moves up into its place.
    userLocalData.firstPayState = 2;
    engine::NotificationCenter::instance().post(PrimaryCity::ACTIVITYOVER);
    expectRow({order[0], order[1], order[2], order[4]});
    // Below the activity's open level the row starts with the fund.
    userLocalData.level = openLevel(20) - 1;
    engine::NotificationCenter::instance().post(PrimaryCity::ACTIVITYOVER);
    expectRow({order[1], order[2], order[4]});
}

TEST_F(HubButtons, TheOnlineRewardCountsDownThenGlows) {
    auto scenario = everyButtonScenario();
    switchOn(scenario, {10});
    const int64_t start = localTime(2026, 3, 14, 9, 0, 0);
    scenario["player"]["onlineTime"] = start;
    // The server's clock and the device's agree, 20 s into stage 1's minute.
    scenario["replies"]["20101"][0]["fields"]["serverTime"] = start + 20;
    setNow(start + 20);
    PrimaryCity* hub = enterHub(scenario);
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(userLocalData.serverTimeOffset, 0);
    ASSERT_NE(hub->countdownLabel(), nullptr);
    ASSERT_NE(hub->glow(PrimaryCity::kGlowOnline), nullptr);
    EXPECT_EQ(hub->countdownLabel()->getString(), "0:40");
    EXPECT_FALSE(hub->glow(PrimaryCity::kGlowOnline)->isVisible());
    EXPECT_TRUE(hub->isScheduled(&PrimaryCity::second));

    // The first 0.3 s tick at which the minute has passed turns it green.
    setNow(start + 60 - userLocalData.serverTimeOffset);
    harness_.advance(0.31);
    EXPECT_EQ(hub->countdownLabel()->getString(), text(1009));
    EXPECT_EQ(hub->countdownLabel()->getColor(), engine::Color3B(0, 255, 0));
    EXPECT_TRUE(hub->glow(PrimaryCity::kGlowOnline)->isVisible());
    EXPECT_FALSE(hub->isScheduled(&PrimaryCity::second));

    // Claimed, with another stage to come: white again and counting.
    userLocalData.onlineRewardStage = 1;
    userLocalData.onlineRewardTime = start + 60;
    engine::NotificationCenter::instance().post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(0));
    EXPECT_FALSE(hub->glow(PrimaryCity::kGlowOnline)->isVisible());
    EXPECT_EQ(hub->countdownLabel()->getString(), "5:00");
    EXPECT_EQ(hub->countdownLabel()->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_TRUE(hub->isScheduled(&PrimaryCity::second));
}

TEST_F(HubButtons, GlowsStopAndStartOnTheHubsNotifications) {
    auto scenario = everyButtonScenario();
    switchOn(scenario, {10, 11});
    PrimaryCity* hub = enterHub(scenario);
    ASSERT_NE(hub, nullptr);
    auto& center = engine::NotificationCenter::instance();
    // First recharge not made: it glows; the reward window's close puts it out, a payment lights it.
    engine::Sprite* first = hub->glow(PrimaryCity::kGlowFirstRecharge);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    center.post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(2));
    EXPECT_FALSE(first->isVisible());
    center.post(PrimaryCity::OPENPRIMARYCITYEFFECT);
    EXPECT_TRUE(first->isVisible());
    // The funds glow while they can be bought; code 4 stops it.
    ASSERT_NE(hub->glow(PrimaryCity::kGlowFund), nullptr);
    EXPECT_EQ(hub->glow(PrimaryCity::kGlowFund)->isVisible(), NewServerFundLayer::CanBuy());
    center.post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(4));
    EXPECT_FALSE(hub->glow(PrimaryCity::kGlowFund)->isVisible());
    // 100: the online reward has no stage left.
    hub->playEffect(hub->glow(PrimaryCity::kGlowOnline));
    center.post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(100));
    EXPECT_FALSE(hub->glow(PrimaryCity::kGlowOnline)->isVisible());
    // Codes for holders never made are ignored.
    center.post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(5));
    center.post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(-1));
}

TEST_F(HubButtons, TheActivityButtonGlowsInTheFeedingHours) {
    struct Case {
        const char* what;
        int hour, minute;
        bool fedInWindow;
        bool glowBefore, glowAfter;
    };
    const Case cases[] = {
        {"noon, not fed", 12, 2, false, false, true},
        {"noon, fed already", 12, 2, true, false, false},
        {"noon past the five minutes", 12, 5, false, false, false},
        {"seven in the evening", 19, 0, false, false, true},
        {"two o'clock, nothing to take", 14, 3, false, true, false},
        {"nine in the evening", 21, 4, false, true, false},
        {"three o'clock", 15, 0, false, true, true},
    };
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    engine::Sprite* holder = hub->glow(PrimaryCity::kGlowActivity);
    ASSERT_NE(holder, nullptr);
    tagActivityPetFood noon, evening;
    noon.startTime = "12:00:00";
    noon.endTime = "14:00:00";
    evening.startTime = "19:00:00";
    evening.endTime = "21:00:00";
    // Only the feeding counts here: no reward tier of the default player is left to claim.
    userLocalData.mapActivityAccumulate.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        userLocalData.vActivityPetFood = {noon, evening};
        const int64_t now = localTime(2026, 3, 14, c.hour, c.minute);
        setNow(now - userLocalData.serverTimeOffset);
        userLocalData.petFeedTime = c.fedInWindow ? now - 30 : 0;
        if (c.glowBefore) hub->playEffect(holder);
        else holder->setVisible(false);
        hub->checkTime(0);
        EXPECT_EQ(holder->isVisible(), c.glowAfter);
    }
    // Diamonds changing light it whenever something can be taken.
    holder->setVisible(false);
    setNow(localTime(2026, 3, 14, 12, 30) - userLocalData.serverTimeOffset);
    userLocalData.petFeedTime = 0;
    engine::NotificationCenter::instance().post("NOTIFICATIONDIAMONDCHANGED");
    EXPECT_TRUE(holder->isVisible());
}

TEST_F(HubButtons, TheDailyRewardsGlowForTodayOrAChestDue) {
    struct Case {
        const char* what;
        uint8_t today, todayState, signedDays, chestTaken;
        bool glows;
    };
    // The scenario's chests open at 2, 5 and 7 signed days.
    const Case cases[] = {
        {"not signed today", 3, 0, 2, 0, true},
        {"signed, the chest of two days waits", 3, 1, 2, 0, true},
        {"signed, that chest taken", 3, 1, 2, 1, false},
        {"signed, no chest at this count", 3, 1, 3, 0, false},
        {"no day yet", 0, 0, 2, 0, false},
    };
    PrimaryCity* hub = enterHub(everyButtonScenario());
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(userLocalData.vDailyContinuousReward.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserLocalData& u = userLocalData;
        u.signInToday = c.today;
        if (c.today) u.signInState[c.today - 1] = c.todayState;
        u.signInCount = c.signedDays;
        u.continuousTaken[0] = c.chestTaken;
        if (engine::Sprite* g = hub->glow(PrimaryCity::kGlowDaily)) g->setVisible(false);
        hub->toUpdateDailyRewardBtnEffect();
        engine::Sprite* glow = hub->glow(PrimaryCity::kGlowDaily);
        EXPECT_EQ(glow && glow->isVisible(), c.glows);
    }
}

TEST_F(HubButtons, AFinishedStoryTaskOpensItsPopupOnlyWhenNothingElseWaits) {
    struct Case {
        const char* what;
        bool popupOpen, guideRunning, featurePending, guideStartedHere;
        bool opens;
    };
    const Case cases[] = {
        {"nothing in the way", false, false, false, false, true},
        {"a task popup is open", true, false, false, false, false},
        {"the newbie guide runs", false, true, false, false, false},
        {"a feature announcement is pending", false, false, true, false, false},
        {"a functional guide was started here", false, false, false, true, false},
    };
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    // Task 1 of the table is a story task.
    ASSERT_NE(dataDispatcher.GetTaskData(1), nullptr);
    ASSERT_EQ(dataDispatcher.GetTaskData(1)->TaskType, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hub = rebuildHub();
        ASSERT_NE(hub, nullptr);
        if (c.guideStartedHere) hub->setPricityGuidePosition(80);
        userLocalData.mapUserTask[1] = tagUserTask{1, 1, 1, 1, 0};
        TaskLayer::isPoping = c.popupOpen;
        userLocalData.guideNode = c.guideRunning ? 3 : 10;
        UpGradeLayer::m_tagBuild = c.featurePending ? 161 : 0;
        engine::NotificationCenter::instance().post("NOTIFICATIONTASKFINISHED", Payload::integer(1));
        TaskLayer* popup = engine::test::findByType<TaskLayer>(hub);
        EXPECT_EQ(popup != nullptr, c.opens);
        if (popup) {
            EXPECT_EQ(popup->taskId(), 1u);
        }
        EXPECT_TRUE(hub->taskMark()->isVisible());
        userLocalData.mapUserTask.erase(1);
        UpGradeLayer::m_tagBuild = 0;
        userLocalData.guideNode = 10;
        TaskLayer::isPoping = false;
    }
}
