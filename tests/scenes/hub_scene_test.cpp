// The town hub as a returning player finds it: the figures and badges from the login's data,
// the badges following their notifications and the server's pushes, the three strips moving
// together, the world-chat ticker, the rolling notice, the return from the arena and the back
// key's exit question.
#include "engine/CharMapLabel.h"
#include "engine/HostBridge.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "hub_support.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/economy/TMData.h"
#include "scenes/town/FriendLayer.h"
#include "scenes/town/MailLayer.h"
#include "ui/PopupWindow.h"
#include "ui/ScrollText.h"
#include "ui/StretchButton.h"

using namespace hubtest;
using engine::Payload;

namespace {

class HubScene : public HubTest {};

std::string worldLine(const char* sender, const char* said) {
    return dataDispatcher.GetStringData(10700) + sender + ":" + said;
}

}  // namespace

TEST_F(HubScene, BuildsWithThePlayersFiguresAndBadges) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    const UserLocalData& u = userLocalData;

    // The status bar: level, VIP, vitality, gold in ten-thousands with the unit, diamonds in full.
    MainCityTopBar* bar = hub->topBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->levelLabel()->getString(), "18");
    EXPECT_EQ(bar->vipLabel()->getString(), "V2");
    EXPECT_EQ(bar->vitLabel()->getString(), "48/60");
    EXPECT_FLOAT_EQ(bar->vitBar()->getPercentage(), 48 * 100.0f / 200);
    ASSERT_EQ(u.gold, 12500u);
    EXPECT_EQ(bar->goldLabel()->getString(), "1");
    EXPECT_NE(bar->goldLabel()->getChildByTag(MainCityTopBar::kUnitTag), nullptr);
    EXPECT_EQ(bar->diamondLabel()->getString(), "340");
    EXPECT_EQ(bar->diamondLabel()->getChildByTag(MainCityTopBar::kUnitTag), nullptr);
    tagUserLevelInfo exp;
    u.getUserLevelExp(u.experience, u.level, exp);
    ASSERT_GT(exp.levelSpan, 0);
    const int percent = std::clamp(int(double(exp.levelExp) / double(exp.levelSpan) * 100), 0, 100);
    EXPECT_EQ(bar->expLabel()->getString(), std::to_string(percent) + "%");

    // Nine buildings in the town strip, each an armature button.
    for (int tag : {7, 8, 9, 10, 11, 12, 13, 31, 32}) {
        ExtSprite* b = hub->building(tag);
        ASSERT_NE(b, nullptr) << tag;
        EXPECT_NE(b->getArmature(), nullptr) << tag;
        EXPECT_FLOAT_EQ(b->getArmature()->getSpeedScale(), 0.5f) << tag;
    }
    // Unread mail, one friend request, a finished story task, the daily tasks left.
    EXPECT_TRUE(hub->mailBadge()->isVisible());
    ASSERT_NE(hub->downBar(), nullptr);
    EXPECT_TRUE(hub->downBar()->badge()->isVisible());
    EXPECT_EQ(hub->downBar()->badgeLabel()->getString(), "1");
    EXPECT_TRUE(hub->taskMark()->isVisible());
    const tagVipData* vip = dataDispatcher.getVipData(u.vip);
    ASSERT_NE(vip, nullptr);
    EXPECT_TRUE(hub->dailyBadge()->isVisible());
    EXPECT_EQ(hub->dailyCountLabel()->getString(), std::to_string(vip->DailyTaskAmount + u.dailyTaskOwned));
    // The rolling notice runs the first notice.
    ASSERT_NE(hub->rollingNotice(), nullptr);
    EXPECT_EQ(hub->rollingNotice()->label()->getString(), u.vRollingNoticeRcvList.front().context);
    // Scheduled pumps and timers.
    EXPECT_TRUE(hub->isScheduled(&PrimaryCity::Dispatcher));
    EXPECT_TRUE(hub->isScheduled(&PrimaryCity::checkTime));
    EXPECT_TRUE(TaskLayer::isPriCityCreate);
}

TEST_F(HubScene, NewFeatureBadgesShowOnceAndATapDropsThemForGood) {
    // Features opened by an earlier level-up and not yet shown.
    auto scenario = loadtest::scenarioJson("default.json");
    userLocalData.mapOpenedFeature.clear();
    PrimaryCity* hub = nullptr;
    {
        // The login resets the player state, so the opened features are put in after it,
        // and a second hub is built from them.
        hub = enterHub(scenario);
        ASSERT_NE(hub, nullptr);
        for (unsigned id : {60u, 160u}) userLocalData.mapOpenedFeature[id] = tagOpenLevelData();
        hub = rebuildHub();
        ASSERT_NE(hub, nullptr);
    }
    EXPECT_TRUE(hub->newBadge(PrimaryCity::kShop)->isVisible());
    EXPECT_TRUE(hub->newBadge(PrimaryCity::kHospital)->isVisible());
    EXPECT_FALSE(hub->newBadge(PrimaryCity::kArena)->isVisible());
    EXPECT_TRUE(userLocalData.mapOpenedFeature.empty()) << "shown once: the ids leave the map at build";

    // A tap drops the badge even when the feature is still closed.
    userLocalData.level = openLevel(60) - 1;
    ASSERT_TRUE(tapBuilding(hub, PrimaryCity::kShop));
    EXPECT_EQ(hub->newBadge(PrimaryCity::kShop), nullptr);
    EXPECT_EQ(window(hub, PrimaryCity::kShop), nullptr);
    // A later level change with the feature open again shows only the badges still there.
    userLocalData.mapOpenedFeature[60] = tagOpenLevelData();
    userLocalData.mapOpenedFeature[190] = tagOpenLevelData();
    engine::NotificationCenter::instance().post("NOTIFICATIONLEVELCHANGED");
    EXPECT_EQ(hub->newBadge(PrimaryCity::kShop), nullptr);
    EXPECT_TRUE(hub->newBadge(PrimaryCity::kArena)->isVisible());
    EXPECT_EQ(userLocalData.mapOpenedFeature.count(190), 1u) << "a level change shows the badge and keeps the id";
}

TEST_F(HubScene, BadgesFollowTheirNotificationsAndTheServersPushes) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    auto& center = engine::NotificationCenter::instance();
    MainCityDownBar* bar = hub->downBar();

    // Mail: the mail screens say whether unread mail is left; a new mail shows the badge.
    center.post(MailLayer::NOTIFICATIONUPDATEMAILSTATE);
    EXPECT_FALSE(hub->mailBadge()->isVisible());
    ASSERT_TRUE(server_->command("push mail"));
    ASSERT_TRUE(stepUntil([&] { return hub->mailBadge()->isVisible(); }, 5));
    center.post(MailLayer::NOTIFICATIONUPDATEMAILSTATE, Payload::integer(1));
    EXPECT_TRUE(hub->mailBadge()->isVisible());

    // Friend requests: a pushed request counts; the friends window's count sets it or hides it.
    ASSERT_TRUE(server_->command("push friendRequest"));
    ASSERT_TRUE(stepUntil([&] { return bar->badgeLabel()->getString() == "2"; }, 5));
    center.post(FriendLayer::FRIENDREQUEST, Payload::integer(0));
    EXPECT_FALSE(bar->badge()->isVisible());
    center.post(FriendLayer::FRIENDREQUEST, Payload::integer(4));
    EXPECT_TRUE(bar->badge()->isVisible());
    EXPECT_EQ(bar->badgeLabel()->getString(), "4");

    // The task mark: off when no task is finished any more, on again when one is.
    EXPECT_TRUE(hub->taskMark()->isVisible());
    center.post("NOTIFICATIONTASKDIDNOTFINISHED");
    EXPECT_TRUE(hub->taskMark()->isVisible()) << "a story task is still finished";
    userLocalData.mapUserTask.clear();
    center.post("NOTIFICATIONTASKDIDNOTFINISHED");
    EXPECT_FALSE(hub->taskMark()->isVisible());
    userLocalData.mapUserTask[1001] = tagUserTask{1001, 1, 2, 2, 0};
    center.post("NOTIFICATIONTASKFINISHED", Payload::integer(1001));
    EXPECT_TRUE(hub->taskMark()->isVisible());
    center.post("noTaskFinish");
    EXPECT_FALSE(hub->taskMark()->isVisible());

    // The daily tasks left follow the task window's count and the VIP level.
    userLocalData.dailyTaskDone = 4;
    userLocalData.dailyTaskTime = 0;   // another day: only the window's own count subtracts it
    center.post("everyTaskCount");
    const tagVipData* vip = dataDispatcher.getVipData(userLocalData.vip);
    EXPECT_EQ(hub->dailyCountLabel()->getString(), std::to_string(vip->DailyTaskAmount + userLocalData.dailyTaskOwned - 4));
}

TEST_F(HubScene, TheDailyTaskBadgeCountsOnlyTodaysDoneTasksAtBuild) {
    struct Case {
        const char* what;
        int64_t stamp;       // the day the server's count belongs to
        int owned, done;
        int shown;           // added to the VIP row's amount
    };
    const int64_t now = localTime(2026, 3, 14, 10, 0);
    const Case cases[] = {
        {"counted today", localTime(2026, 3, 14, 8, 0), 1, 3, 1 - 3},
        {"counted yesterday", localTime(2026, 3, 13, 23, 0), 1, 3, 1},
        {"same day of another month", localTime(2026, 2, 14, 8, 0), 0, 2, -2},
    };
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setNow(now - userLocalData.serverTimeOffset);
        userLocalData.dailyTaskTime = c.stamp;
        userLocalData.dailyTaskOwned = c.owned;
        userLocalData.dailyTaskDone = static_cast<int16_t>(c.done);
        hub = rebuildHub();
        ASSERT_NE(hub, nullptr);
        const tagVipData* vip = dataDispatcher.getVipData(userLocalData.vip);
        EXPECT_EQ(hub->dailyCountLabel()->getString(), std::to_string(unsigned(vip->DailyTaskAmount + c.shown)));
    }
}

TEST_F(HubScene, TheStripsMoveTogetherWhenTheTownIsDragged) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    engine::ScrollView* town = hub->middleStrip();
    const float W = engine::Director::instance().getWinSize().width;
    const float span = town->getContainer()->getContentSize().width - W;
    const float frontSpan = hub->frontStrip()->getContainer()->getContentSize().width - W;
    const float backSpan = hub->backStrip()->getContainer()->getContentSize().width - W;
    ASSERT_GT(span, 0) << "the town is wider than the window";

    // A drag across the sky between the buildings, below the icons and above the notice.
    engine::test::dragBetween(Vec2(700, 790), Vec2(400, 790), 6);
    const float x = town->getContentOffset().x;
    EXPECT_LT(x, 0);
    EXPECT_NEAR(hub->frontStrip()->getContentOffset().x, x / span * frontSpan, 0.5f);
    EXPECT_NEAR(hub->backStrip()->getContentOffset().x, x / span * backSpan, 0.5f);
    EXPECT_LE(hub->backStrip()->getContentOffset().x, 0) << "the back strip follows the same way";

    // Past either end the town stops 100 units out.
    struct Case { float offset, expected; };
    for (const Case& c : {Case{400, 100}, Case{-(span + 600), -(span + 100)}}) {
        town->setContentOffset(Vec2(c.offset, 0), false);
        EXPECT_FLOAT_EQ(town->getContentOffset().x, c.expected) << c.offset;
        EXPECT_NEAR(hub->frontStrip()->getContentOffset().x, c.expected / span * frontSpan, 0.5f);
    }
}

TEST_F(HubScene, TheTickerShowsTheLastTwoWorldLines) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    auto say = [&](int16_t kind, const char* sender, const char* said) {
        tagChatReceive line;
        line.kind = kind;
        line.sender = sender;
        line.text = said;
        userLocalData.chatQueue.addChat(line);
        engine::NotificationCenter::instance().post("NOTIFICATIONPROTOCOLNEWCHAT", Payload::integer(1));
    };
    EXPECT_EQ(hub->chatLabel()->getString(), "\n");
    say(0, "Bramble", "hello");
    EXPECT_EQ(hub->chatLabel()->getString(), worldLine("Bramble", "hello") + "\n");
    say(1, "System", "Bramble obtained a rare pet");   // a system line changes nothing
    EXPECT_EQ(hub->chatLabel()->getString(), worldLine("Bramble", "hello") + "\n");
    say(0, "Clover", "hi");
    EXPECT_EQ(hub->chatLabel()->getString(), worldLine("Bramble", "hello") + "\n" + worldLine("Clover", "hi"));
    say(0, "Thistle", "anyone for the arena?");   // the third pushes the first out
    EXPECT_EQ(hub->chatLabel()->getString(), worldLine("Clover", "hi") + "\n" + worldLine("Thistle", "anyone for the arena?"));

    // A server's system line through the link changes nothing either.
    const std::string before = hub->chatLabel()->getString();
    ASSERT_TRUE(server_->command("push chat"));
    ASSERT_TRUE(stepUntil([&] { return userLocalData.chatQueue.history.size() == 5; }, 5));
    EXPECT_EQ(hub->chatLabel()->getString(), before);

    // A rebuilt hub takes the newest two world lines from the history.
    hub = rebuildHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->chatLabel()->getString(), worldLine("Clover", "hi") + "\n" + worldLine("Thistle", "anyone for the arena?"));

    // Shielding hides the ticker and shows the mark; the flag flips after the notice.
    engine::NotificationCenter::instance().post("NOTIFICATIONPROTOCOLSHIELD");
    ChatLayer::isShield = true;
    EXPECT_FALSE(hub->chatLabel()->isVisible());
    EXPECT_TRUE(hub->shieldMark()->isVisible());
    engine::NotificationCenter::instance().post("NOTIFICATIONPROTOCOLSHIELD");
    ChatLayer::isShield = false;
    EXPECT_TRUE(hub->chatLabel()->isVisible());
    EXPECT_FALSE(hub->shieldMark()->isVisible());
}

TEST_F(HubScene, TheRollingNoticeMovesOnAndLeavesWhenTheListIsEmpty) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    auto& list = userLocalData.vRollingNoticeRcvList;
    ASSERT_EQ(list.size(), 2u);
    ASSERT_NE(hub->rollingNotice(), nullptr);
    const int16_t first = list[0].noticeId, second = list[1].noticeId;
    auto& center = engine::NotificationCenter::instance();
    center.post(ScrollText::kFinishNotification, Payload::integer(first));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].noticeId, second);
    ASSERT_NE(hub->rollingNotice(), nullptr);
    EXPECT_EQ(hub->rollingNotice()->label()->getString(), list[0].context);
    center.post(ScrollText::kFinishNotification, Payload::integer(999));   // no such notice: it runs on
    EXPECT_EQ(list.size(), 1u);
    ASSERT_NE(hub->rollingNotice(), nullptr);
    center.post(ScrollText::kFinishNotification, Payload::integer(second));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(hub->rollingNotice(), nullptr);
    EXPECT_EQ(engine::test::findByType<ScrollText>(hub), nullptr);
}

TEST_F(HubScene, ReturningFromTheArenaReopensItOnce) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(engine::test::findByType<PKLayer>(hub), nullptr);
    PrimaryCity::isPVP = true;
    hub = rebuildHub();
    ASSERT_NE(hub, nullptr);
    engine::Node* arena = window(hub, PrimaryCity::kArena);
    ASSERT_NE(arena, nullptr);
    EXPECT_FALSE(PrimaryCity::isPVP);
    // As when the building opened it: its shop button opens the honour shop first.
    EXPECT_EQ(PrimaryCity::buildNode, PrimaryCity::kArena);
    animate();
    ASSERT_TRUE(engine::test::tap(static_cast<PKLayer*>(arena)->button(PKLayer::kShop)));
    animate();
    auto* shop = engine::test::findByType<TMallLayer>(arena);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->frontShop(), TMData::kHonorShop);
    rebuildHub();
    EXPECT_EQ(engine::test::findByType<PKLayer>(find<PrimaryCity>()), nullptr);
}

TEST_F(HubScene, TheBackKeyAsksThenTheHostExits) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    auto* host = dynamic_cast<engine::FakeHost*>(engine::HostBridge::instance().host());
    ASSERT_NE(host, nullptr);
    host->addMethod("exit_game");
    auto& keys = engine::Director::instance().keypadDispatcher();

    // No keeps the game running.
    keys.dispatchBack();
    animate();
    auto* popup = dynamic_cast<PopupWindow*>(hub->getChildByTag(PrimaryCity::kExitPopupTag));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLabel()->getString(), text(1015));
    ASSERT_TRUE(engine::test::tap(popup->getSecondButton()));
    animate();
    EXPECT_EQ(hub->getChildByTag(PrimaryCity::kExitPopupTag), nullptr);
    EXPECT_TRUE(host->callsOf("exit_game").empty());
    EXPECT_FALSE(engine::Director::instance().isEnded());

    // A second press takes the question back.
    keys.dispatchBack();
    animate();
    ASSERT_NE(hub->getChildByTag(PrimaryCity::kExitPopupTag), nullptr);
    keys.dispatchBack();
    EXPECT_EQ(hub->getChildByTag(PrimaryCity::kExitPopupTag), nullptr);

    // Yes asks the host to exit and ends the director.
    keys.dispatchBack();
    animate();
    popup = dynamic_cast<PopupWindow*>(hub->getChildByTag(PrimaryCity::kExitPopupTag));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(engine::test::tap(popup->getFirstButton()));
    EXPECT_EQ(host->callsOf("exit_game").size(), 1u);
    EXPECT_TRUE(engine::Director::instance().isEnded());
}

TEST_F(HubScene, ComingOnStageAsksForTheAcquiredItemNoticesOnly) {
    engine::test::NotificationRecorder rec;
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(rec.count("NOTIFICATIONSHOWACQUIREINFO"), 1u);
    EXPECT_EQ(rec.count("NOTIFICATIONSHOWGUIDE"), 0u);
    EXPECT_EQ(rec.count("NOTIFICATIONSHOWHEROLEVELUP"), 0u);
    EXPECT_NE(engine::test::findByType<NGLayer>(hub), nullptr);
}
