// A new player led by the newbie guide from the opening story and the first battle through the
// guide pet, the formation and the first story task onto the chapter map, against the local
// game server: every step is taken where the guide's hole is.
#include <gtest/gtest.h>

#include "campaign_support.h"
#include "engine/testing/Legibility.h"
#include "engine/testing/TestSupport.h"
#include "scenes/battle/Exchange.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/WarResult.h"
#include "scenes/battle/WarScene.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/town/BeginningAnimation.h"
#include "scenes/town/FormationGuide.h"
#include "scenes/town/FullCoverLayer.h"
#include "scenes/town/NGCoverLayer.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/NGXiaoming.h"

namespace {

using engine::Vec2;

class GuideRoad : public campaigntest::CampaignTest {
protected:
    // The new player as the server keeps it once the first pet is taken.
    static nlohmann::json newPlayer() {
        nlohmann::json s = loadtest::scenarioJson("newplayer.json");
        const nlohmann::json after = s["afterFirstPet"];
        for (const auto& [k, v] : after["player"].items()) s["player"][k] = v;
        for (const auto& [k, v] : after["replies"].items()) s["replies"][k] = v;
        s.erase("afterFirstPet");
        return s;
    }
    NGXiaoming* panel(int tag) {
        NGXiaoming* p = find<NGXiaoming>();
        return p && p->getButton() && p->getButton()->getButtonTag() == tag && p->getButton()->isRunning() ? p : nullptr;
    }
    // The step on show, once its overlay is up.
    NGLayerChild* stepShown(const NGID& id) {
        NGLayerChild* child = NGLayer::getNGLayerChild();
        return child && child->isRunning() && child->shownID() == id && child->getCover() ? child : nullptr;
    }
    // Waits for the step and taps the middle of its hole.
    void tapStep(const NGID& id) {
        ASSERT_TRUE(stepUntil([&] { return stepShown(id) != nullptr; }, 30))
            << "no step (" << id.node << ", " << id.sub << "); node " << NGLayer::ms_node << " sub "
            << NGLayerChild::ms_subID << "\n" << engine::test::dumpTree(running());
        harness_.advance(0.3);
        const Vec2 hole = engine::test::centreOf(stepShown(id)->getCover()->getRing());
        engine::test::tapAt(hole);
        harness_.stepFrames(2);
    }
    void pressPanel(int tag) {
        ASSERT_TRUE(stepUntil([&] { return panel(tag) != nullptr; }, 30)) << engine::test::dumpTree(running());
        harness_.advance(0.7);   // the panel's automatic cover gives way
        ASSERT_TRUE(engine::test::tap(panel(tag)->getButton()));
        harness_.stepFrames(2);
    }
};

TEST_F(GuideRoad, ANewPlayerIsLedFromTheFirstBattleToTheGuidesStage) {
    PrimaryCity* hub = enterHub(newPlayer());
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(NGLayer::InNG());
    EXPECT_EQ(NGLayer::ms_node, 0);
    ASSERT_NE(find<BeginningAnimation>(), nullptr);

    // The story's help panel sends the guide's step and the first battle follows.
    pressPanel(NGXiaoming::TAG_BTN_HELP);
    EXPECT_EQ(NGLayer::ms_node, 1);
    ASSERT_TRUE(stepUntil([&] { return find<WarScene>() != nullptr; }, 30)) << engine::test::dumpTree(running());
    EXPECT_TRUE(find<WarScene>()->isGuideBattle());
    ASSERT_TRUE(stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 120));
    EXPECT_EQ(NGLayer::ms_node, 2);

    // The guide pet.
    pressPanel(NGXiaoming::TAG_BTN_WITHDRAW);
    EXPECT_EQ(NGLayer::ms_node, 3);
    ASSERT_TRUE(stepUntil([&] { return userLocalData.vUserPet.size() == 2; }, 10));

    // The formation: the ball, its formation icon, the drag of the guide pet, the close button.
    tapStep({3, 0});
    tapStep({3, 1});
    ASSERT_TRUE(stepUntil([&] { return stepShown({3, 2}) != nullptr; }, 30)) << engine::test::dumpTree(running());
    FormationLayer* formation = find<FormationLayer>();
    ASSERT_NE(formation, nullptr);
    const float W = engine::Director::instance().getWinSize().width;
    engine::test::dragBetween(FormationGuide::dragStart(W) + Vec2(20, 16), FormationGuide::dragEnd(W), 6);
    harness_.stepFrames(2);
    EXPECT_TRUE(formation->bag().empty()) << engine::test::dumpTree(formation);
    tapStep({3, 3});
    ASSERT_TRUE(stepUntil([&] { return find<FormationLayer>() == nullptr; }, 10));
    EXPECT_EQ(NGLayer::ms_node, 4);

    // The story task: the task button, its commit, then its next task's way to stage 101.
    tapStep({4, 0});
    tapStep({4, 1});
    EXPECT_EQ(NGLayer::ms_node, 5);
    harness_.advance(1);   // the commit's stamp covers the list while it plays
    tapStep({5, 0});
    ASSERT_TRUE(stepUntil([&] { return showing<LevelScene>(); }, 30)) << engine::test::dumpTree(running());
    EXPECT_EQ(NGLayer::ms_node, 6);

    // The stage panel of the guide's stage comes up on the chapter map.
    ASSERT_TRUE(stepUntil([&] { return find<ExploreLayer>() != nullptr && NGLayer::getNGLayerChild() != nullptr; }, 30))
        << engine::test::dumpTree(running());
    EXPECT_EQ(NGLayer::getNGLayerChild()->shownID(), (NGID{6, 0}));
}

}  // namespace
