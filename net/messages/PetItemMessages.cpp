// Pets, war seats, items and equipment: the lists at login, the pushes that add, change or
// remove one, and the answers to fusing, seat changes, wearing, strengthening, using and
// selling. Gains are announced as acquired-item notices and as system chat lines.
#include <algorithm>
#include <cstring>

#include "data/DataDispatcher.h"
#include "data/Saturate.h"
#include "data/UserLocalData.h"
#include "net/ResultObjects.h"
#include "net/messages/FriendMailChatNotifications.h"
#include "net/messages/MessageSupport.h"
#include "net/messages/PetItemNotifications.h"
#include "util/FormatText.h"

using messages::post;

namespace {

constexpr int kGetPets = 20120, kFusePet = 20126, kGetSeats = 20140, kChangeSeats = 20142;
constexpr int kGetItems = 20180, kUseItem = 20185, kWear = 20187, kTakeOff = 20188;
constexpr int kStrengthen = 20190, kSell = 20193;
// These limits follow from the request layouts. 200 ids from offset 8 end at 808 of 814 bytes; two
// arrays of 50 ids, from 8 and 208, end at 408 of 414.
constexpr int kFuseMax = 200, kStrengthenMax = 50;

constexpr size_t kItemRecordSize = 56;
constexpr size_t kItemEntrySize = 58;   // 2 bytes not read, then the record
// The total sits at 2 and this message's own count at 4, so entries begin at 6. Two entries make 6
// + 2 * 58 = 122 bytes.
constexpr size_t kItemListHeader = 6;

constexpr int kChatSenderText = 10703, kChatLineFormat = 10710;

// The fields are filled before the length verdict is known, so callers pass a local pet and drop
// it on false.
bool readPet(WireReader& in, tagUserPet& pet) {
    pet.id = in.i32(2);
    pet.petId = in.i32(6);
    pet.level = in.i32(10);
    pet.star = in.i16(14);
    pet.experience = in.i64(16);
    pet.elementRowId = in.i32(24);
    pet.elementExperience = in.u32(28);
    return in.ok();
}

// The 56-byte item record starting at off.
bool readItem(WireReader& in, size_t off, tagUserItem& item) {
    // The whole record is checked up front. The eight values cover 20 to 51, and the wearer at 52
    // completes the 56 bytes.
    if (!in.has(off, kItemRecordSize)) return false;
    item.id = in.i32(off);
    item.itemId = in.i32(off + 4);
    item.amount = in.i32(off + 8);
    item.plusLevel = in.i32(off + 12);
    item.experience = in.u32(off + 16);
    for (int i = 0; i < 8; ++i) item.values[i] = in.i32(off + 20 + 4 * i);
    item.petUid = in.i32(off + 52);
    return in.ok();
}

// The equipment list is held apart from the items, so the handlers that load, add or change items
// call this afterwards.
void rebuildEquipment() { userLocalData.vUserEquip = userLocalData.GetUserEquip(1, false); }

// A gain as a system line of the chat.
void addGainChatLine(const std::string& name, int count) {
    tagChatReceive line;
    line.kind = 1;
    line.sender = dataDispatcher.GetStringData(kChatSenderText);
    line.text = FormatText(dataDispatcher.GetStringData(kChatLineFormat), name, count);
    // Queued before the post, so an observer of the new-chat notice finds the line already there.
    userLocalData.chatQueue.addChat(line);
    post(FriendMailChatNotification::kProtocolNewChat, 1);
}

// id is the kind of item, the key for its data row, and not the uid of the owned piece.
void postItemAdded(int count, int id) {
    postResultObject<ItemAddObject>(PetItemNotification::kQueueItemAdded, [&](ItemAddObject& o) {
        o.count = count;
        o.id = id;
    });
}

void postStatusAt(const ReplyFrame& frame, size_t off, const char* name) {
    WireReader in = frame.reader();
    int16_t status = in.i16(off);
    if (!in.ok()) return messages::dropShort(frame);
    post(name, status);
}

// Six ids from 4 to 27. On false the seats may be partly filled, so callers read into a local and
// copy it only on success.
bool readSeats(const ReplyFrame& frame, tagUserWarSeat& seats) {
    WireReader in = frame.reader();
    for (int i = 0; i < 6; ++i) seats.seat[i] = in.i32(4 + 4 * i);
    return in.ok();
}

// ---- pets

void onPetCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    int success = in.i16(4);
    if (!in.ok()) return messages::dropShort(frame);
    // A count is accepted only while petsExpected is 0, and the reset hook brings it back to 0.
    // Otherwise a second count would disturb the tally of records.
    if (net.petsExpected != 0 || success == 0) return post(PetItemNotification::kGetUserPetsError);
    net.petsExpected = messages::countOf(count);
    // With no pets, no record follows to finish the list, so the end is announced here. A negative
    // count is treated as 0 as well.
    if (net.petsExpected == 0) post(PetItemNotification::kGetUserPets);
}

void onPetRecord(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserPet pet;
    if (!readPet(in, pet)) return messages::dropShort(frame);
    userLocalData.vUserPet.push_back(pet);
    // The test for equality makes the notice fire once: with 3 expected, the third record posts it
    // and a fourth would not.
    if (++net.petsReceived == net.petsExpected) post(PetItemNotification::kGetUserPets);
}

void onPetGained(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserPet pet;
    if (!readPet(in, pet)) return messages::dropShort(frame);
    postResultObject<ItemAddObject>(PetItemNotification::kQueuePetAdded, [&](ItemAddObject& o) {
        o.count = 1;
        o.id = pet.petId;
    });
    // Keyed by the pet's uid, so two pets of the same kind count separately.
    if (net.collectGains) UserLocalData::addMapData(userLocalData.mapBagPet, static_cast<unsigned>(pet.id), 1);
    // A pet without a data row gets no chat line but still joins the list.
    if (const tagPetData* row = dataDispatcher.GetPetData(pet.petId)) addGainChatLine(row->Name, 1);
    userLocalData.vUserPet.push_back(pet);
}

void onPetRemoved(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int uid = in.i32(2);
    if (!in.ok()) return messages::dropShort(frame);
    auto& pets = userLocalData.vUserPet;
    auto it = std::find_if(pets.begin(), pets.end(), [&](const tagUserPet& p) { return p.id == uid; });
    // An unknown uid changes nothing and is not announced.
    if (it == pets.end()) return;
    pets.erase(it);
    post(PetItemNotification::kRemovePetResult);
}

void onPetChanged(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserPet pet;
    if (!readPet(in, pet)) return messages::dropShort(frame);
    // The owned pet is overwritten in place, so it keeps its position in the list. A pet that is
    // not owned is ignored and not added.
    tagUserPet* owned = userLocalData.GetUserPetById(pet.id);
    if (!owned) return;
    *owned = pet;
    post(PetItemNotification::kChangeUserPet);
}

// ---- war seats

void onSeats(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int success = in.i16(2);
    tagUserWarSeat seats;
    // The length is checked before the success flag, so even a refusal must carry all six seats to
    // be reported as an error.
    if (!in.ok() || !readSeats(frame, seats)) return messages::dropShort(frame);
    if (success == 0) return post(PetItemNotification::kGetUserWarSeatError);
    userLocalData.warSeat = seats;
    post(PetItemNotification::kGetUserWarSeat);
}

void onSeatsChanged(NetDispatcher&, const ReplyFrame& frame) {
    tagUserWarSeat seats;
    if (!readSeats(frame, seats)) return messages::dropShort(frame);
    userLocalData.warSeat = seats;
    // The other callers pass an item id, an amount change and a plus level; no item is involved
    // here, so all three are 0.
    userLocalData.changeTaskItem(0, 0, 0);
}

// ---- items

void onItemList(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int total = messages::countOf(in.i16(2));
    int announced = in.i16(4);
    // A readable count at 4 means at least 6 bytes arrived, so the unsigned subtraction below
    // cannot wrap.
    if (!in.ok()) return messages::dropShort(frame);
    // Only the entries that actually arrived are read, whatever the count says.
    int present = static_cast<int>((frame.size - kItemListHeader) / kItemEntrySize);
    // A frame of 122 bytes holds (122 - 6) / 58 = 2 entries, so an announced 5 is cut to 2 and an
    // announced -1 to 0.
    int n = std::clamp(announced, 0, present);
    if (n != announced) engine::log("server link: item list announces %d entries, holds %d", announced, present);
    for (int i = 0; i < n; ++i) {
        tagUserItem item;
        // The extra 2 skips the unread start of each entry: the records begin at 8, 66, 124 and so
        // on.
        if (!readItem(in, kItemListHeader + kItemEntrySize * i + 2, item)) break;
        userLocalData.vUserItem.push_back(item);
        ++net.itemsReceived;
    }
    // The list may span several messages, and itemsReceived carries the tally between them: 50, 50
    // and 20 entries complete a total of 120. A total of 0 completes at once. The tally returns to
    // 0 for the next list.
    if (net.itemsReceived == total) {
        net.itemsReceived = 0;
        rebuildEquipment();
        post(PetItemNotification::kGetUserItemResult);
    }
}

void onItemGained(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserItem item;
    if (!readItem(in, 2, item)) return messages::dropShort(frame);
    UserLocalData& u = userLocalData;
    u.vUserItem.push_back(item);
    u.changeTaskItem(item.itemId, item.amount, 0);
    rebuildEquipment();
    // Without a data row there is no notice, bag entry or chat line, but the item is already
    // stored and its id is still recorded below.
    if (const tagItemData* row = dataDispatcher.GetItems(item.itemId)) {
        // Gains from a used item are gathered in the bag maps instead of being announced one by
        // one. Equipment is keyed by uid, so equal pieces stay apart; other items are keyed by
        // kind.
        if (!net.collectGains) {
            postItemAdded(item.amount, item.itemId);
        } else if (row->Type == 1) {
            UserLocalData::addMapData(u.mapBagEquip, static_cast<unsigned>(item.id), 1);
        } else {
            UserLocalData::addMapData(u.mapBagItem, static_cast<unsigned>(item.itemId), item.amount);
        }
        addGainChatLine(row->Name, item.amount);
    }
    net.addedItemIds.push_back(item.itemId);
}

void onItemChanged(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserItem item;
    if (!readItem(in, 2, item)) return messages::dropShort(frame);
    UserLocalData& u = userLocalData;
    tagUserItem* owned = u.GetUserItemById(item.id);
    if (!owned) return;
    // Must be taken before the stored item is overwritten. The subtraction runs in 64 bits and is
    // then capped, so -2000000000 to 2000000000 gives 2147483647 instead of overflowing.
    int change = saturateInt32(int64_t(item.amount) - owned->amount);
    *owned = item;
    // Only a rise counts as a gain: 5 to 8 announces 3, while 8 to 5 is silent here.
    if (change > 0) {
        if (const tagItemData* row = dataDispatcher.GetItems(item.itemId)) {
            if (net.collectGains)
                UserLocalData::addMapData(u.mapBagItem, static_cast<unsigned>(item.itemId), change);
            else
                postItemAdded(change, item.itemId);
            addGainChatLine(row->Name, change);
        }
    }
    // Called for falls and for no change too, so a new plus level with the same amount is still
    // passed on.
    u.changeTaskItem(item.itemId, change, item.plusLevel);
    rebuildEquipment();
    net.changedItemIds.push_back(item.itemId);
}

void onItemRemoved(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int uid = in.i32(2);
    int amount = in.i32(6);
    if (!in.ok()) return messages::dropShort(frame);
    // The message holds only the uid, so the item's kind has to come from the removal itself.
    int itemId = userLocalData.removeUserItem(uid);
    // Negated in 64 bits, because the lowest 32-bit amount has no positive counterpart; it is
    // capped at 2147483647.
    if (dataDispatcher.GetItems(itemId)) userLocalData.changeTaskItem(itemId, saturateInt32(-int64_t(amount)), 0);
    net.removedItemIds.push_back(itemId);
}

// The wearer of one item, in the items and in the equipment list.
void setWearer(int itemUid, int petUid) {
    // Both lists hold their own copies of an item, so each is updated. A petUid of 0 means that
    // nobody wears it.
    for (auto& item : userLocalData.vUserItem)
        if (item.id == itemUid) item.petUid = petUid;
    for (auto& item : userLocalData.vUserEquip)
        if (item.id == itemUid) item.petUid = petUid;
}

void onWorn(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int itemUid = in.i32(2);
    int petUid = in.i32(6);
    if (!in.ok()) return messages::dropShort(frame);
    setWearer(itemUid, petUid);
    post(PetItemNotification::kGetUserItemWearResult, itemUid);
}

void onTakenOff(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int itemUid = in.i32(2);
    if (!in.ok()) return messages::dropShort(frame);
    setWearer(itemUid, 0);
    post(PetItemNotification::kGetUserItemOffResult, itemUid);
}

void onUseResult(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t status = in.i16(6);
    if (!in.ok()) return messages::dropShort(frame);
    // Collecting ends whatever the status says, and before the post, so later gains are announced
    // normally even after a refused use.
    net.collectGains = 0;
    post(PetItemNotification::kUseItemResult, status);
}

// Copies n ids (clamped to the array) into a zero-filled array of max slots at off.
int writeIds(WireWriter& out, size_t off, int n, const unsigned* ids, int max) {
    // The number returned is what was really written, so it can go straight into a count field. A
    // null array counts as empty.
    n = ids ? std::clamp(n, 0, max) : 0;
    for (int i = 0; i < n; ++i) out.u32(off + 4 * static_cast<size_t>(i), ids[i]);
    return n;
}

}  // namespace

void registerPetItemMessages(NetDispatcher& net) {
    ReplyTable& t = net.replies();
    t.set(20121, onPetCount);
    t.set(20122, onPetRecord);
    t.set(20123, onPetGained);
    t.set(20124, onPetRemoved);
    t.set(20125, onPetChanged);
    t.set(20127,
          [](NetDispatcher&, const ReplyFrame& f) { postStatusAt(f, 2, PetItemNotification::kFuseUserPetResult); });
    t.set(20141, onSeats);
    t.set(20143, onSeatsChanged);
    t.set(20181, onItemList);
    t.set(20183, onItemGained);
    t.set(20184, onItemRemoved);
    t.set(20186, onItemChanged);
    // 20187 and 20188 serve as both request and reply numbers, unlike fusing, which asks with
    // 20126 and is answered by 20127.
    t.set(20187, onWorn);
    t.set(20188, onTakenOff);
    t.set(20189, onTakenOff);
    t.set(20191,
          [](NetDispatcher&, const ReplyFrame& f) { postStatusAt(f, 2, PetItemNotification::kItemStrengthenResult); });
    t.set(20192, onUseResult);
    t.set(20194,
          [](NetDispatcher&, const ReplyFrame& f) { postStatusAt(f, 6, PetItemNotification::kUserItemSellResult); });
    // A list cut off halfway must not leave its tallies behind, or the next one would start from
    // the wrong count. The hook holds a reference, so the dispatcher must outlive it.
    net.addResetHook([&net] {
        net.petsExpected = 0;
        net.petsReceived = 0;
        net.itemsReceived = 0;
    });
}

// ---------------------------------------------------------------- requests

int NetDispatcher::GetUserPetData() {
    NotifyCanNotTouch(1);
    // Arriving records are appended, so without this a repeated request would list the pets twice.
    userLocalData.vUserPet.clear();
    return messages::sendBare(*this, kGetPets);
}

int NetDispatcher::FusePet(int petUid, int n, unsigned* uids) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kFusePet, 814);
    out.i32(2, petUid);
    // The count comes from writeIds after clamping: with 250 uids passed in, 200 are written and
    // 200 is sent as the count.
    out.i16(6, static_cast<int16_t>(writeIds(out, 8, n, uids, kFuseMax)));
    return sendRequest(out);
}

int NetDispatcher::GetUserWarSeat() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kGetSeats);
}

int NetDispatcher::ChangeWarSeat(tagUserWarSeat seats) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kChangeSeats, 34);
    // Uses the same offsets as readSeats, so the two must change together.
    for (int i = 0; i < 6; ++i) out.i32(4 + 4 * static_cast<size_t>(i), seats.seat[i]);
    return sendRequest(out);
}

int NetDispatcher::GetUserItemData() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kGetItems);
}

int NetDispatcher::UseItem(int itemUid, int count) {
    NotifyCanNotTouch(1);
    // Emptied before sending, so the maps hold only what this use brings.
    userLocalData.mapBagItem.clear();
    userLocalData.mapBagEquip.clear();
    userLocalData.mapBagPet.clear();
    WireWriter out = beginRequest(kUseItem, 16);
    out.i32(2, itemUid);
    out.i32(6, count);
    int sent = sendRequest(out);
    // Set only when the request went out. After a failed send no use result would come to clear
    // it, and gain notices would stay held back.
    collectGains = sent ? 1 : 0;
    return sent;
}

int NetDispatcher::UserItemWear(int itemUid, int petUid) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kWear, 16);
    out.i32(2, itemUid);
    out.i32(6, petUid);
    return sendRequest(out);
}

int NetDispatcher::UserItemOff(int itemUid) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kTakeOff, 12);
    out.i32(2, itemUid);
    return sendRequest(out);
}

int NetDispatcher::ItemStrengthen(int itemUid, int n, unsigned* a, unsigned* b) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kStrengthen, 414);
    out.i32(2, itemUid);
    // Clamped once for both arrays, so they share the single count field at 6.
    int count = std::clamp(n, 0, kStrengthenMax);
    writeIds(out, 8, count, a, kStrengthenMax);
    writeIds(out, 208, count, b, kStrengthenMax);
    out.i16(6, static_cast<int16_t>(count));
    return sendRequest(out);
}

// The item list is left alone here; messages 20184 and 20186 bring the removal or the new amount.
int NetDispatcher::SellItems(int itemUid, int count) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kSell, 16);
    out.i32(2, itemUid);
    out.i32(6, count);
    return sendRequest(out);
}
