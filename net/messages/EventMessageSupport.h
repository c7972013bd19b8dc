#pragma once
// Pieces shared by the activity, arena, ranking, recharge, notice and sign-in replies.
#include <cstdint>
#include <vector>

#include "data/ConfigRecords.h"
#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "net/NetDispatcher.h"

namespace events {

// Posts a copy of the whole payload (the type first), valid only during the post.
inline void postPayload(const ReplyFrame& frame, const char* name) {
    std::vector<uint8_t> copy(frame.data, frame.data + frame.size);
    engine::NotificationCenter::instance().post(name, engine::Payload::bytes(copy.data(), copy.size()));
}

// An event shown as an activity of the activity centre: the player's event entry is written
// whole (never over a reward tier's entry of the same number); the activity table gets a row holding only the id when it has none, and a row
// loaded from the configuration keeps its texts and times.
inline void registerActivityEntry(uint32_t id, uint32_t count) {
    tagUserActivity entry;
    entry.id = id;
    entry.activityId = id;
    entry.count = count;
    userLocalData.mapEventActivity[id] = entry;
    auto& table = dataDispatcher.activityTable;
    if (table.find(id) == table.end()) {
        tagActivityData row;
        row.ID = static_cast<int>(id);
        table.emplace(id, row);
    }
}

inline bool holdsOnlyItsId(const tagActivityData& row) {
    return row.Name.empty() && row.Memo.empty() && row.Caption.empty() && row.ActivityValueType == 0 &&
           row.BeginDataTime == 0 && row.EndDataTime == 0 && row.TimeLimit == 0;
}

// The entry goes; the table row goes only when it is one that held nothing but its id,
// so the configuration's own rows are never lost. Callers keep ids, never row pointers.
inline void removeActivityEntry(uint32_t id) {
    userLocalData.mapEventActivity.erase(id);
    auto& table = dataDispatcher.activityTable;
    auto it = table.find(id);
    if (it != table.end() && holdsOnlyItsId(it->second)) table.erase(it);
}

}  // namespace events
