// The achievements window: its rows, stars, bars and claim buttons, and what a claim's answer does.
#include "economy_support.h"
#include "engine/ProgressTimer.h"
#include "scenes/economy/AchievementTask.h"
#include "scenes/economy/EconomyNotifications.h"

using namespace economy;

namespace {

// Opens the achievements window on chosen task records and reads back what it built. A test stores
// records with hold, opens the window, then looks at its rows, the cells of its table and the
// claim buttons. The window takes its rows from the global player data, so records must be in
// place before it opens, or before a claim's answer makes it refresh.
class Achievements : public EconomyTest {
protected:
    void hold(const tagUserTask& t) { userLocalData.mapUserTask[static_cast<unsigned>(t.taskId)] = t; }
    engine::TableViewCell* cell(AchievementTask* w, unsigned idx) { return w->table()->cellAtIndex(idx); }
    // A star counts as filled when it shares its texture with a freshly created sprite of the
    // filled picture. This relies on both sprites getting the same texture object for the same
    // file. A missing star counts as not filled.
    int filledStars(AchievementTask* w, unsigned idx) {
        int n = 0;
        for (int i = 0; i < AchievementTask::kStars; ++i) {
            auto* star = dynamic_cast<engine::Sprite*>(cell(w, idx)->getChildByTag(AchievementTask::kStarTag + i));
            engine::Sprite* filled = engine::Sprite::create(res::ui2_AchievementTask_star2_png);
            if (star && filled && star->getTexture() == filled->getTexture()) ++n;
        }
        return n;
    }
};

// The records go in as 22, 21, 1 and come out as 21, 22. Task 1 has 1 instead of 4 as its second
// value and is left out.
TEST_F(Achievements, AchievementsOnlyInIdOrderWithTheSeriesCounted) {
    // 21: grade 3, done; 22: grade 99, its series complete; 1: a story task.
    hold(userTask(22, 4, 1, 1));
    hold(userTask(21, 4, 10, 10));
    hold(userTask(1, 1, 1, 1));
    AchievementTask* w = open(AchievementTask::create());
    ASSERT_EQ(w->rows().size(), 2u);
    EXPECT_EQ(w->rows()[0].taskId, 21u);
    EXPECT_EQ(w->rows()[0].state, AchievementTask::kClaimable);
    EXPECT_EQ(w->rows()[1].taskId, 22u);
    EXPECT_EQ(w->rows()[1].state, AchievementTask::kSeriesComplete);
    // One complete series out of two listed rows gives 1/2; task 21 is claimable but does not
    // count as complete.
    EXPECT_EQ(w->countLabel()->getString(), dataDispatcher.GetStringData(17011) + "1/2");
}

// Filled stars are one fewer than the grade: grade 3 shows 2, grade 6 shows 5. The bar stops at
// 100 for 15 of 10, and a target of 0 gives a full bar.
TEST_F(Achievements, EachRowShowsItsGradeProgressAndClaim) {
    struct Case { tagUserTask t; int stars; float bar; const char* figures; bool claimable; const char* why; };
    const Case cases[] = {
        {userTask(4, 4, 1, 0), 0, 0, "0/1", false, "grade 1: no star; nothing to claim yet"},
        {userTask(21, 4, 10, 15), 2, 100, "15/10", true, "past the target: a full bar and a live claim"},
        {userTask(23, 4, 5, 2), 5, 40, "2/5", false, "grade 6: all five stars"},
        {userTask(6, 4, 0, 0), 0, 100, "0/0", true, "a target of 0 is reached at once"},
    };
    for (const auto& c : cases) {
        userLocalData.mapUserTask.clear();
        hold(c.t);
        AchievementTask* w = open(AchievementTask::create());
        ASSERT_NE(cell(w, 0), nullptr) << c.why;
        EXPECT_EQ(filledStars(w, 0), c.stars) << c.why;
        auto* bar = engine::test::findByType<engine::ProgressTimer>(cell(w, 0));
        ASSERT_NE(bar, nullptr) << c.why;
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.bar) << c.why;
        EXPECT_TRUE(showsText(cell(w, 0), c.figures)) << c.why;
        ASSERT_NE(w->claimButton(0), nullptr) << c.why;
        EXPECT_EQ(!w->claimButton(0)->isGray(), c.claimable) << c.why;
        w->removeFromParentAndCleanup(true);
    }
    // A complete series shows its picture and nothing to claim.
    userLocalData.mapUserTask.clear();
    hold(userTask(22, 4, 1, 1));
    AchievementTask* w = open(AchievementTask::create());
    EXPECT_NE(cell(w, 0)->getChildByTag(AchievementTask::kCompletedTag), nullptr);
    EXPECT_EQ(w->claimButton(0), nullptr);
    EXPECT_EQ(engine::test::findByType<engine::ProgressTimer>(cell(w, 0)), nullptr);
}

// Result 7 is a refusal and keeps both rows. The hide post comes once, when the second accepted
// claim empties the list.
TEST_F(Achievements, TheLastClaimHidesTheHubsGlowOnce) {
    hold(userTask(21, 4, 10, 10));
    hold(userTask(23, 4, 5, 5));
    AchievementTask* w = open(AchievementTask::create());
    engine::test::NotificationRecorder rec;
    struct Step { int task, result; size_t rows; size_t hides; };
    for (const Step s : {Step{21, 7, 2, 0}, Step{21, 0, 1, 0}, Step{23, 0, 0, 1}}) {
        // The record goes before the answer is posted, so the window finds the task gone when it
        // refreshes its rows.
        if (s.result == 0) userLocalData.mapUserTask.erase(static_cast<unsigned>(s.task));
        postCommitResult(s.task, s.result);
        EXPECT_EQ(w->rows().size(), s.rows) << s.task << "/" << s.result;
        EXPECT_EQ(rec.count(EconomyNotification::kAchievementHide), s.hides) << s.task << "/" << s.result;
    }
}

}  // namespace
