#pragma once
// Notification names: observed by every base layer.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace KitNotification {
constexpr const char* kCloseGuide = "NOTIFICATIONCLOSEGUIDE";
constexpr const char* kShowAcquireInfo = "NOTIFICATIONSHOWACQUIREINFO";
constexpr const char* kShowGuide = "NOTIFICATIONSHOWGUIDE";
constexpr const char* kShowHeroLevelUp = "NOTIFICATIONSHOWHEROLEVELUP";
}  // namespace KitNotification
