// The task window headless: its tabs, the daily badge, commit results and the stamp, the
// finished-task popup (its rewards, what it asks for when it closes, the hole it makes in the
// busy blocker), the reward tips and the buttons of a description.
#include <ctime>

#include "economy_support.h"
#include "engine/Director.h"
#include "engine/testing/Legibility.h"
#include "scenes/economy/EconomyNotifications.h"
#include "scenes/economy/EveryDayTask.h"
#include "scenes/economy/PlotTask.h"
#include "ui/EquipBaseTips.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/PetBaseTips.h"
#include "ui/PopUpButton.h"
#include "util/FormatText.h"

using namespace economy;
using engine::Node;
using engine::Vec2;

namespace {

// The text of the toast on show on a node, or "".
std::string toastOn(Node* node) {
    // Each step passes a null on, so a missing node, a node without a toast and a toast without a
    // label all give "". A test that expects a toast then fails on the comparison instead of
    // crashing.
    Node* back = node ? node->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag) : nullptr;
    auto* label = back ? engine::test::findByType<engine::Label>(back) : nullptr;
    return label ? label->getString() : std::string();
}

// Expected texts are read from the string table by id, so rewording a string does not break the
// tests.
std::string text(int id) { return dataDispatcher.GetStringData(id); }

std::vector<unsigned> ids_of(const TaskTab* tab) {
    std::vector<unsigned> out;
    for (const task& r : tab->rows()) out.push_back(r.taskId);
    return out;
}

// Extra rows of task.csv a test needs; gone again after it.
class TaskWindow : public EconomyTest {
protected:
    // Writes into the global table and returns the stored row, so a test can go on to set rewards
    // or the grade before it opens a window. Use ids that the loaded table does not have: a row
    // under the same id would be overwritten here and then erased by TearDown, not put back.
    tagTaskData& addRow(int id, int type, int taskClass) {
        tagTaskData r;
        r.ID = id;
        r.Name = "row" + std::to_string(id);
        r.TaskType = type;
        r.TaskClass = taskClass;
        r.Level = 1;
        r.CompleteDescription = "done";
        added_.push_back(id);
        return dataDispatcher.taskTable[id] = r;
    }
    // The table is global and outlives the test, so added rows would otherwise show up in later
    // tests.
    void TearDown() override {
        for (int id : added_) dataDispatcher.taskTable.erase(id);
        EconomyTest::TearDown();
    }
    // Holding a task id a second time replaces the first entry. Tests use this to move a task's
    // progress on.
    void hold(const tagUserTask& t) { userLocalData.mapUserTask[static_cast<unsigned>(t.taskId)] = t; }
    // The link erases a committed task before it posts the result.
    void committed(int taskId, int result = 0) {
        // Any result but 0 is a refusal and leaves the task in the map. The erase has to come
        // before the post, since the tests expect the lists to be shorter as soon as the post
        // returns, without a frame in between.
        if (result == 0) userLocalData.mapUserTask.erase(static_cast<unsigned>(taskId));
        postCommitResult(taskId, result);
    }

    std::vector<int> added_;
};

TEST_F(TaskWindow, TheDailyTabOpensAtItsLevel) {
    struct Case { int level; bool open; };
    for (const Case c : {Case{5, false}, Case{6, true}}) {
        userLocalData.level = c.level;
        TaskLayer* window = open(TaskLayer::create());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->badge() != nullptr, c.open) << c.level;
        // Taps the card instead of calling SetSelected, so that the level check stands between the
        // touch and the change of tab.
        ASSERT_TRUE(engine::test::tap(window->tabs()->cards()[TaskLayer::kDailyTab].card)) << c.level;
        settle(0.1);
        if (c.open) {
            EXPECT_EQ(window->frontTab(), TaskLayer::kDailyTab);
            // Both tabs exist all the time and are switched by position: the front one sits at the
            // origin, the other is moved away on both axes.
            EXPECT_EQ(window->dailyTab()->getPosition(), Vec2(0, 0));
            EXPECT_EQ(window->plotTab()->getPosition(), Vec2(TaskLayer::kTabOffscreen, TaskLayer::kTabOffscreen));
        } else {
            EXPECT_EQ(window->frontTab(), TaskLayer::kStoryTab);
            // The toast's text has a place for the level the tab needs, filled with 6 here.
            EXPECT_EQ(toastOn(window), FormatText(text(15030), 6));
        }
        window->removeFromParentAndCleanup(true);
        settle(0.1);
    }
}

TEST_F(TaskWindow, TheBadgeCountsTheDailyTasksLeftAndDropsWithEachCommit) {
    // VIP 2 allows 12 daily tasks; the badge adds those listed and takes off those used.
    hold(userTask(10, 3, 3, 3));
    // The arguments run id, type, target, progress: task 10 is finished at 3 of 3, and task 11
    // stands at 1 of 2. Both are listed, finished or not, so two are added to the allowance.
    hold(userTask(11, 3, 2, 1));
    struct Case { int used; const char* shown; };
    // With two tasks listed the number is 12 + 2 - used: 3 used gives 11 and 13 gives 1. 14 gives
    // 0 and 20 gives -6, and in both cases the badge has to be hidden instead of showing a zero or
    // a negative number.
    for (const Case c : {Case{3, "11"}, Case{13, "1"}, Case{14, ""}, Case{20, ""}}) {
        userLocalData.dailyTaskDone = static_cast<int16_t>(c.used);
        TaskLayer* window = open(TaskLayer::create());
        ASSERT_NE(window->badge(), nullptr);
        EXPECT_EQ(window->badge()->isVisible(), std::string(c.shown) != "") << c.used;
        if (window->badge()->isVisible()) {
            EXPECT_EQ(window->badgeLabel()->getString(), c.shown) << c.used;
        }
        window->removeFromParentAndCleanup(true);
    }

    // A daily commit: one less to do, the count is told, and at none left the badge goes.
    userLocalData.dailyTaskDone = 12;
    // 12 allowed + 2 owned - 12 used = 2. Each commit lowers the owned count by one while the used
    // count stays at 12, so the badge goes from 2 to 1 and then disappears.
    userLocalData.dailyTaskOwned = 2;
    TaskLayer* window = open(TaskLayer::create());
    window->tabs()->SetSelected(TaskLayer::kDailyTab);
    ASSERT_EQ(window->badgeLabel()->getString(), "2");
    // Created after the window is open, so that it holds only what the commit causes.
    engine::test::NotificationRecorder rec;
    committed(10);
    EXPECT_EQ(userLocalData.dailyTaskOwned, 1);
    EXPECT_EQ(rec.count(EconomyNotification::kEveryTaskCount), 1u);
    EXPECT_EQ(window->badgeLabel()->getString(), "1");
    EXPECT_EQ(window->dailyTab()->rowCount(), 1);
    committed(11);
    EXPECT_FALSE(window->badge()->isVisible());
}

TEST_F(TaskWindow, ACommitStampsTheTaskAndTellsWhetherFinishedTasksRemain) {
    // noneLeft stands for the notification that no finished story task remains. A refusal expects
    // false because nothing may be announced then, whatever the list holds.
    struct Case { std::vector<tagUserTask> tasks; int commit, result; bool stamp, noneLeft; const char* why; };
    const Case cases[] = {
        {{userTask(1, 1, 1, 1), userTask(2, 1, 5, 3), userTask(21, 4, 10, 10)}, 1, 0, true, true,
         "the last finished story task went; a finished achievement does not count"},
        {{userTask(1, 1, 1, 1), userTask(18, 2, 1, 1)}, 1, 0, true, false, "a finished side task remains"},
        {{userTask(1, 1, 1, 1), userTask(2, 1, 5, 3)}, 1, 3, false, false, "refused: nothing changes"},
    };
    for (const auto& c : cases) {
        userLocalData.mapUserTask.clear();
        for (const tagUserTask& t : c.tasks) hold(t);
        TaskLayer* window = open(TaskLayer::create());
        // Taken before the commit because the list is rebuilt by it. In the first case it has two
        // rows, as the achievement 21 is not listed, and one is left afterwards.
        const std::vector<task> before = window->plotTab()->rows();
        engine::test::NotificationRecorder rec;
        committed(c.commit, c.result);
        EXPECT_EQ(window->stampLayer() != nullptr, c.stamp) << c.why;
        EXPECT_EQ(rec.count(EconomyNotification::kNoTaskFinish), c.noneLeft ? 1u : 0u) << c.why;
        EXPECT_EQ(window->plotTab()->rowCount(), static_cast<int>(before.size()) - (c.result == 0 ? 1 : 0)) << c.why;
        settle(1.0);   // the stamp turns in, bursts and shrinks away; the list window stays
        EXPECT_EQ(window->stampLayer(), nullptr) << c.why;
        // Unlike the popup, which closes after its commit, the list window has to stay on its host
        // once the stamp has played.
        EXPECT_EQ(window->getParent(), host_) << c.why;
        window->removeFromParentAndCleanup(true);
    }
}

TEST_F(TaskWindow, AfterACommitTheChosenRowStaysInPlace) {
    // The chosen row was committed: the row now in its place is described, or the one above it
    // when it was the last.
    struct Case { int chosen; int commit; unsigned described; int chosenAfter; };
    // The list starts as 1, 17, 2, with the finished tasks first. Committing row 0 leaves 17, 2,
    // and index 0 now means 17. Committing row 2 leaves 1, 17, so index 2 no longer exists and the
    // choice moves up to 1, which is 17 again.
    for (const Case c : {Case{0, 1, 17, 0}, Case{2, 2, 17, 1}}) {
        userLocalData.mapUserTask.clear();
        hold(userTask(1, 1, 1, 1));
        hold(userTask(2, 1, 5, 3));
        hold(userTask(17, 1, 1, 1));
        TaskLayer* window = open(TaskLayer::create());
        PlotTask* plot = window->plotTab();
        ASSERT_EQ(ids_of(plot), (std::vector<unsigned>{1, 17, 2}));
        plot->setChosenIndex(c.chosen);
        committed(c.commit);
        EXPECT_EQ(plot->rowCount(), 2);
        ASSERT_NE(plot->commitButton(), nullptr);
        // The commit button carries the id of its task as a number in its user data pointer, so it
        // shows which task is being described and which one a tap would claim.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(plot->commitButton()->getUserData()), c.described) << c.chosen;
        EXPECT_EQ(plot->chosenIndex(), c.chosenAfter) << c.chosen;
        window->removeFromParentAndCleanup(true);
    }
}

TEST_F(TaskWindow, ThePopupShowsAtMostFourRewardsAboutItsMiddle) {
    tagTaskData& two = addRow(900, 1, 1);
    two.Gold = 100;
    two.Diamond = 5;
    tagTaskData& three = addRow(901, 1, 1);
    three.Gold = 100;
    three.Diamond = 5;
    three.Honor = 2;
    // No reward field is set on this row, so its popup has to open with an empty row of icons.
    addRow(902, 1, 1);
    struct Case { int taskId; std::vector<float> xs; };
    // The icons stand 140 apart about x = 292, so n of them start at 292 - 70 x (n - 1): 82 for
    // four, 152 for three, 222 for two.
    const Case cases[] = {
        {16, {82, 222, 362, 502}},   // six rewards: four shown
        {900, {222, 362}},
        {901, {152, 292, 432}},
        {902, {}},
    };
    for (const auto& c : cases) {
        TaskLayer* popup = open(TaskLayer::createWithTaskID(c.taskId));
        ASSERT_NE(popup, nullptr) << c.taskId;
        EXPECT_TRUE(TaskLayer::isPoping);
        std::vector<float> xs;
        for (ItemLayer* icon : popup->popupIcons()) xs.push_back(icon->getPositionX());
        EXPECT_EQ(xs, c.xs) << c.taskId;
        popup->removeFromParentAndCleanup(true);
        EXPECT_FALSE(TaskLayer::isPoping) << "a popup taken away leaves no flag";
    }
    // A failed creation must not raise the flag, since there would be no popup to lower it again.
    EXPECT_EQ(TaskLayer::createWithTaskID(777), nullptr) << "no row: no popup";
    EXPECT_FALSE(TaskLayer::isPoping);
}

TEST_F(TaskWindow, TheFinishedTaskPopupHoldsItsFlagWhileItIsUp) {
    // The flag is static and shared by all windows, so the test starts it from a known value.
    TaskLayer::isPoping = false;
    ASSERT_NE(open(TaskLayer::create()), nullptr);
    EXPECT_FALSE(TaskLayer::isPoping) << "the task list is no popup";
    // The flag goes up on creation, before the popup has a parent: it is checked here ahead of the
    // open call.
    TaskLayer* popup = TaskLayer::createWithTaskID(7);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(TaskLayer::isPoping);
    EXPECT_EQ(popup->taskId(), 7u);
    const engine::RefPtr<TaskLayer> kept(popup);   // looked at after it went
    open(popup);
    popup->RemoveUI(true);   // as after its commit
    settle(0.3);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_FALSE(TaskLayer::isPoping);
    // Taken away with its scene, it does not leave the flag behind.
    open(TaskLayer::createWithTaskID(8));
    EXPECT_TRUE(TaskLayer::isPoping);
    HostLayer* next = nullptr;
    // Nothing closes the popup here. The change of scene alone has to lower the flag, which would
    // otherwise stay up with no popup on show.
    harness_->run(HostLayer::scene(&next));
    harness_->stepFrames(2);
    EXPECT_FALSE(TaskLayer::isPoping);
}

TEST_F(TaskWindow, AClosingPopupAsksOnceForTheNextFinishedMainLineTask) {
    struct Case { std::vector<tagUserTask> waiting; int result; size_t asks; const char* why; };
    // Task 16 is finished and in the map when each popup opens. A result of 0 takes it out before
    // the post, so only the waiting tasks can cause a request. A result of 5 leaves it there,
    // finished and main line, and the popup still has to stay silent about it.
    const Case cases[] = {
        {{userTask(2, 1, 5, 5), userTask(17, 1, 1, 1)}, 0, 1, "two wait: asked once"},
        {{userTask(18, 2, 1, 1)}, 0, 0, "a side-line task does not count"},
        {{userTask(10, 3, 3, 3), userTask(21, 4, 10, 10)}, 0, 0, "nor daily tasks and achievements"},
        {{userTask(2, 1, 5, 4)}, 0, 0, "an unfinished one does not"},
        {{}, 5, 0, "a refused commit: the popup's own task does not bring it straight back"},
    };
    for (const auto& c : cases) {
        userLocalData.mapUserTask.clear();
        hold(userTask(16, 1, 1, 1));
        for (const tagUserTask& t : c.waiting) hold(t);
        engine::RefPtr<TaskLayer> popup(open(TaskLayer::createWithTaskID(16)));   // looked at after it went
        engine::test::NotificationRecorder rec;
        committed(16, c.result);
        // The checks need both animations to be over, because the popup leaves its parent only at
        // the end of the closing one.
        settle(2.0);   // the stamp (on success), then the closing animation
        EXPECT_EQ(popup->getParent(), nullptr) << c.why;
        EXPECT_EQ(rec.count(EconomyNotification::kTaskAutoMessage), c.asks) << c.why;
        EXPECT_FALSE(TaskLayer::isPoping) << c.why;
    }
}

TEST_F(TaskWindow, ThePopupAnswersForItsOwnTaskOnly) {
    hold(userTask(16, 1, 1, 1));
    TaskLayer* popup = open(TaskLayer::createWithTaskID(16));
    // Commit results are posted to everyone, so an open popup also hears those of other tasks. It
    // has to compare the id first: a refusal of its own task would close it.
    committed(21, 3);   // an achievement's refusal elsewhere
    settle(0.5);
    EXPECT_EQ(popup->getParent(), host_);
    EXPECT_EQ(popup->stampLayer(), nullptr);
}

TEST_F(TaskWindow, ThePopupsHoleInTheBusyBlockerGoesWithIt) {
    hold(userTask(16, 1, 1, 1));
    // close is the way the popup ends in the case. guideSetOwn replaces the hole while the popup
    // is still up, so the popup later finds one that is not its own.
    struct Case { const char* how; std::function<void(TaskLayer*)> close; bool guideSetOwn; };
    // The commits here are refusals (result 2), so task 16 stays in the map and is still held when
    // the next case opens its popup.
    const Case cases[] = {
        {"its refused commit", [this](TaskLayer*) { committed(16, 2); }, false},
        {"taken away with its screen", [](TaskLayer* p) { p->removeFromParentAndCleanup(true); }, false},
        {"after the guide set its own", [this](TaskLayer*) { committed(16, 2); }, true},
    };
    for (const auto& c : cases) {
        TaskLayer* popup = open(TaskLayer::createWithTaskID(16));
        const Vec2 at = engine::test::centreOf(popup->popupCommit());
        // The hole is shared state of the top touch layer, not of the popup. Opening the popup
        // sets it around the commit button, and the popup has to clear it when it goes.
        const engine::Rect hole = TouchDispatcherLayerTop::getClickRect();
        EXPECT_TRUE(hole.containsPoint(at)) << c.how;
        // While a request is pending the blocker takes every touch but those on the button.
        engine::NotificationCenter::instance().post("NOTIFICATIONCANNOTTOUCH", engine::Payload::integer(1));
        const engine::Node* blocker = host_->getBlocker();
        // probeTouch gives the node that would take a touch at a point. At the button that must be
        // something other than the blocker, while in the corner at (5, 5) it must be the blocker
        // itself.
        EXPECT_NE(engine::test::probeTouch(at), blocker) << c.how;
        EXPECT_EQ(engine::test::probeTouch(Vec2(5, 5)), blocker) << c.how;

        const engine::Rect guide(10, 10, 50, 50);
        // A closing popup may clear only the hole it made. If it cleared whatever is set, the
        // guide's button could no longer be touched while the blocker is up.
        if (c.guideSetOwn) TouchDispatcherLayerTop::setClickRect(guide);
        c.close(popup);
        settle(0.5);
        const engine::Rect left = TouchDispatcherLayerTop::getClickRect();
        if (c.guideSetOwn) {
            EXPECT_EQ(left.origin.x, guide.origin.x) << c.how;
            EXPECT_EQ(left.size.width, guide.size.width) << c.how;
        } else {
            EXPECT_FALSE(left.containsPoint(at)) << c.how;
            EXPECT_EQ(engine::test::probeTouch(at), blocker) << c.how;
        }
        // Ends the pending state and empties the hole, as both are shared and would carry over
        // into the next case.
        engine::NotificationCenter::instance().post("NOTIFICATIONCANTOUCH", engine::Payload::integer(1));
        TouchDispatcherLayerTop::setClickRect(engine::Rect());
    }
}

TEST_F(TaskWindow, ARewardIconOpensTheTipOfItsItemsOwnType) {
    tagTaskData& r = addRow(905, 1, 3);
    r.Item1 = 10101;   // equipment
    r.Amount1 = 1;
    r.Item2 = 40001;   // a pet's contract
    r.Amount2 = 1;
    r.Item3 = 20001;   // a stone
    r.Amount3 = 3;
    tagTaskData& money = addRow(906, 1, 3);
    money.Gold = 500;
    hold(userTask(905, 1, 2, 0));
    hold(userTask(906, 1, 2, 0));
    TaskLayer* window = open(TaskLayer::create());
    PlotTask* plot = window->plotTab();
    // icon counts the icons shown, which follow the order of the item slots: for 905 they are the
    // equipment, the pet's contract and the stone. Task 906 has only gold, so its icon 0 is a
    // currency.
    struct Case { unsigned task; size_t icon; const char* tip; };
    const Case cases[] = {
        {905, 0, "EquipBaseTips"}, {905, 1, "PetBaseTips"}, {905, 2, "ItemBaseTips"}, {906, 0, nullptr},
    };
    for (const auto& c : cases) {
        // The description is changed in the same window, so the reward icons are fetched anew for
        // each case and not kept from the one before.
        plot->setTaskDescription(c.task);
        ASSERT_GT(plot->rewardIcons().size(), c.icon);
        ASSERT_TRUE(engine::test::tap(plot->rewardIcons()[c.icon])) << c.task << "/" << c.icon;
        // Searches by the common base class, so a tip of the wrong type is found as well and then
        // fails on its type name.
        BaseTips* tip = engine::test::findByType<BaseTips>(plot->descriptionPanel());
        if (!c.tip) {
            EXPECT_EQ(tip, nullptr) << "a currency has no tip";
            continue;
        }
        ASSERT_NE(tip, nullptr) << c.tip;
        EXPECT_STREQ(tip->typeName(), c.tip);
        EXPECT_EQ(tip->getPosition(), Vec2(30, 173));
        // Taken away so that the next search cannot find this tip again, above all in the last
        // case, which expects none.
        tip->removeFromParentAndCleanup(true);
    }
}

TEST_F(TaskWindow, TheDescriptionsButtonsFollowTheTaskAndItsClass) {
    addRow(910, 1, 2);   // done where no screen leads
    addRow(911, 1, 5);
    addRow(912, 1, 4);   // the first recharge
    addRow(913, 1, 3);   // the shop
    // goLive and commitLive are never both true: a finished task can only be claimed and an
    // unfinished one at most gone to. Both are false when the task is unfinished and no screen
    // leads to it.
    struct Case { tagUserTask t; int16_t firstPay; bool goLive, commitLive; const char* why; };
    const Case cases[] = {
        {userTask(913, 1, 1, 1), 0, false, true, "finished: claim, no more going"},
        {userTask(913, 1, 2, 1), 0, true, false, "unfinished: go, nothing to claim"},
        {userTask(910, 1, 2, 1), 0, false, false, "class 2 has nowhere to go"},
        {userTask(911, 1, 2, 1), 0, false, false, "nor class 5"},
        {userTask(910, 1, 1, 1), 0, false, true, "finished class 2: claim"},
        {userTask(912, 1, 2, 1), 0, true, false, "the first recharge still to do"},
        {userTask(912, 1, 2, 1), 2, false, false, "its reward taken: nowhere to go"},
    };
    for (const auto& c : cases) {
        userLocalData.mapUserTask.clear();
        hold(c.t);
        // The two cases of task 912 have the same progress of 1 of 2 and differ only here: state 0
        // keeps the way to the recharge open, state 2 closes it.
        userLocalData.firstPayState = c.firstPay;
        TaskLayer* window = open(TaskLayer::create());
        PlotTask* plot = window->plotTab();
        ASSERT_NE(plot->goButton(), nullptr) << c.why;
        EXPECT_EQ(!plot->goButton()->isGray(), c.goLive) << c.why;
        EXPECT_EQ(!plot->commitButton()->isGray(), c.commitLive) << c.why;
        EXPECT_EQ(plot->goHint()->isVisible(), c.goLive) << c.why;
        // The two hints work differently: the go hint is always there and gets hidden, while the
        // commit hint exists only when there is something to claim.
        EXPECT_EQ(plot->commitHint() != nullptr, c.commitLive) << c.why;
        window->removeFromParentAndCleanup(true);
    }
}

TEST_F(TaskWindow, ADailyDescriptionShowsTheGrade) {
    tagTaskData& graded = addRow(920, 3, 6);
    // For a daily task the row's Level is its grade. Grade 0 has no grade text: the description
    // leaves the line out and a toast appears on the window instead.
    graded.Level = 2;
    tagTaskData& none = addRow(921, 3, 6);
    none.Level = 0;
    hold(userTask(920, 3, 2, 0));
    hold(userTask(921, 3, 2, 0));
    hold(userTask(11, 3, 2, 0));   // the task the sweep's open level names: its go is hidden
    TaskLayer* window = open(TaskLayer::create());
    window->tabs()->SetSelected(TaskLayer::kDailyTab);
    EveryDayTask* daily = window->dailyTab();
    daily->setTaskDescription(920);
    EXPECT_TRUE(showsText(daily->content(), text(705)));
    std::vector<engine::Label*> labels;
    engine::test::findAllByType(daily->content(), labels);
    const engine::Label* grade = nullptr;
    // The grade's label has no accessor, so it is found by its text. Only that label is coloured
    // by grade, so any other label would not do for the colour check.
    for (engine::Label* l : labels)
        if (l->getString() == text(703)) grade = l;
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->getColor().g, 238);   // grade 2 in green
    EXPECT_TRUE(daily->goButton()->isVisible());

    daily->setTaskDescription(921);
    EXPECT_FALSE(showsText(daily->content(), text(705)));
    EXPECT_EQ(toastOn(window), text(17009));

    daily->setTaskDescription(11);
    EXPECT_FALSE(daily->goButton()->isVisible());
}

TEST_F(TaskWindow, TheCloseButtonTellsTheSceneBelowAndLeavesNothingSet) {
    TaskLayer* window = open(TaskLayer::create());
    // An open window is announced in two places, the flag in the user data and the static
    // getLayer, and closing has to undo both.
    EXPECT_TRUE(userLocalData.taskLayerShown);
    EXPECT_EQ(TaskLayer::getLayer(), window);
    engine::RefPtr<TaskLayer> kept(window);
    engine::test::NotificationRecorder rec;
    ASSERT_TRUE(engine::test::tap(window->closeButton()));
    settle(0.5);
    EXPECT_EQ(rec.count(EconomyNotification::kRefurbishPlayInfo), 1u);
    EXPECT_EQ(window->getParent(), nullptr);
    EXPECT_FALSE(userLocalData.taskLayerShown);
    // The flag has to be down while the window is still kept alive here. getLayer is asked only
    // after this last reference is dropped, when the window itself can go.
    kept.reset();
    harness_->stepFrames(1);   // the window itself goes with the frame
    EXPECT_EQ(TaskLayer::getLayer(), nullptr);
}

TEST_F(TaskWindow, DailyBadgesPopInTheFirstTimeTheTabIsChosen) {
    // Finished daily rows wait with their badge hidden until the tab is chosen, then pop in.
    hold(userTask(10, 3, 3, 3));
    TaskLayer* window = open(TaskLayer::create());
    EveryDayTask* daily = window->dailyTab();
    ASSERT_NE(daily->finishedBadge(0), nullptr);
    EXPECT_FALSE(daily->finishedBadge(0)->isVisible());
    window->tabs()->SetSelected(TaskLayer::kDailyTab);
    settle(1.0);
    // Fetched again, not kept from above, since choosing the tab may have replaced the row and its
    // badge.
    ASSERT_NE(daily->finishedBadge(0), nullptr);
    EXPECT_TRUE(daily->finishedBadge(0)->isVisible());
    window->removeFromParentAndCleanup(true);

    // Chosen first with nothing finished: a row finished later shows its badge at once.
    userLocalData.mapUserTask.clear();
    hold(userTask(11, 3, 2, 1));
    window = open(TaskLayer::create());
    // Uses up the first choice of the tab while no row is finished, so there is no later first
    // choice that could bring in a hidden badge.
    window->tabs()->SetSelected(TaskLayer::kDailyTab);
    hold(userTask(11, 3, 2, 2));
    // Rebuilds the list from the map. No time passes before the check, so the badge has to be
    // visible from the start, without popping in.
    window->dailyTab()->getEveryTaskData();
    ASSERT_NE(window->dailyTab()->finishedBadge(0), nullptr);
    EXPECT_TRUE(window->dailyTab()->finishedBadge(0)->isVisible());
}

// ---- the daily count, by day

std::time_t localTime(int year, int month, int day, int hour) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so February 2026 is stored as 126 and 1.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    // Lets mktime find out whether summer time applies on that date. A fixed value could shift the
    // result by an hour and, near midnight, onto another day.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
// The clock is handed over as a plain function, so the time it returns is kept in a global that
// the tests set.
int64_t g_now = 0;
int64_t testClock() { return g_now; }

TEST_F(TaskWindow, TheDailyCountComparesWholeDates) {
    UserLocalData::setLocalClock(testClock);
    g_now = localTime(2026, 2, 15, 12);
    userLocalData.serverTimeOffset = 0;
    userLocalData.dailyTaskOwned = 2;
    userLocalData.dailyTaskDone = 5;
    // used is the time of the last daily task. On the same date the five done count, giving 9. On
    // any other date they are ignored, giving 14. Two cases keep day 15 and change only the month
    // or the year, so comparing the day of the month alone would fail.
    struct Case { std::time_t used; int count; const char* why; };
    const Case cases[] = {
        {localTime(2026, 2, 15, 8), 12 + 2 - 5, "used today"},
        {localTime(2026, 1, 15, 8), 12 + 2, "the same day of another month is another day"},
        {localTime(2025, 2, 15, 8), 12 + 2, "nor of another year"},
        {localTime(2026, 2, 14, 23), 12 + 2, "yesterday"},
    };
    for (const auto& c : cases) {
        userLocalData.dailyTaskTime = c.used;
        EXPECT_EQ(EveryDayTask::dailyCount(), c.count) << c.why;
    }
}

TEST_F(TaskWindow, TheDailyListIsRebuiltOnceTheDayChanges) {
    UserLocalData::setLocalClock(testClock);
    g_now = localTime(2026, 3, 10, 23);
    hold(userTask(10, 3, 3, 0));
    hold(userTask(11, 3, 2, 0));
    EveryDayTask* daily = open(EveryDayTask::create());
    daily->setChosenIndex(1);
    // The checks come about three seconds apart, so 6.5 seconds cover two of them. Frames do not
    // move testClock, so the date stays the same until g_now is set.
    settle(6.5);   // two checks on the same day: the player's choice stays
    EXPECT_EQ(daily->chosenIndex(), 1);
    hold(userTask(19, 3, 1, 0));   // the new day's task
    // Five seconds past midnight, though the clock read 23:00 before: it is the change of date
    // that counts, not a full day gone by.
    g_now = localTime(2026, 3, 11, 0) + 5;
    settle(3.1);
    // The rebuild puts the choice back on the first row. Together with the third row this shows
    // that the list was really made anew.
    EXPECT_EQ(daily->chosenIndex(), 0);
    EXPECT_EQ(daily->rowCount(), 3);
}

}  // namespace
