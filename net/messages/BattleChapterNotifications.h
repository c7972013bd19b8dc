#pragma once
// Notification names: replies about chapters, chapter battles and sweeps.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace BattleChapterNotification {
constexpr const char* kGetChapterForBigRsResult = "NOTIFICATIONGETCHAPTERFORBIGRSRESULT";
constexpr const char* kGetChapterWarResult = "NOTIFICATIONGETCHAPTERWARRESULT";
constexpr const char* kGetChapterWarResultError = "NOTIFICATIONGETCHAPTERWARRESULTERROR";
constexpr const char* kGetChaptersToShow = "NOTIFICATIONGETCHAPTERSTOSHOW";
constexpr const char* kProtocolBigChapterAllChangeTime = "NOTIFICATIONPROTOCOLBIGCHAPTERALLCHANGLETIME";
constexpr const char* kProtocolGetChaptersError = "NOTIFICATIONPROTOCOLGETCHAPTERSEERROR";
constexpr const char* kProtocolGetChaptersResult = "NOTIFICATIONPROTOCOLGETCHAPTERSRESULT";
constexpr const char* kResetChapterToFightResult = "NOTIFICATIONRESETCHAPTERTOFIGHRESULT";
constexpr const char* kSweepResult = "NOTIFICATIONSWEEPRESULT";
}  // namespace BattleChapterNotification
