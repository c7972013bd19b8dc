#pragma once
// Notification names: posted by the tables and the player state.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace DataNotification {
constexpr const char* kCsvLoadPercent = "NOTIFICATIONCSVLOADPERCENT";
constexpr const char* kTaskDidNotFinish = "NOTIFICATIONTASKDIDNOTFINISHED";
constexpr const char* kTaskFinished = "NOTIFICATIONTASKFINISHED";
constexpr const char* kVitalityChanged = "NOTIFICATIONVITALITYCHANGED";
}  // namespace DataNotification
