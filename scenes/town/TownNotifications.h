#pragma once
// Notification names: posted and observed by the town's screens (the hub, its bars, chat).
// Names that belong to one screen are its static members (PrimaryCity::ACTIVITYOVER,
// MailLayer::NOTIFICATIONUPDATEMAILSTATE, FriendLayer::FRIENDREQUEST, NGLayer's).
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace TownNotification {
constexpr const char* kMainMenuOpen = "NOTIFICATIONMAINMENUOPEN";
constexpr const char* kMainMenuClose = "NOTIFICATIONMAINMENUCLOSE";
constexpr const char* kProtocolShield = "NOTIFICATIONPROTOCOLSHIELD";
}  // namespace TownNotification
