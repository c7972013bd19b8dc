#pragma once
// The desktop host's platform id: made once at random and kept in the settings
// (writable directory), so a player keeps one platform account across runs.
#include <string>

constexpr const char* kHostPlatformIdKey = "host_platform_id";

// The kept id; a new one is made and saved when there is none yet (or it is empty).
std::string ensureDesktopPlatformId();
// A fresh id: nine decimal digits, the first not zero.
std::string makeDesktopPlatformId();
