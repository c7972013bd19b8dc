#pragma once
// Headless fixture for the arena and the rankings: a returning player logs in to the hub
// against the local game server, then the arena or the rankings open on the hub at z 10000 as
// its buttons open them, on the manual clock; the player state's clock may be set by the test.
#include <string>
#include <vector>

#include "engine/Label.h"
#include "hub_support.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/battle/PKnotes.h"
#include "scenes/battle/RankLayer.h"
#include "ui/PopupWindow.h"

namespace arenatest {

using engine::Vec2;
using hubtest::testNow;
using testing_support::GameServerProcess;

class ArenaTest : public hubtest::HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        RankLayer::resetRequestLimits();
    }
    void TearDown() override {
        HubTest::TearDown();
        RankLayer::resetRequestLimits();
        userLocalData.isArenaFight = false;
    }

    // The hub of a player who reaches the arena: the story tasks start unfinished, so no
    // popup stands over the windows.
    PrimaryCity* enterArenaHub(nlohmann::json scenario) {
        scenario["replies"]["20340"] = nlohmann::json::array({{{"type", 20341}, {"fields", {{"count", 0}}}}});
        return enterHub(scenario);
    }
    PrimaryCity* enterArenaHub() { return enterArenaHub(loadtest::scenarioJson("default.json")); }

    // The default list with the player among the opponents, at its own rank.
    static nlohmann::json withPlayerListed() {
        nlohmann::json scenario = loadtest::scenarioJson("default.json");
        nlohmann::json& fields = scenario["replies"]["20523"][0]["fields"];
        fields["count"] = 4;
        fields["userId4"] = 4001;
        fields["nickname4"] = "Wanderer";
        fields["photo4"] = 3;
        fields["level4"] = 18;
        fields["arenaRank4"] = scenario["player"]["rank"];
        fields["title4"] = 2;
        return scenario;
    }
    // A purchase that the server answers with the player's new count, as a real one does.
    static nlohmann::json withChallengesBought(int left) {
        nlohmann::json scenario = loadtest::scenarioJson("default.json");
        scenario["replies"]["20470"] = nlohmann::json::array(
            {{{"type", 20103}, {"player", true}, {"fields", {{"arenaUsed", left}, {"arenaCountTime", "now"}, {"arenaBuys", 1}}}},
             {{"type", 20471}, {"fields", {{"status", 0}}}}});
        return scenario;
    }

    // The arena on the hub, opened and with its list in.
    PKLayer* openArena(PrimaryCity* hub) {
        const size_t asked = sent(20523);
        PKLayer* w = PKLayer::create();
        if (!w) return nullptr;
        hub->addChild(w, PrimaryCity::kWindowZ, PrimaryCity::kArena);
        animate();
        if (!stepUntil([&] { return sent(20523) > asked; }, 5) || !settle()) return nullptr;
        return w;
    }
    RankLayer* openRankings(PrimaryCity* hub) {
        RankLayer* w = RankLayer::create();
        if (!w) return nullptr;
        hub->addChild(w, PrimaryCity::kWindowZ, PrimaryCity::kBoard);
        animate();
        settle();
        return w;
    }

    size_t sent(int type) const { return server_ ? countOf(requestTypes(*server_), type) : 0; }
    std::vector<GameServerProcess::Request> requestsOf(int type) const {
        std::vector<GameServerProcess::Request> out;
        if (!server_) return out;
        for (const auto& r : server_->requests())
            if (r.type == type) out.push_back(r);
        return out;
    }
    // A request may still be on its way: waits a moment, then tells whether it came.
    bool arrives(int type, size_t before, double seconds = 1) {
        return stepUntil([&] { return sent(type) > before; }, seconds);
    }

    static std::string labelText(const engine::Label* l) { return l ? l->getString() : "<none>"; }
    // The popup window open on a node, or null.
    static PopupWindow* popupOn(engine::Node* n) { return engine::test::findByType<PopupWindow>(n); }
};

}  // namespace arenatest
