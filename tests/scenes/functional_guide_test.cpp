// The functional guide on a plain scene: how its table is read, how it steps, what its hole
// lets through, where a hole over a building lies, and that nothing of it stays behind in the
// touch dispatch once it has ended or its scene has gone.
#include <gtest/gtest.h>

#include "data/CSVParse.h"
#include "scenes/town/FuncGuideTouch.h"
#include "scenes/town/FunctionalGuide.h"
#include "scenes/town/Guider.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/scene_kit_support.h"

using namespace uitest;
using engine::Rect;
using engine::Size;

namespace {

// Column names for the parser. A full row in these tests gives its nineteen values in this order;
// a row that stops early counts as bad.
const char* const kHeader =
    "FuncID,order,gPosX,gPosY,bFlipX,bSwallow,bRectangle,circle,cPosX,cPosY,cSizeX,cSizeY,whence,xPosX,xPosY,"
    "xSizeX,xSizeY,content,direction\n";

// Parses rows from memory and files them by feature and then by order. The half width is passed
// in, 480 by default, so the expected x values do not depend on a real screen.
std::map<int, FunctionalGuide::Steps> read(const std::string& rows, float half = 480) {
    CSVParse csv;
    csv.initWithText(kHeader + rows);
    std::map<int, FunctionalGuide::Steps> out;
    FunctionalGuide::ReadRows(csv, half, out);
    return out;
}

// Positions in the table are measured from the middle of the screen in x only. With half = 480,
// -300 becomes 180, 10 becomes 490 and -20 becomes 460, while y is taken as it is.
TEST(FunctionalGuideTable, ReadsRowsAsTheyStand) {
    const auto table = read(
        "7,1,-300,200,0,0,0,1,10,-1,200,120,0,0,0,0,0,first,2\n"
        "7,2,5,6,2,1,1,3,-20,300,0,0,1,40,500,60,70,\"a, b\",4\n");
    ASSERT_EQ(table.count(7), 1u);
    const FuncGuideData& a = table.at(7).at(1);
    EXPECT_EQ(a.gPosX, 180) << "half the width added";
    EXPECT_EQ(a.gPosY, 200);
    EXPECT_EQ(a.cPosX, 490);
    EXPECT_EQ(a.cPosY, -1) << "y keeps its value";
    // Here 0 stands for no second point, so it must not be shifted to 480. The second row's 40 is
    // a real point and becomes 520.
    EXPECT_EQ(a.xPosX, 0) << "a second point of 0 stays 0";
    EXPECT_EQ(a.cSizeX, 200);
    EXPECT_EQ(a.cSizeY, 120);
    EXPECT_EQ(a.content, "first");
    EXPECT_EQ(a.direction, 2);
    EXPECT_FALSE(a.bFlipX || a.bSwallow || a.bRectangle);
    const FuncGuideData& b = table.at(7).at(2);
    EXPECT_TRUE(b.bFlipX) << "any value but 0 is true";
    EXPECT_TRUE(b.bSwallow);
    EXPECT_TRUE(b.bRectangle);
    EXPECT_EQ(b.circle, 3);
    EXPECT_EQ(b.cPosX, 460);
    EXPECT_EQ(b.xPosX, 520) << "a second point not 0 gets half the width";
    EXPECT_EQ(b.xPosY, 500);
    EXPECT_EQ(b.xSizeX, 60);
    EXPECT_EQ(b.xSizeY, 70);
    EXPECT_EQ(b.whence, 1);
    // The quotes keep the comma inside one cell; split there, the text would push the direction
    // out of its column.
    EXPECT_EQ(b.content, "a, b");
}

// Feature and order together name a step. The row of feature 8 has the same order and stands
// between the two, yet it neither replaces nor is replaced.
TEST(FunctionalGuideTable, ALaterRowOfTheSameStepReplacesTheEarlier) {
    const auto table = read(
        "7,1,0,0,0,0,0,1,0,100,10,10,0,0,0,0,0,old,0\n"
        "8,1,0,0,0,0,0,1,0,100,10,10,0,0,0,0,0,other,0\n"
        "7,1,0,0,0,0,0,1,0,100,10,10,0,0,0,0,0,new,0\n");
    EXPECT_EQ(table.at(7).size(), 1u);
    EXPECT_EQ(table.at(7).at(1).content, "new");
    EXPECT_EQ(table.at(8).at(1).content, "other");
}

TEST(FunctionalGuideTable, BadRowsAreDropped) {
    struct Case {
        const char* row;
        const char* why;
    };
    // Each row breaks one rule and keeps the rest valid, so a failure points at that rule. Numbers
    // must be whole, complete and within 32 bits, and orders start at 1.
    const Case cases[] = {
        {"7,1,x,0,0,0,0,1,0,100,10,10,0,0,0,0,0,t,0", "a word for a number"},
        {"7,1,1.5,0,0,0,0,1,0,100,10,10,0,0,0,0,0,t,0", "a fraction"},
        {"7,1,,0,0,0,0,1,0,100,10,10,0,0,0,0,0,t,0", "an empty number"},
        {"7,1,0,0,0,0,0,1,0,100,10,10", "a short row"},
        {"7,0,0,0,0,0,0,1,0,100,10,10,0,0,0,0,0,t,0", "order 0"},
        {"7,-2,0,0,0,0,0,1,0,100,10,10,0,0,0,0,0,t,0", "a negative order"},
        {"7,1,99999999999,0,0,0,0,1,0,100,10,10,0,0,0,0,0,t,0", "beyond 32 bits"},
        {"7,1,0,0,0,0,0,1,0,100,-10,10,0,0,0,0,0,t,0", "a hole of negative size"},
        {"7,1,12abc,0,0,0,0,1,0,100,10,10,0,0,0,0,0,t,0", "digits and letters"},
    };
    // The whole result must be empty: a dropped row may not even leave an entry for feature 7
    // without steps.
    for (const Case& c : cases) EXPECT_TRUE(read(std::string(c.row) + "\n").empty()) << c.why;
    // A good row among bad ones stays.
    const auto table = read(std::string(cases[0].row) + "\n7,2,0,0,0,0,0,1,0,100,10,10,0,0,0,0,0,t,0\n");
    ASSERT_EQ(table.count(7), 1u);
    EXPECT_EQ(table.at(7).count(2), 1u);
    // A table without a column has no usable row.
    CSVParse csv;
    // With most columns missing the rows cannot be read at all, and the reader must give an empty
    // result instead of steps made of defaults.
    csv.initWithText("FuncID,order\n7,1\n");
    std::map<int, FunctionalGuide::Steps> out;
    FunctionalGuide::ReadRows(csv, 480, out);
    EXPECT_TRUE(out.empty());
}

// A step with a hole of its own; "order" 0 fields left as they are.
FuncGuideData step(int feature, int order, Rect hole, bool swallow = false) {
    // The table describes a hole by its centre and size, so the rectangle is converted: (400, 200)
    // with 100 x 80 becomes centre (450, 240). The casts drop fractions, so holes should have
    // whole centres.
    FuncGuideData d;
    d.FuncID = feature;
    d.order = order;
    d.gPosX = 100;
    d.gPosY = 300;
    d.circle = 1;
    d.cPosX = static_cast<int>(hole.midX());
    d.cPosY = static_cast<int>(hole.midY());
    d.cSizeX = static_cast<int>(hole.size.width);
    d.cSizeY = static_cast<int>(hole.size.height);
    d.bSwallow = swallow;
    d.direction = 1;
    d.content = "step";
    return d;
}

// Runs the guide on a plain scene with a probe beneath it. A tap that the guide lets through
// raises the probe's count, which shows what the real touch dispatch does.
class FunctionalGuideSteps : public SceneKitTest {
protected:
    static constexpr int kFeature = 9001;
    const Rect kHole{400, 200, 100, 80};   // centre (450, 240)

    void SetUp() override {
        SceneKitTest::SetUp();
        // The step table is static and outlives a test. It is put aside and emptied here, and
        // TearDown puts it back, so these steps do not leak into other tests.
        savedTable_ = FunctionalGuide::ms_mapData;
        FunctionalGuide::ms_mapData.clear();
        layer_ = runBaseScene();
        below_ = Probe::create(0);
        layer_->addChild(below_);
        harness_.stepFrames(1);
    }
    void TearDown() override {
        // Asks whether a guide exists first, because getInstance() gives a new one when there is
        // none. The guide goes before the base class takes the scene down.
        if (FunctionalGuide::InstanceExist()) FunctionalGuide::getInstance()->removeFromParentAndCleanup(true);
        FunctionalGuide::ms_mapData = savedTable_;
        // Static as well; a position left here could move a hole in a later test.
        PrimaryCity::mapBuildPosition.clear();
        SceneKitTest::TearDown();
    }
    void setSteps(std::initializer_list<FuncGuideData> steps) {
        // Filed as the reader files them, by feature and order, so a step set twice keeps the
        // later one.
        for (const FuncGuideData& s : steps) FunctionalGuide::ms_mapData[s.FuncID][s.order] = s;
    }
    FunctionalGuide* start(int feature = kFeature) {
        FunctionalGuide* guide = FunctionalGuide::getInstance();
        // A feature without steps ends the guide inside this call, so the pointer must not be used
        // after a false result.
        if (!guide->initWithInfo(feature)) return nullptr;
        // Added above the probe, so the guide gets to decide on a touch before the probe does.
        layer_->addChild(guide, PrimaryCity::kGuideZ);
        harness_.stepFrames(1);
        return guide;
    }
    // Whether a tap at the point reaches the probe below the guide.
    bool reachesBelow(const Vec2& p) {
        // The probe counts through the whole test, so only the difference made by this one tap
        // tells anything.
        const int before = below_->ended;
        engine::test::tapAt(p);
        return below_->ended > before;
    }
    // Gives -1 without a guide. Calling getInstance() directly would create one and spoil the
    // later checks that none exists.
    int order() const { return FunctionalGuide::InstanceExist() ? FunctionalGuide::getInstance()->order() : -1; }

    PlainScene* layer_ = nullptr;
    Probe* below_ = nullptr;

private:
    std::map<int, FunctionalGuide::Steps> savedTable_;
};

TEST_F(FunctionalGuideSteps, ThreeStepsEndOnTheFourthDriveAndAFifthDoesNothing) {
    setSteps({step(kFeature, 1, kHole), step(kFeature, 2, kHole), step(kFeature, 3, kHole)});
    FunctionalGuide* guide = start();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(order(), 1);
    EXPECT_FALSE(reachesBelow(Vec2(50, 50))) << "outside the hole is blocked";

    for (int next = 2; next <= 3; ++next) {
        // A drive asks for the next step but does not change it at once. The second call falls
        // into that wait and must not skip a step: from step 1 both calls together lead to 2, not
        // 3.
        FunctionalGuide::FunctionGuideDrive();
        FunctionalGuide::FunctionGuideDrive();   // a second drive while the first waits is the same step
        EXPECT_EQ(order(), next - 1) << "the step changes after a short delay";
        harness_.advance(0.15);
        EXPECT_EQ(order(), next);
        ASSERT_NE(engine::test::findByType<FuncGuideTouch>(layer_), nullptr);
        EXPECT_EQ(engine::test::findByType<FuncGuideTouch>(layer_)->GetRect(), kHole);
    }
    // Step 3 has no successor, so this drive ends the guide after the same delay.
    FunctionalGuide::FunctionGuideDrive();
    harness_.advance(0.15);
    EXPECT_FALSE(FunctionalGuide::InstanceExist());
    EXPECT_EQ(engine::test::findByType<FunctionalGuide>(layer_), nullptr) << "the guide left its parent";
    EXPECT_EQ(engine::test::findByType<FuncGuideTouch>(layer_), nullptr);
    EXPECT_TRUE(reachesBelow(Vec2(50, 50))) << "no touch lock is left";

    // A drive with no guide must do nothing; above all it must not create a new guide that blocks
    // touches again.
    FunctionalGuide::FunctionGuideDrive();   // the fifth
    harness_.advance(0.15);
    EXPECT_FALSE(FunctionalGuide::InstanceExist());
    EXPECT_TRUE(reachesBelow(Vec2(50, 50)));
}

TEST_F(FunctionalGuideSteps, TheHolePassesTouchesOnlyInside) {
    // A size of 0 by 0 means that the step has no hole.
    FuncGuideData noHole = step(kFeature, 3, Rect());
    noHole.cSizeX = noHole.cSizeY = 0;
    // Three kinds of step: a hole that lets touches through, a hole with bSwallow set that blocks
    // them all the same, and no hole at all.
    setSteps({step(kFeature, 1, kHole), step(kFeature, 2, kHole, true), noHole});
    struct Case {
        int order;
        Vec2 at;
        bool reaches;
        const char* what;
    };
    // The hole spans x 400 to 500 and y 200 to 280 with its edges included, so (500, 280) passes
    // and (450, 281) does not. The orders rise because the guide can only be driven forward.
    const Case cases[] = {
        {1, Vec2(450, 240), true, "the middle of the hole"},
        {1, Vec2(400, 200), true, "the hole's corner counts as inside"},
        {1, Vec2(500, 280), true, "the far corner too"},
        {1, Vec2(399, 240), false, "just left of it"},
        {1, Vec2(450, 281), false, "just above it"},
        {1, Vec2(900, 600), false, "far away"},
        {2, Vec2(450, 240), false, "click to continue: blocked inside as well"},
        {2, Vec2(900, 600), false, "and outside"},
        {3, Vec2(450, 240), false, "no hole: blocked everywhere"},
    };
    ASSERT_NE(start(), nullptr);
    for (const Case& c : cases) {
        // Drives on to the step the case needs. The second condition stops the loop if the guide
        // ends on the way; the check after it then fails instead of looping for ever.
        while (order() != c.order && FunctionalGuide::InstanceExist()) {
            FunctionalGuide::FunctionGuideDrive();
            harness_.advance(0.15);
        }
        ASSERT_EQ(order(), c.order);
        ASSERT_NE(FunctionalGuide::getInstance()->touchFilter(), nullptr);
        EXPECT_EQ(FunctionalGuide::getInstance()->touchFilter()->passes(c.at), c.reaches) << c.what;
        // The same through the real dispatcher; a blocked tap on a tap-anywhere step moves it on,
        // so the step is taken again for the next case.
        EXPECT_EQ(reachesBelow(c.at), c.reaches) << c.what;
        // Gives a tap that moved the guide on time to take effect. If the step did change, a fresh
        // guide starts at step 1 and the next case drives it forward again.
        harness_.advance(0.15);
        if (order() != c.order) {
            if (FunctionalGuide::InstanceExist()) FunctionalGuide::getInstance()->removeFromParentAndCleanup(true);
            harness_.stepFrames(1);
            ASSERT_NE(start(), nullptr);
        }
    }
}

TEST_F(FunctionalGuideSteps, AStepWithoutAHoleGoesOnWithAnyTap) {
    // bSwallow is not set here, so what lets any tap go on is the missing hole alone.
    FuncGuideData noHole = step(kFeature, 1, Rect());
    noHole.cSizeX = noHole.cSizeY = 0;
    FuncGuideData clickOn = step(kFeature, 2, kHole, true);   // click to continue over a hole
    setSteps({noHole, clickOn, step(kFeature, 3, kHole)});
    ASSERT_NE(start(), nullptr);
    auto* speaker = engine::test::findByType<Guider>(layer_);
    ASSERT_NE(speaker, nullptr);
    EXPECT_FALSE(speaker->click2Continue()->isVisible()) << "the step does not say click to continue";
    // The tap does two things: it is kept from the scene below, and it asks for the next step.
    EXPECT_FALSE(reachesBelow(Vec2(900, 600)));
    harness_.advance(0.15);
    EXPECT_EQ(order(), 2) << "any tap went on";
    // Looked up again, since the speaker found for step 1 may not outlive that step.
    speaker = engine::test::findByType<Guider>(layer_);
    ASSERT_NE(speaker, nullptr);
    EXPECT_TRUE(speaker->click2Continue()->isVisible());
    EXPECT_FALSE(reachesBelow(Vec2(450, 240)));
    // A third of the wait used elsewhere: 0.05 seconds must be enough after a click-to-continue
    // step, where the tests otherwise allow 0.15.
    harness_.advance(0.05);
    EXPECT_EQ(order(), 3) << "a click-to-continue step goes on after a very short delay, hole or not";
    EXPECT_FALSE(reachesBelow(Vec2(900, 600)));
    // The tap outside the hole was blocked and must not count as a drive either, even after the
    // longer wait.
    harness_.advance(0.15);
    EXPECT_EQ(order(), 3) << "a step with a hole waits for its window";
}

TEST_F(FunctionalGuideSteps, AFeatureWithoutStepsShowsNothing) {
    setSteps({step(kFeature, 1, kHole)});
    // Calls initWithInfo() directly, as start() would hide the result behind a null pointer.
    // Feature 9002 has no entry in the table.
    FunctionalGuide* guide = FunctionalGuide::getInstance();
    EXPECT_FALSE(guide->initWithInfo(kFeature + 1));
    EXPECT_FALSE(FunctionalGuide::InstanceExist());
    FunctionalGuide::FunctionGuideDrive();
    harness_.stepFrames(2);
    // Both the place where the other feature's hole would lie and a point outside it must be free,
    // so no touch filter was left behind.
    EXPECT_TRUE(reachesBelow(Vec2(450, 240)));
    EXPECT_TRUE(reachesBelow(Vec2(50, 50)));
}

TEST_F(FunctionalGuideSteps, NothingStaysWhenItsSceneLeaves) {
    setSteps({step(kFeature, 1, kHole), step(kFeature, 2, kHole)});
    ASSERT_NE(start(), nullptr);
    PlainScene* next = nullptr;
    // Changes the scene while the guide is still at step 1, without ending it first. The guide has
    // to let go of the touch dispatch by itself.
    harness_.run(PlainScene::scene(&next));
    harness_.stepFrames(2);
    Probe* probe = Probe::create(0);
    next->addChild(probe);
    harness_.stepFrames(1);
    EXPECT_FALSE(FunctionalGuide::InstanceExist()) << "the guide ended with its scene";
    // A late drive, as from a window that closes after the change, must not bring the guide back
    // over the new scene.
    FunctionalGuide::FunctionGuideDrive();
    harness_.advance(0.15);
    // One tap outside the old hole and one inside it. Both must arrive, which makes the probe's
    // count 2; a filter left behind would swallow the first.
    engine::test::tapAt(Vec2(50, 50));
    engine::test::tapAt(Vec2(450, 240));
    EXPECT_EQ(probe->ended, 2) << "the next screen takes every touch";
}

TEST_F(FunctionalGuideSteps, AHoleOverABuildingLiesWhereTheHubPutIt) {
    // The hub stores device pixels; on a frame of half the design size they are halves.
    engine::Director::instance().view().setFrameSize(480, 320);
    // Stored under the feature's own number. At half the design size each stored pixel counts
    // double, so (150, 100) becomes the design point (300, 200).
    PrimaryCity::mapBuildPosition[kFeature] = Size(150, 100);
    // Only the size of this rectangle matters, because the centre is overwritten below.
    FuncGuideData over = step(kFeature, 1, Rect(0, 0, 200, 120));
    over.cPosX = 17;   // not read for a building
    over.cPosY = -1;
    setSteps({over});
    ASSERT_NE(start(), nullptr);
    const Rect hole = FunctionalGuide::getInstance()->holeRect();
    EXPECT_FLOAT_EQ(hole.midX(), 300);
    // The stored point is the building's foot and the hole is centred 150 above it, so y is 200 +
    // 150 = 350. The 150 is in design units and is not doubled.
    EXPECT_FLOAT_EQ(hole.midY(), 200 + 150) << "150 above the building's foot";
    EXPECT_FLOAT_EQ(hole.size.width, 200);
    EXPECT_FLOAT_EQ(hole.size.height, 120);
    // The hole covers x 200 to 400 and y 290 to 410, so its centre lets the tap through. The
    // second point uses the x of 17 from the step, which must have no effect.
    EXPECT_TRUE(reachesBelow(Vec2(300, 350)));
    EXPECT_FALSE(reachesBelow(Vec2(17, 350)));
}

}  // namespace
