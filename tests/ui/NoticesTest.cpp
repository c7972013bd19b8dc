/*
 * Checks two kinds of notice frame by frame: lines that rise when something is gained, and a text
 * that scrolls through a strip. A gain is posted as a notification, waits in
 * userLocalData.acquireQueue and is shown by the ItemChrShow layer as one ItemChrUnit at a time.
 * The strip takes its text from userLocalData.vRollingNoticeRcvList, so a notice must be in that
 * list before ScrollText::create is called, which otherwise gives null. Both lists and the
 * ms_bShowThis switch live outside the nodes and outlast them.
 */
#include "engine/Label.h"
#include "kit_fixture.h"
#include "net/ResultObjects.h"
#include "ui/ItemChrShow.h"
#include "ui/ItemChrUnit.h"
#include "ui/ScrollText.h"

using namespace engine;

namespace {
std::vector<ItemChrUnit*> unitsOf(Node* layer) {
    std::vector<ItemChrUnit*> out;
    test::findAllByType<ItemChrUnit>(layer, out);
    return out;
}

// Item and pet gains carry an object with id and count, while gold and diamonds are posted as a
// bare integer.
void postGain(const char* name, int id, int count) {
    postResultObject<ItemAddObject>(name, [&](ItemAddObject& o) {
        o.id = id;
        o.count = count;
    });
}
}  // namespace

class Notices : public KitTest {
protected:
    void TearDown() override {
        // The switch is static, so a test that stops while it is off would silence the gains in
        // the tests after it.
        ItemChrShow::ms_bShowThis = true;
        KitTest::TearDown();
    }
};

TEST_F(Notices, GainsShowOneLineAtATimeInOrder) {
    ItemChrShow* layer = show(ItemChrShow::create());
    ASSERT_NE(layer, nullptr);
    auto& nc = NotificationCenter::instance();
    // All three gains arrive at the same moment, so two of them have to wait in the queue for
    // their turn.
    nc.post("NOTIFICATIONGOLDADDED", Payload::integer(300));
    postGain("NOTIFICATIONQUEUEITEMADDED", 10101, 2);
    postGain("NOTIFICATIONQUEUEPETADDED", 1, 1);

    // Frame by frame: never two lines, and each new line 2.4 s after the last.
    std::vector<std::pair<double, int>> starts;   // time, type
    ItemChrUnit* current = nullptr;
    const double t0 = harness_.now();
    // 480 frames are 8 s, a little more than the 7.2 s that three lines of 2.4 s take, so the
    // stage must be empty at the end.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        auto units = unitsOf(layer);
        ASSERT_LE(units.size(), 1u) << "at " << harness_.now() - t0;
        // A line counts as new when its pointer differs from the last one seen. The look comes
        // before the step, so the first line is recorded at time 0: it appears with the post
        // itself.
        if (!units.empty() && units[0] != current) {
            current = units[0];
            starts.push_back({harness_.now() - t0, current->getItemType()});
        }
        harness_.stepFrames(1);
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].second, 2);
    EXPECT_EQ(starts[1].second, 0);
    EXPECT_EQ(starts[2].second, 1);
    EXPECT_NEAR(starts[0].first, 0, 1e-9);
    EXPECT_NEAR(starts[1].first - starts[0].first, ItemChrShow::kLineSeconds, 2.0 / 60);
    EXPECT_NEAR(starts[2].first - starts[1].first, ItemChrShow::kLineSeconds, 2.0 / 60);
    EXPECT_TRUE(unitsOf(layer).empty());
    EXPECT_TRUE(layer->getCanShowNext());
    EXPECT_TRUE(userLocalData.acquireQueue.empty());
}

TEST_F(Notices, LineTimeline) {
    ItemChrShow* layer = show(ItemChrShow::create());
    NotificationCenter::instance().post("NOTIFICATIONDIAMONDADDED", Payload::integer(50));
    auto units = unitsOf(layer);
    ASSERT_EQ(units.size(), 1u);
    ItemChrUnit* unit = units[0];
    const Vec2 origin = layer->getOriginPos();
    EXPECT_EQ(unit->getPosition(), origin);
    EXPECT_EQ(unit->getNameLabel()->getString(),
              dataDispatcher.GetStringData(12003) + "  " + dataDispatcher.GetStringData(12001));
    EXPECT_EQ(unit->getCountLabel()->getString(), " " + dataDispatcher.GetStringData(12004) + " 50");
    EXPECT_EQ(unit->getNameLabel()->getColor(), Color3B(255, 255, 255));

    harness_.advance(0.5);
    EXPECT_NEAR(unit->getPositionY(), origin.y + 60, 0.5) << "risen half the drift";
    EXPECT_EQ(unit->getNameLabel()->getOpacity(), 255);
    // The waits add up to 0.5, 1.5, 2.2, 2.3 and 2.45 s. The line rises 60, stands still until
    // after 1.5 s, rises another 60 while fading, is squashed flat and is gone after 2.4 s.
    harness_.advance(1.0);
    EXPECT_NEAR(unit->getPositionY(), origin.y + 60, 0.5) << "standing";
    harness_.advance(0.7);
    EXPECT_NEAR(unit->getPositionY(), origin.y + 120, 0.5);
    // 102 is 40 % of 255: the line never fades out completely, and it is the squashing that makes
    // it disappear.
    EXPECT_EQ(unit->getNameLabel()->getOpacity(), 102);
    harness_.advance(0.1);
    EXPECT_NEAR(unit->getScaleY(), 0, 1e-3) << "squashed";
    harness_.advance(0.15);
    EXPECT_TRUE(unitsOf(layer).empty());
}

TEST_F(Notices, ItemNameInItsQualityColourAndMissingRows) {
    ItemChrShow* layer = show(ItemChrShow::create());
    const tagItemData* item = dataDispatcher.GetItems(10101);
    ASSERT_NE(item, nullptr);
    postGain("NOTIFICATIONQUEUEITEMADDED", 10101, 2);
    auto units = unitsOf(layer);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->getNameLabel()->getColor(), ItemChrShow::ms_mapColor.at(item->Quality));
    // Outlasts the 2.4 s of the first line, so that the pet's line is shown at once and is the
    // only unit found.
    harness_.advance(2.5);

    postGain("NOTIFICATIONQUEUEPETADDED", 987654, 1);   // a pet without a row: the line has no name
    units = unitsOf(layer);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->getNameLabel()->getString(), dataDispatcher.GetStringData(12003) + "  ");
}

TEST_F(Notices, NothingQueuedWhileSwitchedOffAndStaleLinesDropped) {
    ItemChrShow* layer = show(ItemChrShow::create());
    ItemChrShow::ms_bShowThis = false;   // the sweep window is open
    NotificationCenter::instance().post("NOTIFICATIONGOLDADDED", Payload::integer(10));
    // A gain posted while the switch is off is dropped, not held back, so turning it on again
    // brings nothing up.
    EXPECT_TRUE(userLocalData.acquireQueue.empty());
    ItemChrShow::InitQueueWithClean();
    ItemChrShow::ms_bShowThis = true;
    harness_.advance(3);
    EXPECT_TRUE(unitsOf(layer).empty());

    // Lines still queued when a layer leaves are dropped by the next one.
    NotificationCenter::instance().post("NOTIFICATIONGOLDADDED", Payload::integer(1));
    NotificationCenter::instance().post("NOTIFICATIONGOLDADDED", Payload::integer(2));
    // Two gains were posted but one is queued: the first left the queue when its line went on
    // show.
    EXPECT_EQ(userLocalData.acquireQueue.size(), 1u);
    layer->removeFromParent();
    harness_.stepFrames(1);
    ItemChrShow* next = show(ItemChrShow::create());
    EXPECT_TRUE(userLocalData.acquireQueue.empty());
    EXPECT_TRUE(unitsOf(next).empty());
}

class Marquee : public KitTest {
protected:
    // The index and the id differ by default, so the finish report can be checked for carrying the
    // id. maxPasses is the number of passes after which the report is due.
    void notice(int16_t maxPasses, int16_t index = 4, int16_t id = 17) {
        tagRollingNoticeReceive n;
        n.index = index;
        n.noticeId = id;
        n._mMaxScrollTime = maxPasses;
        n.context = "notice";
        userLocalData.vRollingNoticeRcvList.push_back(n);
    }
};

TEST_F(Marquee, NoMarqueeWithoutANotice) { EXPECT_EQ(ScrollText::create(), nullptr); }

TEST_F(Marquee, PassesAndTheFinishReport) {
    notice(3);
    ScrollText* text = ScrollText::create();
    ASSERT_NE(text, nullptr);
    text->setContentSize(Size(400, text->getContentSize().height));   // a 400-unit strip
    test::NotificationRecorder rec;
    show(text);   // the first frame finds the label left of the strip: one pass
    EXPECT_FLOAT_EQ(text->label()->getPositionX(), 200);
    EXPECT_EQ(text->passes(), 1);
    // The label moves half a unit a frame: 801 frames take it 400.5 units, from 200 to -200.5.
    // Only the next frame finds it beyond the edge at -200, sends it back and counts a pass, so a
    // full run takes 802 frames.
    harness_.stepFrames(801);
    EXPECT_FLOAT_EQ(text->label()->getPositionX(), -200.5f);
    EXPECT_EQ(rec.count(ScrollText::kFinishNotification), 0u);
    harness_.stepFrames(1);
    EXPECT_FLOAT_EQ(text->label()->getPositionX(), 200);
    EXPECT_EQ(text->passes(), 2);
    harness_.stepFrames(802);   // the third pass reports, with the notice's id (not its place)
    ASSERT_EQ(rec.count(ScrollText::kFinishNotification), 1u);
    EXPECT_EQ(rec.last(ScrollText::kFinishNotification)->integer, 17);
    EXPECT_EQ(text->passes(), 0);
    // The first report came after two full runs, because the opening frame had counted as a pass.
    // The count now starts from 0, so three runs, 2406 frames, are needed.
    harness_.stepFrames(802 * 3);   // and again every three runs
    EXPECT_EQ(rec.count(ScrollText::kFinishNotification), 2u);
}

TEST_F(Marquee, AutoScrollSwitch) {
    notice(1);
    ScrollText* text = show(ScrollText::create());
    ASSERT_NE(text, nullptr);
    text->setAutoScroll(false, false);
    harness_.stepFrames(2);
    EXPECT_FLOAT_EQ(text->label()->getPositionX(), -text->getContentSize().width / 2) << "parked at the left edge";
    text->setAutoScroll(false, true);
    // With the second argument true the widths decide: the text scrolls only if it is wider than
    // the strip. The switch is therefore called again once the longer text is set.
    EXPECT_EQ(text->isAutoScroll(), text->label()->getContentSize().width > text->getContentSize().width);
    text->label()->setString(std::string(200, 'W'));
    text->setAutoScroll(false, true);
    EXPECT_TRUE(text->isAutoScroll());
    // The list emptied while running: the report is skipped, never read out of range.
    userLocalData.vRollingNoticeRcvList.clear();
    test::NotificationRecorder rec;
    // With a limit of 1 each finished pass is due a report, and 3000 frames move the label 1500
    // units at half a unit a frame.
    harness_.stepFrames(3000);
    EXPECT_EQ(rec.count(ScrollText::kFinishNotification), 0u);
}
