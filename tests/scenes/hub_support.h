#pragma once
// Headless fixture for the town hub: a returning player logs in through the loading scene
// against the local game server (a scenario the test may change) and lands in the hub, on the
// manual clock. The hub's shared statics start as at launch, and the player state's clock can
// be set to a chosen moment.
#include <ctime>
#include <string>

#include "loadscene_support.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/town/ChatLayer.h"
#include "scenes/town/MainCityDownBar.h"
#include "scenes/town/MainCityTopBar.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/ExtSprite.h"
#include "ui/TouchDispatcherLayerTop.h"
#include "ui/SpriteButton.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/FormatText.h"

namespace hubtest {

using engine::Vec2;
using testing_support::GameServerProcess;

// The player state's clock while a test sets one; 0: the real clock.
inline int64_t& testNow() {
    static int64_t now = 0;
    return now;
}
inline int64_t testClock() { return testNow(); }

// Local time of a day of the test's choice, for the day and hour rules.
inline int64_t localTime(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm));
}

class HubTest : public loadtest::LoadSceneTest {
protected:
    using LoadSceneTest::LoadSceneTest;
    void SetUp() override {
        LoadSceneTest::SetUp();
        resetStatics();
    }
    void TearDown() override {
        endSession(server_);
        LoadSceneTest::TearDown();
        UserLocalData::setLocalClock(nullptr);
        testNow() = 0;
        resetStatics();
    }
    static void resetStatics() {
        PrimaryCity::buildNode = PrimaryCity::kInitialBuildNode;
        PrimaryCity::isPVP = false;
        ChatLayer::isShield = false;
        TaskLayer::isPoping = false;
        UpGradeLayer::m_tagBuild = 0;
        MainCityDownBar::ballIsOpen = false;
        NGLayerChild::ms_subID = 0;
        NGLayer::ms_node = NGNODE_NONE;
    }
    // Sets the player state's clock (seconds since the epoch; the server's offset is added).
    static void setNow(int64_t t) {
        testNow() = t;
        UserLocalData::setLocalClock(&testClock);
    }

    // Logs in with the scenario and returns the hub once it runs and the link is quiet.
    PrimaryCity* enterHub(const nlohmann::json& scenario) {
        server_ = startServer(scenario);
        if (!server_->started()) return nullptr;
        harness_.run(LoadScene::scene(0, false));
        if (!stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 30)) {
            ADD_FAILURE() << "no hub\n" << engine::test::dumpTree(running());
            return nullptr;
        }
        if (!hubAsked(*server_) || !settle()) return nullptr;
        // A player who comes back with finished main-line tasks meets their popups first, one
        // after the other, and claims each as a player would, so the hub's own buttons are free.
        for (int claimed = 0; claimed < 4; ++claimed) {
            TaskLayer* popup = find<TaskLayer>();
            if (!popup || !popup->isAuto()) break;
            const unsigned task = popup->taskId();
            animate();
            if (!engine::test::tap(popup->popupCommit()) || !stepUntil([&] {
                    TaskLayer* now = find<TaskLayer>();
                    return !now || now->taskId() != task;
                }, 10) || !settle()) {
                ADD_FAILURE() << "the finished-task popup stays";
                return nullptr;
            }
        }
        return find<PrimaryCity>();
    }
    PrimaryCity* enterHub() { return enterHub(loadtest::scenarioJson("default.json")); }

    // A new hub in place of the running one, from the player state as it stands. The loading
    // scene released the hub's resources as it left, so they are loaded again first.
    PrimaryCity* rebuildHub() {
        LoadList list;
        PrimaryCity::addResources(list);
        TextureManager2::SharedTextureManager()->addLoadListSyn("PrimaryCity", "PrimaryCity", list);
        harness_.run(PrimaryCity::scene());
        harness_.stepFrames(2);
        return find<PrimaryCity>();
    }

    // Frames until no reply is awaited and the busy blocker is down.
    bool settle() {
        const bool quiet = stepUntil([&] {
            PrimaryCity* hub = find<PrimaryCity>();
            return hub && !netDispatcher.isReplyAwaited() && hub->getBlocker() && !hub->getBlocker()->isBlocking();
        }, 10);
        if (!quiet) ADD_FAILURE() << "the hub stays busy";
        harness_.stepFrames(2);
        return quiet;
    }
    // Opening and closing animations (0.2 s) run their course.
    void animate() { harness_.advance(0.3); }

    // Scrolls the town so the building stands in the window, then taps its drawing.
    bool tapBuilding(PrimaryCity* hub, int tag) {
        ExtSprite* b = hub->building(tag);
        if (!b || !b->getArmature()) return false;
        const float W = engine::Director::instance().getWinSize().width;
        engine::ScrollView* town = hub->middleStrip();
        const float x = std::max(town->minContainerOffset().x, std::min(0.0f, W / 2 - b->getPositionX()));
        town->setContentOffset(Vec2(x, 0), false);
        harness_.stepFrames(1);
        return engine::test::tap(b->getArmature());
    }

    // The hub's child windows of a type name at z 10000.
    engine::Node* window(PrimaryCity* hub, int tag) const {
        engine::Node* n = hub->getChildByTag(tag);
        return n && n->getZOrder() == PrimaryCity::kWindowZ ? n : nullptr;
    }
    // The close button of a window the hub opened: the task window's or the shop's.
    static StretchButton* closeButtonOf(engine::Node* w) {
        if (auto* t = dynamic_cast<TaskLayer*>(w)) return t->closeButton();
        if (auto* m = dynamic_cast<TMallLayer*>(w)) return m->button(TMallLayer::kCloseTag);
        return nullptr;
    }
    // The text of the toast on a node, or "" when none shows.
    static std::string toastOn(engine::Node* parent) {
        engine::Node* back = parent->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag);
        if (!back) return "";
        auto* label = engine::test::findByType<engine::Label>(back);
        return label ? label->getString() : "";
    }
    static std::string text(int id) { return dataDispatcher.GetStringData(id); }
    static int openLevel(int feature) {
        const tagOpenLevelData* row = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(feature));
        return row ? row->Level : 0;
    }

    std::unique_ptr<GameServerProcess> server_;
};

}  // namespace hubtest
