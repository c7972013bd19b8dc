// The level-up and new-feature popups: which change announces which feature (a table, with open
// levels that rise in the bands' order and with ones that do not), the chaining through the
// real dispatcher, and where closing the announcement leads.
#include "scenes/town/UpGradeLayer.h"

#include "engine/CharMapLabel.h"
#include "engine/Transition.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/town/PrimaryCity.h"
#include "town_support.h"

using namespace towntest;

namespace {
// Open levels of the guided features (and of 80, which the popup never announces).
void setOpenLevels(std::initializer_list<std::pair<int, int>> levels) {
    // Checks which feature a level change announces, first through announcedFeature() alone and
    // then through popups that are tapped, chained and closed. The input is shared state: the
    // open-level table, userLocalData's level and lastLevel, and the statics m_tagBuild and
    // m_tagSence. A test therefore replaces the table first, sets the levels next and creates the
    // popup last. Clearing the table here means that an id missing from the list has no row at
    // all, which one of the tests relies on.
    dataDispatcher.openLevelTable.clear();
    for (auto [id, level] : levels) {
        tagOpenLevelData row;
        row.ID = id;
        row.Level = level;
        // The key repeats the row's own ID; an id listed twice would keep its last level.
        dataDispatcher.openLevelTable[unsigned(id)] = row;
    }
}

class Upgrade : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        // Statics survive from one test to the next, so both are zeroed before and after each
        // test.
        UpGradeLayer::m_tagBuild = 0;
        UpGradeLayer::m_tagSence = 0;
    }
    void TearDown() override {
        UpGradeLayer::m_tagBuild = 0;
        UpGradeLayer::m_tagSence = 0;
        // The sample table again for the tests after: a reload keeps rows it already holds.
        dataDispatcher.openLevelTable.clear();
        dataDispatcher.loadOpenLevel();
        TownTest::TearDown();
    }
    // Stores the levels before createUpGrade(), which gets only the kind and has no other source
    // for them. A null layer is returned as it is, after the clock has moved.
    UpGradeLayer* popup(int kind, int level, int previous) {
        userLocalData.level = level;
        userLocalData.lastLevel = previous;
        UpGradeLayer* layer = UpGradeLayer::createUpGrade(kind);
        if (layer) below_->addChild(layer, UpGradeLayer::kZ);
        harness_->advance(1.5);   // every part has popped in
        return layer;
    }
    // Looks only at direct children of below_, which is where popup() puts its layer and where the
    // chained announcement is expected.
    std::vector<UpGradeLayer*> popups() const {
        std::vector<UpGradeLayer*> out;
        for (Node* n : below_->getChildren())
            if (auto* u = dynamic_cast<UpGradeLayer*>(n)) out.push_back(u);
        return out;
    }
    // Collects labels at any depth, so a test can look for a string without knowing the layout.
    static std::vector<std::string> texts(Node* root) {
        std::vector<engine::Label*> labels;
        engine::test::findAllByType(root, labels);
        std::vector<std::string> out;
        for (engine::Label* l : labels) out.push_back(l->getString());
        return out;
    }
};
}  // namespace

TEST_F(Upgrade, EachChangeAnnouncesTheLatestGuidedFeatureItOpened) {
    struct Case { int previous, level, announced; const char* why; };
    // Open levels rising in the bands' order.
    setOpenLevels({{160, 10}, {92, 20}, {151, 30}, {190, 40}, {80, 50}});
    // A feature counts when previous < open level <= level, and the latest one wins. From 5 to 35
    // the levels 10, 20 and 30 qualify, so 151 is announced; from 22 to 25 nothing does, as 20 was
    // passed before. The row of feature 160 is announced as 161, and 0 means no announcement. An
    // unchanged or falling level leaves the range empty.
    const Case ordered[] = {
        {9, 10, 161, "the pet house"},
        {19, 20, 92, "equipment"},
        {29, 30, 151, "one-tap strengthening"},
        {39, 40, 190, "the arena"},
        {49, 50, 0, "feature 80 has no announcement"},
        {10, 11, 0, "a level that opens nothing"},
        {5, 12, 161, "a jump over one open level"},
        {5, 35, 151, "a jump over three: the latest"},
        {35, 45, 190, "a jump over the arena's level"},
        {41, 60, 0, "a jump above the arena's level"},
        {22, 25, 0, "a jump that opens nothing does not announce equipment again"},
        {2, 8, 0, "below every band: not the arena"},
        {20, 20, 0, "no change"},
        {30, 12, 0, "a level that went down"},
    };
    for (const Case& c : ordered)
        EXPECT_EQ(UpGradeLayer::announcedFeature(c.level, c.previous), c.announced) << c.why;

    // The sample table's levels do not rise in that order; each still announces what it opened.
    setOpenLevels({{160, 14}, {92, 4}, {151, 19}, {190, 16}, {80, 18}});
    // Here 190 opens at 16, before 151 at 19. From 2 to 20 the levels 4, 14, 16 and 19 are all
    // passed, and the highest decides: 151, although 190 is the later band.
    const Case unordered[] = {
        {13, 14, 161, "the pet house"},
        {3, 4, 92, "equipment"},
        {15, 16, 190, "the arena"},
        {17, 18, 0, "feature 80"},
        {18, 19, 151, "one-tap strengthening"},
        {2, 20, 151, "a jump over all four"},
    };
    for (const Case& c : unordered)
        EXPECT_EQ(UpGradeLayer::announcedFeature(c.level, c.previous), c.announced) << c.why;

    setOpenLevels({{160, 10}, {92, 20}});
    // With the full table above, 39 to 40 announced 190; now neither 190 nor 151 has a row.
    EXPECT_EQ(UpGradeLayer::announcedFeature(40, 39), 0) << "a feature without a row opens nowhere";
    EXPECT_EQ(UpGradeLayer::announcedFeature(20, 19), 92);
    // Both features open at 20, so the level cannot decide and the order of the bands does.
    setOpenLevels({{92, 20}, {151, 20}});
    EXPECT_EQ(UpGradeLayer::announcedFeature(20, 19), 151) << "two at one level: the later band";
}

TEST_F(Upgrade, ContinueChainsToTheAnnouncementOnlyWhenTheChangeOpenedAFeature) {
    setOpenLevels({{160, 10}, {92, 20}, {151, 30}, {190, 40}, {80, 50}});
    struct Case { int previous, level, announced; };
    const Case cases[] = {{9, 10, 161}, {39, 40, 190}, {49, 50, 0}, {10, 11, 0}, {5, 35, 151}, {41, 60, 0}};
    for (const Case& c : cases) {
        // The tap removes this popup from its parent, so a reference keeps it alive for the checks
        // that follow.
        engine::RefPtr<UpGradeLayer> first(popup(UpGradeLayer::kLevelUp, c.level, c.previous));
        ASSERT_TRUE(first);
        // From the second case on this is a real check: the first leaves 161 behind, and creating
        // the next level-up popup must reset it.
        EXPECT_EQ(UpGradeLayer::m_tagBuild, 0) << "a level-up popup clears it";
        ASSERT_TRUE(engine::test::tap(buttonTagged(first.get(), UpGradeLayer::kContinue))) << c.level;
        EXPECT_EQ(first->getParent(), nullptr) << "the level-up panel goes";
        // Taken after the level-up panel has gone, so whatever is found was opened by the tap.
        const std::vector<UpGradeLayer*> now = popups();
        if (!c.announced) {
            EXPECT_TRUE(now.empty()) << c.level;
            EXPECT_EQ(UpGradeLayer::m_tagBuild, 0);
        } else {
            ASSERT_EQ(now.size(), 1u) << c.level;
            EXPECT_EQ(now[0]->kind(), UpGradeLayer::kNewFeature);
            EXPECT_EQ(now[0]->getZOrder(), UpGradeLayer::kZ);
            EXPECT_EQ(UpGradeLayer::m_tagBuild, c.announced);
            // announcementText() turns the feature into a string id and text() looks that up, so
            // the test does not depend on the wording.
            const auto shown = texts(now[0]);
            EXPECT_NE(std::find(shown.begin(), shown.end(), text(UpGradeLayer::announcementText(c.announced))),
                      shown.end()) << c.level;
            // Left in place, it would be counted by popups() in the next case.
            now[0]->removeFromParent();
        }
        harness_->stepFrames(1);
    }
}

TEST_F(Upgrade, TheLevelUpPanelShowsTheNewLevelAndItsReward) {
    UpGradeLayer* layer = popup(UpGradeLayer::kLevelUp, 19, 18);
    std::vector<engine::CharMapLabel*> digits;
    engine::test::findAllByType(layer, digits);
    // The level is the popup's only CharMapLabel, so its digits can be read without a tag.
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(digits[0]->getString(), "19");
    const auto shown = texts(layer);
    // Guards the next line, which reads the reward row through the pointer.
    ASSERT_NE(dataDispatcher.getLevelUpReward(19), nullptr);
    EXPECT_NE(std::find(shown.begin(), shown.end(), dataDispatcher.getLevelUpReward(19)->Title), shown.end());
    EXPECT_TRUE(engine::test::checkLegibility(running()).ok()) << engine::test::checkLegibility(running()).text();
    // A level without a reward row still shows its level.
    layer->removeFromParent();
    UpGradeLayer* top = popup(UpGradeLayer::kLevelUp, 400, 399);
    // The vector still points at a label of the popup just removed, so it is emptied before the
    // second search.
    digits.clear();
    engine::test::findAllByType(top, digits);
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(digits[0]->getString(), "400");
}

TEST_F(Upgrade, ThePartsPopInOneAfterAnother) {
    userLocalData.level = 19;
    userLocalData.lastLevel = 18;
    // Built by hand because popup() would advance 1.5 seconds and skip the animation under test.
    UpGradeLayer* layer = UpGradeLayer::createUpGrade(UpGradeLayer::kLevelUp);
    below_->addChild(layer, UpGradeLayer::kZ);
    harness_->stepFrames(1);
    StretchButton* button = buttonTagged(layer, UpGradeLayer::kContinue);
    ASSERT_NE(button, nullptr);
    EXPECT_LT(button->getScale(), 0.01f) << "the button, step 4, waits";
    EXPECT_LT(layer->panel()->getScale(), 1.0f) << "the floor is popping";
    // From here the clock is followed in steps: about 0.2 seconds in, the floor overshoots its
    // size, by 0.3 it has settled at 1, and by 0.8 the button has finished too.
    harness_->advance(0.19);
    EXPECT_GT(layer->panel()->getScale(), 1.0f) << "past its size";
    harness_->advance(0.1);
    EXPECT_FLOAT_EQ(layer->panel()->getScale(), 1.0f);
    harness_->advance(0.5);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f) << "back to its own size";
}

TEST_F(Upgrade, ClosingTheAnnouncementAwayFromTheHubLeadsBackThroughTheLoadingScene) {
    setOpenLevels({{160, 10}, {92, 20}, {151, 30}, {190, 40}});
    struct Case { int scene; const char* from; bool fades; };
    const Case cases[] = {{UpGradeLayer::kSceneBattle, "WarScene", true}, {UpGradeLayer::kSceneMap, "LevelScene", false}};
    for (const Case& c : cases) {
        // Selects the path on which closing the announcement changes scenes; m_tagSence then tells
        // which scene the player came from.
        PrimaryCity::buildNode = UpGradeLayer::kAwayFromHub;
        UpGradeLayer::m_tagSence = c.scene;
        // Set to true so that the false expected below proves that closing the popup cleared it.
        LoadScene::isFirstEntryGame = true;
        TextureManager2::SharedTextureManager()->SetScene(2);
        UpGradeLayer* layer = popup(UpGradeLayer::kNewFeature, 20, 19);
        EXPECT_EQ(UpGradeLayer::m_tagBuild, 92);
        ASSERT_TRUE(engine::test::tap(buttonTagged(layer, UpGradeLayer::kClose)));
        EXPECT_EQ(TextureManager2::SharedTextureManager()->getFromScene(), c.from);
        EXPECT_FALSE(LoadScene::isFirstEntryGame);
        EXPECT_EQ(UpGradeLayer::m_tagBuild, 92) << "kept for the hub that is built next";
        harness_->stepFrames(1);
        // One frame after the tap a fading change still has its TransitionScene running, while a
        // plain change has none. The 0.6 seconds that follow let the fade end, so both cases
        // arrive at LoadScene.
        EXPECT_EQ(dynamic_cast<engine::TransitionScene*>(running()) != nullptr, c.fades) << c.from;
        harness_->advance(0.6);
        EXPECT_STREQ(engine::test::sceneName(running()).c_str(), "LoadScene") << c.from;
        // Back to a scene of our own for the next case.
        scene_ = harness_->run(engine::Scene::create());
        // The old layer belonged to the scene that was replaced. popup() adds to below_, so the
        // pointer has to be renewed before the next case.
        below_ = engine::createWith<Below>();
        scene_->addChild(below_);
        harness_->stepFrames(2);
    }
}

TEST_F(Upgrade, ALevelUpPopupStartsWithNoFeatureAnnounced) {
    // A leftover value from an earlier announcement. The new popup is never added to a scene, so
    // the reset has to happen during creation and not when the layer is shown.
    UpGradeLayer::m_tagBuild = 161;
    UpGradeLayer* popup = UpGradeLayer::createUpGrade(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->kind(), 1);
    EXPECT_EQ(UpGradeLayer::m_tagBuild, 0);
}
