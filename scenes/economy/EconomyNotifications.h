#pragma once
// Notification names: posted by the economy's screens (the task window) for the hub and the
// chapter map.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace EconomyNotification {
constexpr const char* kEveryTaskCount = "everyTaskCount";
constexpr const char* kNoTaskFinish = "noTaskFinish";
constexpr const char* kPopingTaskWindow = "POPINGTASKWINDOW";
constexpr const char* kTaskAutoMessage = "taskAutoMessage";
}  // namespace EconomyNotification
