#pragma once
// Notification names: progress of loads and downloads; each carries a LoadStruct.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace LoadNotification {
constexpr const char* kBoneAsyncAdd = "NOTIFICATIONBONEASYNADD";
constexpr const char* kDownload = "download";
constexpr const char* kProgress = "event_update";
}  // namespace LoadNotification
