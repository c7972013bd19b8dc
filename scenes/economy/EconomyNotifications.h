#pragma once
// Notification names: posted by the economy's screens (the task window) for the hub and the
// chapter map.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace EconomyNotification {
constexpr const char* kEveryTaskCount = "everyTaskCount";
constexpr const char* kNoTaskFinish = "noTaskFinish";
constexpr const char* kPopingTaskWindow = "POPINGTASKWINDOW";
constexpr const char* kTaskAutoMessage = "taskAutoMessage";
// The task window closed by its button: the scene below refreshes its top bar.
constexpr const char* kRefurbishPlayInfo = "NOTIFICATIONREFURBISHPLAYINFO";
// No achievement waits for its claim any more: the hub hides its glow.
constexpr const char* kAchievementHide = "achhade";
}  // namespace EconomyNotification
