#pragma once
// Notification names: posted and observed by the entry screens (the table load's own
// finish is kNotifyCsvLoadFinish, beside LoadCsvSence).
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace EntryNotification {
constexpr const char* kAccountInputFinish = "NOTIFICATIONACCOUNTINPUTFINISH";
constexpr const char* kCloseServerUi = "NOTIFICATIONCLOSESERVERUI";
constexpr const char* kSdkLoginPass = "NOTIFICATIONSDKLOGINPASS";
constexpr const char* kUpdateFinish = "update_finish";
constexpr const char* kUpdateStart = "update_start";
}  // namespace EntryNotification
