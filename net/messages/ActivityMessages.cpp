// The activity centre and the timed events: reward tiers and accumulations, pet feeding
// and its windows, the last gift bag, the switched-on activities, the pet sale, the
// server-login activity, the egg, the secret realm, the consumption ranking and the
// per-activity data records.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "net/messages/ActivityNotifications.h"
#include "net/messages/EventMessageSupport.h"
#include "net/messages/MessageSupport.h"

using messages::post;

namespace {

// Requests and replies meet only through shared state: a NetDispatcher method sends one of these
// types, and a handler that registerActivityMessages binds to the number right after it, as with
// 20512 and 20513, later reads the answer. Handlers copy fields into locals, give up on a short
// frame, then update userLocalData and in many cases post a notification. Lists come as a count
// message followed by one message per element, so the expected and received counters on
// NetDispatcher carry the progress between calls.
constexpr int kAwardInfo = 20500, kFeedPet = 20504, kLastGiftBag = 20506, kAward = 20508;
constexpr int kPetFoodInfo = 20512, kSwitches = 20920, kSaleInfo = 20960, kBuySale = 20962;
constexpr int kServerLoginInfo = 20970, kServerLoginValue = 20972, kOpenEgg = 20980;
constexpr int kSecretRealm = 20990, kRankingInfo = 21200, kRankingValue = 21202, kActivityData = 21204;

// Activity ids of the switches and of the entries the replies register.
constexpr unsigned kSwitchPetFood = 4, kSwitchSale = 8, kSwitchServerLogin = 12, kSwitchRanking = 13;
// These ids are a separate numbering from the switch ids above, although both are plain unsigned.
// The value 4 is the pet-food switch but the sale entry, so passing one kind where the other
// belongs compiles and hits the wrong activity.
constexpr unsigned kEntryPetFood = 3, kEntrySale = 4, kEntryServerLogin = 6, kEntryRanking = 7;

// Distinct activities whose data records are kept; the oldest goes first past it.
constexpr size_t kActivityRecordsMax = 256;

// The offset is a parameter because the award reply holds its status at 6 while the other users of
// this helper have it at 2. The frame must reach off + 2 bytes; a shorter one posts nothing.
void postStatus(const ReplyFrame& frame, size_t off, const char* name) {
    WireReader in = frame.reader();
    int16_t status = in.i16(off);
    if (!in.ok()) return messages::dropShort(frame);
    post(name, status);
}

// ---- tiers and accumulations

void onTier(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserActivity entry;
    entry.id = in.u32(2);
    entry.activityId = in.u32(6);
    entry.count = in.u32(10);
    // One test after all the reads is enough: a failed read yields 0 and ok() stays false from
    // then on. Testing before the map is touched keeps half-read zeros out of it.
    if (!in.ok()) return messages::dropShort(frame);
    // emplace keeps an entry that is already there. If tier 7 is stored with count 3 and arrives
    // here again with count 5, it stays at 3; a new count for a known tier comes in through
    // onTierChanged.
    userLocalData.mapUserActivity.emplace(entry.id, entry);
}

// The field at 6 is skipped, so only the count of a known tier changes. An id that is not in the
// map is ignored rather than added, since this handler does not read the activityId a full entry
// needs.
void onTierChanged(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    uint32_t id = in.u32(2);
    uint32_t count = in.u32(10);
    if (!in.ok()) return messages::dropShort(frame);
    auto it = userLocalData.mapUserActivity.find(id);
    if (it != userLocalData.mapUserActivity.end()) it->second.count = count;
}

// Accumulations are keyed by activityId, so there is one per activity, and as with tiers the first
// one stored wins. Later amounts go through onAccumulateChanged.
void onAccumulate(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserActivityAccumulate entry;
    entry.activityId = in.u32(2);
    entry.amount = in.u32(6);
    if (!in.ok()) return messages::dropShort(frame);
    userLocalData.mapActivityAccumulate.emplace(entry.activityId, entry);
}

void onAccumulateChanged(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    uint32_t id = in.u32(2);
    uint32_t amount = in.u32(6);
    if (!in.ok()) return messages::dropShort(frame);
    auto it = userLocalData.mapActivityAccumulate.find(id);
    if (it != userLocalData.mapActivityAccumulate.end()) it->second.amount = amount;
}

void onLastGiftBag(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    LastGiftBagEntry entries[3];
    // Each record is 54 bytes, a 50-byte name and a 4-byte id, so the records start at 2, 56 and
    // 110 and the frame must hold 164 bytes. They are read into a local array first, so a short
    // frame leaves the stored three as they were.
    for (size_t i = 0; i < 3; ++i) {
        entries[i].name = in.text(2 + 54 * i, 50);
        entries[i].itemId = in.i32(52 + 54 * i);
    }
    if (!in.ok()) return messages::dropShort(frame);
    for (size_t i = 0; i < 3; ++i) userLocalData.lastGiftBag[i] = entries[i];
    post(ActivityNotification::kLastGiftBag);
}

// ---- pet feeding windows

void onPetFoodCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(10);
    if (!in.ok()) return messages::dropShort(frame);
    // A new list replaces the old one, so asking twice cannot leave it never complete.
    userLocalData.vActivityPetFood.clear();
    net.petFoodExpected = messages::countOf(count);
    // With a count of zero no window message follows to finish the list, so the result has to be
    // posted from here.
    if (net.petFoodExpected == 0) post(ActivityNotification::kResponsePetFoodResult);
}

void onPetFoodWindow(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagActivityPetFood window;
    window.startTime = in.text(2, 10);
    window.endTime = in.text(12, 10);
    window.value = in.i32(22);
    if (!in.ok()) return messages::dropShort(frame);
    auto& windows = userLocalData.vActivityPetFood;
    windows.push_back(window);
    // The list size is the progress counter, which works because onPetFoodCount empties the list.
    // With 3 expected, the third window makes the size 3 and completes it; a window beyond that no
    // longer matches and posts nothing.
    bool complete = static_cast<int>(windows.size()) == net.petFoodExpected;
    // The entry is registered before the notification goes out, so an observer of the result
    // already finds it. It carries petFeedTime and not a value from the windows.
    if (complete && net.getActivitySwitchByAId(kSwitchPetFood))
        events::registerActivityEntry(kEntryPetFood, static_cast<uint32_t>(userLocalData.petFeedTime));
    if (complete) post(ActivityNotification::kResponsePetFoodResult);
}

// ---- switches

void onSwitchCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    // Every count starts the list afresh: it never grows across repeated answers.
    userLocalData.vActiveSwitch.clear();
    net.switchesExpected = messages::countOf(count);
    net.switchesReceived = 0;
    if (net.switchesExpected == 0) post(ActivityNotification::kLoadSwitchInfoResult);
}

void onSwitch(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t id = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    auto& on = userLocalData.vActiveSwitch;
    if (std::find(on.begin(), on.end(), id) == on.end()) on.push_back(id);
    // Messages are counted here, not list elements, because a repeated id is not added twice. With
    // 3 expected and ids 5, 5, 9 the list ends with two elements, yet the third message still
    // completes the series.
    if (++net.switchesReceived == net.switchesExpected)
        events::postPayload(frame, ActivityNotification::kLoadSwitchInfoResult);
}

// ---- pet sale

void onSale(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int32_t petId = in.i32(2);
    int32_t price = in.i32(6);
    int16_t count = in.i16(10);
    if (!in.ok()) return messages::dropShort(frame);
    // The fields are first set to the no-offer state, with a count of -1. A reply with count 0 or
    // less leaves them so, which differs from the 0 that onSaleBought stores after a purchase. A
    // positive count is kept even when the switch is off; the switch decides only whether the
    // entry is registered.
    userLocalData.sssPetId = 0;
    userLocalData.sssPetPrice = 0;
    userLocalData.sssPetCount = -1;
    if (count >= 1) {
        userLocalData.sssPetId = petId;
        userLocalData.sssPetCount = count;
        userLocalData.sssPetPrice = price;
        if (net.getActivitySwitchByAId(kSwitchSale))
            events::registerActivityEntry(kEntrySale, static_cast<uint32_t>(count));
    }
    events::postPayload(frame, ActivityNotification::kLoadSaleSssPetResult);
}

void onSaleBought(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t status = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    if (status == 0) {
        userLocalData.sssPetCount = 0;
        events::removeActivityEntry(kEntrySale);
    }
    // The payload is posted for a failed purchase as well, so observers must look at the status
    // themselves. Only status 0 changes the stored count and removes the entry.
    events::postPayload(frame, ActivityNotification::kBuySssPetResult);
}

// ---- server-login activity

void onServerLogin(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int32_t values[11];
    for (size_t i = 0; i < 11; ++i) values[i] = in.i32(2 + 4 * i);
    if (!in.ok()) return messages::dropShort(frame);
    auto& data = userLocalData.serverLoginData;
    // The loop starts at 1, so with the switch off element 0 keeps its earlier value while element
    // 2 becomes 1 and the rest 0. With the switch on, the copy below overwrites all 11 elements,
    // the frame having supplied 46 bytes.
    for (size_t i = 1; i < 11; ++i) data[i] = i == 2 ? 1 : 0;
    if (net.getActivitySwitchByAId(kSwitchServerLogin)) {
        std::copy(values, values + 11, data);
        events::registerActivityEntry(kEntryServerLogin, static_cast<uint32_t>(values[0]));
    }
    post(ActivityNotification::kGetServerLoginDataResult);
}

void onServerLoginValue(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t status = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    if (status == 0) userLocalData.serverLoginData[0] = 0;
    events::postPayload(frame, ActivityNotification::kGetServerLoginValueResult);
}

// Answers to the requests that collect their gains in the reward-bag maps.
void onCollectedAnswer(NetDispatcher& net, const ReplyFrame& frame, const char* name) {
    if (!frame.reader().has(0, 4)) return messages::dropShort(frame);
    // collectGains goes back to 0 before the post, so an observer that answers the notification
    // with another collecting request keeps the 1 which that request sets.
    net.collectGains = 0;
    events::postPayload(frame, name);
}

// ---- consumption ranking

void onRankingInfo(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    std::string names[10];
    for (size_t k = 0; k < 10; ++k) names[k] = in.text(2 + 50 * k, 50);
    int32_t values[4];
    for (size_t k = 0; k < 4; ++k) values[k] = in.i32(502 + 4 * k);
    if (!in.ok()) return messages::dropShort(frame);
    // The four values are zeroed whether or not the switch is on, but the names are replaced only
    // when it is on. With the switch off, names from an earlier reply can therefore stand beside
    // zero values.
    std::fill(std::begin(userLocalData.consumeRankValue), std::end(userLocalData.consumeRankValue), 0);
    if (net.getActivitySwitchByAId(kSwitchRanking)) {
        for (size_t k = 0; k < 10; ++k) userLocalData.consumeRankName[k] = names[k];
        std::copy(values, values + 4, userLocalData.consumeRankValue);
        events::registerActivityEntry(kEntryRanking, static_cast<uint32_t>(values[3]));
    }
    post(ActivityNotification::kGetRankingInfoResult);
}

// ---- per-activity data records

void onActivityData(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    // The record covers the payload from offset 0, including the two leading bytes that the other
    // handlers pass over. A longer frame is accepted and its extra bytes are ignored.
    const uint8_t* whole = in.bytes(0, tagProtocolActiveSWResult::kSize);
    if (!whole) return messages::dropShort(frame);
    tagProtocolActiveSWResult record;
    record.assign(whole, tagProtocolActiveSWResult::kSize);
    auto& records = userLocalData.vActiveSWRecord;
    // One record per activity, the latest in the place of the first, so a long session of
    // repeated asks keeps the list at the number of activities.
    auto same = std::find_if(records.begin(), records.end(), [&](const tagProtocolActiveSWResult& r) {
        return r.activityId() == record.activityId();
    });
    if (same != records.end()) {
        *same = record;
    } else {
        // A refreshed record keeps its position, so the front is the activity first seen longest
        // ago, not the one least recently updated. At 256 records a new activity drops the front
        // one and the size stays 256.
        if (records.size() >= kActivityRecordsMax) records.erase(records.begin());
        records.push_back(record);
    }
    userLocalData.curActiveSW = record;
}

void clearRewardBags() {
    userLocalData.mapBagItem.clear();
    userLocalData.mapBagEquip.clear();
    userLocalData.mapBagPet.clear();
}

// The value sits at offset 2 of a 12-byte area, and WireWriter sends bytes left unwritten as zero.
// Callers take a nonzero result to mean that the request was sent.
int sendValue(NetDispatcher& net, int type, unsigned value) {
    WireWriter out = net.beginRequest(type, 12);
    out.u32(2, value);
    return net.sendRequest(out);
}

}  // namespace

void registerActivityMessages(NetDispatcher& net) {
    ReplyTable& t = net.replies();
    t.set(20501,
          [](NetDispatcher&, const ReplyFrame& f) { postStatus(f, 2, ActivityNotification::kGetUserActivityResult); });
    t.set(20502, onTier);
    t.set(20503, onTierChanged);
    t.set(20505, [](NetDispatcher&, const ReplyFrame& f) { postStatus(f, 2, ActivityNotification::kFeedPetsResult); });
    t.set(20507, onLastGiftBag);
    // Wrapped in a lambda because postStatus needs an offset and a name that the handler signature
    // has no room for. The 6 is this reply's own status offset.
    t.set(20509, [](NetDispatcher&, const ReplyFrame& f) {
        postStatus(f, 6, ActivityNotification::kGetUserActivityAwardResult);
    });
    t.set(20510, onAccumulate);
    t.set(20511, onAccumulateChanged);
    t.set(20513, onPetFoodCount);
    t.set(20514, onPetFoodWindow);
    t.set(20921, onSwitchCount);
    t.set(20922, onSwitch);
    t.set(20961, onSale);
    t.set(20963, onSaleBought);
    t.set(20971, onServerLogin);
    t.set(20973, onServerLoginValue);
    t.set(20981, [](NetDispatcher& n, const ReplyFrame& f) {
        onCollectedAnswer(n, f, ActivityNotification::kGetOpenEggResult);
    });
    t.set(20991, [](NetDispatcher& n, const ReplyFrame& f) {
        onCollectedAnswer(n, f, ActivityNotification::kGetMiJingResult);
    });
    t.set(21201, onRankingInfo);
    t.set(21203, [](NetDispatcher& n, const ReplyFrame& f) {
        onCollectedAnswer(n, f, ActivityNotification::kGetRankingActiveValue);
    });
    t.set(21205, onActivityData);
    // Clears the progress of any half-received series so that it cannot count towards the next
    // one. The hook holds net by reference and touches only the counters, not the lists in
    // userLocalData.
    net.addResetHook([&net] {
        net.petFoodExpected = 0;
        net.switchesExpected = 0;
        net.switchesReceived = 0;
    });
}

// ---------------------------------------------------------------- requests

int NetDispatcher::GetUserActivityAwardInfo() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kAwardInfo);
}

int NetDispatcher::FeedPet() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kFeedPet);
}

int NetDispatcher::GetLastGiftBag() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kLastGiftBag);
}

int NetDispatcher::GetUserActivityAward(int id) {
    NotifyCanNotTouch(1);
    // The cast keeps the bit pattern, so an id of -1 travels as 0xFFFFFFFF.
    return sendValue(*this, kAward, static_cast<unsigned>(id));
}

int NetDispatcher::GetPetFoodInfo() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kPetFoodInfo);
}

// The pet-food, sale, server-login and ranking handlers test their switch at the moment their own
// reply arrives. A switch that comes on later registers no entry until that reply is received
// again.
int NetDispatcher::getAllActivitySwitchInfo() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kSwitches);
}

int NetDispatcher::getActivityAtaSaleSSSPetInfo() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kSaleInfo);
}

int NetDispatcher::reqBuySSSPetInfo() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kBuySale);
}

int NetDispatcher::getActiveSeverLoginInfo() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kServerLoginInfo);
}

int NetDispatcher::getValueForActiveSeverLogin(unsigned value) {
    NotifyCanNotTouch(1);
    return sendValue(*this, kServerLoginValue, value);
}

int NetDispatcher::getActiveOppenAEggValue(unsigned value) {
    NotifyCanNotTouch(1);
    int sent = sendValue(*this, kOpenEgg, value);
    // Set only when the send succeeded, because the flag is cleared by the answer and a request
    // that never left gets none.
    if (sent) collectGains = 1;
    return sent;
}

int NetDispatcher::getActiveMiJingValue(unsigned value) {
    NotifyCanNotTouch(1);
    // The bags are emptied before the request goes out, so earlier contents do not mix with what
    // this one brings. They stay empty even if the send then fails.
    clearRewardBags();
    int sent = sendValue(*this, kSecretRealm, value);
    if (sent) collectGains = 1;
    return sent;
}

int NetDispatcher::getActiveRankingInfo() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kRankingInfo);
}

int NetDispatcher::getActiveRankingValue(unsigned value) {
    NotifyCanNotTouch(1);
    clearRewardBags();
    int sent = sendValue(*this, kRankingValue, value);
    if (sent) collectGains = 1;
    return sent;
}

int NetDispatcher::getActiveSWData(unsigned activityId) {
    NotifyCanNotTouch(1);
    return sendValue(*this, kActivityData, activityId);
}
