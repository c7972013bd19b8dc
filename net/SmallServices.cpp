// Two small services on the player state: the activity switch test and the copy of a
// player's detail into a friend record.
#include <algorithm>
#include <cstdint>

#include "data/UserLocalData.h"
#include "net/FriendDetailRecord.h"
#include "net/NetDispatcher.h"
#include "net/WireReader.h"

bool NetDispatcher::getActivitySwitchByAId(unsigned int activityId) {
    const auto& on = userLocalData.vActiveSwitch;
    // Compared as wide signed numbers: a negative entry or an id past 32767 never matches.
    return std::any_of(on.begin(), on.end(),
                       [&](int16_t id) { return static_cast<int64_t>(id) == static_cast<int64_t>(activityId); });
}

void NetDispatcher::setFriendInfo(tagProtocolUserFriendPet detail, tagUserFriend* friendRecord) {
    if (!friendRecord) return;
    using D = tagProtocolUserFriendPet;
    WireReader in(detail.bytes, D::kSize);
    friendRecord->name = in.text(D::kNickname, D::kNicknameWidth);
    friendRecord->photo = in.u32(D::kPhoto);
    friendRecord->level = in.u32(D::kLevel);
    friendRecord->moodId = in.u32(D::kMood);
    friendRecord->rank = in.u32(D::kRank);
    for (int i = 0; i < 6; ++i) friendRecord->seatPet[i] = in.u32(D::kSeats + 4 * i);
    for (int i = 0; i < 12; ++i) friendRecord->detail[i] = in.u32(D::kDetails + 4 * i);
}
