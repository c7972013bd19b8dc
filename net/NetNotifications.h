#pragma once
// Notification names: posted by the link itself.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace NetNotification {
constexpr const char* kCanTouch = "NOTIFICATIONCANTOUCH";
constexpr const char* kCannotTouch = "NOTIFICATIONCANNOTTOUCH";
constexpr const char* kConnectError = "NOTIFICATIONCONNECTERROR";
constexpr const char* kConnected = "NOTIFICATIONCONNECTED";
constexpr const char* kConnecting = "NOTIFICATIONCONNECTING";
constexpr const char* kDisconnect = "NOTIFICATIONDISCONNECT";
constexpr const char* kItemAddChangeRemove = "NOTIFICATIONPROTOCOLITEMADDCHANGEREMOVE";
}  // namespace NetNotification
