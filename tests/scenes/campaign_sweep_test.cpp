// Sweeping a cleared stage: the window opens from the stage panel in its place, counts three
// seconds down before each sweep it asks the server for, lists each result, and stops at the end
// of its plan, when vitality runs out, when a condition fails, on the stop button or a level-up.
#include "campaign_support.h"
#include <chrono>
#include <thread>

#include "engine/CharMapLabel.h"
#include "ui/ItemChrShow.h"

using namespace campaigntest;
using engine::Payload;

namespace {

// The helpers share one pattern: a step that cannot be taken yields null or false, and the test
// stops on it with ASSERT. press() and tapOption() return void because an ASSERT inside them
// leaves just the helper, so the caller goes on and has to check the outcome itself.
class CampaignSweep : public CampaignTest {
protected:
    // The map with 101 and 102 cleared, and the sweep window of a chapter opened from its panel.
    Sweep* openSweep(int chapterId) {
        if (!enterMap()) return nullptr;
        userLocalData.mapUserChapter.clear();
        // record() gives three stars and no challenges used unless told otherwise, and the clear
        // before it drops whatever the login brought, so the panel is built from known progress.
        record(101);
        record(102);
        const tagChapterData* row = dataDispatcher.GetChapterData(chapterId);
        if (!row) return nullptr;
        // A chapter outside the two above, such as 151, gets a one-star record; the count check
        // keeps 101 and 102 at three stars.
        if (!userLocalData.mapUserChapter.count(static_cast<unsigned>(chapterId))) record(chapterId, 1, 0);
        // The table counts groups from one and the panel from zero: chapter 102 is reached as
        // group index 1.
        ExploreLayer* panel = newPanel(row->BigMapID, row->ChapterGroup - 1);
        if (!panel) return nullptr;
        // Having no difficulty button is not an error here, since the fightChapter() check below
        // decides whether the right chapter is selected.
        if (StretchButton* b = panel->difficultyButton(chapterId)) press(b);
        if (panel->fightChapter() != chapterId) {
            ADD_FAILURE() << "chapter " << chapterId << " is not the panel's choice";
            return nullptr;
        }
        press(panel->button(ExploreLayer::kSweep));
        animate();
        return find<Sweep>();
    }
    void tapOption(Sweep* sweep, int option) {
        engine::Node* box = sweep->optionBox(option);
        ASSERT_NE(box, nullptr);
        // The result of the tap is dropped on purpose, because a test also taps an option that
        // must ignore it while a run is on.
        engine::test::tapAt(box->convertToWorldSpace(Vec2(box->getContentSize().width / 2, box->getContentSize().height / 2)));
    }
    // Seconds of countdown, frame by frame, with the server's answers let in.
    void seconds(double s) {
        // A frame counts as a sixtieth of a second, and the added half rounds to the nearest
        // frame: 2.2 seconds become 132 frames.
        const int frames = static_cast<int>(s * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            harness_.stepFrames(1);
            // The game clock is stepped by hand, but the server is a real process that needs real
            // time to answer. Three game seconds are 180 frames, so at least 36 real milliseconds
            // pass.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    bool resultsReach(Sweep* sweep, size_t n, double limit = 10) {
        // Waiting for the reply flag as well as the count keeps a test from reading the window's
        // state with a request still open.
        return stepUntil([&] { return sweep->results().size() >= n && !netDispatcher.isReplyAwaited(); }, limit);
    }
    static std::string countdown(int left) { return text(6206) + FormatText("(%d)", left); }
    // The scenario's sweep: 300 gold, 120 player and 80 pet experience, 20001 and 50201 once each.
    static std::string scenarioResult(int n) {
        // Experience comes before gold in the text, and the item list is joined by commas and
        // closed by a line feed. n is the running number of the sweep within its run.
        return text(6201) + std::to_string(n) + text(6202) + "120\n" + text(6203) + "80\n" + text(6204) + "300\n" +
               text(6205) + "[" + dataDispatcher.GetItems(20001)->Name + "]" + text(242) + "1,[" +
               dataDispatcher.GetItems(50201)->Name + "]" + text(242) + "1\n";
    }
};

}  // namespace

TEST_F(CampaignSweep, EachResultReadsAsFourLines) {
    const std::string n20001 = dataDispatcher.GetItems(20001)->Name;
    struct Case {
        const char* what;
        int32_t reward[7];
        std::vector<tagDropItemUnit> items;
        std::string itemLine;
    };
    // Reward slot 2 lands on the first line, slot 3 on the second and slot 0 on the third. The
    // same item dropped twice stays two entries, 2 and 1, and is not summed to 3.
    const Case cases[] = {
        {"nothing dropped", {10, 0, 20, 30, 0, 0, 0}, {}, text(6215)},
        {"two items", {10, 0, 20, 30, 0, 0, 0}, {{20001, 2}, {20001, 1}},
         "[" + n20001 + "]" + text(242) + "2,[" + n20001 + "]" + text(242) + "1"},
        {"an item without a row shows its id", {10, 0, 20, 30, 0, 0, 0}, {{99999, 4}}, "[99999]" + text(242) + "4"},
    };
    // No scene holds this window, so the RefPtr keeps it alive while getData() is called directly,
    // without login or server.
    engine::RefPtr<Sweep> sweep(Sweep::createSweep(101));
    ASSERT_TRUE(sweep);
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(std::begin(c.reward), std::end(c.reward), userLocalData.dropResult.reward);
        userLocalData.dropResult.items = c.items;
        // getData() numbers the result from the window's own count, which goes up by one per call,
        // so the calls here read 1, 2 and 3.
        EXPECT_EQ(sweep->getData(), text(6201) + std::to_string(++done) + text(6202) + "20\n" + text(6203) + "30\n" +
                                        text(6204) + "10\n" + text(6205) + c.itemLine + "\n");
        // Reading a result consumes it. Without the clearing, a drop could be listed again with
        // the next sweep, which is also why the loop refills the result for every case.
        EXPECT_EQ(userLocalData.dropResult.reward[2], 0) << "the drop is cleared once listed";
        EXPECT_TRUE(userLocalData.dropResult.items.empty());
    }
    EXPECT_EQ(sweep->done(), 3);
    EXPECT_EQ(Sweep::createSweep(99999), nullptr) << "no window for a chapter without a row";
}

TEST_F(CampaignSweep, FourSweepsOfACountdownEachThenTheRunEnds) {
    Sweep* sweep = openSweep(101);
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->getZOrder(), ExploreLayer::kSweepZ);
    EXPECT_EQ(sweep->getParent(), find<LevelScene>());
    EXPECT_EQ(find<ExploreLayer>(), nullptr) << "the panel closed";
    // The flag stays down while the window is open and comes back when it is closed.
    EXPECT_FALSE(ItemChrShow::ms_bShowThis);
    ASSERT_NE(sweep->optionBox(2), nullptr);
    EXPECT_EQ(sweep->vitalityDigits()->getString(), std::to_string(userLocalData.vitality));

    tapOption(sweep, 1);
    EXPECT_EQ(sweep->option(), 1);
    press(sweep->startButton());
    EXPECT_TRUE(sweep->isSweeping());
    EXPECT_FALSE(sweep->isIdle());
    EXPECT_EQ(sweep->planned(), 4);
    // Zero is the stop value of a run with a fixed plan; the run that lasts until vitality is gone
    // has -1 instead.
    EXPECT_EQ(sweep->countStop(), 0);
    tapOption(sweep, 2);
    EXPECT_EQ(sweep->option(), 1) << "the option holds while sweeping";

    seconds(1);
    EXPECT_EQ(sweep->countdownLabel()->getString(), countdown(2));
    EXPECT_TRUE(sweep->countdownLabel()->isVisible());
    seconds(1);
    EXPECT_EQ(sweep->countdownLabel()->getString(), countdown(1));
    // Two of the three seconds have passed, so the label has gone from 3 to 1 and the request must
    // still be held back.
    EXPECT_EQ(sent(20165), 0u);
    seconds(1);
    ASSERT_TRUE(waitSent(20165));
    // The payload repeats the two-byte type first, so the chapter id is at byte 8 of the frame: 6
    // for the header and 2 for the type.
    EXPECT_EQ(le16(requestsOf(20165)[0].bytes, kPayload + 2), 101);
    EXPECT_FALSE(sweep->countdownLabel()->isVisible());
    ASSERT_TRUE(resultsReach(sweep, 1));
    EXPECT_EQ(sweep->results()[0], scenarioResult(1));
    // The next countdown starts from the arrival of a result, not from the request, so a slow
    // answer delays the following sweep.
    EXPECT_EQ(sweep->countdownLabel()->getString(), countdown(3));
    EXPECT_TRUE(sweep->isCounting());

    for (size_t n = 2; n <= 4; ++n) {
        seconds(3);
        ASSERT_TRUE(resultsReach(sweep, n)) << n;
    }
    EXPECT_EQ(sweep->results()[3], scenarioResult(4));
    EXPECT_TRUE(sweep->isIdle());
    EXPECT_FALSE(sweep->isSweeping());
    EXPECT_FALSE(sweep->isCounting());
    // Four seconds are longer than one countdown, so a fifth sweep would have been requested by
    // now.
    seconds(4);
    EXPECT_EQ(sent(20165), 4u);
    EXPECT_EQ(sweep->list()->cellCount(), 4);

    // A new run begins with an empty list.
    press(sweep->startButton());
    EXPECT_TRUE(sweep->results().empty());
    EXPECT_EQ(sweep->list()->cellCount(), 0);
}

TEST_F(CampaignSweep, TheFirstOptionStopsOnlyWhenVitalityRunsOut) {
    Sweep* sweep = openSweep(101);
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->option(), 0);
    press(sweep->startButton());
    EXPECT_EQ(sweep->planned(), Sweep::kUntilVitalityRunsOut);
    EXPECT_EQ(sweep->countStop(), -1);
    seconds(3);
    ASSERT_TRUE(resultsReach(sweep, 1));
    EXPECT_TRUE(sweep->isSweeping()) << "vitality left for another";
    // The server takes the vitality of the next sweep; below the chapter's cost the run ends.
    seconds(3);
    ASSERT_TRUE(waitSent(20165, 2));
    // Vitality drops after the second request has gone out. Any sooner, the check at the end of
    // the countdown would refuse that sweep, and there would be no second result. One below the
    // cost is the highest value that must end the run.
    userLocalData.vitality = dataDispatcher.GetChapterData(101)->ConsumeVitality - 1;
    ASSERT_TRUE(resultsReach(sweep, 2));
    EXPECT_FALSE(sweep->isSweeping());
    EXPECT_TRUE(sweep->isIdle());
}

TEST_F(CampaignSweep, AHarderChapterOffersOneOptionAndTheChallengesLeft) {
    Sweep* sweep = openSweep(151);
    ASSERT_NE(sweep, nullptr);
    EXPECT_NE(sweep->optionBox(0), nullptr);
    EXPECT_EQ(sweep->optionBox(1), nullptr);
    EXPECT_EQ(sweep->optionBox(2), nullptr);
    // The used challenge is recorded after the window opened, so the plan has to be worked out
    // when start is pressed. With a limit of 3, one used would leave a plan of 2.
    userLocalData.mapUserChapter[151].challengeTimes = 1;
    press(sweep->startButton());
    EXPECT_EQ(sweep->planned(), userLocalData.GetChapterMaxChallengeTime(151) - 1);
    EXPECT_EQ(sweep->countStop(), 0);
}

TEST_F(CampaignSweep, WhatRefusesOrEndsARun) {
    struct Case {
        const char* what;
        std::function<void()> before;   // before start
        std::function<void()> during;   // in the countdown
        int panelToast;                 // on the right panel at start
        int windowToast;                // at the window's centre at the end of the countdown
        bool starts;
    };
    const Case cases[] = {
        {"VIP too low", [] { userLocalData.vip = 0; }, [] {}, 6207, 0, false},
        {"vitality short at the start", [] { userLocalData.vitality = 1; }, [] {}, 6210, 0, false},
        {"the pet house full at the start", [] { userLocalData.petCapacity = 3; }, [] {}, 6211, 0, false},
        {"vitality gone in the countdown", [] {}, [] { userLocalData.vitality = 1; }, 0, 6210, true},
        {"stopped by the player", [] {}, [] {}, 0, 0, true},
        {"a level-up", [] {}, [] { engine::NotificationCenter::instance().post("NOTIFICATIONLEVELCHANGED"); }, 0, 0,
         true},
    };
    Sweep* sweep = openSweep(101);
    ASSERT_NE(sweep, nullptr);
    // The cases share one window and one player, so the starting values are kept here and put back
    // before each case.
    const int vip = userLocalData.vip, vitality = userLocalData.vitality, pets = userLocalData.petCapacity;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seconds(3);   // the toasts of the case before go
        userLocalData.vip = vip;
        userLocalData.vitality = vitality;
        userLocalData.petCapacity = pets;
        const size_t asked = sent(20165);
        c.before();
        press(sweep->startButton());
        EXPECT_EQ(sweep->isSweeping(), c.starts);
        EXPECT_EQ(toastOn(sweep->rightPanel()), c.panelToast ? text(c.panelToast) : "");
        if (!c.starts) continue;
        seconds(1);
        c.during();
        // The start button doubles as the stop button while a run is on.
        if (std::string(c.what) == "stopped by the player") press(sweep->startButton());
        // With the second before it this makes 3.2 seconds, just past the countdown: a run that
        // had not ended would have sent its request, and a toast raised at the end is still up.
        seconds(2.2);
        EXPECT_EQ(toastOn(sweep), c.windowToast ? text(c.windowToast) : "");
        EXPECT_FALSE(sweep->isSweeping());
        EXPECT_TRUE(sweep->isIdle());
        EXPECT_FALSE(sweep->isCounting());
        EXPECT_FALSE(sweep->countdownLabel()->isVisible());
        harness_.stepFrames(10);
        EXPECT_EQ(sent(20165), asked) << "no sweep was asked for";
        seconds(3);   // the toasts go
    }
}

TEST_F(CampaignSweep, AnEliteChapterWithoutChallengesAsksToResetThem) {
    // The row must change before the window opens, so that panel and window both see an elite
    // chapter. TearDown restores the table.
    dataDispatcher.chapterTable[151].DifficultyType = DIFFICULTY_ELITE;
    Sweep* sweep = openSweep(151);
    ASSERT_NE(sweep, nullptr);
    userLocalData.mapUserChapter[151].challengeTimes = 3;
    press(sweep->startButton());
    EXPECT_FALSE(sweep->isSweeping());
    auto* question = dynamic_cast<PopupWindow*>(sweep->getChildByTag(Sweep::kResetPopupTag));
    ASSERT_NE(question, nullptr);
    // The 50 is the reset price that record() wrote into the chapter's record.
    EXPECT_EQ(question->getLabel()->getString(), FormatText(text(18051).c_str(), 50));
    animate();
    press(question->getFirstButton());
    ASSERT_TRUE(waitSent(20211));
    EXPECT_EQ(le32(requestsOf(20211)[0].bytes, kPayload + 2), 151);
    ASSERT_TRUE(stepUntil([&] { return toastOn(sweep->rightPanel()) == text(18052); }, 5));
    EXPECT_FALSE(sweep->isSweeping()) << "a reset does not start a run by itself";

    // Three resets reach the resetMax of 3 set by record(), so with the challenges used up again
    // the window answers with a toast instead of the question.
    userLocalData.mapUserChapter[151].resetCount = 3;
    userLocalData.mapUserChapter[151].challengeTimes = 3;
    seconds(3);
    press(sweep->startButton());
    EXPECT_EQ(toastOn(sweep->rightPanel()), text(18049));
}

TEST_F(CampaignSweep, CloseBringsBackThePanelOfTheChaptersGroup) {
    Sweep* sweep = openSweep(102);
    ASSERT_NE(sweep, nullptr);
    // The run is started first so that the window closes in the middle of a countdown, which must
    // not outlive it.
    press(sweep->startButton());
    seconds(1);
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType<StretchButton>(sweep, buttons);
    StretchButton* close = nullptr;
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == Sweep::kClose) close = b;
    ASSERT_NE(close, nullptr);
    press(close);
    animate();
    EXPECT_EQ(find<Sweep>(), nullptr);
    EXPECT_TRUE(ItemChrShow::ms_bShowThis);
    ExploreLayer* panel = find<ExploreLayer>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getZOrder(), Sweep::kPanelZ);
    EXPECT_EQ(panel->bigMapId(), 1);
    EXPECT_EQ(panel->groupIndex(), 1);
    seconds(3);
    EXPECT_EQ(sent(20165), 0u) << "the countdown went with the window";
}
