// Login result, the player record and its pushed changes, nickname, portrait, mood and
// first pet, registration, the channel-server state and the kick.
#include <cstring>
#include <type_traits>
#include <utility>

#include "data/DataNotifications.h"
#include "data/Saturate.h"
#include "data/UserLocalData.h"
#include "engine/Log.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "net/messages/MessageSupport.h"

using messages::post;

namespace {

constexpr int kChangeMood = 20104;
constexpr int kChangeNickPhoto = 20105;
constexpr int kChoiceFirstPet = 20107;

// 392 is where the last field ends: eight 16-bit flags from 376 on, 376 + 16.
constexpr size_t kRecordSize = 392;   // the last two bytes of the 394 are not read
// The two texts lie back to back, 4 to 53 and 54 to 103, and the numeric fields start at 104.
constexpr size_t kEmail = 4, kNickname = 54, kTextWidth = 50;
// Both sit in gaps of the field table: the server time fills 346 to 353, just before spareCount,
// and hasRole fills 364 to 367, just before spareTime2.
constexpr size_t kServerTime = 346, kHasRole = 364;

// How a field of the pushed record is compared and announced.
enum class Rule { Plain, Level, Gold, Diamond, FirstPay, StoreOnly };

// One row ties a wire offset to a record member. Values pass through int64_t, so one loop can
// read, compare and store members of 2, 4 and 8 bytes.
struct PlayerField {
    size_t offset;
    int bytes;
    int64_t (*get)(const PlayerRecordBlock&);
    void (*set)(PlayerRecordBlock&, int64_t);
    const char* notification;   // null: changes silently
    Rule rule;
};

// The member pointer is a template argument, so the lambdas capture nothing and convert to the
// plain function pointers of the row.
template <auto M>
constexpr PlayerField field(size_t offset, const char* notification = nullptr, Rule rule = Rule::Plain) {
    using T = std::remove_reference_t<decltype(std::declval<PlayerRecordBlock&>().*M)>;
    // The wire width comes from the member's own type. Changing a type in PlayerRecordBlock
    // therefore changes how many bytes are read at that offset.
    return {offset, static_cast<int>(sizeof(T)),
            [](const PlayerRecordBlock& p) -> int64_t { return p.*M; },
            [](PlayerRecordBlock& p, int64_t v) { p.*M = static_cast<T>(v); }, notification, rule};
}

using P = PlayerRecordBlock;
// The numeric fields of the player record in wire order (the nickname at 54 comes first).
const PlayerField kFields[] = {
    field<&P::photo>(104, LoginPlayerNotification::kUserNameChanged),
    field<&P::level>(108, LoginPlayerNotification::kLevelChanged, Rule::Level),
    field<&P::experience>(112, LoginPlayerNotification::kExperienceChanged),
    field<&P::vip>(120, LoginPlayerNotification::kVipChanged),
    field<&P::vipExperience>(124, LoginPlayerNotification::kVipExperienceChanged),
    field<&P::catLevel>(128, LoginPlayerNotification::kCatLevelChanged),
    field<&P::catExperience>(132, LoginPlayerNotification::kCatExperienceChanged),
    field<&P::gold>(136, LoginPlayerNotification::kGoldChanged, Rule::Gold),
    field<&P::diamond>(140, LoginPlayerNotification::kDiamondChanged, Rule::Diamond),
    field<&P::repute>(144, LoginPlayerNotification::kReputeChanged),
    field<&P::reputeTitle>(148),
    field<&P::vitality>(152, DataNotification::kVitalityChanged),
    field<&P::honor>(156, LoginPlayerNotification::kHonorChanged),
    field<&P::mood>(160, LoginPlayerNotification::kMoodChanged),
    field<&P::rank>(164, LoginPlayerNotification::kRankChanged),
    field<&P::melee>(168, LoginPlayerNotification::kMeleeChanged),
    field<&P::petCapacity>(172),
    field<&P::bagCapacity>(176),
    field<&P::equipCapacity>(180),
    field<&P::spareStat2>(184),
    field<&P::maxVitality>(188),
    field<&P::accumulateSpend>(192, LoginPlayerNotification::kAccumulateSpendChange),
    field<&P::spareStat3>(196),
    field<&P::guideNode>(200),
    field<&P::onlineRewardStage>(204),
    field<&P::onlineRewardTime>(206),
    field<&P::tomorrowRewardDay>(214),
    field<&P::tomorrowRewardTime>(216),
    field<&P::fundBought1>(224),
    field<&P::fundTime1>(226),
    field<&P::fundBought2>(234),
    field<&P::fundTime2>(236),
    field<&P::firstPayState>(244, LoginPlayerNotification::kPayFirst, Rule::FirstPay),
    field<&P::petFeedTime>(246),
    field<&P::vitalityBuyTime>(254),
    field<&P::vitalityBuyCount>(262),
    field<&P::vitalityTime>(264),
    field<&P::serverOpenTime>(272, nullptr, Rule::StoreOnly),
    field<&P::arenaTime>(280),
    field<&P::arenaBuyCount>(288),
    field<&P::catCount>(290),
    field<&P::catTime>(292),
    field<&P::goldSummonCount>(300),
    field<&P::goldSummonTime>(302),
    field<&P::diamondSummonMark>(310),
    field<&P::diamondSummonTime>(318),
    field<&P::arenaCount>(326),
    field<&P::arenaCountTime>(328),
    field<&P::dailyTaskDone>(336),
    field<&P::dailyTaskTime>(338),
    field<&P::spareCount>(354),
    field<&P::spareTime>(356),
    field<&P::spareTime2>(368),
};
constexpr size_t kSpareFlags = 376;

// Members must be 2, 4 or 8 bytes wide, since any size other than 2 or 4 is read as 8 bytes.
int64_t readField(WireReader& in, const PlayerField& f) {
    switch (f.bytes) {
    case 2: return in.i16(f.offset);
    case 4: return in.i32(f.offset);
    default: return in.i64(f.offset);
    }
}

// The record as the wire holds it, read whole before anything is stored.
struct WireRecord {
    PlayerRecordBlock values;
    std::string nickname;
};

// A short frame returns false before out is touched. Both callers read into a local record, so a
// failed read never reaches the player's data.
bool readRecord(const ReplyFrame& frame, WireRecord& out) {
    WireReader in = frame.reader();
    if (!in.has(0, kRecordSize)) return false;
    out.nickname = in.text(kNickname, kTextWidth);
    // The name is kept twice: login copies values as a block, while the 20103 handler compares the
    // separate string.
    out.values.nickname = out.nickname;
    out.values.email = in.text(kEmail, kTextWidth);
    for (const auto& f : kFields) f.set(out.values, readField(in, f));
    for (int i = 0; i < 8; ++i) out.values.spareFlags[i] = in.i16(kSpareFlags + 2 * i);
    out.values.hasRole = in.i32(kHasRole);
    return in.ok();
}

// 20102: the login result with the whole record.
void onAuthenticate(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    // The status is read before the record, so a refusal of -1 or -2 is announced even when the
    // frame is too short for a whole record.
    int16_t status = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    if (status == -1) return post(LoginPlayerNotification::kAuthenticateNoPass);
    if (status == -2) return post(LoginPlayerNotification::kAuthenticateKick);
    WireRecord record;
    if (!readRecord(frame, record)) return messages::dropShort(frame);
    int64_t serverTime = in.i64(kServerTime);

    UserLocalData& u = userLocalData;
    // The credentials move to the saved pair only after a full record has been read. A refused or
    // short reply leaves account and password as they were.
    u.savedAccount = u.account;
    u.savedPassword = u.password;
    u.account.clear();
    u.password.clear();

    // The old offset is taken off first, so a second login measures from the bare clock. With the
    // clock at 1000 and an offset of 50, 1050 - 50 gives 1000 again.
    int64_t localNow = u.getTimestamp() - u.serverTimeOffset;   // the device clock
    // Replaces the whole record at once without announcing single fields; kAuthenticatePass at the
    // end stands for all of them.
    static_cast<PlayerRecordBlock&>(u) = record.values;
    // A server time no clock can show would overflow every later time sum; the offset stays.
    constexpr int64_t kLatestServerTime = int64_t(1) << 40;
    // Both times must lie in range before they are subtracted. A server time of 1600 against a
    // local 1000 stores an offset of 600.
    if (serverTime >= 0 && serverTime < kLatestServerTime && localNow >= 0 && localNow < kLatestServerTime)
        u.serverTimeOffset = serverTime - localNow;
    else
        engine::log("authentication reply: server time %lld out of range", static_cast<long long>(serverTime));

    // Needs the new record in place. Old and current level start out equal, so loading the record
    // does not look like a level gain.
    u.lastLevel = u.level;
    u.checkOpenLevel(u.level);
    u.guideState = 1;
    // A stamp of 0 leaves the cooldown end untouched; a stamp of 1000 gives 1600.
    if (u.arenaTime != 0) u.arenaCooldownEnd = saturatingAdd(u.arenaTime, 600);   // the stamp is a wire int64
    // Posted last, so observers find the record, the clock offset and the open levels already
    // updated.
    post(LoginPlayerNotification::kAuthenticatePass);
}

// 20103: changed player values, announced field by field in wire order.
void onPlayerChanged(NetDispatcher& net, const ReplyFrame& frame) {
    WireRecord record;
    if (!readRecord(frame, record)) return messages::dropShort(frame);
    UserLocalData& u = userLocalData;
    // The portrait field announces the same name, so a push that changes both nickname and
    // portrait posts it twice.
    if (u.nickname != record.nickname) {
        u.nickname = record.nickname;
        post(LoginPlayerNotification::kUserNameChanged);
    }
    // Each field is stored and announced before the next one is looked at. An observer of
    // kLevelChanged can therefore still see the old gold, which comes later in the table.
    for (const auto& f : kFields) {
        int64_t now = f.get(record.values);
        int64_t old = f.get(u);
        if (f.rule == Rule::StoreOnly) {
            f.set(u, now);
            continue;
        }
        if (now == old) continue;
        switch (f.rule) {
        case Rule::Level:
            // The level being left is kept before the new one is stored, and changeOpenLevel runs
            // after the store.
            u.lastLevel = static_cast<int32_t>(old);
            f.set(u, now);
            u.changeOpenLevel(static_cast<int>(now));
            post(f.notification);
            break;
        case Rule::Gold:
            // kGoldAdded goes out while the old amount is still stored. A rise from 500 to 650
            // posts 150, stores 650, then posts kGoldChanged; a fall posts only kGoldChanged.
            // While a used item's gains are being collected, the added notice is held back.
            if (now - old > 0 && !net.collectGains) post(LoginPlayerNotification::kGoldAdded, now - old);
            f.set(u, now);
            post(f.notification);
            break;
        case Rule::Diamond:
            f.set(u, now);
            // Unlike gold, the new amount is already stored when the added notice goes out.
            if (now - old > 0 && !net.collectGains) post(LoginPlayerNotification::kDiamondAdded, now - old);
            post(f.notification);
            break;
        case Rule::FirstPay:
            f.set(u, now);
            // Only a change to 1 is announced; other values are stored silently.
            if (now == 1) post(f.notification);
            break;
        default:
            f.set(u, now);
            if (f.notification) post(f.notification);
            break;
        }
    }
    for (int i = 0; i < 8; ++i) u.spareFlags[i] = record.values.spareFlags[i];
}

// Replies that pass their status on.
void postStatus(const ReplyFrame& frame, const char* name) {
    WireReader in = frame.reader();
    int16_t status = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    post(name, status);
}

// Replies whose observer reads a copy of the payload's start during the post.
void postCopy(const ReplyFrame& frame, const char* name, size_t size) {
    WireReader in = frame.reader();
    // size must not exceed the 8 bytes of the local buffer; the callers pass 4 and 6. The buffer
    // ends with this call, so an observer must not keep a pointer into it.
    const uint8_t* start = in.bytes(0, size);
    if (!start) return messages::dropShort(frame);
    uint8_t copy[8] = {};
    std::memcpy(copy, start, size);
    engine::NotificationCenter::instance().post(name, engine::Payload::bytes(copy, size));
}

}  // namespace

void registerLoginPlayerMessages(NetDispatcher& net) {
    ReplyTable& t = net.replies();
    t.set(20102, onAuthenticate);
    t.set(20103, onPlayerChanged);
    t.set(20106, [](NetDispatcher&, const ReplyFrame& f) { postStatus(f, LoginPlayerNotification::kChangeNamePhoto); });
    t.set(20108, [](NetDispatcher&, const ReplyFrame& f) { postStatus(f, LoginPlayerNotification::kChangeFirstPet); });
    // The pushed kick shares its name with login status -2, so one observer covers both. No field
    // is read, hence no length check.
    t.set(20109, [](NetDispatcher&, const ReplyFrame&) { post(LoginPlayerNotification::kAuthenticateKick); });
    t.set(20111, [](NetDispatcher&, const ReplyFrame& f) { postCopy(f, LoginPlayerNotification::kHttpRegister, 4); });
    t.set(21104, [](NetDispatcher&, const ReplyFrame& f) { postCopy(f, LoginPlayerNotification::kServerResult, 6); });
}

// ---------------------------------------------------------------- requests

int NetDispatcher::ChangeMood(int moodId) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kChangeMood, 12);
    out.i32(2, moodId);
    return sendRequest(out);
}

int NetDispatcher::ChangeNickPhoto(std::string nickname, int photoId) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kChangeNickPhoto, 60);
    // The name takes bytes 2 to 51, directly before the portrait at 52.
    out.text(2, kTextWidth, nickname);
    // The id travels as 16 bits, so it has to fit between -32768 and 32767.
    out.i16(52, static_cast<int16_t>(photoId));
    return sendRequest(out);
}

int NetDispatcher::ChoiceFirstPet(int choice) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kChoiceFirstPet, 10);
    out.i16(2, static_cast<int16_t>(choice));
    return sendRequest(out);
}
