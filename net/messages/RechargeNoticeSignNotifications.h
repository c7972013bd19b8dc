#pragma once
// Notification names: replies about recharges, notices and signing in.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace RechargeNoticeSignNotification {
constexpr const char* kRechargeBaseInfoResult = "NotificationRechargeBaseInfoResult";
constexpr const char* kResponseCdkResult = "NotificationResponseCDKResult";
constexpr const char* kResponseDailyContinuousResult = "NotificationResponseDailyContinusResult";
constexpr const char* kResponseDailyContinuousRewardResult = "NotificationResponseDailyContinusRewardResult";
constexpr const char* kResponseDailySignInResult = "NotificationResponseDailySigninResult";
constexpr const char* kResponseNoticeResult = "NotificationResponseNoticeResult";
constexpr const char* kResponseRollingNoticeResult = "NotificationResponseRollingNoticeResult";
constexpr const char* kResponseTodaySignInResult = "NotificationResponseTodaySigninResult";
}  // namespace RechargeNoticeSignNotification
