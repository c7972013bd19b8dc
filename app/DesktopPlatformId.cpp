/*
 * Keeps one random id in the user settings and makes a new one only when the stored string is
 * empty.
 */
#include "app/DesktopPlatformId.h"

#include <random>

#include "engine/UserDefault.h"

std::string makeDesktopPlatformId() {
    std::random_device seed;
    std::mt19937 gen(seed());
    // Ids run from 100000000 to 999999999, so they fit a signed 32-bit integer.
    std::uniform_int_distribution<int> first(1, 9), digit(0, 9);
    std::string id(1, char('0' + first(gen)));
    for (int i = 0; i < 8; ++i) id += char('0' + digit(gen));
    return id;
}

std::string ensureDesktopPlatformId() {
    auto& settings = engine::UserDefault::instance();
    std::string id = settings.getStringForKey(kHostPlatformIdKey);
    if (!id.empty()) return id;
    id = makeDesktopPlatformId();
    settings.setStringForKey(kHostPlatformIdKey, id);
    settings.flush();
    return id;
}
