// A new player led by the newbie guide from the opening story and the first battle through the
// guide pet, the formation and the first story task onto the guide's stage panel, against the
// local game server, at both screen shapes: every step's hole lies on the control it guides,
// and is taken there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "campaign_support.h"
#include "engine/Menu.h"
#include "engine/testing/Legibility.h"
#include "engine/testing/TestSupport.h"
#include "scenes/battle/Exchange.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/WarResult.h"
#include "scenes/battle/WarScene.h"
#include "scenes/economy/PlotTask.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/town/BeginningAnimation.h"
#include "scenes/town/FormationGuide.h"
#include "scenes/town/FullCoverLayer.h"
#include "scenes/town/NGCoverLayer.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/NGTouchLayer.h"
#include "scenes/town/NGXiaoming.h"
#include "ui/TouchDispatcherLayerTop.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;

// A node's rectangle in world space (none of the guided controls is rotated).
Rect worldBox(const Node* node) {
    const engine::Size& s = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = node->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
std::string boxText(const Rect& r) {
    std::ostringstream o;
    o << "(" << r.origin.x << ", " << r.origin.y << " " << r.size.width << "x" << r.size.height << ")";
    return o.str();
}

StretchButton* tagged(Node* root, int tag) {
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType(root, buttons);
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == tag) return b;
    return nullptr;
}

class GuideRoad : public ::testing::WithParamInterface<engine::Size>, public campaigntest::CampaignTest {
protected:
    GuideRoad() : CampaignTest(GetParam()) {}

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
    bool waitStep(const NGID& id) {
        if (stepUntil([&] { return stepShown(id) != nullptr; }, 30)) return true;
        ADD_FAILURE() << "no step (" << id.node << ", " << id.sub << "); node " << NGLayer::ms_node << " sub "
                      << NGLayerChild::ms_subID << "\n" << engine::test::dumpTree(running());
        return false;
    }
    // The control's own window takes a touch at the point (a window hands touches on to its
    // buttons), not the guide's filter nor anything over the window.
    static bool reaches(const Vec2& point, const Node* target) {
        const Node* reached = engine::test::probeTouch(point);
        for (const Node* n = target; n && reached; n = n->getParent())
            if (n == reached || n == reached->getParent()) return true;
        return false;
    }
    // The step's hole lies on its control: each holds the other's middle, and a finger put down
    // at the hole's middle reaches the control.
    void expectHoleOn(const NGID& id, Node* target) {
        ASSERT_NE(target, nullptr) << "no control for step (" << id.node << ", " << id.sub << ")";
        const Rect hole = stepShown(id)->getTouch()->getRect();
        const Rect box = worldBox(target);
        const Vec2 mid(hole.midX(), hole.midY());
        EXPECT_TRUE(hole.containsPoint(Vec2(box.midX(), box.midY())) && box.containsPoint(mid))
            << "step (" << id.node << ", " << id.sub << "): hole " << boxText(hole) << ", control " << boxText(box);
        // What stood over the control (a reward shown, a stamp) has gone first.
        stepUntil([&] { return reaches(mid, target); }, 5);
        const Node* reached = engine::test::probeTouch(mid);
        EXPECT_TRUE(reaches(mid, target)) << "step (" << id.node << ", " << id.sub << "): a touch at the hole reaches "
                                          << (reached ? engine::test::describeNode(reached) : std::string("nothing"));
    }
    // Waits for the step, checks its hole and taps the middle of its hole.
    template <class Target>
    void tapStep(const NGID& id, Target target) {
        ASSERT_TRUE(waitStep(id));
        harness_.advance(0.3);
        ASSERT_NE(stepShown(id), nullptr);
        expectHoleOn(id, target());
        const Rect hole = stepShown(id)->getTouch()->getRect();
        engine::test::tapAt(Vec2(hole.midX(), hole.midY()));
        harness_.stepFrames(2);
    }
    void pressPanel(int tag) {
        ASSERT_TRUE(stepUntil([&] { return panel(tag) != nullptr; }, 30)) << engine::test::dumpTree(running());
        harness_.advance(0.7);   // the panel's automatic cover gives way
        ASSERT_TRUE(engine::test::tap(panel(tag)->getButton()));
        harness_.stepFrames(2);
    }
};

TEST_P(GuideRoad, ANewPlayerIsLedFromTheFirstBattleToTheGuidesEnd) {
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
    auto downBar = [&] { return find<PrimaryCity>()->downBar(); };
    tapStep({3, 0}, [&] { return downBar()->ballItem(); });
    tapStep({3, 1}, [&] { return downBar()->icon(MainCityDownBar::kFormation); });
    ASSERT_TRUE(waitStep(NGLayerChild::kDragStep));
    FormationLayer* formation = find<FormationLayer>();
    ASSERT_NE(formation, nullptr);
    harness_.advance(0.3);
    ASSERT_NE(formation->bagGrid(), nullptr);
    expectHoleOn(NGLayerChild::kDragStep, formation->bagGrid()->GetCellLayer(Vec2(0, 0)));
    const float W = engine::Director::instance().getWinSize().width;
    const Vec2 grip = FormationGuide::dragStart(W) + Vec2(20, 16);
    EXPECT_TRUE(stepShown(NGLayerChild::kDragStep)->getTouch()->getRect().containsPoint(grip));
    engine::test::dragBetween(grip, FormationGuide::dragEnd(W), 6);
    harness_.stepFrames(2);
    EXPECT_TRUE(formation->bag().empty()) << engine::test::dumpTree(formation);
    tapStep({3, 3}, [&] { return formation->closeButton(); });
    ASSERT_TRUE(stepUntil([&] { return find<FormationLayer>() == nullptr; }, 10));
    EXPECT_EQ(NGLayer::ms_node, 4);

    // The story task: the task button, its commit, then its next task's way to stage 101.
    tapStep({4, 0}, [&] { return find<PrimaryCity>()->taskButton(); });
    tapStep({4, 1}, [&] { return find<TaskLayer>()->plotTab()->commitButton(); });
    EXPECT_EQ(NGLayer::ms_node, 5);
    harness_.advance(1);   // the commit's stamp covers the list while it plays
    tapStep({5, 0}, [&] { return find<TaskLayer>()->plotTab()->goButton(); });
    ASSERT_TRUE(stepUntil([&] { return showing<LevelScene>(); }, 30)) << engine::test::dumpTree(running());
    EXPECT_EQ(NGLayer::ms_node, 6);

    // The guide's stage: its fight, then the result's explanations and the way back.
    ASSERT_TRUE(stepUntil([&] { return find<ExploreLayer>() != nullptr; }, 30)) << engine::test::dumpTree(running());
    engine::test::NotificationRecorder posts;
    tapStep({6, 0}, [&] { return find<ExploreLayer>()->button(ExploreLayer::kFight); });
    ASSERT_EQ(NGLayer::ms_node, 7) << "fight chapter " << find<ExploreLayer>()->fightChapter() << "\n"
                                   << engine::test::dumpTree(find<ExploreLayer>());
    // The result explains itself in three panels while it shows; a moment after the last the
    // step comes back over its way to the chapter map.
    std::vector<int64_t> explained;
    ASSERT_TRUE(stepUntil([&] {
        explained.clear();
        for (const auto& p : posts.posts())
            if (p.name == NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN) explained.push_back(p.integer);
        WarResult* result = find<WarResult>();
        return result && result->isSettled() && explained.size() == 3;
    }, 120)) << engine::test::dumpTree(running());
    EXPECT_EQ(explained, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_FALSE(find<WarScene>()->isGuideBattle());
    harness_.advance(1.2);
    tapStep({7, 0}, [&] { return find<WarResult>()->okButton(); });
    ASSERT_TRUE(stepUntil([&] { return showing<LevelScene>() && find<ExploreLayer>() != nullptr; }, 30))
        << engine::test::dumpTree(running());
    EXPECT_EQ(NGLayer::ms_node, 8);

    // The star exchange: opened from the stage panel, one reward taken, closed; then the panel.
    tapStep({8, 0}, [&] { return find<ExploreLayer>()->button(ExploreLayer::kExchange); });
    ASSERT_NE(find<Exchange>(), nullptr);
    tapStep({8, 1}, [&] { return find<Exchange>()->takeButton(0); });
    ASSERT_TRUE(waitStep({8, 2}));
    EXPECT_TRUE(find<Exchange>()->isTaken(0));
    tapStep({8, 2}, [&] { return tagged(find<Exchange>(), Exchange::kCloseTag); });
    EXPECT_EQ(find<Exchange>(), nullptr);
    tapStep({8, 3}, [&] { return find<ExploreLayer>()->button(ExploreLayer::kClose); });
    EXPECT_EQ(NGLayer::ms_node, 9);

    // The last step points at nothing: the player goes back to town on their own, and the
    // town's first reply brings the closing panel that sends the player off.
    ASSERT_TRUE(stepUntil([&] { return NGLayer::getNGLayerChild() && NGLayer::getNGLayerChild()->shownID() == NGID{9, 0}; }, 10));
    EXPECT_EQ(NGLayer::getNGLayerChild()->getTouch(), nullptr);
    StretchButton* back = find<LevelScene>()->button(LevelScene::kBack);
    ASSERT_TRUE(reaches(engine::test::centreOf(back), back));
    ASSERT_TRUE(engine::test::tap(back));
    ASSERT_TRUE(stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 60))
        << engine::test::dumpTree(running());
    pressPanel(NGXiaoming::TAG_BTN_START);
    EXPECT_EQ(NGLayer::ms_node, NGNODE_FINISHED);
    EXPECT_EQ(NGLayerChild::ms_subID, 0);
    harness_.stepFrames(2);

    // Nothing of the guide is left: no layer, no overlay, no hole in the touch lock.
    EXPECT_EQ(NGLayer::sharedNGLayer(), nullptr);
    EXPECT_EQ(find<NGLayer>(), nullptr);
    EXPECT_EQ(find<NGTouchLayer>(), nullptr);
    EXPECT_EQ(find<FullCoverLayer>(), nullptr);
    ASSERT_TRUE(settle());
    // The server has the guide over too, so no later screen takes the player back into it.
    EXPECT_FALSE(NGLayer::InNG());
    ASSERT_NE(rebuildHub(), nullptr);
    EXPECT_EQ(NGLayer::ms_node, NGNODE_FINISHED);
    EXPECT_EQ(NGLayer::getNGLayerChild(), nullptr);
    EXPECT_EQ(NGLayer::getFullCover(), nullptr);
    const Rect lock = TouchDispatcherLayerTop::getClickRect();
    EXPECT_TRUE(lock.size.width == 0 && lock.size.height == 0) << boxText(lock);
    EXPECT_TRUE(reaches(engine::test::centreOf(find<PrimaryCity>()->taskButton()), find<PrimaryCity>()->taskButton()));
}

INSTANTIATE_TEST_SUITE_P(Shapes, GuideRoad, ::testing::Values(engine::Size(1706, 960), engine::Size(1280, 960)),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
