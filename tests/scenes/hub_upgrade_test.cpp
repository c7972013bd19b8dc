// The level-up popups over the real hub: a gift code that lifts the player some levels raises
// the level-up, then the new feature, whose close starts the feature's guide in the hub; and a
// hub built after a trip to the map is no longer "away", so its announcement stays in the hub.
#include "engine/CharMapLabel.h"
#include "engine/EditBox.h"
#include "hub_support.h"
#include "scenes/town/CDKLayer.h"
#include "scenes/town/FunctionalGuide.h"
#include "scenes/town/MainCityTopBar.h"
#include "scenes/town/PlayerInfo.h"

using namespace hubtest;

namespace {

// Searches the whole subtree, so a button nested in panels is found as well, and returns the first
// match in search order. The result is null when no button carries the tag.
StretchButton* buttonIn(engine::Node* root, int tag) {
    std::vector<StretchButton*> all;
    engine::test::findAllByType(root, all);
    for (StretchButton* b : all)
        if (b->getButtonTag() == tag) return b;
    return nullptr;
}

class HubUpgrade : public HubTest {
protected:
    // resetStatics does not cover m_tagSence, so it is put back here; otherwise a later test's hub
    // would still count as reached from the map. The guide is a singleton that outlives the test
    // body, so it is taken off its parent before the base class ends the session.
    void TearDown() override {
        UpGradeLayer::m_tagSence = 0;
        if (FunctionalGuide::InstanceExist()) FunctionalGuide::getInstance()->removeFromParentAndCleanup(true);
        HubTest::TearDown();
    }
    // Looks at the hub's direct children and returns the first level-up layer, or null when none
    // is up. The tests use it to wait for a popup, to fetch the next one and to check that the
    // last has gone.
    UpGradeLayer* popupOn(PrimaryCity* hub) {
        for (engine::Node* n : hub->getChildren())
            if (auto* u = dynamic_cast<UpGradeLayer*>(n)) return u;
        return nullptr;
    }
};

}  // namespace

TEST_F(HubUpgrade, AGiftCodeThatLiftsThePlayerShowsTheLevelThenTheFeatureThenItsGuide) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    // Read before the code is redeemed, because the reply changes the level. It is later compared
    // with lastLevel and gives announcedFeature the lower end of the lift.
    const int before = userLocalData.level;
    ASSERT_TRUE(engine::test::tap(hub->topBar()->button(MainCityTopBar::kPortrait)));
    animate();
    auto* info = engine::test::findByType<PlayerInfo>(hub);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(engine::test::tap(info->button(PlayerInfo::kGiftCode))) << "the default scenario has the gift codes on";
    animate();
    auto* gift = engine::test::findByType<CDKLayer>(hub);
    ASSERT_NE(gift, nullptr);
    gift->codeBox()->openKeyboard();
    gift->codeBox()->insertText("SPRING026");
    gift->codeBox()->closeKeyboard();
    ASSERT_TRUE(engine::test::tap(buttonIn(gift, CDKLayer::kRedeem)));
    ASSERT_TRUE(stepUntil([&] { return popupOn(hub) != nullptr; }, 10)) << engine::test::dumpTree(running());
    animate();
    harness_.advance(1.5);   // every part has popped in

    UpGradeLayer* levelUp = popupOn(hub);
    EXPECT_EQ(levelUp->kind(), UpGradeLayer::kLevelUp);
    EXPECT_EQ(userLocalData.lastLevel, before);
    std::vector<engine::CharMapLabel*> digits;
    engine::test::findAllByType(levelUp, digits);
    // The popup must hold a single digit label, which makes digits[0] the new level beyond doubt.
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(digits[0]->getString(), std::to_string(userLocalData.level));
    ASSERT_TRUE(engine::test::tap(buttonIn(levelUp, UpGradeLayer::kContinue)));
    harness_.advance(1.5);

    // Looked up afresh instead of reusing levelUp, whose part ended with the tap on Continue.
    UpGradeLayer* feature = popupOn(hub);
    ASSERT_NE(feature, nullptr) << "the lift opened a guided feature";
    EXPECT_EQ(feature->kind(), UpGradeLayer::kNewFeature);
    // Copied before the tap on Close, which hands the feature to the guide and sets m_tagBuild
    // back to 0.
    const int announced = UpGradeLayer::m_tagBuild;
    EXPECT_EQ(announced, UpGradeLayer::announcedFeature(userLocalData.level, before));
    EXPECT_NE(announced, 0);
    ASSERT_TRUE(engine::test::tap(buttonIn(feature, UpGradeLayer::kClose)));
    harness_.stepFrames(2);
    EXPECT_EQ(popupOn(hub), nullptr);
    EXPECT_EQ(find<PrimaryCity>(), hub) << "the hub stays";
    ASSERT_TRUE(FunctionalGuide::InstanceExist());
    EXPECT_EQ(FunctionalGuide::getInstance()->feature(), announced) << "the guide of the feature starts";
    EXPECT_EQ(UpGradeLayer::m_tagBuild, 0);
    EXPECT_FALSE(MainCityDownBar::ballIsOpen);
}

TEST_F(HubUpgrade, AHubBuiltAfterTheMapKeepsItsAnnouncementInTheHub) {
    ASSERT_NE(enterHub(), nullptr);
    // The player left for the map and came back from it: a new hub is built.
    PrimaryCity::buildNode = PrimaryCity::kWay;
    // Together with buildNode this puts the statics in the state of a player who is away on the
    // map. Both must be set before rebuildHub, since building the hub is what resets them.
    UpGradeLayer::m_tagSence = UpGradeLayer::kSceneMap;
    PrimaryCity* hub = rebuildHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(PrimaryCity::buildNode, PrimaryCity::kInitialBuildNode);

    // The two levels span the single step on which feature 190 opens: if it opens at 20, the call
    // is announcedFeature(20, 19). The new level comes first.
    const int feature = UpGradeLayer::announcedFeature(openLevel(190), openLevel(190) - 1);
    ASSERT_NE(feature, 0);
    // createUpGrade receives just the kind of popup, so the player state has to hold the same two
    // levels before it is called.
    userLocalData.lastLevel = openLevel(190) - 1;
    userLocalData.level = openLevel(190);
    UpGradeLayer* popup = UpGradeLayer::createUpGrade(UpGradeLayer::kNewFeature);
    ASSERT_NE(popup, nullptr);
    hub->addChild(popup, UpGradeLayer::kZ);
    harness_.advance(1.5);
    ASSERT_TRUE(engine::test::tap(buttonIn(popup, UpGradeLayer::kClose)));
    harness_.stepFrames(2);
    // Gives a change of scene time to show itself, so the checks below would catch a hub that had
    // been replaced.
    harness_.advance(0.6);
    EXPECT_EQ(find<PrimaryCity>(), hub) << "no trip through the loading scene";
    EXPECT_FALSE(showing<LoadScene>());
    ASSERT_TRUE(FunctionalGuide::InstanceExist());
    EXPECT_EQ(FunctionalGuide::getInstance()->feature(), feature);
}
