#pragma once
// Headless fixture for the reward, fund and recharge windows: the kit fixture (manual clock,
// sample resources and tables), a device clock the test sets, the player state the windows read
// put back afterwards, and a link to the local game server with bounded waits for its replies.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/UserLocalData.h"
#include "engine/testing/TestSupport.h"
#include "net/NetDispatcher.h"
#include "support/GameServerProcess.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/StretchButton.h"

namespace rewardtest {

using testing_support::GameServerProcess;

// The device clock of these tests: seconds since the epoch, set by the test.
inline int64_t gDeviceNow = 0;
inline int64_t deviceNow() { return gDeviceNow; }

// Local time from parts (the windows' day rules are in local time).
inline int64_t localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

// The default scenario with some requests answered otherwise (request type -> reply frames).
inline GameServerProcess::Options scenarioWith(const nlohmann::json& replies) {
    std::ifstream in(std::string(SOURCE_DIR) + "/tools/gameserver/scenarios/default.json");
    nlohmann::json scenario = nlohmann::json::parse(in, nullptr, true, true);
    for (auto it = replies.begin(); it != replies.end(); ++it) scenario["replies"][it.key()] = it.value();
    GameServerProcess::Options options;
    options.scenarioJson = scenario.dump();
    return options;
}

class RewardWindows : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        saved_ = std::make_unique<Saved>();
        saved_->copy(userLocalData);
        gDeviceNow = localTime(2027, 3, 10, 15, 0, 0);
        userLocalData.serverTimeOffset = 0;
        UserLocalData::setLocalClock(&deviceNow);
    }
    void TearDown() override {
        if (connected_) {
            netDispatcher.closeSocket();
            netDispatcher.NotifyCanTouch(1);
        }
        server_.reset();
        scene_->removeAllChildren();
        held_.clear();
        UserLocalData::setLocalClock(nullptr);
        saved_->restore(userLocalData);
        KitTest::TearDown();
    }

    // Starts the local game server (the default scenario unless one is given) and connects.
    void connect(const GameServerProcess::Options& options = {}) {
        server_ = std::make_unique<GameServerProcess>(options);
        ASSERT_TRUE(server_->started());
        engine::test::NotificationRecorder rec;
        netDispatcher.ConnectTo("127.0.0.1", server_->portText());
        connected_ = true;
        ASSERT_TRUE(pumpUntil([&] { return rec.count("NOTIFICATIONCONNECTED") > 0; })) << "no connection";
    }
    // Runs the link and the frames until done() holds; false after the bound.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            netDispatcher.RunDispatcher();
            harness_.stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return true;
    }
    // Waits for the reply's notification after a tap sent a request.
    bool awaitPost(engine::test::NotificationRecorder& rec, const char* name, size_t count = 1) {
        return pumpUntil([&] { return rec.count(name) >= count; });
    }
    // The request types the server received since `from`.
    std::vector<GameServerProcess::Request> requestsSince(size_t from) const {
        auto all = server_->requests();
        if (from >= all.size()) return {};
        return {all.begin() + static_cast<long>(from), all.end()};
    }
    size_t requestCount() const { return server_ ? server_->requests().size() : 0; }

    // Opens a window on the running scene as the hub does, and lets it come on stage. The test
    // holds it till its end, so a closed window can still be asked what it did.
    template <class T>
    T* open(T* window) {
        EXPECT_NE(window, nullptr);
        if (window) held_.emplace_back(window);
        if (window) scene_->addChild(window, 10000);
        harness_.advance(0.4);
        return window;
    }

    std::unique_ptr<GameServerProcess> server_;
    bool connected_ = false;
    std::vector<engine::RefPtr<engine::Node>> held_;

private:
    // What the windows read and change in the player state, put back after each test.
    struct Saved {
        int16_t onlineRewardStage, tomorrowRewardDay, fundBought1, fundBought2;
        int64_t onlineRewardTime, tomorrowRewardTime, serverOpenTime, serverTimeOffset;
        int32_t diamond, vip, vipExperience;
        uint8_t signInState[31], signInToday, signInValue, signInCount, signInValue2;
        std::vector<tagDailyContinuousRewardData> chests;
        std::vector<tagUserRechargeInfo> recharge;
        void copy(const UserLocalData& u) {
            onlineRewardStage = u.onlineRewardStage;
            tomorrowRewardDay = u.tomorrowRewardDay;
            fundBought1 = u.fundBought1;
            fundBought2 = u.fundBought2;
            onlineRewardTime = u.onlineRewardTime;
            tomorrowRewardTime = u.tomorrowRewardTime;
            serverOpenTime = u.serverOpenTime;
            serverTimeOffset = u.serverTimeOffset;
            diamond = u.diamond;
            vip = u.vip;
            vipExperience = u.vipExperience;
            std::copy(std::begin(u.signInState), std::end(u.signInState), signInState);
            signInToday = u.signInToday;
            signInValue = u.signInValue;
            signInCount = u.signInCount;
            signInValue2 = u.signInValue2;
            chests = u.vDailyContinuousReward;
            recharge = u.vUserRechargeInfo;
        }
        void restore(UserLocalData& u) const {
            u.onlineRewardStage = onlineRewardStage;
            u.tomorrowRewardDay = tomorrowRewardDay;
            u.fundBought1 = fundBought1;
            u.fundBought2 = fundBought2;
            u.onlineRewardTime = onlineRewardTime;
            u.tomorrowRewardTime = tomorrowRewardTime;
            u.serverOpenTime = serverOpenTime;
            u.serverTimeOffset = serverTimeOffset;
            u.diamond = diamond;
            u.vip = vip;
            u.vipExperience = vipExperience;
            std::copy(std::begin(signInState), std::end(signInState), u.signInState);
            u.signInToday = signInToday;
            u.signInValue = signInValue;
            u.signInCount = signInCount;
            u.signInValue2 = signInValue2;
            u.vDailyContinuousReward = chests;
            u.vUserRechargeInfo = recharge;
        }
    };
    std::unique_ptr<Saved> saved_;
};

}  // namespace rewardtest
