// Recharge tiers, the notice list, gift-code redemption, the rolling notices of the hub's
// marquee, the daily sign-in and the continuous-login rewards.
#include <algorithm>
#include <cstring>
#include <string>

#include "data/DataDispatcher.h"
#include "data/FixedText.h"
#include "data/UserLocalData.h"
#include "net/messages/EventMessageSupport.h"
#include "net/messages/MessageSupport.h"
#include "net/messages/RechargeNoticeSignNotifications.h"
#include "util/FormatText.h"

using messages::post;

namespace {

// The reply types registered below sit just above their request: 20800 is sent, 20801 brings a
// count and 20802 carries one record per frame. A list is complete when the stored records reach
// that count.
constexpr int kRecharge = 20800, kNotices = 20900, kGiftCode = 20910, kRolling = 20930;
constexpr int kSignInInfo = 20940, kSignIn = 20942, kContinuousInfo = 20950, kContinuousReward = 20953;

constexpr size_t kGiftCodeWidth = 9;
constexpr int kContinuousTitleText = 18037, kContinuousLabelText = 18038;
constexpr size_t kContinuousChecked = 5;   // days whose taken flags the sign-in state holds

// ---- recharge tiers

void onRechargeCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    // The check covers the reads above it and comes before any store, so a short frame leaves the
    // expected count as it was.
    if (!in.ok()) return messages::dropShort(frame);
    net.rechargeExpected = messages::countOf(count);
    // With no tiers announced there is no record to complete the series, so the notification has
    // to be posted from here.
    if (net.rechargeExpected == 0) post(RechargeNoticeSignNotification::kRechargeBaseInfoResult);
}

// Adds one tier per frame and posts when the list size equals the announced count. Neither this
// handler nor onRechargeCount empties the list; getRechargeInfoList does so before it asks, and
// leftovers would upset the comparison.
void onRechargeTier(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserRechargeInfo tier;
    tier.tierId = in.i32(2);
    tier.name = in.text(6, 50);
    tier.caption = in.text(56, 100);
    // The value fields arrive in the order 2, 7, 1, 6, 3, 4, 5. Their numbers do not follow the
    // offsets, so keep each name with its own offset when moving these lines.
    tier.value2 = in.i32(156);
    tier.value7 = in.i32(160);
    tier.value1 = in.i32(164);
    tier.value6 = in.i32(168);
    tier.value3 = in.i32(172);
    tier.value4 = in.i32(176);
    tier.value5 = in.i32(180);
    if (!in.ok()) return messages::dropShort(frame);
    auto& tiers = userLocalData.vUserRechargeInfo;
    tiers.push_back(tier);
    net.rechargeRefresh = 1;
    if (static_cast<int>(tiers.size()) == net.rechargeExpected)
        post(RechargeNoticeSignNotification::kRechargeBaseInfoResult);
}

// ---- notices

void onNoticeCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    net.noticesExpected = messages::countOf(count);
    if (net.noticesExpected == 0) post(RechargeNoticeSignNotification::kResponseNoticeResult);
}

// Works like the tiers: getNoticeInfo empties the list, and the frame that brings it to the
// announced count posts. The number sent along belongs to the last notice received; it is not a
// total.
void onNotice(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagNoticeReceive notice;
    notice.title = in.text(6, 50);
    notice.value = in.i16(56);
    notice.page = in.text(58, 100);
    if (!in.ok()) return messages::dropShort(frame);
    auto& notices = userLocalData.vNoticeReceive;
    notices.push_back(notice);
    if (static_cast<int>(notices.size()) == net.noticesExpected)
        post(RechargeNoticeSignNotification::kResponseNoticeResult, notice.value);
}

// The gains of a redeemed code were collected for the reward bag while the answer came.
void onGiftCode(NetDispatcher& net, const ReplyFrame& frame) {
    // The length is checked before the flag is touched, so a truncated answer neither ends the
    // collecting nor reaches the observers.
    if (!frame.reader().has(0, 4)) return messages::dropShort(frame);
    // Ends what getCDKGiftInfo started, and does so before the post, so the flag is already down
    // when the result is announced.
    net.collectGains = 0;
    events::postPayload(frame, RechargeNoticeSignNotification::kResponseCdkResult);
}

// ---- rolling notices

void onRollingCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    net.rollingExpected = messages::countOf(count);
    // Emptied here as well as in getRollingNoticeInfo, so a repeated series also starts from zero
    // and can reach its count.
    userLocalData.vRollingNoticeRcvList.clear();
    if (net.rollingExpected == 0) post(RechargeNoticeSignNotification::kResponseRollingNoticeResult);
}

void onRollingNotice(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagRollingNoticeReceive notice;
    notice.noticeId = in.i16(2);
    notice.context = in.text(4, 255);
    // The text field takes bytes 4 to 258, which puts this number on an odd offset: the record is
    // packed, without padding.
    notice._mMaxScrollTime = in.i16(259);
    if (!in.ok()) return messages::dropShort(frame);
    auto& list = userLocalData.vRollingNoticeRcvList;
    list.push_back(notice);
    if (static_cast<int>(list.size()) != net.rollingExpected) return;
    // Positions are given out once the list is complete, in order of arrival: three notices get 0,
    // 1 and 2. The post below then carries the id of the last one.
    for (size_t i = 0; i < list.size(); ++i) list[i].index = static_cast<int16_t>(i);
    post(RechargeNoticeSignNotification::kResponseRollingNoticeResult, notice.noticeId);
}

// ---- daily sign-in

void onSignInState(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    // These pointers lead into the frame and are not followed until ok() has confirmed the length.
    // The 31 day bytes end at offset 32, the five taken flags fill 35 to 39, and single bytes lie
    // between and after them.
    const uint8_t* days = in.bytes(2, 31);
    const uint8_t* taken = in.bytes(35, 5);
    uint8_t today = in.u8(33), value = in.u8(34), count = in.u8(40), value2 = in.u8(41);
    if (!in.ok()) return messages::dropShort(frame);
    auto& u = userLocalData;
    std::memcpy(u.signInState, days, 31);
    u.signInToday = today;
    u.signInValue = value;
    std::memcpy(u.continuousTaken, taken, 5);
    u.signInCount = count;
    u.signInValue2 = value2;
    // The claimable day was worked out from the flags and the count just replaced. onContinuousDay
    // finds it again when the reward list arrives, so this state should be loaded before that
    // list.
    u.continuousDay = 0;
    events::postPayload(frame, RechargeNoticeSignNotification::kResponseDailySignInResult);
}

// Brings the local calendar up to date after a successful sign-in without asking for the whole
// state again. The payload is posted for failures too, so observers have to look at the status
// themselves.
void onSignedIn(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t status = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    auto& u = userLocalData;
    if (status == 0) {
        // Days count from 1 and the array from 0: day 17 marks entry 16. The range test keeps day
        // 0 or a day above 31 from writing outside the 31 entries.
        if (u.signInToday >= 1 && u.signInToday <= 31) u.signInState[u.signInToday - 1] = 1;
        // The count arrives as a single byte, so it stops at 255, the largest value that byte can
        // hold.
        if (u.signInCount < 255) ++u.signInCount;
    }
    events::postPayload(frame, RechargeNoticeSignNotification::kResponseTodaySignInResult);
}

// ---- continuous-login rewards

void onContinuousCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    net.continuousExpected = messages::countOf(count);
    userLocalData.vDailyContinuousReward.clear();
    if (net.continuousExpected == 0) post(RechargeNoticeSignNotification::kResponseDailyContinuousResult);
}

// Stores one reward day, renews the labels and looks for the day that can be claimed. It reads
// continuousTaken and signInCount, which onSignInState fills, and posts the payload of the frame
// that completes the list.
void onContinuousDay(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagDailyContinuousRewardData day;
    day.day = static_cast<uint8_t>(in.i16(2));
    // Ten numbers fill offsets 4 to 43, which is why the flag follows at 44.
    for (size_t i = 0; i < 10; ++i) day.values[i] = in.i32(4 + 4 * i);
    day.flag = in.u8(44);
    if (!in.ok()) return messages::dropShort(frame);
    FixedText<100> title = FormatText(dataDispatcher.GetStringData(kContinuousTitleText), static_cast<int>(day.day));
    day.title = title.str();

    auto& u = userLocalData;
    auto& list = u.vDailyContinuousReward;
    list.push_back(day);
    std::string label = dataDispatcher.GetEnglishStringData(kContinuousLabelText);
    // Labels end in the zero-based position, so the third entry gets 2. Renewing them all is
    // harmless, since earlier entries keep their places.
    for (size_t i = 0; i < list.size(); ++i) list[i].label = label + std::to_string(i);
    // Picks the earliest untaken day that the sign-in count has reached. With days 3, 5 and 7, the
    // first one taken and a count of 6, it picks 5. Flag j belongs to list entry j, so the order
    // of arrival matters, and the bound keeps j within the five flags.
    for (size_t j = 0; j < std::min(list.size(), kContinuousChecked); ++j) {
        if (u.continuousTaken[j] == 0 && u.signInCount >= list[j].day) {
            u.continuousDay = list[j].day;
            break;
        }
    }
    if (static_cast<int>(list.size()) == net.continuousExpected)
        events::postPayload(frame, RechargeNoticeSignNotification::kResponseDailyContinuousResult);
}

// Marks a reward as taken once the server confirms it with status 0. The flag is found through the
// day's position in the list, so the list has to be loaded; an unknown day changes nothing, and
// the payload is posted either way.
void onContinuousTaken(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t status = in.i16(2);
    int day = in.i16(44);
    if (!in.ok()) return messages::dropShort(frame);
    auto& u = userLocalData;
    if (status == 0) {
        const auto& list = u.vDailyContinuousReward;
        for (size_t j = 0; j < std::min(list.size(), kContinuousChecked); ++j) {
            if (list[j].day == day) {
                u.continuousTaken[j] = 1;
                break;
            }
        }
    }
    events::postPayload(frame, RechargeNoticeSignNotification::kResponseDailyContinuousRewardResult);
}

int sendBareLocked(NetDispatcher& net, int type) {
    net.NotifyCanNotTouch(1);
    return messages::sendBare(net, type);
}

}  // namespace

void registerRechargeNoticeSignMessages(NetDispatcher& net) {
    ReplyTable& t = net.replies();
    t.set(20801, onRechargeCount);
    t.set(20802, onRechargeTier);
    t.set(20901, onNoticeCount);
    t.set(20902, onNotice);
    t.set(20911, onGiftCode);
    t.set(20931, onRollingCount);
    t.set(20932, onRollingNotice);
    t.set(20941, onSignInState);
    t.set(20943, onSignedIn);
    t.set(20951, onContinuousCount);
    t.set(20952, onContinuousDay);
    t.set(20954, onContinuousTaken);
    // Clears the expected counts but not the lists. The hook holds a reference to net, so net must
    // still exist whenever the hook runs.
    net.addResetHook([&net] {
        net.rechargeExpected = 0;
        net.noticesExpected = 0;
        net.rollingExpected = 0;
        net.continuousExpected = 0;
    });
}

// ---------------------------------------------------------------- requests

int NetDispatcher::getRechargeInfoList() {
    NotifyCanNotTouch(1);
    // Has to happen before the request goes out: onRechargeTier compares the list size with the
    // new count, and old tiers would be counted too.
    userLocalData.vUserRechargeInfo.clear();
    WireWriter out = beginRequest(kRecharge, 10);
    out.i16(2, 0);
    return sendRequest(out);
}

int NetDispatcher::getNoticeInfo() {
    NotifyCanNotTouch(1);
    userLocalData.vNoticeReceive.clear();
    return messages::sendBare(*this, kNotices);
}

// The code field holds up to nine bytes with no room for a terminator: exactly the first
// nine bytes of a longer or unterminated code are read, a shorter one is zero-filled.
int NetDispatcher::getCDKGiftInfo(const char* code) {
    NotifyCanNotTouch(1);
    // The code starts at offset 2, and the size is 6 + 2 + 9 = 17. The other sizes here follow the
    // same sum: one 16-bit field gives 6 + 2 + 2 = 10.
    WireWriter out = beginRequest(kGiftCode, 6 + 2 + kGiftCodeWidth);
    // A null code is sent as an empty one; strnlen must not be given a null pointer.
    size_t n = code ? strnlen(code, kGiftCodeWidth) : 0;
    out.bytes(2, code, n);
    const int sent = sendRequest(out);
    // Raised only when the request went out, because the answer handled in onGiftCode is what
    // lowers it again.
    if (sent) collectGains = 1;
    return sent;
}

int NetDispatcher::getRollingNoticeInfo() {
    NotifyCanNotTouch(1);
    userLocalData.vRollingNoticeRcvList.clear();
    return messages::sendBare(*this, kRolling);
}

int NetDispatcher::getDailySigninBaseInfo() { return sendBareLocked(*this, kSignInInfo); }
int NetDispatcher::getDailySigninReward() { return sendBareLocked(*this, kSignIn); }
int NetDispatcher::getDailyContinusBaseInfo() { return sendBareLocked(*this, kContinuousInfo); }

int NetDispatcher::getDailyContinusReward(unsigned char day) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kContinuousReward, 10);
    // The day takes one byte, although the size of 10 has room for two after offset 2.
    out.u8(2, day);
    return sendRequest(out);
}
