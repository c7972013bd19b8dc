#pragma once
// Notification names: posted by the campaign's screens (the stage panel) for the chapter map.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace CampaignNotification {
constexpr const char* kRefurbishPlayInfo = "NOTIFICATIONREFURBISHPLAYINFO";
}  // namespace CampaignNotification
