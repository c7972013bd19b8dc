// Pet, war-seat and item messages: lists, pushes, gains as notices and chat lines, the
// collect-gains flag, equipment wear, results, and counts that the payload cannot hold.
#include <functional>

#include "net/ResultObjects.h"
#include "msg_frames.h"

using msgtest::Msg;

namespace {

// Builds pet, war-seat and item payloads field by field, feeds them to the message handlers and
// checks the state left in userLocalData, the notifications posted and the gain objects that
// observers saw. Two tests are tables of cases: a case holds the messages to feed, the posts
// expected in order and an optional check of the stored state. That state is global and gains add
// up, so the loops reset it before feeding a case. The other tests cover the lifetime of a notice
// object, task progress, the end of a reply, and payloads shorter than they claim to be.
constexpr int kSword = 990001, kPotion = 990002, kCat = 990101;

// The 32 bytes include the two type bytes, so the fields start at offset 2. Star 2, experience
// 1234, element row 3 and element experience 0xFFFFFFF0 are fixed, and the pet list case checks
// for exactly these. The list entry 20122, the gain 20123 and the change 20125 share the layout.
Msg pet(int type, int uid, int petId, int level = 1) {
    return Msg(type, 32).i32(2, uid).i32(6, petId).i32(10, level).i16(14, 2).i64(16, 1234).i32(24, 3).i32(28, 0xFFFFFFF0);
}

// A 56-byte item record at off.
void putItem(Msg& m, size_t off, int uid, int itemId, int amount, int plus = 0, int wearer = 0) {
    // Counted from off: uid at 0, item id at 4, amount at 8, plus level at 12, experience (77) at
    // 16, the first attribute value (0.5) at 24 and the uid of the wearing pet at 52, whose four
    // bytes end the record at 56.
    m.i32(off, uid).i32(off + 4, itemId).i32(off + 8, amount).i32(off + 12, plus).i32(off + 16, 77)
        .i32(off + 20, 1).f32(off + 24, 0.5f).i32(off + 52, wearer);
}
Msg item(int type, int uid, int itemId, int amount, int plus = 0) {
    // Two type bytes plus the 56-byte record, which therefore starts at offset 2.
    Msg m(type, 58);
    putItem(m, 2, uid, itemId, amount, plus);
    return m;
}
struct Entry { int uid, itemId, amount; };
// The total at offset 2 is for the whole list, which may span several messages; the count at 4 is
// for this message alone. An entry takes 58 bytes: two in front that putItem leaves alone, then
// the record. Entry 0 starts at 6 with its record at 8, entry 1 at 64 with its record at 66.
Msg itemList(int total, const std::vector<Entry>& entries) {
    Msg m(20181, 6 + 58 * entries.size());
    m.i16(2, total).i16(4, static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) putItem(m, 6 + 58 * i + 2, entries[i].uid, entries[i].itemId, entries[i].amount);
    return m;
}

class PetItemMessages : public msgtest::MessageTest {
public:
    void SetUp() override {
        MessageTest::SetUp();
        // The last argument decides where an item is kept: the sword with 1 goes into the
        // equipment list as well, the potion with 2 does not. Item 4242 and pet 555 get no row
        // here, and the cases about missing table rows depend on that.
        addItemRow(kSword, "Sword", 1);
        addItemRow(kPotion, "Potion", 2);
        addPetRow(kCat, "Cat");
        setText(10703, "System");
        // Filled with name and amount, as in "Got Potion x3"; text 10703 above becomes the sender
        // of the line.
        setText(10710, "Got %s x%d");
        // The notices read their object during the post.
        auto& center = engine::NotificationCenter::instance();
        // Both notifications carry an ItemAddObject, so one lambda serves both and the captured
        // name tells them apart.
        for (const char* name : {"NOTIFICATIONQUEUEITEMADDED", "NOTIFICATIONQUEUEPETADDED"})
            center.addObserver(this, name, [this, name](const engine::Payload& p) {
                auto* o = p.as<ItemAddObject>();
                // Leaves the lambda on a null object, before it is read in the next line.
                ASSERT_NE(o, nullptr);
                // The values are copied because the pointer is good for the length of the post
                // unless the observer retains the object.
                notices.push_back({name, o->count, o->id});
            });
    }
    struct Notice {
        std::string name;
        // id is the table id of the item or pet, not the uid of the one gained.
        int count, id;
        bool operator==(const Notice& o) const { return name == o.name && count == o.count && id == o.id; }
    };
    std::vector<Notice> notices;
    std::vector<std::string> chatLines() const {
        std::vector<std::string> out;
        for (const auto& l : userLocalData.chatQueue.history) out.push_back(l.line.sender.str() + ": " + l.line.text.str());
        return out;
    }
};

}  // namespace

TEST_F(PetItemMessages, PetListSeatsAndPetPushes) {
    using Posts = std::vector<std::pair<std::string, int64_t>>;
    // posts pairs a notification name with its value and is compared as a whole vector, so order
    // and number matter too. check may be nullptr where the posts are enough.
    struct Case {
        const char* what;
        std::vector<Msg> messages;
        Posts posts;
        std::function<void(PetItemMessages&)> check;
    };
    // Message 20121 has the number of pets at offset 2 and a success flag at 4; the pets follow as
    // 20122 messages. With a count of 2 the post waits for the second pet, with 0 or -4 it comes
    // at once, and with flag 0 the error is posted although 2 were announced.
    const Case cases[] = {
        {"two pets, announced after the second",
         {Msg(20121, 6).i16(2, 2).i16(4, 1), pet(20122, 1, kCat), pet(20122, 2, kCat, 9)},
         {{"NOTIFICATIONGETUSERPETS", 0}},
         [](PetItemMessages&) {
             // Guards the index below. A failed ASSERT returns from this lambda alone, so the loop
             // still runs the remaining cases.
             ASSERT_EQ(userLocalData.vUserPet.size(), 2u);
             const tagUserPet& p = userLocalData.vUserPet[1];
             EXPECT_EQ(p.id, 2);
             EXPECT_EQ(p.level, 9);
             EXPECT_EQ(p.star, 2);
             EXPECT_EQ(p.experience, 1234);
             EXPECT_EQ(p.elementRowId, 3);
             // Too large for a signed 32-bit value: read as one, it would come out as -16.
             EXPECT_EQ(p.elementExperience, 0xFFFFFFF0u);
         }},
        {"no pets: at once", {Msg(20121, 6).i16(2, 0).i16(4, 1)}, {{"NOTIFICATIONGETUSERPETS", 0}}, nullptr},
        {"a negative count: at once", {Msg(20121, 6).i16(2, -4).i16(4, 1)}, {{"NOTIFICATIONGETUSERPETS", 0}}, nullptr},
        {"failed", {Msg(20121, 6).i16(2, 2).i16(4, 0)}, {{"NOTIFICATIONGETUSERPETSERROR", 0}}, nullptr},
        {"a second list while one is expected",
         {Msg(20121, 6).i16(2, 2).i16(4, 1), Msg(20121, 6).i16(2, 1).i16(4, 1)},
         {{"NOTIFICATIONGETUSERPETSERROR", 0}}, nullptr},
        {"pet gained", {pet(20123, 7, kCat)},
         {{"NOTIFICATIONQUEUEPETADDED", 0}, {"NOTIFICATIONPROTOCOLNEWCHAT", 1}},
         [](PetItemMessages& t) {
             // A gained pet counts as one and is announced under its table id, not under its uid
             // 7.
             EXPECT_EQ(t.notices, (std::vector<Notice>{{"NOTIFICATIONQUEUEPETADDED", 1, kCat}}));
             EXPECT_EQ(t.chatLines(), std::vector<std::string>{"System: Got Cat x1"});
             EXPECT_EQ(userLocalData.chatQueue.history[0].line.kind, 1);
             ASSERT_EQ(userLocalData.vUserPet.size(), 1u);
             // The bag maps take gains while collectGains is set, and in this case it is off.
             EXPECT_TRUE(userLocalData.mapBagPet.empty());
         }},
        {"pet without a table row: notice, no chat line", {pet(20123, 7, 555)},
         {{"NOTIFICATIONQUEUEPETADDED", 0}}, [](PetItemMessages&) { EXPECT_EQ(userLocalData.vUserPet.size(), 1u); }},
        {"pet removed", {pet(20123, 7, 555), Msg(20124, 6).i32(2, 7)},
         {{"NOTIFICATIONQUEUEPETADDED", 0}, {"NOTIFICATIONREMOVEPETRESULT", 0}},
         [](PetItemMessages&) { EXPECT_TRUE(userLocalData.vUserPet.empty()); }},
        {"unknown pet removed or changed", {Msg(20124, 6).i32(2, 8), pet(20125, 8, kCat)}, {}, nullptr},
        {"pet changed", {pet(20123, 7, 555), pet(20125, 7, 555, 30)},
         {{"NOTIFICATIONQUEUEPETADDED", 0}, {"NOTIFICATIONCHANGEUSERPET", 0}},
         [](PetItemMessages&) { EXPECT_EQ(userLocalData.vUserPet.at(0).level, 30); }},
        {"fusion result", {Msg(20127, 4).i16(2, -2)}, {{"NOTIFICATIONFUSEUSERPETRESULT", -2}}, nullptr},
        {"seats", {Msg(20141, 28).i16(2, 1).i32(4, 11).i32(24, 12)}, {{"NOTIFICATIONGETUSERWARSEAT", 0}},
         [](PetItemMessages&) {
             // Six seats of four bytes follow the flag at offset 2, seat i at 4 + 4 * i. So the 11
             // at 4 is seat 0 and the 12 at 24 is seat 5, which ends the message at 28.
             EXPECT_EQ(userLocalData.warSeat.seat[0], 11);
             EXPECT_EQ(userLocalData.warSeat.seat[5], 12);
         }},
        {"seats failed", {Msg(20141, 28).i16(2, 0).i32(4, 11)}, {{"NOTIFICATIONGETUSERWARSEATERROR", 0}},
         [](PetItemMessages&) { EXPECT_EQ(userLocalData.warSeat.seat[0], 0); }},
        {"seat change answered", {Msg(20143, 28).i32(8, 5)}, {},
         [](PetItemMessages&) { EXPECT_EQ(userLocalData.warSeat.seat[1], 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases must not see each other's state: "seats failed" expects seat 0 to be 0 right after
        // a case that put 11 there.
        net->initData();
        notices.clear();
        rec.clear();
        feed(c.messages);
        EXPECT_EQ(posted(), c.posts);
        if (c.check) c.check(*this);
    }
}

TEST_F(PetItemMessages, PetGainedDuringAnItemUseIsCollectedAndStillAnnounced) {
    // The flag stands for an item use in progress; gains that arrive meanwhile are gathered in the
    // bag maps.
    net->collectGains = 1;
    feed(pet(20123, 7, kCat));
    // A pet keeps its queue notice while gains are collected. For items the same flag holds that
    // notice back and leaves the chat line.
    EXPECT_EQ(notices.size(), 1u);
    // Keyed by the pet's uid 7 with a count of 1, whereas the potions below are keyed by item id
    // and summed.
    EXPECT_EQ(userLocalData.mapBagPet, (std::map<unsigned, int32_t>{{7u, 1}}));
}

TEST_F(PetItemMessages, ItemListsPushesAndResults) {
    using Posts = std::vector<std::pair<std::string, int64_t>>;
    // collecting is put into net->collectGains before the messages are fed. posts is checked
    // against the recorder, notices against what the observers read from the objects.
    struct Case {
        const char* what;
        bool collecting;
        std::vector<Msg> messages;
        Posts posts;
        std::vector<Notice> notices;
        std::function<void(PetItemMessages&)> check;
    };
    const Case cases[] = {
        {"a list of 3 in two messages", false,
         {itemList(3, {{1, kSword, 1}, {2, kPotion, 4}}), itemList(3, {{3, kPotion, 2}})},
         {{"NOTIFICATIONGETUSERITEMRESULT", 0}}, {},
         [](PetItemMessages& t) {
             ASSERT_EQ(userLocalData.vUserItem.size(), 3u);
             EXPECT_EQ(userLocalData.vUserItem[1].amount, 4);
             EXPECT_EQ(userLocalData.vUserItem[0].experience, 77u);
             EXPECT_FLOAT_EQ(userLocalData.vUserItem[0].attributeValue(0), 0.5f);
             // The counter runs across messages: 2 after the first, 3 after the second. That
             // equals the total, so the result is posted once and the counter returns to 0 for the
             // next list.
             EXPECT_EQ(t.net->itemsReceived, 0);
             // Equipment is held twice, in vUserItem and in vUserEquip; the two potions are in
             // vUserItem alone.
             ASSERT_EQ(userLocalData.vUserEquip.size(), 1u);
             EXPECT_EQ(userLocalData.vUserEquip[0].id, 1);
         }},
        {"an empty list", false, {itemList(0, {})}, {{"NOTIFICATIONGETUSERITEMRESULT", 0}}, {}, nullptr},
        {"item gained", false, {item(20183, 5, kPotion, 3)},
         {{"NOTIFICATIONQUEUEITEMADDED", 0}, {"NOTIFICATIONPROTOCOLNEWCHAT", 1}},
         {{"NOTIFICATIONQUEUEITEMADDED", 3, kPotion}},
         [](PetItemMessages& t) {
             EXPECT_EQ(t.chatLines(), std::vector<std::string>{"System: Got Potion x3"});
             EXPECT_EQ(t.net->addedItemIds, std::vector<int32_t>{kPotion});
             EXPECT_EQ(userLocalData.vUserItem.size(), 1u);
         }},
        {"item without a table row", false, {item(20183, 5, 4242, 3)}, {}, {},
         [](PetItemMessages& t) {
             // Without a row nothing is announced, but the item is stored and its id noted as
             // added all the same.
             EXPECT_EQ(t.net->addedItemIds, std::vector<int32_t>{4242});
             EXPECT_EQ(userLocalData.vUserItem.size(), 1u);
         }},
        {"equipment gained during an item use", true, {item(20183, 5, kSword, 1)},
         {{"NOTIFICATIONPROTOCOLNEWCHAT", 1}}, {},
         [](PetItemMessages&) {
             // Equipment is collected by uid, here 5, with a count of 1, and stays out of
             // mapBagItem.
             EXPECT_EQ(userLocalData.mapBagEquip, (std::map<unsigned, int32_t>{{5u, 1}}));
             EXPECT_TRUE(userLocalData.mapBagItem.empty());
             EXPECT_EQ(userLocalData.vUserEquip.size(), 1u);
         }},
        {"items gained during an item use", true, {item(20183, 5, kPotion, 2), item(20183, 6, kPotion, 3)},
         {{"NOTIFICATIONPROTOCOLNEWCHAT", 1}, {"NOTIFICATIONPROTOCOLNEWCHAT", 1}}, {},
         [](PetItemMessages&) {
             // Two stacks with uids 5 and 6 share one item id, so their amounts add up: 2 + 3 = 5.
             EXPECT_EQ(userLocalData.mapBagItem, (std::map<unsigned, int32_t>{{unsigned(kPotion), 5}}));
         }},
        {"amount lowered", false, {item(20183, 5, 4242, 5), item(20186, 5, 4242, 3)}, {}, {},
         [](PetItemMessages& t) {
             // The change message carries the new amount, not the difference: 5 becomes 3.
             EXPECT_EQ(userLocalData.vUserItem.at(0).amount, 3);
             EXPECT_EQ(t.net->changedItemIds, std::vector<int32_t>{4242});
         }},
        {"amount raised", false, {item(20183, 5, 4242, 5), item(20186, 5, kPotion, 9, 2)},
         {{"NOTIFICATIONQUEUEITEMADDED", 0}, {"NOTIFICATIONPROTOCOLNEWCHAT", 1}},
         {{"NOTIFICATIONQUEUEITEMADDED", 4, kPotion}},
         [](PetItemMessages&) {
             // The record is found by uid 5 and overwritten, item id included, so 4242 turns into
             // a potion. The gain announced is the difference, 9 - 5 = 4, under the new id.
             EXPECT_EQ(userLocalData.vUserItem.at(0).itemId, kPotion);
             EXPECT_EQ(userLocalData.vUserItem.at(0).plusLevel, 2);
         }},
        {"amount raised during an item use", true, {item(20183, 5, 4242, 5), item(20186, 5, kPotion, 9)},
         {{"NOTIFICATIONPROTOCOLNEWCHAT", 1}}, {},
         [](PetItemMessages&) {
             // Again 9 - 5 = 4. The first message adds nothing to the bag, as 4242 has no table
             // row.
             EXPECT_EQ(userLocalData.mapBagItem, (std::map<unsigned, int32_t>{{unsigned(kPotion), 4}}));
         }},
        {"unknown item changed", false, {item(20186, 5, kPotion, 9)}, {}, {},
         [](PetItemMessages& t) {
             // A change for a uid that is not held neither creates the item nor notes an id as
             // changed.
             EXPECT_TRUE(userLocalData.vUserItem.empty());
             EXPECT_TRUE(t.net->changedItemIds.empty());
         }},
        {"item removed", false, {item(20183, 5, kPotion, 2), Msg(20184, 10).i32(2, 5).i32(6, 2), Msg(20184, 10).i32(2, 99)},
         {{"NOTIFICATIONQUEUEITEMADDED", 0}, {"NOTIFICATIONPROTOCOLNEWCHAT", 1}},
         {{"NOTIFICATIONQUEUEITEMADDED", 2, kPotion}},
         [](PetItemMessages& t) {
             EXPECT_TRUE(userLocalData.vUserItem.empty());
             // The id is looked up by uid, so removing the unknown 99 notes a 0 beside the potion.
             EXPECT_EQ(t.net->removedItemIds, (std::vector<int32_t>{kPotion, 0}));
         }},
        {"worn and taken off", false,
         {itemList(1, {{1, kSword, 1}}), Msg(20187, 10).i32(2, 1).i32(6, 44)},
         {{"NOTIFICATIONGETUSERITEMRESULT", 0}, {"NOTIFICATIONGETUSERITEMWEARRESULT", 1}}, {},
         [](PetItemMessages&) {
             EXPECT_EQ(userLocalData.vUserItem.at(0).petUid, 44);
             // The equipment list has its own copy of the item, so putting it on has to update
             // both lists, or they would disagree about the wearer.
             EXPECT_EQ(userLocalData.vUserEquip.at(0).petUid, 44);
         }},
        {"taken off, also unasked", false,
         {itemList(1, {{1, kSword, 1}}), Msg(20187, 10).i32(2, 1).i32(6, 44), Msg(20189, 6).i32(2, 1), Msg(20188, 6).i32(2, 9)},
         {{"NOTIFICATIONGETUSERITEMRESULT", 0}, {"NOTIFICATIONGETUSERITEMWEARRESULT", 1},
          {"NOTIFICATIONGETUSERITEMOFFRESULT", 1}, {"NOTIFICATIONGETUSERITEMOFFRESULT", 9}}, {},
         [](PetItemMessages&) {
             // A petUid of 0 means that no pet wears the item. The post carries the uid from the
             // message even when it is unknown, as with 9.
             EXPECT_EQ(userLocalData.vUserItem.at(0).petUid, 0);
             EXPECT_EQ(userLocalData.vUserEquip.at(0).petUid, 0);
         }},
        {"results", true,
         {Msg(20191, 4).i16(2, 3), Msg(20192, 8).i32(2, -1).i16(6, -2), Msg(20194, 8).i32(2, -1).i16(6, 1)},
         {{"NOTIFICATIONITEMSTRENGTHENRESULT", 3}, {"NOTIFICATIONUSEITEMRESULT", -2}, {"NOTIFICATIONUSERITEMSELLRESULT", 1}}, {},
         [](PetItemMessages& t) { EXPECT_EQ(t.net->collectGains, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net->initData();
        // Set after initData, so that the case starts with its own flag whatever the reset leaves
        // there.
        net->collectGains = c.collecting;
        // These id lists are emptied at the end of a reply, and no case here feeds one, so they
        // would grow from case to case.
        net->addedItemIds.clear();
        net->changedItemIds.clear();
        net->removedItemIds.clear();
        // Collected amounts add up per id, so a bag has to start empty: 5 potions left from one
        // case would turn the 4 of a later one into 9.
        userLocalData.mapBagItem.clear();
        userLocalData.mapBagEquip.clear();
        notices.clear();
        rec.clear();
        feed(c.messages);
        EXPECT_EQ(posted(), c.posts);
        EXPECT_EQ(notices, c.notices);
        if (c.check) c.check(*this);
    }
}

TEST_F(PetItemMessages, TheNoticeObjectOutlivesThePostOnlyWhenAnObserverRetainsIt) {
    ItemAddObject* kept = nullptr;
    // Drops the observers from SetUp, so that the one added next is the only one of this fixture
    // to handle the object.
    engine::NotificationCenter::instance().removeAllObservers(this);
    engine::NotificationCenter::instance().addObserver(this, "NOTIFICATIONQUEUEITEMADDED", [&](const engine::Payload& p) {
        kept = p.as<ItemAddObject>();
        // Without this the object would go when the handler releases its reference, and the reads
        // after feed() would touch freed memory.
        kept->retain();
    });
    feed(item(20183, 5, kPotion, 3));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->referenceCount(), 1u);   // the handler let go of its own reference
    EXPECT_EQ(kept->count, 3);
    // Gives back the last reference; kept must not be used from here on.
    kept->release();
    // Nobody observing: built, posted and gone without effect.
    engine::NotificationCenter::instance().removeAllObservers(this);
    feed(item(20183, 6, kPotion, 1));
    // One post from each feed: the recorder counts them by itself, without the observers just
    // removed.
    EXPECT_EQ(rec.count("NOTIFICATIONQUEUEITEMADDED"), 2u);
}

TEST_F(PetItemMessages, ItemChangesReachTheItemTasksWithTheirSignedChange) {
    constexpr int kTask = 990501;
    tagTaskData row;
    row.ID = kTask;
    row.TaskClass = 2;
    row.TaskCountType = 1;
    row.TaskNode = 2;
    row.TaskValue = kPotion;
    // The task table is global and must hold the row before the messages are fed; the erase at the
    // end keeps it from later tests.
    dataDispatcher.taskTable[kTask] = row;
    tagUserTask task;
    task.taskId = kTask;
    // Far above the 5 potions gained, so the task does not reach its target on the way.
    task.target = 100;
    userLocalData.mapUserTask[kTask] = task;
    feed({item(20183, 5, kPotion, 5), item(20186, 5, kPotion, 3), Msg(20184, 10).i32(2, 5).i32(6, 3)});
    // Gaining 5 adds 5, the change from 5 to 3 takes off 2, and the removal takes off the 3 that
    // its message names at offset 6, which leaves 0.
    EXPECT_EQ(userLocalData.mapUserTask[kTask].progress, 5 - 2 - 3);
    EXPECT_EQ(notices, (std::vector<Notice>{{"NOTIFICATIONQUEUEITEMADDED", 5, kPotion}}));   // the fall announces nothing
    dataDispatcher.taskTable.erase(kTask);
}

TEST_F(PetItemMessages, EndOfReplyAnnouncesTheItemChangesOnce) {
    // One item is both added and changed in the reply, and the single post at its end covers both
    // lists.
    feed({item(20183, 5, 4242, 5), item(20186, 5, 4242, 3), msgtest::endOfReply(20185)});
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLITEMADDCHANGEREMOVE"), 1u);
    EXPECT_TRUE(net->addedItemIds.empty());
    EXPECT_TRUE(net->changedItemIds.empty());
}

TEST_F(PetItemMessages, AnItemListReadsOnlyTheEntriesItHolds) {
    // Announces 5 entries but carries 2: the two are taken, nothing is read past them.
    Msg m = itemList(5, {{1, kSword, 1}, {2, kPotion, 4}});
    // Overwrites the count of 2 that itemList wrote, leaving the payload at 6 + 2 * 58 = 122
    // bytes.
    m.i16(4, 5);
    feedRaw(20181, m.payload());
    EXPECT_EQ(userLocalData.vUserItem.size(), 2u);
    // The counter goes by entries taken, not announced, so with 2 of 5 the list stays open.
    EXPECT_EQ(net->itemsReceived, 2);
    // A negative count reads nothing; a total of 0 with nothing received ends a list.
    Msg negative = itemList(0, {{3, kSword, 1}});
    negative.i16(4, -1);
    feedRaw(20181, negative.payload());
    EXPECT_EQ(userLocalData.vUserItem.size(), 2u);
    // The 2 items of the unfinished list still count as received, so this total of 0 does not end
    // it.
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERITEMRESULT"), 0u);
    // A half entry at the end is not read.
    std::vector<uint8_t> cut = itemList(2, {{3, kSword, 1}, {4, kSword, 1}}).payload();
    // 122 bytes become 102. The first entry ends at 64 and is read; the second would need all 122.
    cut.resize(cut.size() - 20);
    feedRaw(20181, cut);
    EXPECT_EQ(userLocalData.vUserItem.size(), 3u);
}

TEST_F(PetItemMessages, ShortRepliesAreDropped) {
    // The potion is the witness: a short change or removal that got through would alter its
    // amount.
    feed(item(20183, 5, kPotion, 5));
    rec.clear();
    // Pairs a type with a payload size below what the handler needs, mostly by one byte, such as
    // 31 of the 32 in a pet message, down to no bytes at all for 20189.
    const std::pair<int, size_t> cases[] = {
        {20121, 5}, {20122, 31}, {20123, 20}, {20124, 5}, {20125, 2}, {20127, 3}, {20141, 27}, {20143, 10},
        {20181, 5}, {20183, 57}, {20184, 9}, {20186, 57}, {20187, 9}, {20188, 5}, {20189, 0}, {20191, 3},
        {20192, 7}, {20194, 7},
    };
    for (const auto& [type, size] : cases) {
        std::vector<uint8_t> payload(size, 0);
        // A payload of zeros would name uid 0, which is not held, and go unnoticed even if it were
        // read. These two name uid 5 and lose just their last byte, so the uid is intact.
        if (type == 20186 || type == 20184) {   // would change the potion if read
            Msg m = type == 20186 ? item(20186, 5, kPotion, 1) : Msg(20184, 10).i32(2, 5).i32(6, 5);
            payload.assign(m.payload().begin(), m.payload().begin() + static_cast<long>(size));
        }
        // The type is passed separately, because the zero-filled payloads do not contain it.
        feedRaw(type, payload);
    }
    EXPECT_TRUE(posted().empty());
    ASSERT_EQ(userLocalData.vUserItem.size(), 1u);
    EXPECT_EQ(userLocalData.vUserItem[0].amount, 5);
    EXPECT_TRUE(userLocalData.vUserPet.empty());
}
