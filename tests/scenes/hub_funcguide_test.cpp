// The functional guide over the real hub and its windows, against the local game server: a
// level-up that opens the arena leads to the guide over the arena, the arena's own building
// moves it on, and a tap ends it; the summoning guide runs through the summoning window's gold
// button. At the end nothing of the guide is left in the touch dispatch.
#include "engine/EditBox.h"
#include "hub_support.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/pets/PetCallLayer.h"
#include "scenes/town/CDKLayer.h"
#include "scenes/town/FuncGuideTouch.h"
#include "scenes/town/FunctionalGuide.h"
#include "scenes/town/Guider.h"
#include "scenes/town/MainCityTopBar.h"
#include "scenes/town/PlayerInfo.h"

using namespace hubtest;

namespace {

StretchButton* buttonIn(engine::Node* root, int tag) {
    std::vector<StretchButton*> all;
    engine::test::findAllByType(root, all);
    for (StretchButton* b : all)
        if (b->getButtonTag() == tag && b->isRunning()) return b;
    return nullptr;
}

class HubGuide : public HubTest {
protected:
    void TearDown() override {
        if (FunctionalGuide::InstanceExist()) FunctionalGuide::getInstance()->removeFromParentAndCleanup(true);
        HubTest::TearDown();
    }
    UpGradeLayer* popupOn(PrimaryCity* hub) {
        for (engine::Node* n : hub->getChildren())
            if (auto* u = dynamic_cast<UpGradeLayer*>(n)) return u;
        return nullptr;
    }
    // The gift code of the default scenario lifts the player; its popups are passed as a player
    // would, up to the guide they start.
    bool liftByGiftCode(PrimaryCity* hub) {
        if (!engine::test::tap(hub->topBar()->button(MainCityTopBar::kPortrait))) return false;
        animate();
        auto* info = engine::test::findByType<PlayerInfo>(hub);
        if (!info || !engine::test::tap(info->button(PlayerInfo::kGiftCode))) return false;
        animate();
        auto* gift = engine::test::findByType<CDKLayer>(hub);
        if (!gift) return false;
        gift->codeBox()->openKeyboard();
        gift->codeBox()->insertText("SPRING026");
        gift->codeBox()->closeKeyboard();
        if (!engine::test::tap(buttonIn(gift, CDKLayer::kRedeem))) return false;
        if (!stepUntil([&] { return popupOn(hub) != nullptr; }, 10)) return false;
        harness_.advance(1.5);
        if (!engine::test::tap(buttonIn(popupOn(hub), UpGradeLayer::kContinue))) return false;
        harness_.advance(1.5);
        UpGradeLayer* feature = popupOn(hub);
        if (!feature || feature->kind() != UpGradeLayer::kNewFeature) return false;
        if (!engine::test::tap(buttonIn(feature, UpGradeLayer::kClose))) return false;
        harness_.stepFrames(2);
        animate();
        return FunctionalGuide::InstanceExist();
    }
    int order() const { return FunctionalGuide::InstanceExist() ? FunctionalGuide::getInstance()->order() : -1; }
    bool holeHolds(const engine::Node* n) const {
        return FunctionalGuide::InstanceExist() && FunctionalGuide::getInstance()->holeRect().containsPoint(engine::test::centreOf(n));
    }
    // Nothing of the guide is left: no layer, no filter, and no guide handler takes a touch.
    void expectGone(engine::Node* root) {
        EXPECT_FALSE(FunctionalGuide::InstanceExist());
        EXPECT_EQ(engine::test::findByType<FunctionalGuide>(root), nullptr);
        EXPECT_EQ(engine::test::findByType<FuncGuideTouch>(root), nullptr);
        auto& touches = engine::Director::instance().touchDispatcher();
        const engine::Size win = engine::Director::instance().getWinSize();
        touches.touchDown(7, Vec2(win.width / 2, win.height / 2));
        for (const auto& claim : touches.claimsOf(7)) {
            EXPECT_EQ(dynamic_cast<const FunctionalGuide*>(claim.node), nullptr);
            EXPECT_EQ(dynamic_cast<const FuncGuideTouch*>(claim.node), nullptr);
        }
        touches.touchCancel(7);
    }
};

}  // namespace

TEST_F(HubGuide, ALevelUpThatOpensTheArenaGuidesThePlayerIntoItAndEnds) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(liftByGiftCode(hub)) << engine::test::dumpTree(running());
    ASSERT_EQ(FunctionalGuide::getInstance()->feature(), 190);
    EXPECT_EQ(order(), 1);
    EXPECT_EQ(engine::test::findByType<PlayerInfo>(hub), nullptr) << "the panel the gift came from closed for the guide";
    ExtSprite* arena = hub->building(PrimaryCity::kArena);
    ASSERT_TRUE(arena && arena->getArmature());
    EXPECT_TRUE(holeHolds(arena->getArmature())) << "the hole is over the arena the town was scrolled to";
    auto* speaker = engine::test::findByType<Guider>(FunctionalGuide::getInstance());
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->text()->getString(), FunctionalGuide::ms_mapData[190][1].content);

    // The mail beside it is behind the dim; the arena itself opens and moves the guide on.
    ASSERT_TRUE(engine::test::tap(hub->building(PrimaryCity::kMail)->getArmature()));
    EXPECT_EQ(window(hub, PrimaryCity::kMail), nullptr);
    ASSERT_TRUE(engine::test::tap(arena->getArmature()));
    harness_.advance(0.2);
    ASSERT_NE(window(hub, PrimaryCity::kArena), nullptr);
    EXPECT_EQ(order(), 2);
    speaker = engine::test::findByType<Guider>(FunctionalGuide::getInstance());
    ASSERT_NE(speaker, nullptr);
    EXPECT_TRUE(speaker->click2Continue()->isVisible());
    ASSERT_TRUE(settle());

    // The last step goes with any tap.
    const engine::Size win = engine::Director::instance().getWinSize();
    engine::test::tapAt(Vec2(win.width / 2, win.height / 2));
    harness_.advance(0.1);
    expectGone(running());

    // The arena's own buttons answer again.
    auto* pk = dynamic_cast<PKLayer*>(window(hub, PrimaryCity::kArena));
    ASSERT_NE(pk, nullptr);
    ASSERT_TRUE(engine::test::tap(buttonIn(pk, PKLayer::kClose)));
    animate();
    EXPECT_EQ(window(hub, PrimaryCity::kArena), nullptr);
    ASSERT_TRUE(tapBuilding(hub, PrimaryCity::kMail));
    animate();
    EXPECT_NE(window(hub, PrimaryCity::kMail), nullptr) << "the town takes taps again";
}

TEST_F(HubGuide, TheSummoningGuideRunsThroughTheGoldButton) {
    PrimaryCity* hub = enterHub();
    ASSERT_NE(hub, nullptr);
    hub->setPricityGuidePosition(80);
    ASSERT_TRUE(FunctionalGuide::InstanceExist());
    harness_.stepFrames(1);
    ExtSprite* summon = hub->building(PrimaryCity::kSummon);
    ASSERT_TRUE(summon && summon->getArmature());
    EXPECT_TRUE(holeHolds(summon->getArmature()));
    ASSERT_TRUE(engine::test::tap(summon->getArmature()));
    harness_.advance(0.2);
    auto* call = dynamic_cast<PetCallLayer*>(window(hub, PrimaryCity::kSummon));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(order(), 2);
    ASSERT_TRUE(settle());
    animate();

    StretchButton* gold = buttonIn(call, PetCallLayer::kGold);
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(holeHolds(gold)) << "the hole is over the gold summon";
    // The ten-summon button beside it is blocked.
    ASSERT_TRUE(engine::test::tap(buttonIn(call, PetCallLayer::kTen)));
    EXPECT_FALSE(netDispatcher.isReplyAwaited());
    ASSERT_TRUE(engine::test::tap(gold));
    harness_.advance(0.2);
    EXPECT_EQ(order(), 3);

    const engine::Size win = engine::Director::instance().getWinSize();
    engine::test::tapAt(Vec2(win.width / 2, win.height - 50));
    harness_.advance(0.1);
    expectGone(running());
    ASSERT_TRUE(stepUntil([&] { return call->revealShowing(); }, 20)) << "the summon went on under the guide";
    ASSERT_TRUE(engine::test::tap(buttonIn(call, PetCallLayer::kOK)));
    harness_.advance(0.5);
    EXPECT_FALSE(call->revealShowing()) << "the summoning window takes taps again";
}
