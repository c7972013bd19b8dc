#include "scenes/economy/ExcellentActivity.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/UserLocalData.h"
#include "util/GlobalEntity.h"

namespace {

// "h:m:s" as a time of the day that holds now; 0 when the text has fewer than three parts.
int64_t timeOfToday(const std::string& text, int64_t now) {
    const std::vector<std::string> parts = split(text, ":");
    if (parts.size() < 3) return 0;
    auto number = [](const std::string& s) { return static_cast<int64_t>(std::strtol(s.c_str(), nullptr, 10)); };
    return GlobalEntity::GetWeeHours(now) + number(parts[0]) * 3600 + number(parts[1]) * 60 + number(parts[2]);
}

}  // namespace

ExcellentActivity* ExcellentActivity::create() { return engine::createWith<ExcellentActivity>(); }

bool ExcellentActivity::CanFeed() {
    const int64_t now = userLocalData.getTimestamp();
    const int64_t fed = userLocalData.petFeedTime;
    for (const auto& window : userLocalData.vActivityPetFood) {
        const int64_t start = timeOfToday(window.startTime.str(), now);
        const int64_t end = timeOfToday(window.endTime.str(), now);
        if (start <= now && now < end && (fed < start || fed >= end)) return true;
    }
    return false;
}

bool ExcellentActivity::CanWithdraw() { return CanFeed(); }
