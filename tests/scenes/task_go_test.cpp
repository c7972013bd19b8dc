// Where a task's go button leads, for each task class: the feature windows open in the task
// window's place, the arena waits for its level, and the campaign tasks reach their chapter on
// the chapter map (from the hub) or in the stage panel (on the map).
#include "economy_support.h"
#include "net/NetNotifications.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/economy/EveryDayTask.h"
#include "scenes/economy/PlotTask.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/town/NGLayer.h"
#include "ui/MessageLayer.h"
#include "util/FormatText.h"

using namespace economy;
using engine::Node;

namespace {

constexpr int kTask = 960;

std::string toastOn(Node* node) {
    Node* back = node ? node->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag) : nullptr;
    auto* label = back ? engine::test::findByType<engine::Label>(back) : nullptr;
    return label ? label->getString() : std::string();
}
std::string text(int id) { return dataDispatcher.GetStringData(id); }

class TaskGo : public EconomyTest {
protected:
    void TearDown() override {
        dataDispatcher.taskTable.erase(kTask);
        EconomyTest::TearDown();
    }
    // A task of that class, not yet done, on the story (or daily) tab of a new task window,
    // and a tap on its go button.
    TaskLayer* goFor(int taskClass, int node = 0, int value = 0, bool daily = false) {
        tagTaskData r;
        r.ID = kTask;
        r.Name = "go";
        r.TaskType = daily ? 3 : 1;
        r.TaskClass = taskClass;
        r.TaskNode = node;
        r.TaskValue = value;
        r.Level = 1;
        dataDispatcher.taskTable[kTask] = r;
        userLocalData.mapUserTask.clear();
        userLocalData.mapUserTask[kTask] = userTask(kTask, daily ? 3 : 1, 2, 0);
        TaskLayer* window = open(TaskLayer::create());
        TaskTab* tab = window->plotTab();
        if (daily) {
            window->tabs()->SetSelected(TaskLayer::kDailyTab);
            tab = window->dailyTab();
        }
        EXPECT_TRUE(engine::test::tap(tab->goButton())) << taskClass;
        return window;
    }
    // What stands on the host besides the task window.
    Node* openedOnHost() const {
        for (Node* n : host_->getChildren()) {
            auto* w = dynamic_cast<TouchDispatcherLayer*>(n);
            if (w && w->isModal() && !dynamic_cast<TaskLayer*>(n)) return n;
        }
        return nullptr;
    }
    void clearHost() {
        std::vector<Node*> windows;
        for (Node* n : host_->getChildren())
            if (dynamic_cast<TouchDispatcherLayer*>(n)) windows.push_back(n);
        for (Node* n : windows) n->removeFromParentAndCleanup(true);
        settle(0.1);
        // The shop asked for its offers: the next tap waits until the answer is in.
        EXPECT_TRUE(stepUntil([&] { return !netDispatcher.isReplyAwaited() && !host_->getBlocker()->isBlocking(); }));
    }
    // A player who cleared the first two stages of the first big chapter, whose chapters are known.
    void clearedTwoStages() {
        tagUserBigChapter big;
        big.id = 1;
        userLocalData.mapUserBigChapter[1] = big;
        for (int id : {101, 102}) {
            tagUserChapter c;
            c.chapterId = id;
            c.stars = 3;
            userLocalData.mapUserChapter[static_cast<unsigned>(id)] = c;
        }
        // The chapters of the big chapters the tasks below name are known: nothing is asked for.
        for (int big : {1, 3, 7}) userLocalData.vBigChapterFetched[static_cast<size_t>(big - 1)] = 1;
    }
};

TEST_F(TaskGo, FeatureTasksOpenTheirWindowInTheTaskWindowsPlace) {
    ASSERT_TRUE(startServer(defaultScenario()));   // the shop asks for its offers
    // A weapon in the bag: without equipment the equipment screen keeps to its synthesis tab.
    tagUserItem weapon;
    weapon.id = 1;
    weapon.itemId = 10101;
    weapon.amount = 1;
    userLocalData.vUserItem.push_back(weapon);
    userLocalData.vUserEquip = userLocalData.GetUserEquip(1, false);
    // The pet house's star-up tab, where the star tasks lead, is closed below its own level.
    const tagOpenLevelData* starup = dataDispatcher.getOpenLevel(OPENLEVEL_162);
    ASSERT_NE(starup, nullptr);
    userLocalData.level = std::max(userLocalData.level, starup->Level);
    struct Case { int taskClass; const char* opens; int tab; };
    const Case cases[] = {
        {3, "TMallLayer", -1},  {20, "TMallLayer", -1}, {26, "TMallLayer", -1},
        {4, "FirstRewardLayer", -1},
        {6, "StrengthenEquipmentLayer", 0}, {8, "StrengthenEquipmentLayer", 0},
        {7, "StrengthenEquipmentLayer", 1}, {27, "StrengthenEquipmentLayer", 1},
        {9, "PetHouseLayer", 0}, {10, "PetHouseLayer", 1}, {11, "PetHouseLayer", 1},
        {13, "FormationLayer", -1}, {16, "FortuneCatLayer", -1}, {17, "FriendLayer", -1},
    };
    for (const auto& c : cases) {
        TaskLayer* window = goFor(c.taskClass);
        EXPECT_EQ(window->getParent(), nullptr) << c.taskClass << ": the task window goes";
        Node* opened = openedOnHost();
        ASSERT_NE(opened, nullptr) << c.taskClass;
        EXPECT_STREQ(opened->typeName(), c.opens) << c.taskClass;
        EXPECT_EQ(opened->getZOrder(), 7) << c.taskClass;
        int tab = -1;
        if (auto* smith = dynamic_cast<StrengthenEquipmentLayer*>(opened)) tab = smith->tabs() ? smith->tabs()->selectedIndex() : -1;
        if (auto* house = dynamic_cast<PetHouseLayer*>(opened)) tab = house->getTab();
        EXPECT_EQ(tab, c.tab) << c.taskClass;
        clearHost();
    }
}

TEST_F(TaskGo, TasksDoneWhereNoScreenLeadsGoNowhere) {
    for (int taskClass : {2, 5, 12, 14, 15, 21, 22, 23, 24, 25, 28, 99}) {
        TaskLayer* window = goFor(taskClass);
        EXPECT_EQ(window->getParent(), host_) << taskClass;
        EXPECT_EQ(openedOnHost(), nullptr) << taskClass;
        EXPECT_EQ(TaskLayer::selectTaskId, 0) << taskClass;
        clearHost();
    }
}

TEST_F(TaskGo, TheArenaWaitsForItsLevel) {
    struct Case { int level; bool daily; const char* opens; std::string toast; };
    const Case cases[] = {
        {26, false, nullptr, FormatText(text(15030), 27)},
        {26, true, nullptr, text(1006) + FormatText(text(6208), 27)},
        {27, false, "PKLayer", ""},
        {40, true, "PKLayer", ""},
    };
    for (const auto& c : cases) {
        userLocalData.level = c.level;
        for (int taskClass : {18, 19}) {
            TaskLayer* window = goFor(taskClass, 0, 0, c.daily);
            Node* opened = openedOnHost();
            if (c.opens) {
                ASSERT_NE(opened, nullptr) << c.level;
                EXPECT_STREQ(opened->typeName(), c.opens);
                // The arena asks for its list as it opens; with no server here the send fails, and
                // the host's disconnect box and busy blocker would hold the next tap.
                std::vector<MessageLayer*> boxes;
                engine::test::findAllByType(engine::Director::instance().getRunningScene(), boxes);
                for (MessageLayer* b : boxes) b->removeFromParentAndCleanup(true);
                userLocalData.messageBoxShown = false;
                MessageLayer::isShowMessage = false;
                engine::NotificationCenter::instance().post(NetNotification::kCanTouch, engine::Payload::integer(0));
            } else {
                EXPECT_EQ(opened, nullptr) << c.level;
                EXPECT_EQ(toastOn(window), c.toast) << c.level << (c.daily ? " daily" : " story");
            }
            clearHost();
        }
    }
}

TEST_F(TaskGo, CampaignTasksReachTheirChapter) {
    clearedTwoStages();
    const int farthest = userLocalData.getMaxCanFightChapter(1);
    ASSERT_EQ(farthest, 104) << "the sample chapters: the next stages open by level";
    struct Case { int taskClass, node, value; int bigMap, group; std::string toast; const char* why; };
    const Case cases[] = {
        {1, 1, 102, 1, 1, "", "a chapter cleared"},
        {1, 1, 104, 1, 3, "", "the farthest chapter"},
        {1, 1, 105, 0, 0, text(706), "beyond the farthest"},
        {1, 1, 156, 0, 0, text(952) + "21", "a chapter above the player's level"},
        {1, 1, 999, 0, 0, text(952), "a chapter not in the table"},
        {1, 4, 0, 1, 3, "", "the farthest chapter of the big chapter reached"},
        {29, 1, 1, 1, 3, "", "a big chapter's stars: its farthest chapter"},
        {29, 1, 3, 0, 0, "", "a big chapter whose first chapter is above the level: nothing"},
    };
    for (const auto& c : cases) {
        TaskLayer::isPriCityCreate = true;
        goFor(c.taskClass, c.node, c.value);
        settle(0.6);   // the fade to the chapter map
        LevelScene* map = engine::test::findByType<LevelScene>(running());
        if (c.bigMap == 0) {
            EXPECT_EQ(map, nullptr) << c.why;
            TaskLayer* window = TaskLayer::getLayer();
            ASSERT_NE(window, nullptr) << c.why;
            EXPECT_EQ(toastOn(window), c.toast) << c.why;
            clearHost();
            continue;
        }
        ASSERT_NE(map, nullptr) << c.why;
        EXPECT_EQ(map->currentBigChapter(), c.bigMap) << c.why;
        ASSERT_TRUE(stepUntil([&] { return engine::test::findByType<ExploreLayer>(running()) != nullptr; })) << c.why;
        ExploreLayer* panel = engine::test::findByType<ExploreLayer>(running());
        EXPECT_EQ(panel->groupIndex(), c.group) << c.why;
        EXPECT_EQ(panel->difficulty(), 0) << c.why;
        EXPECT_TRUE(TaskLayer::hasOpenedChapterMap());
        // Back to a hub for the next case.
        harness_->run(HostLayer::scene(&host_));
        harness_->stepFrames(2);
    }
}

TEST_F(TaskGo, ABigChapterWithoutChaptersOpensNothing) {
    clearedTwoStages();
    // The sample table gives every big chapter its chapters: this one loses them for the test.
    struct Restore {
        std::map<int, tagChapterData> kept = dataDispatcher.chapterTable;
        ~Restore() { dataDispatcher.chapterTable = kept; }
    } restore;
    for (auto it = dataDispatcher.chapterTable.begin(); it != dataDispatcher.chapterTable.end();)
        it = it->second.BigMapID == 7 ? dataDispatcher.chapterTable.erase(it) : std::next(it);
    TaskLayer::isPriCityCreate = true;
    goFor(29, 1, 7);
    settle(0.6);
    EXPECT_EQ(engine::test::findByType<LevelScene>(running()), nullptr);
    TaskLayer* window = TaskLayer::getLayer();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(toastOn(window), text(952));
}

TEST_F(TaskGo, OnTheChapterMapTheStagePanelOpensInstead) {
    clearedTwoStages();
    TaskLayer::isPriCityCreate = false;
    TaskLayer* window = goFor(1, 1, 102);
    EXPECT_EQ(window->getParent(), nullptr);
    ExploreLayer* stages = nullptr;
    for (Node* n : host_->getChildren())
        if (auto* e = dynamic_cast<ExploreLayer*>(n)) stages = e;
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getZOrder(), 2);
    EXPECT_EQ(stages->bigMapId(), 1);
    EXPECT_EQ(stages->groupIndex(), 1);
    EXPECT_EQ(stages->difficulty(), 0);
    EXPECT_EQ(engine::test::findByType<LevelScene>(running()), nullptr);
}

TEST_F(TaskGo, TheGuidesFirstChapterMovesTheGuideOn) {
    userLocalData.guideNode = 3;   // the guide runs
    NGLayer::ms_node = 3;
    tagUserBigChapter big;   // a new player's first big chapter, no stage cleared yet
    big.id = 1;
    userLocalData.mapUserBigChapter[1] = big;
    engine::test::NotificationRecorder rec;
    goFor(1, 1, 101);   // known without asking, even while its chapters are not fetched
    const auto* shown = rec.last(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->integer, 1250501);
    EXPECT_EQ(NGLayer::ms_node, 4);
    settle(0.6);
    ASSERT_NE(engine::test::findByType<LevelScene>(running()), nullptr);
    NGLayer::ms_node = NGNODE_NONE;
}

}  // namespace
