#pragma once
// Notification names: replies about tasks, the shop, guides and gifts.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace TaskShopNotification {
constexpr const char* kAddUserTask = "NOTIFICATIONADDUSERTASK";
constexpr const char* kBuyArenaResult = "NOTIFICATIONBUYARENARESULT";
constexpr const char* kBuyGiftPackResult = "NOTIFICATIONBUYGIFTPACKRESULT";
constexpr const char* kBuyItemResult = "NOTIFICATIONBUYITEMRESULT";
constexpr const char* kBuyKnapsackResult = "NOTIFICATIONBUYKNAPSACKRESULT";
constexpr const char* kBuyVitalityResult = "NOTIFICATIONBUYVITALITYRESULT";
constexpr const char* kCommitTaskResult = "NOTIFICATIONCOMMITTASKRESULT";
constexpr const char* kExchangeResult = "NOTIFICATIONEXCHANGERESULT";
constexpr const char* kGuideGetPetResult = "NOTIFICATIONGUIDEGETPETRESULT";
constexpr const char* kGuideSetStepResult = "NOTIFICATIONGUIDESETSTEPRESULT";
constexpr const char* kPayAwardResult = "NOTIFICATIONPAYAWARDRESULT";
constexpr const char* kRemoveDayTask = "NOTIFICATIONREMOVEDAYTASK";
constexpr const char* kShopCommonResult = "NOTIFICATIONSHOPCOMMONRESULT";
constexpr const char* kShopDataResult = "NOTIFICATIONSHOPDATARESULT";
constexpr const char* kStarLevelResult = "NOTIFICATIONSTARLEVELRESULT";
constexpr const char* kSynthesisResult = "NOTIFICATIONSYNTHESISRESULT";
constexpr const char* kTomorrowResult = "NOTIFICATIONTOMORROWRESULT";
constexpr const char* kTyroGetResult = "NOTIFICATIONTYROGETRESULT";
constexpr const char* kUserTaskResult = "NOTIFICATIONUSERTASKRESULT";
}  // namespace TaskShopNotification
