// The stage panel: which groups it lists and selects, the challenge and vitality rules of the
// fight and sweep buttons, the reset of an elite chapter, the start of a fight through the
// transition scene into the battle, the guide's step, the star-exchange highlight, and the
// unlock animation of a group a fight has just opened.
#include "campaign_support.h"
#include "data/SceneResourceLists.h"
#include "net/messages/BattleChapterNotifications.h"
#include "ui/ChoiceBorder.h"

using namespace campaigntest;
using engine::Payload;

namespace {

// Drives the stage panel against a live map and a fake session: a test sets the player's records,
// builds a panel for a big chapter and a group index, presses its buttons or cards, then checks
// the panel's state, toasts, sent requests or the running scene. The player's data, the chapter
// tables and the last unlocked chapter are globals shared by the panel and the tests, so a table
// of cases must put back what an earlier case changed. Timing matters too: data set before
// newPanel decides what the panel lists and selects, while data set after it is seen only by the
// next press or notification.
class CampaignPanel : public CampaignTest {
protected:
    // The map of a returning player who cleared 101 and 102 with three stars each.
    LevelScene* enterWithTwoCleared() {
        // The map comes first and the records are cleared after it, so that exactly 101 and 102
        // count as cleared, whatever entering the map had filled in.
        LevelScene* map = enterMap();
        if (!map) return nullptr;
        userLocalData.mapUserChapter.clear();
        record(101);
        record(102);
        return map;
    }
    std::vector<int> groupIds(const ExploreLayer* panel) const {
        std::vector<int> ids;
        // A group without a normal chapter is listed as 0, so it shows up as a mismatch in the
        // comparison instead of a null dereference.
        for (const tagChapter& g : panel->groups()) ids.push_back(g.chapter ? g.chapter->ID : 0);
        return ids;
    }
    int lockedCount(const ExploreLayer* panel) const {
        int n = 0;
        for (const tagChapter& g : panel->groups()) n += g.locked;
        return n;
    }
};

}  // namespace

// Each case replaces the player's records and builds a new panel on the same map, so the list is
// worked out afresh from what is cleared.
TEST_F(CampaignPanel, ListsTheGroupsAndSelectsTheNearestOpenOne) {
    ASSERT_NE(enterMap(), nullptr);
    struct Case {
        const char* what;
        std::vector<int> cleared;
        int openAt;
        std::vector<int> groups;   // the normal chapter of each card
        int locked;                // cards shown locked
        int selected;
        int fight;                 // -1: no fight chapter
    };
    // The list holds the cleared groups, the open one after them and one locked card, up to the
    // six groups of the big chapter. Two cleared give 2 + 1 + 1 = 4 cards, none cleared gives 2,
    // and six cleared give 6 with nothing left to lock. Opening at locked card 3 falls back to 2,
    // but locked card 1 is kept and its fight chapter is -1.
    const Case cases[] = {
        {"two cleared: the third open, the fourth locked", {101, 102}, 2, {101, 102, 103, 104}, 1, 2, 103},
        {"opened at the locked card: the nearest open one below", {101, 102}, 3, {101, 102, 103, 104}, 1, 2, 103},
        {"a locked group 1 stays selected, with nothing to fight", {}, 1, {101, 102}, 1, 1, -1},
        {"every group cleared: none locked", {101, 102, 103, 104, 105, 106}, 5,
         {101, 102, 103, 104, 105, 106}, 0, 5, 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        userLocalData.mapUserChapter.clear();
        for (int id : c.cleared) record(id);
        ExploreLayer* panel = newPanel(1, c.openAt);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(groupIds(panel), c.groups);
        EXPECT_EQ(lockedCount(panel), c.locked);
        EXPECT_EQ(panel->selectedGroup(), c.selected);
        EXPECT_EQ(panel->fightChapter(), c.fight);
        // The selected card must have a live cell, since other tests fetch cards by index to tap
        // them or to look inside.
        EXPECT_EQ(panel->table()->cellAtIndex(static_cast<unsigned>(c.selected)) != nullptr, true);
    }
}

TEST_F(CampaignPanel, ShowsTheChosenChaptersDropsRecordsAndChallenges) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    userLocalData.mapUserChapter[101].firstClear1 = "Bramble";
    userLocalData.mapUserChapter[101].firstClear2 = "Clover";
    ExploreLayer* panel = newPanel(1, 0);
    ASSERT_NE(panel, nullptr);
    // Group 1: both difficulties cleared or open; the furthest open one is the fight chapter.
    EXPECT_EQ(panel->fightChapter(), 151);
    EXPECT_EQ(labelText(panel->recordLine(0)), "Bramble");
    EXPECT_EQ(labelText(panel->recordLine(1)), "Clover");
    // Only two of the three record names are set above, so the third line has to stay empty.
    EXPECT_EQ(labelText(panel->recordLine(2)), "");
    EXPECT_EQ(labelText(panel->caption()), dataDispatcher.GetChapterData(101)->Caption);
    // Four drop icons, with or without an item each.
    ASSERT_NE(panel->dropPanel()->getChildByTag(0), nullptr);
    ASSERT_NE(panel->dropPanel()->getChildByTag(3), nullptr);
    // The star counter of the big chapter and the vitality counter.
    EXPECT_EQ(labelText(panel->starLabel()), FormatText("%d/%d", 6, dataDispatcher.getBigChapterStarCount(1)));
    EXPECT_EQ(labelText(panel->vitalityLabel()), FormatText("%d/%d", userLocalData.vitality, userLocalData.maxVitality));
    // The field is written directly, so the notification is posted by hand to make the panel read
    // it again; only the first figure of the counter changes.
    userLocalData.vitality = 31;
    engine::NotificationCenter::instance().post("NOTIFICATIONVITALITYCHANGED");
    EXPECT_EQ(labelText(panel->vitalityLabel()), FormatText("31/%d", userLocalData.maxVitality));

    // The easy difficulty: drops, sweep button and challenge line follow it.
    StretchButton* easy = panel->difficultyButton(101);
    ASSERT_NE(easy, nullptr);
    // Pressing a difficulty overrides the automatic choice: the fight chapter goes from 151 back
    // to 101, and the sweep button and challenge line are then judged for 101.
    press(easy);
    EXPECT_EQ(panel->fightChapter(), 101);
    EXPECT_TRUE(panel->button(ExploreLayer::kSweep)->isVisible()) << "101 was cleared";
    engine::Node* cell = panel->table()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    engine::Node* line = engine::test::findByTagPath(cell, {ExploreLayer::kCardFrameTag, ExploreLayer::kChallengeLineTag});
    // The record made for 101 has no challenges used, so the count starts at 0 against the
    // player's limit for that chapter.
    EXPECT_EQ(labelText(line), FormatText("0/%d", userLocalData.GetChapterMaxChallengeTime(101)));

    // Without a limit: text 18034 in place of the count.
    limit(101, ExploreLayer::kNoLimit);
    // Changing the limit does not go through the panel, so the same difficulty is pressed again to
    // have the line rewritten.
    press(easy);
    // The line is looked up again after the press, so the check does not depend on the earlier
    // node having survived the redraw.
    line = engine::test::findByTagPath(cell, {ExploreLayer::kCardFrameTag, ExploreLayer::kChallengeLineTag});
    EXPECT_EQ(labelText(line), text(18034));
}

TEST_F(CampaignPanel, TheLastTwoOfFiveCardsExtendTheirRowToTheLeft) {
    ASSERT_NE(enterMap(), nullptr);
    struct Case {
        std::vector<int> cleared;
        int select;
        bool leftwards;
    };
    // Three cleared chapters make five cards: three cleared, 104 open and 105 locked. Index 3 is
    // then the fourth card and extends left, index 2 does not, and with two cleared there are four
    // cards and the rule does not apply.
    const Case cases[] = {
        {{101, 102, 103}, 3, true},    // five cards, the fourth
        {{101, 102, 103}, 2, false},   // five cards, the third
        {{101, 102}, 2, false},        // four cards: never
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        userLocalData.mapUserChapter.clear();
        for (int id : c.cleared) record(id);
        ExploreLayer* panel = newPanel(1, c.select);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->selectedGroup(), c.select);
        auto* border = engine::test::findByType<ChoiceBorder>(panel->table()->cellAtIndex(c.select));
        ASSERT_NE(border, nullptr);
        // The border's x is relative to the card's own cell, so a negative value means that it
        // starts left of the card.
        EXPECT_EQ(border->getPositionX() < 0, c.leftwards);
    }
}

TEST_F(CampaignPanel, TouchingACardSelectsItsGroup) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    // The third argument preselects difficulty 1, so that the later reset to -1 can be told from
    // the default.
    ExploreLayer* panel = newPanel(1, 2, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->difficulty(), 1);
    engine::Node* card = panel->table()->cellAtIndex(1);
    ASSERT_NE(card, nullptr);
    // The difficulty row at the bottom of a card is not the card.
    const Vec2 low = card->convertToWorldSpace(Vec2(ExploreLayer::kCardWidth / 2, 60));
    // The low tap has to come first: once group 1 is selected, a tap that wrongly counted as the
    // card would change nothing that could be seen.
    engine::test::tapAt(low);
    EXPECT_EQ(panel->selectedGroup(), 2);
    const Vec2 high = card->convertToWorldSpace(Vec2(ExploreLayer::kCardWidth / 2, 300));
    engine::test::tapAt(high);
    EXPECT_EQ(panel->selectedGroup(), 1);
    // Selecting a card drops the difficulty chosen before, -1 meaning none. The fight chapter is
    // then the furthest open one of the new group: 102 is cleared, so 152.
    EXPECT_EQ(panel->difficulty(), -1);
    EXPECT_EQ(panel->fightChapter(), 152);
    EXPECT_EQ(labelText(panel->caption()), dataDispatcher.GetChapterData(102)->Caption);
}

TEST_F(CampaignPanel, FightAndSweepFollowTheChallengeAndVitalityRules) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    struct Case {
        const char* what;
        int button;
        // Running this after the panel exists leaves 103 as the fight chapter in each case; the
        // change is met only by the checks made on the press.
        std::function<void()> setUp;        // after the panel is built
        int toast;                          // window toast, 0: none
        int dialog;                         // hint dialog type in place of the panel, -1: none
        bool question;                      // the reset question
    };
    // Lack of vitality or pet room replaces the panel with a dialog, while the other refusals keep
    // the panel and show a toast or the reset question. A limit that was never received counts as
    // no challenges left. For an elite chapter with its challenges used up, a reset count of 0 or
    // 2 still leads to the question, and 3 gives toast 18049.
    const Case cases[] = {
        {"vitality below the cost", ExploreLayer::kFight, [] { userLocalData.vitality = 2; }, 0, 0, false},
        {"the pet house full", ExploreLayer::kFight, [] { userLocalData.petCapacity = 3; }, 0, 1, false},
        {"level below the chapter's", ExploreLayer::kFight, [] { userLocalData.level = 5; }, 6209, -1, false},
        {"no challenges left", ExploreLayer::kFight, [] { record(103, 0, 0).challengeTimes = 5; }, 18045, -1, false},
        {"no limit received", ExploreLayer::kFight, [] { forgetLimit(103); }, 18045, -1, false},
        {"sweeping with no challenges left", ExploreLayer::kSweep,
         [] { record(103, 1, 5); }, 18045, -1, false},
        {"elite with a reset left asks", ExploreLayer::kFight,
         [] {
             dataDispatcher.chapterTable[103].DifficultyType = DIFFICULTY_ELITE;
             record(103, 0, 5).resetCount = 2;
         },
         0, -1, true},
        {"elite with no reset left", ExploreLayer::kFight,
         [] {
             dataDispatcher.chapterTable[103].DifficultyType = DIFFICULTY_ELITE;
             record(103, 0, 5).resetCount = 3;
         },
         18049, -1, false},
        {"elite sweep with a reset left asks", ExploreLayer::kSweep,
         [] {
             dataDispatcher.chapterTable[103].DifficultyType = DIFFICULTY_ELITE;
             record(103, 1, 5).resetCount = 0;
         },
         0, -1, true},
    };
    // These copies are taken before the first case and written back at the start of each one,
    // because the cases change the records, the limits, three player figures and the chapter
    // table.
    const auto records = userLocalData.mapUserChapter;
    const auto limits = userLocalData.vChapterChallengeTime;
    const int vitality = userLocalData.vitality, pets = userLocalData.petCapacity, level = userLocalData.level;
    const auto chapters = dataDispatcher.chapterTable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        userLocalData.mapUserChapter = records;
        userLocalData.vitality = vitality;
        userLocalData.petCapacity = pets;
        userLocalData.level = level;
        userLocalData.vChapterChallengeTime = limits;
        dataDispatcher.chapterTable = chapters;
        // The reference keeps the panel alive after a dialog has taken its place in the scene;
        // without it, the reads of the panel's children further down would touch a freed object.
        engine::RefPtr<ExploreLayer> panel(newPanel(1, 2));
        ASSERT_NE(panel.get(), nullptr);
        ASSERT_EQ(panel->fightChapter(), 103);
        c.setUp();
        // The sweep button stands only for a cleared chapter; the rules hold all the same.
        panel->button(ExploreLayer::kSweep)->setVisible(true);
        press(panel->button(c.button));

        EXPECT_EQ(toastOn(panel.get()), c.toast ? text(c.toast) : "");
        auto* dialog = find<DialogLayer>();
        EXPECT_EQ(dialog ? static_cast<int>(dialog->type()) : -1, c.dialog);
        if (c.dialog >= 0) {
            EXPECT_EQ(find<ExploreLayer>(), nullptr) << "the dialog takes the panel's place";
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->getParent(), find<LevelScene>());
            // The dialog is taken off the map by hand, or the next case's search would find it and
            // report a dialog that its own press did not open.
            dialog->removeFromParentAndCleanup(true);
        }
        auto* question = dynamic_cast<PopupWindow*>(panel->getChildByTag(ExploreLayer::kResetPopupTag));
        EXPECT_EQ(question != nullptr, c.question);
        if (question) {
            EXPECT_EQ(question->getLabel()->getString(), FormatText(text(18051).c_str(), 50));
            // The panel remembers which button raised the question, 1 for the fight and 2 for the
            // sweep, so that a granted reset can resume the right action.
            EXPECT_EQ(panel->pendingAction(), c.button == ExploreLayer::kFight ? 1 : 2);
        }
        EXPECT_TRUE(showing<LevelScene>()) << "no fight began";
    }
    // The last case leaves 103 marked as elite, so the table is put back once more after the loop.
    dataDispatcher.chapterTable = chapters;
}

TEST_F(CampaignPanel, ADifficultyNeedsAPetOnTheSeats) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    ExploreLayer* panel = newPanel(1, 0);
    ASSERT_NE(panel, nullptr);
    const int before = panel->fightChapter();
    // A default seat record has no pet on it. It is emptied only after the panel is built, so the
    // refusal comes from the press on the difficulty.
    userLocalData.warSeat = tagUserWarSeat();
    press(panel->difficultyButton(101));
    // This toast is looked for on the panel's frame, unlike the refusals of the fight button,
    // which appear on the panel itself.
    EXPECT_EQ(toastOn(panel->frame()), text(6200));
    EXPECT_EQ(panel->fightChapter(), before);
}

TEST_F(CampaignPanel, AFightGoesThroughTheTransitionSceneIntoTheBattle) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    ExploreLayer* panel = newPanel(1, 2);
    ASSERT_NE(panel, nullptr);
    // Leftovers of an earlier battle are planted here, an arena flag, a drop of 99 and an unlocked
    // chapter, so that the checks below can tell a real reset from values that were empty anyway.
    userLocalData.isArenaFight = true;
    userLocalData.dropResult.reward[0] = 99;
    userLocalData.unlockedChapter.chapterId = 102;
    press(panel->button(ExploreLayer::kFight));
    harness_.stepFrames(1);
    auto* black = find<BlackScreenScene>();
    ASSERT_NE(black, nullptr) << engine::test::dumpTree(running());
    // The chapter is already set while the transition scene is up, before the battle scene shows.
    EXPECT_EQ(netDispatcher.currentChapter, 103);
    EXPECT_FALSE(userLocalData.isArenaFight);
    EXPECT_EQ(userLocalData.dropResult.reward[0], 0);
    EXPECT_EQ(userLocalData.unlockedChapter.chapterId, 0);
    EXPECT_EQ(TextureManager2::SharedTextureManager()->getFromScene(), "LevelScene");
    ASSERT_TRUE(stepUntil([&] { return showing<WarScene>(); }, 10));
    // The battle's monsters and seat pets were loaded under the battle's key.
    LoadList expected;
    sceneres::addChapterBattle(103, expected);
    // The expected files come from the resource list built for chapter 103, so the check follows
    // the chapter data and names no files itself.
    for (const auto& [bone, entry] : expected.getBoneMap())
        EXPECT_GT(TextureManager2::SharedTextureManager()->imageRefs(entry.file), 0) << entry.file;
}

TEST_F(CampaignPanel, AResetAnswerStartsThePendingFight) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    ExploreLayer* panel = newPanel(1, 2);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->fightChapter(), 103);
    dataDispatcher.chapterTable[103].DifficultyType = DIFFICULTY_ELITE;
    // All five challenges are used and no reset has been spent, which makes the fight button ask
    // instead of starting or refusing.
    record(103, 0, 5).resetCount = 0;
    press(panel->button(ExploreLayer::kFight));
    auto* question = dynamic_cast<PopupWindow*>(panel->getChildByTag(ExploreLayer::kResetPopupTag));
    ASSERT_NE(question, nullptr);
    animate();
    press(question->getFirstButton());
    ASSERT_TRUE(waitSent(20211));
    // The chapter id is a 32-bit little-endian value that starts two bytes into the payload.
    EXPECT_EQ(le32(requestsOf(20211)[0].bytes, kPayload + 2), 103);
    // The server answers with the updated record; the fight that waited on it begins.
    ASSERT_TRUE(stepUntil([&] { return showing<BlackScreenScene>() || showing<WarScene>(); }, 10));
    EXPECT_EQ(netDispatcher.currentChapter, 103);
}

TEST_F(CampaignPanel, TheGuideMovesOnOnlyWithAFightThatBegins) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    userLocalData.guideNode = 5;
    ASSERT_TRUE(NGLayer::InNG());
    engine::test::NotificationRecorder rec;
    struct Case {
        const char* what;
        std::function<ExploreLayer*()> panel;
        bool fights;
    };
    // The order matters. The second case uses up the challenges of 103, so the third erases that
    // record before it builds its panel, and the fight stands last because it takes the running
    // scene away from the map. In the first case the tap does select the locked card, which leaves
    // nothing to fight.
    const Case cases[] = {
        {"a locked group selected",
         [&] {
             ExploreLayer* p = newPanel(1, 2);
             engine::Node* locked = p->table()->cellAtIndex(3);
             engine::test::tapAt(locked->convertToWorldSpace(Vec2(ExploreLayer::kCardWidth / 2, 300)));
             return p;
         },
         false},
        {"no challenges left",
         [&] {
             ExploreLayer* p = newPanel(1, 2);
             record(103, 0, 5);
             return p;
         },
         false},
        {"a fight", [&] { userLocalData.mapUserChapter.erase(103); return newPanel(1, 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel is set up with no guide step on show, so no guide overlay covers it.
        NGLayer::ms_node = NGNODE_FINISHED;
        ExploreLayer* panel = c.panel();
        ASSERT_NE(panel, nullptr);
        // The step is set just before the press, and the recorder is emptied after it, so that
        // only what the press itself posts is counted.
        NGLayer::ms_node = 3;
        rec.clear();
        press(panel->button(ExploreLayer::kFight));
        // The guide moves from step 3 to 4 only when the fight begins; a refused press must leave
        // it at 3, or the player would be led past a fight that never took place.
        EXPECT_EQ(NGLayer::ms_node, c.fights ? 4 : 3);
        const auto* post = rec.last(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER);
        EXPECT_EQ(post != nullptr, c.fights);
        if (post) { EXPECT_EQ(post->integer, 1250501); }
        EXPECT_EQ(showing<BlackScreenScene>(), c.fights);
        // A refusal has to give the player a reason, whichever text it is.
        if (!c.fights) { EXPECT_NE(toastOn(panel), ""); }
    }
}

TEST_F(CampaignPanel, CloseAsksTheMapToRefreshItsFigures) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    ExploreLayer* panel = newPanel(1, 2);
    ASSERT_NE(panel, nullptr);
    engine::test::NotificationRecorder rec;
    press(panel->button(ExploreLayer::kClose));
    // The request to refresh goes out on the press itself, once, while the panel is still closing;
    // the panel is gone only after the animation.
    EXPECT_EQ(rec.count("NOTIFICATIONREFURBISHPLAYINFO"), 1u);
    animate();
    EXPECT_EQ(find<ExploreLayer>(), nullptr);
}

TEST_F(CampaignPanel, TheLimitsOfTheNextFightAreAskedForWhenUnknown) {
    ASSERT_NE(enterMap(), nullptr);
    struct Case {
        const char* what;
        std::vector<int> cleared;
        int openAt;
        std::function<void()> setUp;
        int asked;   // big chapter asked for, 0: none
    };
    // With no fight chapter the last card decides: nothing is cleared, the last card is 102, its
    // limit is unknown, so big chapter 1 is asked for. With all six cleared the unknown limit of
    // 201 is not asked for when the panel is built, only after a card is chosen, as the loop below
    // shows.
    const Case cases[] = {
        {"everything known", {101, 102}, 2, [] {}, 0},
        {"every group cleared: nothing asked at first", {101, 102, 103, 104, 105, 106}, 5,
         [] { forgetLimit(201); }, 0},
        {"no fight chapter, the last card's limit unknown", {}, 1, [] { forgetLimit(102); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        userLocalData.mapUserChapter.clear();
        for (int id : c.cleared) record(id);
        // Here the setup runs before the panel is built, because building it is what may send the
        // request.
        c.setUp();
        // Requests pile up over the whole session, so each case compares with the count just
        // before its own panel.
        const size_t before = sent(20208);
        ASSERT_NE(newPanel(1, c.openAt), nullptr);
        harness_.stepFrames(1);
        if (c.asked) {
            ASSERT_TRUE(waitSent(20208, before + 1));
            EXPECT_EQ(le16(requestsOf(20208).back().bytes, kPayload + 2), c.asked);
            quiet();
        } else {
            // Twenty frames leave time for a late request to go out before the count is compared.
            harness_.stepFrames(20);
            EXPECT_EQ(sent(20208), before);
        }
    }
    // Once a card is chosen, the fight chapter's next one counts: 156 leads to 201 of big
    // chapter 2, whose limits are asked for while unknown, and only then.
    for (bool known : {true, false}) {
        SCOPED_TRACE(known ? "201's limit known" : "201's limit unknown");
        userLocalData.mapUserChapter.clear();
        for (int id : {101, 102, 103, 104, 105, 106}) record(id);
        if (known) limit(201, 5);
        else forgetLimit(201);
        ExploreLayer* panel = newPanel(1, 5);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->fightChapter(), 156);
        // The rest of the test rests on this link: 156 is the last step of big chapter 1, and the
        // chapter after it belongs to big chapter 2.
        ASSERT_EQ(userLocalData.GetNextChapterId(156), 201);
        const size_t before = sent(20208);
        engine::Node* card = panel->table()->cellAtIndex(5);
        ASSERT_NE(card, nullptr);
        // The card tapped is the one already selected, so the selection stays the same and the
        // choice alone triggers the question about the next limit.
        engine::test::tapAt(card->convertToWorldSpace(Vec2(ExploreLayer::kCardWidth / 2, 300)));
        if (known) {
            harness_.stepFrames(20);
            EXPECT_EQ(sent(20208), before);
        } else {
            ASSERT_TRUE(waitSent(20208, before + 1));
            // The big chapter is sent as a 16-bit value, and it is that of the next chapter, 201,
            // not that of the panel on show.
            EXPECT_EQ(le16(requestsOf(20208).back().bytes, kPayload + 2), 2);
            quiet();
        }
    }
}

TEST_F(CampaignPanel, TheExchangeHighlightFollowsTheFirstTierLeft) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    // This is a reference into the shared table, so the thresholds written in the loop are the
    // ones the panel reads.
    tagBigChapterData& row = dataDispatcher.bigChapterTable[1];
    struct Case {
        const char* what;
        std::array<int, 6> thresholds;
        std::array<int, 6> taken;
        bool hasRecord;
        int tier;
        int needs;
        bool on;   // with the player's 6 stars
    };
    // Tiers count from 1, and the first one not taken that has a threshold is the current one. In
    // the last case tier 1 is taken, tier 2 has threshold 0 and is passed over, and tier 3 needs
    // 6: the player's 6 stars reach it, so equality is enough. Without a tier the result is -1 and
    // the need 1000, far above those stars, so the highlight stays off.
    const Case cases[] = {
        {"first tier reached", {6, 12, 18, 24, 30, 36}, {}, true, 1, 6, true},
        {"first taken, second not reached", {6, 12, 18, 24, 30, 36}, {1, 0, 0, 0, 0, 0}, true, 2, 12, false},
        {"no record of the big chapter", {6, 12, 18, 24, 30, 36}, {}, false, -1, 1000, false},
        {"every tier taken", {6, 12, 18, 24, 30, 36}, {1, 1, 1, 1, 1, 1}, true, -1, 1000, false},
        {"a tier without a threshold holds up none after it", {3, 0, 6, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, true, 3, 6,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row.ExchangeStar1 = c.thresholds[0];
        row.ExchangeStar2 = c.thresholds[1];
        row.ExchangeStar3 = c.thresholds[2];
        row.ExchangeStar4 = c.thresholds[3];
        row.ExchangeStar5 = c.thresholds[4];
        row.ExchangeStar6 = c.thresholds[5];
        // Erasing first makes the missing record a real absence and stops the tiers taken in one
        // case from carrying over into the next.
        userLocalData.mapUserBigChapter.erase(1);
        if (c.hasRecord) {
            tagUserBigChapter& r = userLocalData.mapUserBigChapter[1];
            r.id = 1;
            std::copy(c.taken.begin(), c.taken.end(), r.chestTaken);
        }
        EXPECT_EQ(ExploreLayer::GetBigChapterConvertId(1), c.tier);
        EXPECT_EQ(ExploreLayer::GetConvertStarCount(1, c.tier), c.needs);
        ExploreLayer* panel = newPanel(1, 2);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->convertHighlight()->isVisible(), c.on);
    }
    // Tier numbers outside 1 to 6 give the same 1000 as having no tier, so neither end reads a
    // threshold.
    EXPECT_EQ(ExploreLayer::GetConvertStarCount(1, 7), 1000);
    EXPECT_EQ(ExploreLayer::GetConvertStarCount(1, 0), 1000);
}

// ---------------------------------------------------------------- the unlock animation

TEST_F(CampaignPanel, ANewlyOpenedGroupUnlocksThenTheGivenGroupIsSelected) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    // The unlocked chapter has to be set before the panel is built, which is when the panel takes
    // it up.
    netDispatcher.unlockedChapterId = 103;
    ExploreLayer* panel = newPanel(1, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->unlockChapter(), 103);
    // Nothing is selected while the unlock is due; the group asked for is held as pending and
    // selected when the animation is over.
    EXPECT_EQ(panel->selectedGroup(), -1);
    EXPECT_EQ(panel->pendingGroup(), 1);
    ASSERT_NE(panel->lockArmature(), nullptr);
    EXPECT_EQ(panel->groups().size(), 3u) << "the first locked group waits for the animation";

    BaseLayer* map = find<BaseLayer>();
    // The animation starts shortly after the panel is built, not during it, so some time has to
    // pass before it can be seen playing.
    harness_.advance(0.15);
    EXPECT_TRUE(panel->unlockPlaying());
    EXPECT_TRUE(map->getBlocker()->isBlocking());
    // The lock's movement ends on its frame event; the lock then fades for a second.
    ASSERT_TRUE(stepUntil([&] { return !panel->unlockPlaying(); }, 5));
    EXPECT_FALSE(map->getBlocker()->isBlocking());
    // The id is used up when the animation ends, so a panel opened later does not play the same
    // unlock again.
    EXPECT_EQ(netDispatcher.unlockedChapterId, 0);
    EXPECT_EQ(panel->unlockChapter(), 0);
    EXPECT_EQ(panel->selectedGroup(), 1);
    // Locked group 104 joins the list only now, which brings it from 3 cards to the usual 4. Group
    // 1 then selects its furthest open chapter, 152.
    EXPECT_EQ(panel->groups().size(), 4u);
    EXPECT_EQ(panel->fightChapter(), 152);
}

TEST_F(CampaignPanel, APanelGoneMidAnimationLeavesNoTouchLock) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    BaseLayer* map = find<BaseLayer>();
    struct Case {
        const char* what;
        double after;   // seconds the animation ran
    };
    // The two times fall in different stages: at 0.5 seconds the lock's own movement is running,
    // at 1.6 it has ended and the one-second fade is under way. The touch block must be released
    // from both.
    for (const Case& c : {Case{"while the lock plays", 0.5}, Case{"while the lock fades", 1.6}}) {
        SCOPED_TRACE(c.what);
        // The id is set again on each pass, so that the second panel has an unlock to play
        // whatever the interrupted first one left behind.
        netDispatcher.unlockedChapterId = 103;
        ExploreLayer* panel = newPanel(1, 2);
        ASSERT_NE(panel, nullptr);
        harness_.advance(c.after);
        ASSERT_TRUE(panel->unlockPlaying());
        ASSERT_TRUE(map->getBlocker()->isBlocking());
        // The blocker belongs to the map and outlives the panel. If the panel did not release it
        // on the way out, the map would go on refusing touches with no animation left to end the
        // block.
        panel->removeFromParentAndCleanup(true);
        harness_.stepFrames(2);
        EXPECT_FALSE(map->getBlocker()->isBlocking());
    }
}

TEST_F(CampaignPanel, AChapterOpenedInAnotherBigChapterPlaysNothingHere) {
    ASSERT_NE(enterWithTwoCleared(), nullptr);
    netDispatcher.unlockedChapterId = 201;
    ExploreLayer* panel = newPanel(1, 2);
    ASSERT_NE(panel, nullptr);
    // Half a second is well past the moment at which an unlock of this big chapter would have
    // begun, so a panel that is still idle has really passed it over.
    harness_.advance(0.5);
    EXPECT_EQ(panel->unlockChapter(), 0);
    EXPECT_FALSE(panel->unlockPlaying());
    // With no unlock to wait for, the group asked for is selected at once instead of being held as
    // pending.
    EXPECT_EQ(panel->selectedGroup(), 2);
    EXPECT_EQ(netDispatcher.unlockedChapterId, 201) << "kept for big chapter 2's own panel";
}
