#pragma once
// Headless fixture for the pet windows: a returning player logs in through the loading scene
// against the local game server, then a test sets the player's pets, seats and level, opens a
// window over the hub and works it through the real touch dispatcher on the manual clock.
#include <algorithm>
#include <string>
#include <vector>

#include "loadscene_support.h"

#include "engine/Label.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/TextureManager2.h"

namespace petstest {

using engine::Vec2;
using testing_support::GameServerProcess;

class PetWindowTest : public loadtest::LoadSceneTest {
protected:
    void TearDown() override {
        endSession(server_);
        LoadSceneTest::TearDown();
    }

    bool logIn(const nlohmann::json& scenario) {
        server_ = startServer(scenario);
        if (!server_->started()) return false;
        harness_.run(LoadScene::scene(0, false));
        if (!stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 90)) {
            ADD_FAILURE() << "no hub\n" << engine::test::dumpTree(running());
            return false;
        }
        if (!quiet()) return false;
        // A player who comes back with finished main-line tasks meets their popups first and
        // claims each, so the windows opened next get the touches.
        for (int claimed = 0; claimed < 4; ++claimed) {
            TaskLayer* popup = find<TaskLayer>();
            if (!popup || !popup->isAuto()) break;
            const unsigned task = popup->taskId();
            harness_.advance(0.3);
            if (!engine::test::tap(popup->popupCommit()) || !stepUntil([&] {
                    TaskLayer* now = find<TaskLayer>();
                    return !now || now->taskId() != task;
                }, 10) || !quiet()) {
                ADD_FAILURE() << "the finished-task popup stays";
                return false;
            }
        }
        return true;
    }
    bool logIn() { return logIn(loadtest::scenarioJson("default.json")); }
    bool quiet() { return stepUntil([&] { return !netDispatcher.isReplyAwaited(); }, 10); }

    // Adds the window to the hub the way the hub opens its windows and lets it open.
    template <class T>
    T* open(T* window) {
        if (!window) return nullptr;
        running()->addChild(window, 10000);
        harness_.advance(0.5);
        return window;
    }

    // Steps until the request type has reached the server after `from` requests; false when not.
    bool waitForRequest(int type, size_t from = 0, double seconds = 10) {
        return stepUntil([&] {
            const std::vector<int> types = requestTypes(*server_);
            return std::find(types.begin() + std::min(from, types.size()), types.end(), type) != types.end();
        }, seconds);
    }
    // The requests of one type after the first `from`.
    std::vector<GameServerProcess::Request> requestsOf(int type, size_t from = 0) const {
        std::vector<GameServerProcess::Request> out;
        const auto all = server_->requests();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].type == type) out.push_back(all[i]);
        return out;
    }
    // A request sent last: everything the client sent before it has arrived once it has. Its
    // answer (a player push) is waited for too, or its touch lock would swallow the next tap.
    bool fence(size_t from) {
        netDispatcher.ChangeMood(1);
        return waitForRequest(20104, from) && quiet();
    }

    // The text of the toast shown on a node, empty when none.
    static std::string toastOn(engine::Node* parent) {
        engine::Node* back = parent ? parent->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag) : nullptr;
        if (!back) return "";
        auto* label = engine::test::findByType<engine::Label>(back);
        return label ? label->getString() : "";
    }
    static std::string text(int id) { return dataDispatcher.GetStringData(id); }

    std::unique_ptr<GameServerProcess> server_;
};

}  // namespace petstest
