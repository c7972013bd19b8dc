#pragma once
// Headless fixture for the campaign: a returning player logs in through the loading scene
// against the local game server and lands on the chapter map, on the manual clock. From there
// a test opens stage panels, sweeps and exchanges through the real touch dispatcher. The
// tables a test changes are put back as they were.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Armature.h"
#include "engine/Label.h"
#include "hub_support.h"
#include "scenes/battle/Exchange.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/Sweep.h"
#include "scenes/battle/WarScene.h"
#include "scenes/entry/BlackScreenScene.h"
#include "ui/DialogLayer.h"
#include "ui/PopupWindow.h"

namespace campaigntest {

using engine::Vec2;
using testing_support::GameServerProcess;

// Offsets in a received frame: its header, then the payload from the repeated type on.
constexpr size_t kPayload = 6;

class CampaignTest : public hubtest::HubTest {
protected:
    using HubTest::HubTest;
    void SetUp() override {
        HubTest::SetUp();
        chapters_ = dataDispatcher.chapterTable;
        bigChapters_ = dataDispatcher.bigChapterTable;
        LevelScene::selectFlag = 0;
        LevelScene::selectChapterId = 0;
        NGLayer::ms_node = NGNODE_NONE;
        netDispatcher.unlockedChapterId = 0;
    }
    void TearDown() override {
        HubTest::TearDown();
        dataDispatcher.chapterTable = chapters_;
        dataDispatcher.bigChapterTable = bigChapters_;
        netDispatcher.unlockedChapterId = 0;
        NGLayer::ms_node = NGNODE_NONE;
    }

    // Logs in with the scenario and returns the chapter map once it runs and the link is quiet.
    LevelScene* enterMap(nlohmann::json scenario) {
        // The campaign's cases start with no story task finished, so no task popup stands over
        // the map and takes its touches.
        scenario["replies"]["20340"] = nlohmann::json::array({{{"type", 20341}, {"fields", {{"count", 0}}}}});
        server_ = startServer(scenario);
        if (!server_->started()) return nullptr;
        TextureManager2::SharedTextureManager()->SetScene(JUMPSCENE_LEVELSCENE);
        harness_.run(LoadScene::scene(0, false));
        if (!stepUntil([&] { return showing<LevelScene>() && !showing<LoadScene>(); }, 30)) {
            ADD_FAILURE() << "no chapter map\n" << engine::test::dumpTree(running());
            return nullptr;
        }
        if (!quiet()) return nullptr;
        // A player who comes back with finished main-line tasks meets their popups on the map
        // first, and claims each as a player would, so the map's own places are free. The map
        // raises the popup a moment after it comes on stage.
        stepUntil([&] { return find<TaskLayer>() != nullptr; }, 3);
        for (int claimed = 0; claimed < 4; ++claimed) {
            TaskLayer* popup = find<TaskLayer>();
            if (!popup || !popup->isAuto()) break;
            const unsigned task = popup->taskId();
            animate();
            if (!engine::test::tap(popup->popupCommit()) || !stepUntil([&] {
                    TaskLayer* now = find<TaskLayer>();
                    return !now || now->taskId() != task;
                }, 10) || !quiet()) {
                ADD_FAILURE() << "the finished-task popup stays";
                return nullptr;
            }
        }
        return find<LevelScene>();
    }
    LevelScene* enterMap() { return enterMap(loadtest::scenarioJson("default.json")); }

    // Frames until no reply is awaited and the map's busy blocker is down.
    bool quiet(double seconds = 10) {
        const bool ok = stepUntil([&] {
            BaseLayer* scene = find<BaseLayer>();
            return scene && !netDispatcher.isReplyAwaited() && scene->getBlocker() &&
                   !scene->getBlocker()->isBlocking();
        }, seconds);
        if (!ok) ADD_FAILURE() << "the scene stays busy";
        harness_.stepFrames(2);
        return ok;
    }

    // Scrolls the map so the place stands in the window, then taps its drawing.
    bool tapPlace(LevelScene* map, int id) {
        ExtSprite* place = map->place(id);
        if (!place || !place->getArmature()) return false;
        const float W = engine::Director::instance().getWinSize().width;
        engine::ScrollView* view = map->map();
        const float x = std::max(view->minContainerOffset().x, std::min(0.0f, W / 2 - place->getPositionX()));
        view->setContentOffset(Vec2(x, 0), false);
        harness_.stepFrames(1);
        return engine::test::tap(place->getArmature());
    }

    // The place's stage panel, fetched first when it must be, opened and settled.
    ExploreLayer* openPanel(LevelScene* map, int id = 1) {
        if (!tapPlace(map, id)) {
            ADD_FAILURE() << "no place " << id;
            return nullptr;
        }
        if (!stepUntil([&] { return find<ExploreLayer>() != nullptr; }, 10)) {
            ADD_FAILURE() << "no stage panel\n" << engine::test::dumpTree(running());
            return nullptr;
        }
        quiet();
        animate();
        return find<ExploreLayer>();
    }

    // A panel made afresh from the player's state as it stands, on the running map.
    ExploreLayer* newPanel(int bigMapId, int group, int difficulty = -1) {
        for (ExploreLayer* old = find<ExploreLayer>(); old; old = find<ExploreLayer>()) old->removeFromParentAndCleanup(true);
        LevelScene* map = find<LevelScene>();
        ExploreLayer* panel = map ? ExploreLayer::createWithChapterID(bigMapId, group, difficulty) : nullptr;
        if (!panel) return nullptr;
        map->addChild(panel, LevelScene::kPanelZ);
        animate();
        return panel;
    }

    // Taps a button of the panel (or of any window) and lets its answer and animations run.
    void press(engine::Node* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(engine::test::tap(button));
        harness_.stepFrames(1);
    }

    // The player's record of a chapter, as the server would send it.
    static tagUserChapter& record(int chapterId, int stars = 3, int challenges = 0) {
        tagUserChapter& r = userLocalData.mapUserChapter[static_cast<unsigned>(chapterId)];
        r.chapterId = chapterId;
        r.stars = stars;
        r.challengeTimes = static_cast<uint8_t>(challenges);
        r.resetMax = 3;
        r.resetPrice = 50;
        return r;
    }
    static void limit(int chapterId, int times) {
        auto& list = userLocalData.vChapterChallengeTime;
        for (auto it = list.begin(); it != list.end();)
            it = it->chapterId == chapterId ? list.erase(it) : it + 1;
        tagChapterChallengeTimeData d;
        d.chapterId = chapterId;
        d.maxTimes = times;
        list.push_back(d);
    }
    static void forgetLimit(int chapterId) {
        auto& list = userLocalData.vChapterChallengeTime;
        for (auto it = list.begin(); it != list.end();)
            it = it->chapterId == chapterId ? list.erase(it) : it + 1;
    }

    // Requests of a type the server received since the test began.
    size_t sent(int type) const { return countOf(requestTypes(*server_), type); }
    bool waitSent(int type, size_t times = 1, double seconds = 5) {
        return stepUntil([&] { return sent(type) >= times; }, seconds);
    }
    std::vector<GameServerProcess::Request> requestsOf(int type) const {
        std::vector<GameServerProcess::Request> out;
        for (const auto& r : server_->requests())
            if (r.type == type) out.push_back(r);
        return out;
    }

    // The text of a label under a node, "" when there is none.
    static std::string labelText(engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "";
    }

private:
    std::map<int, tagChapterData> chapters_;
    std::map<int, tagBigChapterData> bigChapters_;
};

}  // namespace campaigntest
