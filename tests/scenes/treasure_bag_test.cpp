// The reward bag headless: when its popup opens, how the gains are laid out and pop in, the tips
// of its icons, and the bag's one parent at a time.
#include "bag_support.h"
#include "net/messages/PetItemNotifications.h"
#include "scenes/economy/TreasureBagShow.h"
#include "scenes/economy/TreasureItem.h"
#include "ui/EquipBaseTips.h"
#include "ui/ItemBaseTips.h"
#include "ui/PetBaseTips.h"

using namespace bagtest;

namespace {

// The tests put gains straight into the userLocalData maps, then open the popup by one of two
// ways: bag->Show(), or a use reply posted with useReply(). Both read the same maps, so the gains
// have to be in place before either call.
class RewardBag : public BagTest {
protected:
    // A screen holding the bag, as the knapsack does.
    engine::Node* screen(int z = 0) {
        // One frame runs before the layer is handed back, so the bag is added to a layer that is
        // already in the scene.
        engine::Layer* layer = engine::Layer::create();
        scene_->addChild(layer, z);
        harness_->stepFrames(1);
        return layer;
    }
    // Stands in for the server: the reply goes straight to the notification centre, and the bag
    // hears it only while it is on stage. The status is narrowed to 16 bits, so keep it within
    // int16_t.
    static void useReply(int status) {
        engine::NotificationCenter::instance().post(PetItemNotification::kUseItemResult, engine::Payload::status(int16_t(status)));
    }
};

}  // namespace

TEST_F(RewardBag, AReplyWithoutGainsOpensNothingAndGainsWaitWhileNoScreenHoldsIt) {
    TreasureBag* bag = TreasureBag::AddTo(screen());
    ASSERT_NE(bag, nullptr);
    useReply(1);
    EXPECT_EQ(bag->popup(), nullptr);

    // Holds the bag across removeFromParent(), so that popup() can still be read while no screen
    // owns it.
    engine::RefPtr<TreasureBag> kept(bag);
    bag->removeFromParent();
    userLocalData.mapBagItem = {{20002u, 3}};
    useReply(0);
    EXPECT_EQ(bag->popup(), nullptr) << "off stage it listens to nothing";
    // The size counts map entries, not pieces: three of item 20002 make one gain. It is still
    // there because the reply that went unheard did not use it up, and the same reply opens the
    // popup once the bag is back on a screen.
    EXPECT_EQ(TreasureBagShow::GetTreasureBagSize(), 1u);
    TreasureBag::AddTo(screen());
    useReply(0);
    ASSERT_NE(bag->popup(), nullptr);
    EXPECT_EQ(bag->popup()->items().size(), 1u);
}

TEST_F(RewardBag, GainsStandThreeARowItemsThenEquipmentThenPets) {
    addItem(2104, 10301);
    addItem(2105, 10201);
    addPet(1002, 2);
    // The ids are listed out of order, so the ascending order expected below cannot come from the
    // order of insertion.
    userLocalData.mapBagItem = {{30001u, 1}, {20002u, 3}, {20001u, 2}, {30004u, 5}};
    userLocalData.mapBagEquip = {{2105u, 1}, {2104u, 1}};
    userLocalData.mapBagPet = {{1002u, 1}};
    TreasureBag* bag = TreasureBag::AddTo(screen());
    bag->Show();
    harness_->stepFrames(1);
    TreasureBagShow* shown = bag->popup();
    ASSERT_NE(shown, nullptr);
    const auto& items = shown->items();
    ASSERT_EQ(items.size(), 7u);
    struct Expect { unsigned id; unsigned short kind; };
    // Pairs of id and kind, where 1 is an item, 2 equipment and 3 a pet. Ids rise within a kind
    // but start again at the next one, so 2104 follows 30004.
    const Expect order[] = {{20001, 1}, {20002, 1}, {30001, 1}, {30004, 1}, {2104, 2}, {2105, 2}, {1002, 3}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(items[i]->id(), order[i].id) << i;
        EXPECT_EQ(items[i]->kind(), order[i].kind) << i;
    }
    // Three rows of 182.5 in a container as wide as the view.
    const engine::Size box = shown->container()->getContentSize();
    EXPECT_FLOAT_EQ(box.width, 690);
    EXPECT_FLOAT_EQ(box.height, 3 * 182.5f);
    // Three columns of 690 / 3 = 230 have their centres at 115, 345 and 575. Icon 0 takes the
    // first and icon 2 the third.
    EXPECT_FLOAT_EQ(items[0]->getPositionX(), 690.0f / 6);
    EXPECT_FLOAT_EQ(items[2]->getPositionX(), 5 * 690.0f / 6);
    // Y grows upwards, so rows are counted down from the top edge. The seventh icon is in the
    // third row: 547.5 - 365 - 91.25 = 91.25.
    EXPECT_FLOAT_EQ(items[6]->getPositionY(), box.height - 2 * 182.5f - 182.5f / 2);
    // The view is 365 high and the container 547.5, so the offset is -182.5. An offset of 0 would
    // show the bottom rows instead.
    EXPECT_FLOAT_EQ(shown->scrollView()->getContentOffset().y, 365 - box.height) << "the top row first";
    // The first six pop in; the seventh stands at once.
    for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(items[i]->isVisible()) << i;
    EXPECT_TRUE(items[6]->isVisible());
    // The button stays hidden until the icons have popped in, so the popup cannot be closed by it
    // halfway through.
    EXPECT_FALSE(shown->okButton()->isVisible());
    EXPECT_NE(items[6]->turningLight(), nullptr) << "a pet turns a light behind it";
    advance(1.0);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(items[i]->isVisible()) << i;
        EXPECT_FLOAT_EQ(items[i]->getScale(), 1) << i;
    }
    EXPECT_TRUE(shown->okButton()->isVisible());
    for (int tag : {0, 1, 2, 3}) EXPECT_TRUE(shown->getChildByTag(tag)->isVisible()) << tag;

    ASSERT_TRUE(tap(shown->okButton()));
    EXPECT_EQ(bag->popup(), nullptr);
    // Closing with the button also empties the gains; otherwise the next reply would show them
    // again.
    EXPECT_EQ(TreasureBagShow::GetTreasureBagSize(), 0u);
}

TEST_F(RewardBag, OneGainStandsInTheMiddle) {
    userLocalData.mapBagItem = {{20002u, 3}};
    TreasureBag* bag = TreasureBag::AddTo(screen());
    bag->Show();
    advance(1.0);
    TreasureBagShow* shown = bag->popup();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->items().size(), 1u);
    // The middle of the view: 690 / 2 = 345 and 365 / 2 = 182.5. The container keeps the full view
    // height of 365 although one row needs only 182.5.
    EXPECT_EQ(shown->items()[0]->getPosition(), Vec2(345, 182.5f));
    EXPECT_FLOAT_EQ(shown->container()->getContentSize().height, 365);
    EXPECT_TRUE(shown->items()[0]->isVisible());
}

TEST_F(RewardBag, ATapOnAGainOpensItsTipAndASlideDoesNot) {
    addItem(2104, 10301);
    addPet(1002, 2);
    userLocalData.mapBagItem = {{20002u, 3}};
    userLocalData.mapBagEquip = {{2104u, 1}};
    userLocalData.mapBagPet = {{1002u, 1}};
    TreasureBag* bag = TreasureBag::AddTo(screen());
    bag->Show();
    advance(1.0);
    const auto& items = bag->popup()->items();
    ASSERT_EQ(items.size(), 3u);
    struct Case { size_t icon; Vec2 slide; const char* tip; };
    // The square reaches 20 to each side of the centre. A slide of (15, -12) stays within it and
    // still counts as a tap, while 25 across or 30 down leaves it.
    const Case cases[] = {
        {0, Vec2(0, 0), "ItemBaseTips"},
        {1, Vec2(15, -12), "EquipBaseTips"},   // still inside the 40 x 40 square
        {2, Vec2(0, 0), "PetBaseTips"},
        {0, Vec2(25, 0), nullptr},              // slid past it
        {2, Vec2(0, -30), nullptr},
    };
    for (const Case& c : cases) {
        // tips() is shared by all rounds. A tip left from the round before would make the slides
        // that expect none fail.
        if (engine::Node* old = TreasureBag::tips()) old->removeFromParent();
        harness_->stepFrames(1);
        const Vec2 at = engine::test::centreOf(items[c.icon]);
        engine::test::dragBetween(at, at + c.slide, 3);
        harness_->stepFrames(1);
        engine::Node* tip = TreasureBag::tips();
        if (!c.tip) {
            EXPECT_EQ(tip, nullptr) << c.icon;
            continue;
        }
        ASSERT_NE(tip, nullptr) << c.tip;
        EXPECT_STREQ(tip->typeName(), c.tip);
        // The tip hangs on the bag and not on the icon or the popup, centred in the bag whichever
        // icon was tapped.
        EXPECT_EQ(tip->getParent(), bag);
        EXPECT_EQ(tip->getPosition(), Vec2(bag->getContentSize().width / 2, bag->getContentSize().height / 2));
    }
}

TEST_F(RewardBag, ItsTipNeverOutlivesItsWindow) {
    userLocalData.mapBagItem = {{20002u, 3}};
    engine::Node* holder = screen();
    TreasureBag* bag = TreasureBag::AddTo(holder);
    bag->Show();
    advance(1.0);
    ASSERT_TRUE(tap(bag->popup()->items()[0]));
    engine::Node* first = TreasureBag::tips();
    ASSERT_NE(first, nullptr);
    // Asked again while one is open (from another screen's icon): the new one takes its place.
    const int32_t words[3] = {0, 20002, 1};
    engine::NotificationCenter::instance().post(TreasureBag::TB_NOTIFICATION_SHOWTIPS,
                                                engine::Payload::bytes(words, sizeof words));
    engine::Node* second = TreasureBag::tips();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    int tipsOnBag = 0;
    // Counting the children finds an old tip that is still attached even though tips() already
    // names the new one.
    for (engine::Node* child : bag->getChildren())
        if (dynamic_cast<BaseTips*>(child)) ++tipsOnBag;
    EXPECT_EQ(tipsOnBag, 1) << "one tip at a time";
    // The tip closes itself on a touch outside its frame.
    engine::test::tapAt(Vec2(5, 5));
    harness_->stepFrames(2);
    EXPECT_EQ(TreasureBag::tips(), nullptr);

    // Opens a tip again so that there is one to lose when the screen goes. tips() has to become
    // null then, not keep pointing at a node that went with the bag.
    ASSERT_TRUE(tap(bag->popup()->items()[0]));
    ASSERT_NE(TreasureBag::tips(), nullptr);
    holder->removeFromParent();   // the screen goes, and the bag with its tip
    harness_->stepFrames(2);
    EXPECT_EQ(TreasureBag::tips(), nullptr);
}

TEST_F(RewardBag, TheBagHasOneParentAtATime) {
    engine::Node* first = screen();
    engine::Node* second = screen(1);
    TreasureBag* bag = TreasureBag::AddTo(first);
    ASSERT_EQ(bag->getParent(), first);
    EXPECT_EQ(bag->getTag(), TreasureBag::kTag);
    EXPECT_EQ(bag->getZOrder(), TreasureBag::kZOrder);
    userLocalData.mapBagItem = {{20002u, 3}};
    bag->Show();
    // AddTo() moves the existing bag instead of making another, so the pointer taken before stays
    // good and the open popup survives the move.
    EXPECT_EQ(TreasureBag::AddTo(second), bag);
    EXPECT_EQ(bag->getParent(), second);
    EXPECT_EQ(first->getChildByTag(TreasureBag::kTag), nullptr);
    EXPECT_NE(bag->popup(), nullptr) << "its popup goes with it";
    EXPECT_TRUE(bag->isRunning());

    // A screen that holds something tagged 2014 of its own keeps it.
    engine::Node* third = screen(2);
    engine::Node* own = engine::Node::create();
    // The tag is already taken on this screen, so AddTo() leaves the bag where it was. It still
    // returns the bag, which means a non-null result does not prove that the bag is now on the
    // screen passed in.
    third->addChild(own, 0, TreasureBag::kTag);
    EXPECT_EQ(TreasureBag::AddTo(third), bag);
    EXPECT_EQ(bag->getParent(), second);
    EXPECT_EQ(TreasureBag::getInstance(), bag);
}
