// The arena (opponents, opponent record, fight result, history), the lucky cats, pet
// summoning and its prices, the pet atlas and the level, atlas and star rankings.
#include <algorithm>

#include "data/Saturate.h"
#include "data/UserLocalData.h"
#include "net/ResultObjects.h"
#include "net/messages/ArenaSummonRankNotifications.h"
#include "net/messages/EventMessageSupport.h"
#include "net/messages/MessageSupport.h"

using messages::post;

namespace {

// Every request here leads to handlers bound in registerArenaSummonRankMessages, which store the
// answer in userLocalData and mostly post a notification. The three summon requests, 20560 to
// 20562, share the single reply 20563. Cats and atlas entries arrive as a count and then one
// message each, and are complete when their map reaches that count. Rankings arrive as batches of
// rows added up in counters on NetDispatcher, which their request methods reset before sending.
constexpr int kArenaBattle = 20520, kArenaList = 20523, kLuckyCats = 20540, kPacify = 20546;
constexpr int kProvoke = 20548, kSummonGold = 20560, kSummonDiamond = 20561, kSummonTen = 20562;
constexpr int kAtlas = 20580, kLevelRank = 20600, kAtlasRank = 20603, kStarRank = 20606;
constexpr int kSummonPrices = 20700;

constexpr int64_t kArenaCooldown = 600;   // seconds after the last challenge

// An opponent record is an id, a 50-byte name and four more 4-byte numbers: 4 + 50 + 16 = 70.
// These sizes and the field offsets in the handlers describe one layout, so they have to change
// together.
constexpr size_t kOpponentSize = 70, kOpponentsAt = 4;
constexpr int kOpponentsMax = 13;
constexpr size_t kHistoryRowSize = 54, kHistoryAt = 10;
constexpr int kHistoryMax = 5;
// A row is 2 bytes that are not read, a 50-byte name and a 4-byte value, 56 in all. Rows begin
// after the two leading bytes and the two 16-bit counts.
constexpr size_t kRankRowSize = 56, kRankRowsAt = 6;

// A count from the wire, kept within 0..bound and to the records the payload holds.
int boundedCount(int announced, int bound, size_t payloadSize, size_t at, size_t recordSize) {
    // The comparison guards the unsigned subtraction, which would wrap to a huge number for a
    // payload shorter than at. For 150 bytes, at 4 and records of 70, (150 - 4) / 70 gives 2 whole
    // records, so an announced 5 becomes 2. A negative announcement becomes 0.
    size_t present = payloadSize > at ? (payloadSize - at) / recordSize : 0;
    int n = std::clamp(announced, 0, bound);
    return std::min(n, static_cast<int>(std::min(present, static_cast<size_t>(bound))));
}

void postStatus(const ReplyFrame& frame, const char* name) {
    WireReader in = frame.reader();
    int16_t status = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    post(name, status);
}

// ---- arena

void onArenaBattle(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t status = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    // Status 0 and 1 both start the cooldown; another status leaves the earlier end in place. With
    // arenaTime at 1000 the end is 1600. saturatingAdd takes the place of a plain +, whose signed
    // overflow would be undefined.
    if (status == 0 || status == 1) userLocalData.arenaCooldownEnd = saturatingAdd(userLocalData.arenaTime, kArenaCooldown);
    post(ArenaSummonRankNotification::kUserArenaBattleResult, status);
}

void onArenaHistory(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int announced = in.i16(2);
    int32_t value = in.i32(4);
    int16_t flag = in.i16(8);
    if (!in.ok()) return messages::dropShort(frame);
    // A payload with fewer rows than announced is not dropped: the whole rows it holds are used.
    // Only the 10-byte header is mandatory.
    int n = boundedCount(announced, kHistoryMax, frame.size, kHistoryAt, kHistoryRowSize);
    auto& rows = userLocalData.vArenaBattle;
    rows.clear();
    // boundedCount admits only rows that lie entirely within the payload, so the reads in this
    // loop cannot fail and ok() needs no second test.
    for (int i = 0; i < n; ++i) {
        size_t at = kHistoryAt + kHistoryRowSize * static_cast<size_t>(i);
        ArenaBattleUnit row;
        row.name = in.text(at, 50);
        row.value1 = in.i16(at + 50);
        row.value2 = in.i16(at + 52);
        rows.push_back(row);
    }
    userLocalData.arenaHistoryValue = value;
    userLocalData.arenaHistoryFlag = flag;
    post(ArenaSummonRankNotification::kUserArenaBattleHistoryResult);
}

void onArenaList(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int announced = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    int n = boundedCount(announced, kOpponentsMax, frame.size, kOpponentsAt, kOpponentSize);
    auto& list = userLocalData.vArenaUser;
    // Cleared only after the header has been read, so a frame too short for its count leaves the
    // previous opponents alone. A count of zero does empty the list and still posts the result.
    list.clear();
    for (int i = 0; i < n; ++i) {
        size_t at = kOpponentsAt + kOpponentSize * static_cast<size_t>(i);
        tagArenaUser user;
        user.userId = in.i32(at);
        user.nickname = in.text(at + 4, 50);
        user.photo = in.i32(at + 54);
        user.level = in.i32(at + 58);
        user.arenaRank = in.i32(at + 62);
        user.title = in.i32(at + 66);
        list.push_back(user);
    }
    post(ArenaSummonRankNotification::kUserArenaListResult);
}

void onArenaOpponent(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    std::string name = in.text(2, 50);
    int32_t photo = in.i32(52);
    int32_t value = in.i32(56);
    int32_t seats[6];
    // The six seats fill bytes 60 to 83, so the frame needs 84 bytes. Everything is read into
    // locals first, which keeps the stored opponent from becoming a mix of two replies. This
    // handler posts no notification.
    for (size_t i = 0; i < 6; ++i) seats[i] = in.i32(60 + 4 * i);
    if (!in.ok()) return messages::dropShort(frame);
    userLocalData.arenaName.clear();
    userLocalData.arenaName = name;
    userLocalData.arenaPhoto = photo;
    userLocalData.arenaValue = value;
    std::copy(seats, seats + 6, userLocalData.arenaSeat);
}

// ---- lucky cats

bool readCat(const ReplyFrame& frame, tagUserLuckyCat& cat, int32_t& low) {
    WireReader in = frame.reader();
    cat.catId = in.u32(2);
    cat.time = in.i64(6);
    // Reads the same offset as the 64-bit time above. The format is little-endian, so these four
    // bytes are its low half: a time of 0x180000000 gives low = -2147483648. On a false return the
    // outputs may hold zeros and must not be used.
    low = in.i32(6);
    return in.ok();
}

void postCatData(const char* name, const tagUserLuckyCat& cat, int32_t low) {
    postResultObject<PacifyData>(name, [&](PacifyData& d) {
        // The id is unsigned in the map but signed in the posted object, so one above 2147483647
        // reaches observers as a negative number.
        d.catId = static_cast<int32_t>(cat.catId);
        d.value = low;   // the low word, sign-extended
    });
}

void onCatCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    net.luckyCatsExpected = messages::countOf(count);
    // A count of zero is finished at once, as no cat message will come to trigger the post in
    // onCat.
    if (net.luckyCatsExpected == 0) post(ArenaSummonRankNotification::kGetUserLuckyCatFinish);
}

void onCat(NetDispatcher& net, const ReplyFrame& frame) {
    tagUserLuckyCat cat;
    int32_t low = 0;
    if (!readCat(frame, cat, low)) return messages::dropShort(frame);
    auto& cats = userLocalData.mapUserLuckyCat;
    cats.emplace(cat.catId, cat);
    // The size of the map, not a message counter, shows that the series is complete. emplace keeps
    // the first record of a catId, so a repeated id does not bring the end any nearer.
    if (static_cast<int>(cats.size()) == net.luckyCatsExpected)
        post(ArenaSummonRankNotification::kGetUserLuckyCatFinish);
}

void onCatAdded(NetDispatcher&, const ReplyFrame& frame) {
    tagUserLuckyCat cat;
    int32_t low = 0;
    if (!readCat(frame, cat, low)) return messages::dropShort(frame);
    userLocalData.mapUserLuckyCat.emplace(cat.catId, cat);
    // The posted data comes from this frame, even when emplace found the cat already present and
    // kept the stored time.
    postCatData(ArenaSummonRankNotification::kAddUserLuckyCat, cat, low);
}

void onCatChanged(NetDispatcher&, const ReplyFrame& frame) {
    tagUserLuckyCat cat;
    int32_t low = 0;
    if (!readCat(frame, cat, low)) return messages::dropShort(frame);
    auto it = userLocalData.mapUserLuckyCat.find(cat.catId);
    if (it != userLocalData.mapUserLuckyCat.end()) it->second.time = cat.time;
    // Posted whether or not the cat was in the map, unlike onAtlasChanged, which stays silent for
    // an unknown pet. An unknown cat is not added.
    postCatData(ArenaSummonRankNotification::kChangeUserLuckyCat, cat, low);
}

void onPacified(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t result = in.i16(2);
    int16_t reason = in.i16(4);
    if (!in.ok()) return messages::dropShort(frame);
    postResultObject<PacifyResult>(ArenaSummonRankNotification::kPacifyLuckyCatResult, [&](PacifyResult& r) {
        r.reason = reason;
        r.result = result;
    });
}

// ---- summoning

void onSummoned(NetDispatcher&, const ReplyFrame& frame) {
    // Only the minimum length of 8 bytes is checked here. The content goes on undecoded, so
    // whoever observes the result has to interpret it.
    if (!frame.reader().has(0, 8)) return messages::dropShort(frame);
    events::postPayload(frame, ArenaSummonRankNotification::kPetSummonResult);
}

void onSummonPrices(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int32_t one = in.i32(2);
    int32_t ten = in.i32(6);
    if (!in.ok()) return messages::dropShort(frame);
    // Both prices are stored before the post, so an observer that reads userLocalData instead of
    // the payload already sees the new ones.
    userLocalData.summonDiamondPrice = one;
    userLocalData.summonTenPrice = ten;
    events::postPayload(frame, ArenaSummonRankNotification::kPetCallConfigResult);
}

// ---- atlas

bool readAtlas(const ReplyFrame& frame, tagUserIllustrator& entry) {
    WireReader in = frame.reader();
    entry.petId = in.u32(2);
    entry.state = in.u32(6);
    return in.ok();
}

void onAtlasCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    net.atlasExpected = messages::countOf(count);
    if (net.atlasExpected == 0) post(ArenaSummonRankNotification::kUserIllustratorResult);
}

void onAtlasEntry(NetDispatcher& net, const ReplyFrame& frame) {
    tagUserIllustrator entry;
    if (!readAtlas(frame, entry)) return messages::dropShort(frame);
    auto& atlas = userLocalData.mapUserIllustrator;
    atlas.emplace(entry.petId, entry);
    // Works as for the cats: onAtlasCount sets the target and the number of distinct pets in the
    // map is measured against it.
    if (static_cast<int>(atlas.size()) == net.atlasExpected) post(ArenaSummonRankNotification::kUserIllustratorResult);
}

void onAtlasAdded(NetDispatcher&, const ReplyFrame& frame) {
    tagUserIllustrator entry;
    if (!readAtlas(frame, entry)) return messages::dropShort(frame);
    userLocalData.mapUserIllustrator.emplace(entry.petId, entry);
    post(ArenaSummonRankNotification::kAddUserIllustrator);
}

void onAtlasChanged(NetDispatcher&, const ReplyFrame& frame) {
    tagUserIllustrator entry;
    if (!readAtlas(frame, entry)) return messages::dropShort(frame);
    auto it = userLocalData.mapUserIllustrator.find(entry.petId);
    // A change for a pet not in the atlas ends here with neither an update nor a notification.
    if (it == userLocalData.mapUserIllustrator.end()) return;
    it->second.state = entry.state;
    post(ArenaSummonRankNotification::kChangeUserIllustrator);
}

// ---- rankings: a series of messages until the announced total has arrived

template <class Row>
void onRankRows(const ReplyFrame& frame, std::vector<Row>& rows, int& received, const char* name) {
    // Row needs only a name and a value, which lets the level, atlas and star rankings share this
    // code. The caller passes the list and the counter by reference because both must survive from
    // one message to the next.
    WireReader in = frame.reader();
    int total = in.i16(2);
    int announced = in.i16(4);
    if (!in.ok()) return messages::dropShort(frame);
    size_t present = frame.size > kRankRowsAt ? (frame.size - kRankRowsAt) / kRankRowSize : 0;
    // Takes the smaller of the announced rows and the whole rows present. The 0x7fff limit keeps
    // the conversion to int in range and never cuts a valid announcement, because a signed 16-bit
    // count cannot exceed it.
    int n = std::min(messages::countOf(announced), static_cast<int>(std::min<size_t>(present, 0x7fff)));
    for (int i = 0; i < n; ++i) {
        size_t at = kRankRowsAt + kRankRowSize * static_cast<size_t>(i);
        Row row;
        row.name = in.text(at + 2, 50);
        row.value = in.u32(at + 52);
        rows.push_back(row);
    }
    // For a total of 50 sent as 20, 20 and 10 rows, the counter runs 20, 40, 50 and the third
    // message ends the series. A total of 0 ends with its first message, so an empty ranking is
    // reported too.
    received += n;
    // At or past the total: a series with more rows than it announced still ends.
    if (received >= total) {
        // The counter is reset before the post, so a ranking request made by an observer starts
        // from a clean count. The rows stay in the list for observers to read.
        received = 0;
        post(name);
    }
}

// Keeps the notify-then-send order in one place for requests that carry no fields. Those that must
// write a value or clear a list first spell the steps out themselves.
int sendBareLocked(NetDispatcher& net, int type) {
    net.NotifyCanNotTouch(1);
    return messages::sendBare(net, type);
}

}  // namespace

void registerArenaSummonRankMessages(NetDispatcher& net) {
    ReplyTable& t = net.replies();
    t.set(20521, onArenaBattle);
    t.set(20522, onArenaHistory);
    t.set(20524, onArenaList);
    t.set(20525, onArenaOpponent);
    t.set(20527, [](NetDispatcher&, const ReplyFrame& f) {
        postStatus(f, ArenaSummonRankNotification::kArenaRankRewardResult);
    });
    t.set(20541, onCatCount);
    t.set(20542, onCat);
    t.set(20543, onCatAdded);
    t.set(20544, onCatChanged);
    t.set(20547, onPacified);
    t.set(20549, [](NetDispatcher&, const ReplyFrame& f) {
        postStatus(f, ArenaSummonRankNotification::kProvokeLuckyCatResult);
    });
    t.set(20563, onSummoned);
    t.set(20581, onAtlasCount);
    t.set(20582, onAtlasEntry);
    t.set(20583, onAtlasAdded);
    t.set(20584, onAtlasChanged);
    // The lambda ties this message type to its own list, counter and notification. The three
    // rankings must not share a counter, since their batches may interleave.
    t.set(20601, [](NetDispatcher& n, const ReplyFrame& f) {
        onRankRows(f, userLocalData.vLevelRank, n.levelRankReceived, ArenaSummonRankNotification::kUserLevelRankResult);
    });
    t.set(20604, [](NetDispatcher& n, const ReplyFrame& f) {
        onRankRows(f, userLocalData.vIllustratorRank, n.atlasRankReceived,
                   ArenaSummonRankNotification::kIllustratorRankResult);
    });
    t.set(20607, [](NetDispatcher& n, const ReplyFrame& f) {
        onRankRows(f, userLocalData.vStarRank, n.starRankReceived, ArenaSummonRankNotification::kUserStarRankResult);
    });
    t.set(20605, [](NetDispatcher&, const ReplyFrame&) {});   // sent after the rankings; nothing to keep
    t.set(20608, [](NetDispatcher&, const ReplyFrame&) {});
    t.set(20701, onSummonPrices);
    // Drops unfinished counts and ranking progress when the reset hooks run. The maps and lists
    // are left alone, and net is captured by reference, so it must still exist when the hook is
    // called.
    net.addResetHook([&net] {
        net.luckyCatsExpected = 0;
        net.atlasExpected = 0;
        net.levelRankReceived = 0;
        net.atlasRankReceived = 0;
        net.starRankReceived = 0;
    });
}

// ---------------------------------------------------------------- requests

int NetDispatcher::ArenaBattle(int userId) {
    NotifyCanNotTouch(1);
    // The user id goes at offset 2 of a 12-byte request, and the bytes not written here are sent
    // as zero.
    WireWriter out = beginRequest(kArenaBattle, 12);
    out.i32(2, userId);
    return sendRequest(out);
}

int NetDispatcher::GetUserArenaList() { return sendBareLocked(*this, kArenaList); }
int NetDispatcher::GetLuckyCatInfo() { return sendBareLocked(*this, kLuckyCats); }
int NetDispatcher::pacifyAllLuckyCat() { return sendBareLocked(*this, kPacify); }
int NetDispatcher::provokeLuckyCat() { return sendBareLocked(*this, kProvoke); }
int NetDispatcher::PetSummonGold() { return sendBareLocked(*this, kSummonGold); }
int NetDispatcher::PetSummonDiamond() { return sendBareLocked(*this, kSummonDiamond); }
int NetDispatcher::PetSummonDiamondTen() { return sendBareLocked(*this, kSummonTen); }
int NetDispatcher::getUserIllustrator() { return sendBareLocked(*this, kAtlas); }

// Each ranking starts afresh: an earlier series that never ended does not count.
int NetDispatcher::getUserLevelRank() {
    NotifyCanNotTouch(1);
    // onRankRows only appends, so without this a second request would put the new rows behind the
    // old ones.
    userLocalData.vLevelRank.clear();
    // Were 20 rows of a broken-off series still counted, a new ranking of 50 would be reported
    // complete after 30 rows.
    levelRankReceived = 0;
    return messages::sendBare(*this, kLevelRank);
}

int NetDispatcher::getUserIllustratorRank() {
    NotifyCanNotTouch(1);
    // The list and atlasRankReceived belong together: clearing one without the other would make
    // the count disagree with the rows held.
    userLocalData.vIllustratorRank.clear();
    atlasRankReceived = 0;
    return messages::sendBare(*this, kAtlasRank);
}

int NetDispatcher::getUserStarRank() {
    NotifyCanNotTouch(1);
    userLocalData.vStarRank.clear();
    // Reset before the send so that the first batch of the answer is counted from zero.
    starRankReceived = 0;
    return messages::sendBare(*this, kStarRank);
}

// The answer, 20701, is handled by onSummonPrices, which stores the single and the ten-fold
// diamond price.
int NetDispatcher::PetCallConfig() { return sendBareLocked(*this, kSummonPrices); }
