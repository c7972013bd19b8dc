#pragma once
// Small pieces shared by the reply handlers of the player, pet, item, battle and chapter
// families.
#include <algorithm>
#include <cstdint>

#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "net/NetDispatcher.h"

namespace messages {

inline void post(const char* name) { engine::NotificationCenter::instance().post(name); }
inline void post(const char* name, int64_t value) {
    engine::NotificationCenter::instance().post(name, engine::Payload::integer(value));
}

// A reply shorter than the fields its handler reads: dropped whole, with a line in the log.
inline void dropShort(const ReplyFrame& frame) {
    engine::log("server link: message %d dropped, %zu bytes are too short", frame.type, frame.size);
}

// A count from the wire as a number of records still to come: never below 0.
inline int countOf(int value) { return std::max(value, 0); }

// A request with no fields beyond its type.
inline int sendBare(NetDispatcher& net, int type, const char* failure = NetNotification::kConnectError) {
    return net.sendRequest(net.beginRequest(type, 8), failure);
}

}  // namespace messages
