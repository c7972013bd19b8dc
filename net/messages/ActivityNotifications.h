#pragma once
// Notification names: replies about activities, feeding, rankings, switches and special sales.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace ActivityNotification {
constexpr const char* kBuySssPetResult = "NotificationBuySSSPetResult";
constexpr const char* kFeedPetsResult = "NOTIFICATIONFEEDPETSRESULT";
constexpr const char* kGetMiJingResult = "NotificationGetMiJingResult";
constexpr const char* kGetOpenEggResult = "NotificationGetOpenEggResult";
constexpr const char* kGetRankingActiveValue = "NotificationGetRankingActiveValue";
constexpr const char* kGetRankingInfoResult = "NotificationGetRankingInfoResult";
constexpr const char* kGetServerLoginDataResult = "NotificationGetSeverLoginDataResult";
constexpr const char* kGetServerLoginValueResult = "NotificationGetSeverLoginValueResult";
constexpr const char* kGetUserActivityAwardResult = "NOTIFICATIONGETUSERACTIVITYAWARDRESULT";
constexpr const char* kGetUserActivityResult = "NOTIFICATIONGETUSERACTIVITYRESULT";
constexpr const char* kLastGiftBag = "NOTIFICATIONLASTGIFTBAG";
constexpr const char* kLoadSaleSssPetResult = "NotificationLoadSaleSSSPetResult";
constexpr const char* kLoadSwitchInfoResult = "NotificationLoadSwitchInfoResult";
constexpr const char* kResponsePetFoodResult = "NotificationResponsePetFoodResult";
}  // namespace ActivityNotification
