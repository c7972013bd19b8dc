// The summoning screen against the local game server: the ten balls in their box, the flight
// and the two seconds of bouncing in the zero-gravity world, the reveal of single and ten
// summons, its faults (an empty drop list, another screen's armature load, an armature already
// loaded), the refusals and the rules popup.
#include <box2d/box2d.h>

#include <cstdlib>
#include <set>

#include "engine/ArmatureDataManager.h"
#include "pet_house_support.h"
#include "scenes/pets/InfoLayer.h"
#include "scenes/pets/PetCallLayer.h"
#include "scenes/pets/PetFigures.h"
#include "util/LoadNotifications.h"

using namespace pethousetest;
using engine::Size;
using engine::Vec2;

namespace {

// Is a point inside the trapezoid (with a little room for the solver's skin)?
bool insideBox(const Vec2& p) {
    // Finds how far up the box the point is (t is 0 at the bottom, 1 at the top) and moves both
    // side walls by that share between their bottom and top corners. This relies on level bottom
    // and top edges with the top one higher, as only the left corners' y values are read. The
    // slack is 2 units on each side.
    const Vec2* c = PetCallLayer::kCorners;   // bottom left, bottom right, top left, top right
    if (p.y < c[0].y - 2 || p.y > c[2].y + 2) return false;
    const float t = (p.y - c[0].y) / (c[2].y - c[0].y);
    const float left = c[0].x + (c[2].x - c[0].x) * t, right = c[1].x + (c[3].x - c[1].x) * t;
    return p.x >= left - 2 && p.x <= right + 2;
}

// Fixture for the tests that need a logged-in player. hub_ and screen_ are plain pointers to nodes
// of the running scene and are set anew by each openScreen, so a test that loops over sessions
// must open the screen again before it uses them.
class Summon : public PetsTest {
protected:
    PetCallLayer* openScreen(const nlohmann::json& scenario) {
        hub_ = enterHub(scenario);
        return hub_ ? (screen_ = open(hub_, PetCallLayer::create())) : nullptr;
    }
    // The default player, rich enough for a ten summon.
    static nlohmann::json scenario() {
        nlohmann::json s = loadtest::scenarioJson("default.json");
        s["player"]["diamond"] = 3000;
        return s;
    }
    PetCallLayer* openScreen() { return openScreen(scenario()); }
    // From the tap to the end of the reveal (the OK button is up).
    bool summonAndReveal(int button) {
        // False when the button cannot be tapped or the reveal is not complete within 20 seconds.
        // The wait covers the reply, the flight, the bouncing and any armature load.
        if (!tapButton(screen_, button)) return false;
        return stepUntil([&] { return screen_->revealShowing(); }, 20);
    }
    PrimaryCity* hub_ = nullptr;
    PetCallLayer* screen_ = nullptr;
};

}  // namespace

// Needs no log-in, since drawSlots is static. The seeds make each draw repeatable. Putting the
// slots into a set removes duplicates, so a size of 10 proves that no two balls share a slot.
TEST(SummonLayout, TenBallsTakeTenDifferentSlots) {
    for (unsigned seed : {1u, 7u, 12345u, 99u}) {
        std::srand(seed);
        const std::vector<int> slots = PetCallLayer::drawSlots();
        ASSERT_EQ(slots.size(), 10u);
        EXPECT_EQ(std::set<int>(slots.begin(), slots.end()).size(), 10u) << seed;
        for (int s : slots) EXPECT_TRUE(s >= 0 && s < PetCallLayer::kSlotCount);
    }
}

// Results 0 to 4 stand on the lower arc at sixths of the width, 5 to 10 on the upper arc at
// sevenths. The arcs start from a quarter and three quarters of the height, 240 and 720 here. On
// the upper arc y falls by 40 for each step from its middle at 7.5: result 10 is 2.5 steps away,
// so it sits at 720 - 100 = 620.
TEST(SummonLayout, TenResultsSitOnTwoArcs) {
    const Size win(1200, 960);
    struct Case { int i; Vec2 at; };
    const Case cases[] = {
        {0, {200, 240 + 80}}, {2, {600, 240}}, {4, {1000, 240 + 80}},   // lower arc, its middle lowest
        {5, {1200.0f / 7, 720 - 2.5f * 40}}, {7, {1200.0f / 7 * 3, 720 - 0.5f * 40}}, {10, {1200.0f / 7 * 6, 720 - 2.5f * 40}},
    };
    for (const Case& c : cases) {
        const Vec2 p = PetCallLayer::resultPosition(c.i, win);
        EXPECT_NEAR(p.x, c.at.x, 1e-3) << c.i;
        EXPECT_NEAR(p.y, c.at.y, 1e-3) << c.i;
    }
}

TEST_F(Summon, TheWorldHoldsTenBallsAndAStillBox) {
    ASSERT_TRUE(openScreen());
    b2World* world = screen_->world();
    ASSERT_NE(world, nullptr);
    // Without gravity nothing bends or speeds up a ball between two bounces.
    EXPECT_EQ(world->GetGravity().x, 0);
    EXPECT_EQ(world->GetGravity().y, 0);
    int balls = 0, edges = 0;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        // The walls are the static fixtures and every other body counts as a ball. Box2D takes the
        // larger restitution of two touching fixtures, so 1 on the walls is enough for a full
        // bounce whatever the balls have.
        if (b->GetType() == b2_staticBody) {
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                edges += f->GetType() == b2Shape::e_edge;
                EXPECT_FLOAT_EQ(f->GetRestitution(), 1);
            }
            continue;
        }
        ++balls;
        // Box2D works in metres, so the speed is multiplied by PTM_RATIO to compare it with 600
        // screen units a second.
        EXPECT_NEAR(b->GetLinearVelocity().Length() * PetCallLayer::PTM_RATIO, 600, 0.01);
        const b2Fixture* f = b->GetFixtureList();
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 1.5625f);
        // Box2D mixes friction as the root of the product, so a zero on the ball removes it at
        // each contact and the walls cannot slow the ball.
        EXPECT_FLOAT_EQ(f->GetFriction(), 0);
    }
    EXPECT_EQ(balls, 10);
    EXPECT_EQ(edges, 4);
    const std::vector<Vec2> before = [&] {
        std::vector<Vec2> at;
        for (auto* s : screen_->balls()) at.push_back(s->getPosition());
        return at;
    }();
    // The bodies already have their speed, but the world is not stepped before a summon, so a
    // second later the sprites must be exactly where they were.
    harness_.advance(1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(screen_->balls()[i]->getPosition(), before[i]) << "idle balls stay";
}

TEST_F(Summon, TheBallsBounceInsideTheBoxForTwoSecondsAfterTheFlight) {
    ASSERT_TRUE(openScreen());
    ASSERT_TRUE(tapButton(screen_, PetCallLayer::kGold));
    ASSERT_TRUE(stepUntil([&] { return screen_->physicsRunning(); }, 10));
    int frames = 0;
    bool moved = false;
    const Vec2 start = screen_->balls()[0]->getPosition();
    // The limit of 200 frames ends the loop if the physics never stops; the frame count below then
    // fails the test.
    while (screen_->physicsRunning() && frames < 200) {
        harness_.stepFrames(1);
        ++frames;
        // Checked on each frame and not just at the end, because a ball that slips through a wall
        // could come back in.
        for (auto* ball : screen_->balls()) ASSERT_TRUE(insideBox(ball->getPosition())) << "frame " << frames;
        moved = moved || screen_->balls()[0]->getPosition() != start;
    }
    EXPECT_TRUE(moved);
    EXPECT_NEAR(frames, 120, 2) << "two seconds at 60 frames a second";
    EXPECT_TRUE(requestsOf(20560).size() == 1);
}

TEST_F(Summon, ASingleSummonRevealsItsPetInTheMiddle) {
    ASSERT_TRUE(openScreen());
    ASSERT_TRUE(summonAndReveal(PetCallLayer::kGold));
    ASSERT_EQ(screen_->revealedAt().size(), 1u);
    // The middle of the 1280 by 960 design area.
    EXPECT_EQ(screen_->revealedAt()[0], Vec2(640, 480));
    EXPECT_STREQ(screen_->revealedNodes()[0]->typeName(), "PetSprite") << "item 40006 is a pet card";
    ASSERT_TRUE(tapButton(screen_->overlay(), PetCallLayer::kOK));
    EXPECT_EQ(screen_->overlay(), nullptr);
    EXPECT_FALSE(screen_->revealShowing());
}

// A ten summon yields eleven results. The third and the eleventh trade places, so the last one
// received lands at index 2, the lowest point of the lower arc in the middle, and the third one
// moves to index 10.
TEST_F(Summon, ATenSummonRevealsElevenResultsWithTheLastInTheMiddleOfTheLowerArc) {
    ASSERT_TRUE(openScreen());
    ASSERT_TRUE(summonAndReveal(PetCallLayer::kTen));
    const Size win = engine::Director::instance().getWinSize();
    ASSERT_EQ(screen_->revealedAt().size(), 11u);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(screen_->revealedAt()[i], PetCallLayer::resultPosition(i, win)) << i;
    ASSERT_EQ(screen_->summoned().size(), 11u);
    EXPECT_EQ(screen_->summoned()[2].itemId, 40002) << "the eleventh result is shown third";
    EXPECT_EQ(screen_->summoned()[10].itemId, 40005) << "and the third last";
    EXPECT_STREQ(screen_->revealedNodes()[2]->typeName(), "PetSprite");
    EXPECT_STRNE(screen_->revealedNodes()[1]->typeName(), "PetSprite") << "a soul stone shows its icon";
}

TEST_F(Summon, AnEmptyDropListRevealsNothingAndStillEnds) {
    // The class name is needed here: the local variable hides the function of the same name.
    nlohmann::json scenario = Summon::scenario();
    // The reply keeps its two messages, a drop list with zero items and then the result with
    // status 0. The summon thus succeeds without results, and the reveal must still reach its OK
    // button.
    scenario["replies"]["20562"] = nlohmann::json::array({{{"type", 20220}, {"fields", {{"items", 0}}}},
                                                          {{"type", 20563}, {"fields", {{"status", 0}, {"value1", 0}, {"value2", 0}}}}});
    ASSERT_TRUE(openScreen(scenario));
    ASSERT_TRUE(summonAndReveal(PetCallLayer::kTen));
    EXPECT_TRUE(screen_->revealedAt().empty());
    EXPECT_TRUE(screen_->summoned().empty());
    ASSERT_TRUE(tapButton(screen_->overlay(), PetCallLayer::kOK));
    EXPECT_EQ(screen_->overlay(), nullptr);
}

TEST_F(Summon, TheRevealWaitsForItsOwnArmatureOnly) {
    ASSERT_TRUE(openScreen());
    const tagModelData* model = petfig::modelOf(dataDispatcher.GetPetData(6));
    ASSERT_NE(model, nullptr);
    // The armature has to be absent at the start, or the reveal would have nothing to wait for.
    ASSERT_FALSE(engine::ArmatureDataManager::instance().hasArmature(model->donghuawenjian));
    ASSERT_TRUE(tapButton(screen_, PetCallLayer::kGold));
    // Another screen's load finishing while the reveal waits is not ours.
    bool early = false;
    ASSERT_TRUE(stepUntil([&] {
        // Picks the frames in which the reveal is waiting: first result, overlay up, bouncing
        // over, reveal not complete and the armature still not loaded. In each of them a foreign
        // load notice is posted, and any result shown right after it counts as early.
        if (screen_->resultIndex() == 0 && screen_->overlay() && !screen_->physicsRunning() && !screen_->revealShowing() &&
            !engine::ArmatureDataManager::instance().hasArmature(model->donghuawenjian)) {
            engine::NotificationCenter::instance().post(LoadNotification::kBoneAsyncAdd);
            early = early || screen_->revealedAt().size() > 0;
        }
        return screen_->revealShowing();
    }, 20));
    EXPECT_FALSE(early);
    EXPECT_EQ(screen_->revealedAt().size(), 1u);
    EXPECT_STREQ(screen_->revealedNodes()[0]->typeName(), "PetSprite");
}

// With the armature in place beforehand the reveal cannot count on a load notice, so it has to go
// on by itself.
TEST_F(Summon, AnArmatureAlreadyLoadedIsRevealedWithoutWaiting) {
    ASSERT_TRUE(openScreen());
    const tagModelData* model = petfig::modelOf(dataDispatcher.GetPetData(6));
    ASSERT_TRUE(model && petfig::loadArmature(*model));
    ASSERT_TRUE(summonAndReveal(PetCallLayer::kGold));
    ASSERT_EQ(screen_->revealedAt().size(), 1u);
    EXPECT_STREQ(screen_->revealedNodes()[0]->typeName(), "PetSprite");
    // The armature manager is shared by the whole process, so the armature is unloaded again for
    // tests that need it absent.
    petfig::unloadArmature(*model);
}

TEST_F(Summon, RefusalsAreToastsAndNothingIsSent) {
    struct Case { const char* what; int button; std::function<void()> setUp; int text; int request; };
    const Case cases[] = {
        {"pets at capacity", PetCallLayer::kGold, [] { userLocalData.petCapacity = 3; }, 6211, 20560},
        {"too few diamonds for ten", PetCallLayer::kTen, [] { userLocalData.diamond = 5; }, 16003, 20562},
        {"too few diamonds while the free one is used",
         PetCallLayer::kDiamond,
         [] {
             userLocalData.diamond = 5;
             userLocalData.diamondSummonMark = 1;
             userLocalData.diamondSummonTime = userLocalData.getTimestamp() - 100;
         },
         16003, 20561},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openScreen());
        // Runs after the screen is open, so that the log-in cannot overwrite the changed player
        // data.
        c.setUp();
        ASSERT_TRUE(tapButton(screen_, c.button));
        EXPECT_EQ(toastOn(screen_), text(c.text));
        // Gives a request that was sent by mistake a few frames to go out before the server's list
        // is read.
        harness_.stepFrames(5);
        EXPECT_TRUE(requestsOf(c.request).empty());
        endSession(server_);
    }
}

TEST_F(Summon, AFreeDiamondSummonShowsItsCountdown) {
    nlohmann::json scenario = loadtest::scenarioJson("default.json");
    ASSERT_TRUE(openScreen(scenario));
    userLocalData.diamondSummonMark = 1;
    userLocalData.diamondSummonTime = userLocalData.getTimestamp() - 3600;
    screen_->updatePetCallData();
    screen_->showDiamondFreeTips();
    EXPECT_TRUE(screen_->freeTimeLabel()->isVisible());
    // The free summon comes back after 86400 seconds. With 3600 gone, 82800 are left, which is 23
    // hours; the parts are printed without leading zeros.
    EXPECT_EQ(screen_->freeTimeLabel()->getString(), "23:0:0");
    EXPECT_EQ(screen_->diamondPriceLabel()->getString(), FormatText("%s%d%s", text(16007), 280, text(16009)));
    // Moves the last free summon back by a whole day, so 90000 seconds have passed and the wait is
    // over. The labels must hide within the next 1.1 seconds without a call from the test.
    userLocalData.diamondSummonTime -= 86400;
    harness_.advance(1.1);
    EXPECT_FALSE(screen_->freeTimeLabel()->isVisible());
    EXPECT_FALSE(screen_->freeTextLabel()->isVisible());
    // The price text is refreshed by this call and changes from 280 diamonds to the text for a
    // free summon.
    screen_->updatePetCallData();
    EXPECT_EQ(screen_->diamondPriceLabel()->getString(), text(16007) + text(16010));
}

TEST_F(Summon, TheRulesCloseOnATapOutsideTheirPanelOnly) {
    ASSERT_TRUE(openScreen());
    ASSERT_TRUE(tapButton(screen_, PetCallLayer::kRules));
    harness_.advance(0.6);
    InfoLayer* rules = screen_->rules();
    ASSERT_NE(rules, nullptr);
    ASSERT_TRUE(engine::test::tap(rules->panel()));
    harness_.advance(0.6);
    EXPECT_EQ(rules->getParent(), screen_);
    // The point lies over the ten summon's button on purpose: the rules must take the touch for
    // themselves, or closing them would also start a summon.
    engine::test::tapAt(Vec2(1200, 60));   // beside the panel, over the ten summon's button
    harness_.advance(0.6);
    EXPECT_EQ(engine::test::findByType<InfoLayer>(screen_), nullptr);
    EXPECT_TRUE(requestsOf(20562).empty()) << "the tap closed the rules and summoned nothing";
}
