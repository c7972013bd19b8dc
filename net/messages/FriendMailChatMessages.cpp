// Friends, friend requests, recommended players (with their cache file), the look-up by
// nickname and a player's detail; player and system mail; the world chat.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <string>

#include "data/FileOp.h"
#include "data/UserLocalData.h"
#include "net/FriendDetailRecord.h"
#include "net/ResultObjects.h"
#include "net/messages/FriendMailChatNotifications.h"
#include "net/messages/MessageSupport.h"

using messages::post;

namespace {

// Lists of friends, requests, recommendations and mail are filled record by record into maps in
// userLocalData, and their end is found by comparing the map's size with the count announced
// beforehand. Single arrivals, removals and status replies update the same maps and post their own
// notifications. Most request methods send a frame and leave the data to the reply, but some act
// locally as well: opening a mail marks it, and asking a player for friendship drops the
// recommendation. Changes to the recommendations also go to a cache file, together with the time
// before which the server need not be asked again. User mail and system mail share their handlers,
// which are given the box, counter and names to work on.
constexpr int kGetFriends = 20240, kRemoveFriend = 20244, kRequestFriend = 20245, kAcceptFriend = 20246;
constexpr int kRejectFriend = 20247, kGetRequests = 20248, kGetRecommends = 20252, kFindFriend = 20256;
constexpr int kGetDetail = 20259, kGetMail = 20300, kGetSysMail = 20301, kSendMail = 20306;
constexpr int kDeleteMail = 20307, kDeleteSysMail = 20308, kOpenMail = 20311, kOpenSysMail = 20312;
constexpr int kTakeAttachments = 20313, kSendChat = 20321;

// Texts have fixed widths in the frames, so these values also decide where the field after a text
// begins.
constexpr size_t kNameWidth = 50, kMailTextWidth = 1024, kChatTextWidth = 100;
// Each size is where the record's last field ends: 72 + 4 for a friend, 1136 + 4 for a mail.
constexpr size_t kFriendRecordSize = 76, kMailRecordSize = 1140;
constexpr int64_t kRecommendCooldown = 300;   // seconds before the server is asked again

using FriendMap = std::map<unsigned, tagUserFriend>;
using MailMap = std::map<unsigned, tagUserMail>;

// A count of records to come; an unsigned count past INT_MAX can never complete.
int expectedCount(uint32_t n) { return static_cast<int>(std::min<uint32_t>(n, INT_MAX)); }
// Compares with the size of the map, so a record whose id is already held does not bring the list
// nearer to its end.
bool holds(const FriendMap& m, int expected) { return static_cast<size_t>(expected) == m.size(); }
bool holds(const MailMap& m, int expected) { return static_cast<size_t>(expected) == m.size(); }

// The seven fields of a list's friend record.
bool readFriend(WireReader& in, tagUserFriend& f) {
    // The full length is checked before f is touched, so a short frame leaves the caller's record
    // as it was.
    if (!in.has(0, kFriendRecordSize)) return false;
    f.userId = in.u32(2);
    // The name covers bytes 6 to 55, which puts the photo at 56.
    f.name = in.text(6, kNameWidth);
    f.photo = in.u32(56);
    f.level = in.u32(60);
    f.moodId = in.u32(64);
    f.rank = in.u32(68);
    f.extra = in.u32(72);
    return in.ok();
}

bool readMail(WireReader& in, tagUserMail& m) {
    if (!in.has(0, kMailRecordSize)) return false;
    m.mailId = in.u32(2);
    m.senderId = in.u32(6);
    m.senderName = in.text(10, kNameWidth);
    // The text covers bytes 60 to 1083, and the 64-bit send time follows at 1084.
    m.text = in.text(60, kMailTextWidth);
    m.sendTime = in.i64(1084);
    m.opened = in.i16(1092);
    // Four pairs of eight bytes, item id then amount. For i = 3 they are read at 1118 and 1122, so
    // the pairs end at 1126, where the gold begins.
    for (int i = 0; i < 4; ++i) {
        m.attachItem[i].itemId = in.u32(1094 + 8 * i);
        m.attachItem[i].amount = in.u32(1098 + 8 * i);
    }
    m.attachGold = in.u32(1126);
    m.attachHonor = in.u32(1130);
    m.attachTaken = in.i16(1134);
    m.attachDiamond = in.u32(1136);
    return in.ok();
}

// The device clock, which the test hook of the player state drives.
int64_t deviceNow() { return userLocalData.getTimestamp() - userLocalData.serverTimeOffset; }

// Replies drain on the main thread; the disk is left to the background saver.
void saveRecommendCache() {
    FileOp::saveUserFriendRecommendInBackground(userLocalData.mapFriendRecommend, userLocalData.recommendRefreshTime,
                                                userLocalData.nickname.str());
}

void recommendsComplete() {
    // The time is set before the save so that the file carries it along with the players. At a
    // device time of 10000 it becomes 10300.
    userLocalData.recommendRefreshTime = deviceNow() + kRecommendCooldown;
    saveRecommendCache();
    post(FriendMailChatNotification::kProtocolGetFriendsRecommendResult);
}

// Reads the one field of a short reply; false (and the frame dropped) when it is short.
bool readU32(const ReplyFrame& frame, size_t off, uint32_t& out) {
    WireReader in = frame.reader();
    out = in.u32(off);
    if (!in.ok()) messages::dropShort(frame);
    return in.ok();
}

// Posts the 16-bit status as the notification's value, leaving its meaning to the observers. A
// short frame posts nothing.
void postStatus(const ReplyFrame& frame, const char* name) {
    WireReader in = frame.reader();
    int16_t status = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    post(name, status);
}

// ---- friends

void onFriendCount(NetDispatcher& net, const ReplyFrame& frame) {
    uint32_t n;
    if (!readU32(frame, 2, n)) return;
    net.friendsExpected = expectedCount(n);
    // No record follows a count of 0, so the empty list has to be announced here; otherwise the
    // last record does it in onFriend.
    if (net.friendsExpected == 0) post(FriendMailChatNotification::kProtocolGetFriendsResult);
}

void onFriend(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserFriend f;
    if (!readFriend(in, f)) return messages::dropShort(frame);
    auto& friends = userLocalData.mapUserFriend;
    // emplace keeps the entry already held for this id, so a repeated record does not replace its
    // details.
    friends.emplace(f.userId, f);
    if (holds(friends, net.friendsExpected)) post(FriendMailChatNotification::kProtocolGetFriendsResult);
}

void onFriendAdded(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserFriend f;
    if (!readFriend(in, f)) return messages::dropShort(frame);
    // A new friend must no longer be recommended. erase returns how many entries went, so the
    // cache is written again only when the player was in the list.
    if (userLocalData.mapFriendRecommend.erase(f.userId)) saveRecommendCache();
    userLocalData.mapUserFriend.emplace(f.userId, f);
    post(FriendMailChatNotification::kProtocolFriendAdd);
}

void onFriendRemoved(NetDispatcher& net, const ReplyFrame& frame) {
    uint32_t id;
    if (!readU32(frame, 2, id)) return;
    // The post carries pendingRemoval, which RemoveFriend sets to 1, so observers can tell a
    // removal asked for here (1) from one that was not (0). An id that is not in the map posts
    // nothing.
    if (userLocalData.mapUserFriend.erase(id))
        post(FriendMailChatNotification::kProtocolDeleteFriendResult, net.pendingRemoval);
    // Cleared whether or not the id was found, so the next removal does not inherit the mark.
    net.pendingRemoval = 0;
}

// ---- friend requests

void onRequestCount(NetDispatcher& net, const ReplyFrame& frame) {
    uint32_t n;
    if (!readU32(frame, 2, n)) return;
    net.friendRequestsExpected = expectedCount(n);
    if (net.friendRequestsExpected == 0) post(FriendMailChatNotification::kProtocolLoadFriendsRequestResult);
}

void onRequest(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserFriend f;
    if (!readFriend(in, f)) return messages::dropShort(frame);
    auto& requests = userLocalData.mapFriendRequest;
    requests.emplace(f.userId, f);
    // With 3 announced and an empty map, the first two records pass silently and the third posts
    // that the list is loaded. With nothing announced, a record counts as a single new request and
    // posts the other name.
    if (holds(requests, net.friendRequestsExpected)) {
        // Zeroed before the post, so a request that comes later is treated as a single arrival.
        net.friendRequestsExpected = 0;
        post(FriendMailChatNotification::kProtocolLoadFriendsRequestResult);
    } else if (net.friendRequestsExpected == 0) {
        post(FriendMailChatNotification::kProtocolGetFriendsRequestResult);
    }
}

void onRequestArrived(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserFriend f;
    if (!readFriend(in, f)) return messages::dropShort(frame);
    userLocalData.mapFriendRequest.emplace(f.userId, f);
    post(FriendMailChatNotification::kProtocolGetFriendsRequestResult);
}

void onRequestGone(NetDispatcher&, const ReplyFrame& frame) {
    uint32_t id;
    if (!readU32(frame, 2, id)) return;
    // Removes the request without a post, and an unknown id changes nothing.
    userLocalData.mapFriendRequest.erase(id);
}

// ---- recommended players

void onRecommendCount(NetDispatcher& net, const ReplyFrame& frame) {
    uint32_t n;
    if (!readU32(frame, 2, n)) return;
    net.recommendsExpected = expectedCount(n);
    if (net.recommendsExpected == 0) recommendsComplete();
}

void onRecommend(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserFriend f;
    if (!readFriend(in, f)) return messages::dropShort(frame);
    auto& recommended = userLocalData.mapFriendRecommend;
    recommended.emplace(f.userId, f);
    // FriendRecommends empties the map before asking, so its size here counts the players of the
    // new list.
    if (holds(recommended, net.recommendsExpected)) {
        // With the count back at 0, a further record cannot match it, as the map then holds at
        // least one player, and the cooldown is not started again.
        net.recommendsExpected = 0;
        recommendsComplete();
    }
}

// ---- look-up and detail

void onFound(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserFriend f;
    if (!readFriend(in, f)) return messages::dropShort(frame);
    // Fields are copied one by one because assigning the whole record would also overwrite the
    // parts that this reply does not carry.
    tagUserFriend& found = userLocalData.foundPlayer;   // seats, details and time stay
    found.userId = f.userId;
    found.name = f.name;
    found.photo = f.photo;
    found.level = f.level;
    found.moodId = f.moodId;
    found.rank = f.rank;
    found.extra = f.extra;
    post(FriendMailChatNotification::kProtocolGetFriendsFindResult);
}

void onDetail(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    // A detail is taken as one block of fixed size; a shorter frame yields no pointer and is
    // dropped.
    const uint8_t* bytes = in.bytes(0, tagProtocolUserFriendPet::kSize);
    if (!bytes) return messages::dropShort(frame);
    tagProtocolUserFriendPet detail;
    detail.assign(bytes, tagProtocolUserFriendPet::kSize);
    tagUserFriend* target = nullptr;
    // The order is the numbering of the list kind: 0 friends, 1 requests, 2 recommendations.
    // Changing it would send details to the wrong list. Kind 3 is the player found by nickname,
    // who is in none of the maps.
    FriendMap* lists[] = {&userLocalData.mapUserFriend, &userLocalData.mapFriendRequest,
                          &userLocalData.mapFriendRecommend};
    uint32_t kind = detail.listKind();
    if (kind < 3) {
        auto it = lists[kind]->find(detail.userId());
        if (it != lists[kind]->end()) target = &it->second;
    } else if (kind == 3) {
        target = &userLocalData.foundPlayer;
    }
    // No target means an unknown kind or a player who is no longer in that list, and the detail is
    // then ignored.
    if (target) net.setFriendInfo(detail, target);
}

void onDetailResult(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int32_t id = in.i32(2), result = in.i32(6), kind = in.i32(10);
    if (!in.ok()) return messages::dropShort(frame);
    postResultObject<FriendDetail>(FriendMailChatNotification::kFriendDetailResult, [&](FriendDetail& d) {
        d.setId(id);
        d.setResult(result);
        d.setType(kind);
    });
}

// ---- mail

void onMailCount(int& expected, const ReplyFrame& frame, const char* loaded) {
    uint32_t n;
    if (!readU32(frame, 2, n)) return;
    expected = expectedCount(n);
    if (expected == 0) post(loaded);
}

void onMail(int& expected, MailMap& box, const ReplyFrame& frame, const char* loaded, const char* arrived) {
    WireReader in = frame.reader();
    tagUserMail m;
    if (!readMail(in, m)) return messages::dropShort(frame);
    box.emplace(m.mailId, m);
    // With 3 announced and an empty box, the first two mails post the arrived name and the third
    // the loaded name. Afterwards the counter is 0, which a box with a mail in it cannot match, so
    // later mails post as arrivals.
    if (holds(box, expected)) {
        expected = 0;
        post(loaded);
    } else {
        post(arrived);
    }
}

void onMailDeleted(MailMap& box, const ReplyFrame& frame, const char* name) {
    uint32_t id;
    if (!readU32(frame, 2, id)) return;
    // An id of 0 names no mail, so nothing is erased, but the notification still goes out.
    if (id != 0) box.erase(id);
    post(name);
}

void onAttachmentsTaken(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    uint32_t id = in.u32(2);
    int16_t status = in.i16(6);
    if (!in.ok()) return messages::dropShort(frame);
    // Status 0 is the case in which the attachments were handed over, and the mail is marked
    // before the post so that observers see it. Other values leave the mail alone and are passed
    // on in the notification.
    if (status == 0) {
        auto it = userLocalData.mapSystemMail.find(id);
        if (it != userLocalData.mapSystemMail.end()) it->second.attachTaken = 1;
    }
    post(FriendMailChatNotification::kGetUserMailItemResult, status);
}

// ---- chat

void onChatLine(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagChatReceive line;
    line.kind = in.i16(2);
    line.sender = in.text(4, kNameWidth);
    line.text = in.text(54, kChatTextWidth);
    if (!in.ok()) return messages::dropShort(frame);
    // The line is queued before the post, so an observer can read it from chatQueue. The post
    // itself carries just the kind.
    userLocalData.chatQueue.addChat(line);
    post(FriendMailChatNotification::kProtocolNewChat, line.kind);
}

int sendId(NetDispatcher& net, int type, int id) {
    net.NotifyCanNotTouch(1);
    WireWriter out = net.beginRequest(type, 12);
    // The id fills bytes 2 to 5 of a 12-byte frame.
    out.i32(2, id);
    return net.sendRequest(out);
}

int sendBare(NetDispatcher& net, int type) {
    net.NotifyCanNotTouch(1);
    // The namespace must be written out: without it the call would find this function again and
    // recurse without end.
    return messages::sendBare(net, type);
}

// Marks a mail read once the request went out whole.
int sendOpened(NetDispatcher& net, int type, int mailId, MailMap& box, const char* name) {
    // A failed send returns 0 and leaves the mail unread. After a successful one the mark is set
    // at once, without waiting for a reply; a mail that is not in the box still returns 1 but
    // posts nothing.
    if (!sendId(net, type, mailId)) return 0;
    auto it = box.find(static_cast<unsigned>(mailId));
    if (it != box.end()) {
        it->second.opened = 1;
        post(name);
    }
    return 1;
}

}  // namespace

void registerFriendMailChatMessages(NetDispatcher& net) {
    ReplyTable& t = net.replies();
    t.set(20241, onFriendCount);
    t.set(20242, onFriend);
    t.set(20243, onFriendAdded);
    t.set(20244, onFriendRemoved);
    t.set(20249, onRequestCount);
    t.set(20250, onRequest);
    t.set(20251, onRequestArrived);
    t.set(20255, onRequestGone);
    t.set(20253, onRecommendCount);
    t.set(20254, onRecommend);
    t.set(20257, onFound);
    // Posts the same name as onFound, but with a status as its value and without touching
    // foundPlayer.
    t.set(20258, [](NetDispatcher&, const ReplyFrame& f) {
        postStatus(f, FriendMailChatNotification::kProtocolGetFriendsFindResult);
    });
    t.set(20260, onDetail);
    t.set(20261, onDetailResult);
    t.set(20262,
          [](NetDispatcher&, const ReplyFrame& f) { postStatus(f, FriendMailChatNotification::kRequestFriendResult); });
    t.set(20263,
          [](NetDispatcher&, const ReplyFrame& f) { postStatus(f, FriendMailChatNotification::kAcceptFriendResult); });
    // These small functions bind the shared mail handlers to one box each: its counter, its map
    // and its pair of names. A counter and a map from different boxes would make the end of
    // loading come at the wrong moment.
    t.set(20302, [](NetDispatcher& n, const ReplyFrame& f) {
        onMailCount(n.mailsExpected, f, FriendMailChatNotification::kProtocolLoadMailResult);
    });
    t.set(20303, [](NetDispatcher& n, const ReplyFrame& f) {
        onMailCount(n.systemMailsExpected, f, FriendMailChatNotification::kProtocolLoadSystemMailResult);
    });
    t.set(20304, [](NetDispatcher& n, const ReplyFrame& f) {
        onMail(n.mailsExpected, userLocalData.mapUserMail, f, FriendMailChatNotification::kProtocolLoadMailResult,
               FriendMailChatNotification::kProtocolGetMailResult);
    });
    t.set(20305, [](NetDispatcher& n, const ReplyFrame& f) {
        onMail(n.systemMailsExpected, userLocalData.mapSystemMail, f,
               FriendMailChatNotification::kProtocolLoadSystemMailResult,
               FriendMailChatNotification::kProtocolGetSystemMailResult);
    });
    t.set(20309, [](NetDispatcher&, const ReplyFrame& f) {
        onMailDeleted(userLocalData.mapUserMail, f, FriendMailChatNotification::kProtocolDeleteMailCompleted);
    });
    t.set(20310, [](NetDispatcher&, const ReplyFrame& f) {
        onMailDeleted(userLocalData.mapSystemMail, f, FriendMailChatNotification::kProtocolDeleteSystemMailCompleted);
    });
    t.set(20314, onAttachmentsTaken);
    t.set(315,
          [](NetDispatcher&, const ReplyFrame& f) { postStatus(f, FriendMailChatNotification::kSendUserMailResult); });
    t.set(20320, onChatLine);
    t.set(20322,
          [](NetDispatcher&, const ReplyFrame&) { post(FriendMailChatNotification::kProtocolSendChatCompleted); });
    t.set(20323,
          [](NetDispatcher&, const ReplyFrame&) { post(FriendMailChatNotification::kProtocolSendCompleteBusyId); });
    // Puts the counters back to 0, which the record handlers read as no list being awaited. The
    // maps are not touched here.
    net.addResetHook([&net] {
        net.friendsExpected = 0;
        net.friendRequestsExpected = 0;
        net.recommendsExpected = 0;
        net.mailsExpected = 0;
        net.systemMailsExpected = 0;
        net.pendingRemoval = 0;
    });
}

// ---------------------------------------------------------------- requests

int NetDispatcher::GetFriendInfo() { return sendBare(*this, kGetFriends); }

int NetDispatcher::RemoveFriend(int userId) {
    // Set before sending so that the mark is in place when the reply is handled, and taken back if
    // the send fails, since no reply to it will then come.
    pendingRemoval = 1;
    int sent = sendId(*this, kRemoveFriend, userId);
    if (!sent) pendingRemoval = 0;
    return sent;
}

// A player asked to be a friend leaves the recommendations, on the device as well: the cache
// read back at the next login must not offer the same player again.
int NetDispatcher::RequestFriend(int userId) {
    // The send comes first: if it fails, the player stays in the recommendations and can be asked
    // again.
    if (!sendId(*this, kRequestFriend, userId)) return 0;
    if (userLocalData.mapFriendRecommend.erase(static_cast<unsigned>(userId))) {
        saveRecommendCache();
        // The name is the one posted when a list of recommendations is complete, so the same
        // observers learn that it has become shorter.
        post(FriendMailChatNotification::kProtocolGetFriendsRecommendResult);
    }
    return 1;
}

int NetDispatcher::AcceptFriend(int userId) { return sendId(*this, kAcceptFriend, userId); }
int NetDispatcher::RejectFriend(int userId) { return sendId(*this, kRejectFriend, userId); }
int NetDispatcher::GetRequestFriendInfo() { return sendBare(*this, kGetRequests); }

int NetDispatcher::FriendRecommends() {
    // Completion compares the map's size with the new count, so old entries must go first: 5 left
    // over and 5 new ones would make 10 and miss an expected 5.
    userLocalData.mapFriendRecommend.clear();
    return sendBare(*this, kGetRecommends);
}

int NetDispatcher::FindFriend(std::string nickname) {
    NotifyCanNotTouch(1);
    // The name field ends at byte 52 and the frame is 58 long.
    WireWriter out = beginRequest(kFindFriend, 58);
    out.text(2, kNameWidth, nickname);
    return sendRequest(out);
}

int NetDispatcher::GetFriendDetail(int userId, int listKind) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kGetDetail, 16);
    out.i32(2, userId);
    // onDetail files the reply by a kind stored in the record, numbered 0 to 3.
    out.i32(6, listKind);
    return sendRequest(out);
}

int NetDispatcher::GetMail() { return sendBare(*this, kGetMail); }
int NetDispatcher::GetSysMail() { return sendBare(*this, kGetSysMail); }

int NetDispatcher::SendMail(std::string receiver, std::string text) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kSendMail, 1082);
    out.text(2, kNameWidth, receiver);
    // The text starts where the receiver's 50 bytes end, at 52, and itself ends at 1076 of the
    // 1082 bytes.
    out.text(52, kMailTextWidth, text);
    return sendRequest(out);
}

int NetDispatcher::deleteMail(int mailId) { return sendId(*this, kDeleteMail, mailId); }
int NetDispatcher::deleteSystemMail(int mailId) { return sendId(*this, kDeleteSysMail, mailId); }

int NetDispatcher::openMail(int mailId) {
    return sendOpened(*this, kOpenMail, mailId, userLocalData.mapUserMail,
                      FriendMailChatNotification::kProtocolMailOpenCompleted);
}
int NetDispatcher::openSysMail(int mailId) {
    return sendOpened(*this, kOpenSysMail, mailId, userLocalData.mapSystemMail,
                      FriendMailChatNotification::kProtocolSystemMailOpenCompleted);
}

// The reply is handled by onAttachmentsTaken, which looks the mail up among the system mails.
int NetDispatcher::GetMailItem(int mailId) { return sendId(*this, kTakeAttachments, mailId); }

int NetDispatcher::sendChat(std::string text) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kSendChat, 108);
    // Chat text has a field of 100 bytes, far less than the 1024 of a mail.
    out.text(2, kChatTextWidth, text);
    return sendRequest(out);
}
