// Task, shop, upgrade and gift requests on the wire, against the local game server; then
// a session through its scenario.
#include <gtest/gtest.h>

#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "net/ResultObjects.h"
#include "msg_friend_task_support.h"

using socialtest::Msg;
using socialtest::Posts;
using socialtest::RequestCase;

namespace {

class TaskRequests : public socialtest::ServerFixture {};

// Pairs each call with the frame it must produce: a two-byte type, then the arguments packed
// without padding. BuyItem(5, 2) gives 2 + 4 + 4 = 10 bytes, while exchangeItem sends its second
// argument in 16 bits and so takes 8. buyGiftPack takes only the pack id and sends a fixed 1 after
// it.
std::vector<RequestCase> requestCases() {
    return {
        {"GetTaskInfo", [](NetDispatcher& n) { return n.GetTaskInfo(); }, Msg(20340, 2)},
        {"CommitTask", [](NetDispatcher& n) { return n.CommitTask(1001u); }, Msg(20346, 6).i32(2, 1001)},
        {"getDailyUserTask", [](NetDispatcher& n) { return n.getDailyUserTask(); }, Msg(20349, 2)},
        {"BuyItem", [](NetDispatcher& n) { return n.BuyItem(5, 2); }, Msg(20360, 10).i32(2, 5).i32(6, 2)},
        {"GetShopItemData", [](NetDispatcher& n) { return n.GetShopItemData(); }, Msg(20362, 2)},
        {"GetRefurbishShopItemData", [](NetDispatcher& n) { return n.GetRefurbishShopItemData(2); },
         Msg(20363, 4).i16(2, 2)},
        {"SynthesisItem", [](NetDispatcher& n) { return n.SynthesisItem(10102, 3); },
         Msg(20380, 10).i32(2, 10102).i32(6, 3)},
        {"LevelStar", [](NetDispatcher& n) { return n.LevelStar(1001); }, Msg(20400, 6).i32(2, 1001)},
        {"exchangeItem", [](NetDispatcher& n) { return n.exchangeItem(1, 2); }, Msg(20420, 8).i32(2, 1).i16(6, 2)},
        {"setGuideStep", [](NetDispatcher& n) { return n.setGuideStep(7); }, Msg(20440, 4).i16(2, 7)},
        {"getGuidePet", [](NetDispatcher& n) { return n.getGuidePet(); }, Msg(20442, 2)},
        {"buyGiftPack", [](NetDispatcher& n) { return n.buyGiftPack(12); }, Msg(20462, 10).i32(2, 12).i32(6, 1)},
        {"GetPayAward", [](NetDispatcher& n) { return n.GetPayAward(); }, Msg(20464, 2)},
        {"BuyVitality", [](NetDispatcher& n) { return n.BuyVitality(); }, Msg(20466, 2)},
        {"buyBag", [](NetDispatcher& n) { return n.buyBag(); }, Msg(20468, 2)},
        {"buyArena", [](NetDispatcher& n) { return n.buyArena(); }, Msg(20470, 2)},
        {"getTyro", [](NetDispatcher& n) { return n.getTyro(); }, Msg(20480, 2)},
        {"getTomorrowAward", [](NetDispatcher& n) { return n.getTomorrowAward(); }, Msg(20482, 2)},
    };
}

}  // namespace

TEST_F(TaskRequests, EveryRequestGoesOutAsItsLayoutSays) { expectOnTheWire(requestCases()); }

TEST_F(TaskRequests, SessionThroughTheScenario) {
    // The scenario answers with 16 tasks, four of them daily; the later checks build on these
    // figures.
    ASSERT_TRUE(call([&] { return net->GetTaskInfo(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONUSERTASKRESULT"), 1u);
    EXPECT_EQ(userLocalData.mapUserTask.size(), 16u);
    EXPECT_EQ(userLocalData.dailyTaskOwned, 4);
    EXPECT_EQ(userLocalData.mapUserTask.at(10).expireTime, 1767312000);

    // Stays at -1 if no answer arrives or its payload is of another type, so the check for 1
    // cannot pass by accident.
    int committed = -1;
    engine::NotificationCenter::instance().addObserver(this, "NOTIFICATIONCOMMITTASKRESULT", [&](const engine::Payload& p) {
        if (auto* r = p.as<TaskResult>()) committed = r->getTaskId();
    });
    ASSERT_TRUE(call([&] { return net->CommitTask(1u); }));
    engine::NotificationCenter::instance().removeAllObservers(this);
    EXPECT_EQ(committed, 1);   // the answer names the task that was committed
    EXPECT_EQ(userLocalData.mapUserTask.count(1), 0u);

    // The answer brings one new daily task, which takes the count from 4 to 5.
    ASSERT_TRUE(call([&] { return net->getDailyUserTask(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONADDUSERTASK"), 1u);
    EXPECT_EQ(userLocalData.dailyTaskOwned, 5);

    // Two shop records arrive but are announced once, when the series is complete.
    ASSERT_TRUE(call([&] { return net->GetShopItemData(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONSHOPDATARESULT"), 1u);
    ASSERT_EQ(userLocalData.mapUserShopData.size(), 2u);
    EXPECT_EQ(userLocalData.mapUserShopData.at(2).offer[7].storeId, 108u);
    // Refreshing shop 1 brings only that shop's record. Its offers change and its used refreshes
    // become 1, while shop 2 must keep store 101 in its first slot. The notification count reaches
    // 2 because it still includes the first load.
    ASSERT_TRUE(call([&] { return net->GetRefurbishShopItemData(1); }));
    EXPECT_EQ(rec.count("NOTIFICATIONSHOPDATARESULT"), 2u);
    EXPECT_EQ(userLocalData.mapUserShopData.at(1).offer[0].storeId, 17u);
    EXPECT_EQ(userLocalData.mapUserShopData.at(1).refreshUsed, 1u);
    EXPECT_EQ(userLocalData.mapUserShopData.at(2).offer[0].storeId, 101u);

    struct Case {
        std::function<int()> send;
        const char* notification;
    };
    const Case statusCases[] = {
        {[&] { return net->BuyItem(5, 2); }, "NOTIFICATIONBUYITEMRESULT"},
        {[&] { return net->LevelStar(1001); }, "NOTIFICATIONSTARLEVELRESULT"},
        {[&] { return net->setGuideStep(7); }, "NOTIFICATIONGUIDESETSTEPRESULT"},
        {[&] { return net->getGuidePet(); }, "NOTIFICATIONGUIDEGETPETRESULT"},
        {[&] { return net->buyGiftPack(12); }, "NOTIFICATIONBUYGIFTPACKRESULT"},
        {[&] { return net->GetPayAward(); }, "NOTIFICATIONPAYAWARDRESULT"},
        {[&] { return net->BuyVitality(); }, "NOTIFICATIONBUYVITALITYRESULT"},
        {[&] { return net->buyBag(); }, "NOTIFICATIONBUYKNAPSACKRESULT"},
        {[&] { return net->buyArena(); }, "NOTIFICATIONBUYARENARESULT"},
        {[&] { return net->getTyro(); }, "NOTIFICATIONTYROGETRESULT"},
        {[&] { return net->getTomorrowAward(); }, "NOTIFICATIONTOMORROWRESULT"},
    };
    // Clearing before each call lets the comparison demand exactly one notification, with status
    // 0, and nothing left from the call before.
    for (const auto& c : statusCases) {
        rec.posts.clear();
        ASSERT_TRUE(call(c.send)) << c.notification;
        EXPECT_EQ(posted(), (Posts{{c.notification, 0}}));
    }

    rec.posts.clear();
    ASSERT_TRUE(call([&] { return net->SynthesisItem(10102, 3); }));
    ASSERT_TRUE(call([&] { return net->exchangeItem(1, 1); }));
    EXPECT_EQ(rec.count("NOTIFICATIONSYNTHESISRESULT"), 1u);
    EXPECT_EQ(rec.count("NOTIFICATIONEXCHANGERESULT"), 1u);
}
