#pragma once
// Notification names of the battle's own screens.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace BattleNotification {
// The result panel's replay button: the battle scene plays the same records again.
constexpr const char* kWarReplay = "NOTIFICATIONWARREPLAY";
}  // namespace BattleNotification
