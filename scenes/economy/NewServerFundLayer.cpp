#include "scenes/economy/NewServerFundLayer.h"

#include <ctime>

#include "data/UserLocalData.h"

int64_t NewServerFundLayer::ms_llActivityEndTime = 0;

namespace {
constexpr int64_t kSaleSeconds = 604800;   // seven days from noon of the opening day

bool localTime(int64_t t, std::tm& out) {
    const std::time_t tt = static_cast<std::time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
}
}  // namespace

NewServerFundLayer* NewServerFundLayer::create() { return engine::createWith<NewServerFundLayer>(); }

int64_t NewServerFundLayer::GetActivityEndTime() {
    std::tm tm{};
    const int64_t open = userLocalData.serverOpenTime;
    int64_t end = open + kSaleSeconds;
    if (localTime(open, tm)) {
        // Noon keeps the seven days clear of daylight-saving shifts.
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        const std::time_t noon = mktime(&tm);
        if (noon != static_cast<std::time_t>(-1) && localTime(static_cast<int64_t>(noon) + kSaleSeconds, tm)) {
            tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
            tm.tm_isdst = -1;
            const std::time_t midnight = mktime(&tm);
            if (midnight != static_cast<std::time_t>(-1)) end = static_cast<int64_t>(midnight);
        }
    }
    ms_llActivityEndTime = end;
    return end;
}

bool NewServerFundLayer::IsActivityEnded() { return userLocalData.getTimestamp() >= GetActivityEndTime(); }

bool NewServerFundLayer::IsBothFundBought() {
    return userLocalData.fundBought1 != 0 && userLocalData.fundBought2 != 0;
}

bool NewServerFundLayer::CanBuy() { return !IsActivityEnded() && !IsBothFundBought(); }
