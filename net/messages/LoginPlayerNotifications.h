/*
 * Names the events that the login and player handlers post, so that observers use the same
 * symbols. Some carry no value, such as the plain changed notices, and their observers read the
 * new value from the player's data. Others bring an integer or a few raw bytes with them. The
 * vitality change is named in DataNotification instead.
 */
#pragma once
// Notification names: replies about logging in and the player's own values.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace LoginPlayerNotification {
constexpr const char* kAccumulateSpendChange = "NOTIFICATIONACCUMULATESPENDCHANGE";
// Posted for login status -2 and for the separate kick message.
constexpr const char* kAuthenticateKick = "NOTIFICATIONAUTHENTICATEKICK";
constexpr const char* kAuthenticateNoPass = "NOTIFICATIONAUTHENTICATENOPASS";
constexpr const char* kAuthenticatePass = "NOTIFICATIONAUTHENTICATEPASS";
constexpr const char* kCatExperienceChanged = "NOTIFICATIONCATEXPERIENCECHANGED";
constexpr const char* kCatLevelChanged = "NOTIFICATIONCATLEVELCHANGED";
constexpr const char* kChangeFirstPet = "NOTIFICATIONCHANGEFIRSTPET";
constexpr const char* kChangeNamePhoto = "NOTIFICATIONCHANGENAMEPHOTO";
constexpr const char* kDiamondAdded = "NOTIFICATIONDIAMONDADDED";
constexpr const char* kDiamondChanged = "NOTIFICATIONDIAMONDCHANGED";
constexpr const char* kExperienceChanged = "NOTIFICATIONEXPERIENCECHANGED";
// Carries the amount gained, whereas kGoldChanged carries nothing and also follows a loss.
constexpr const char* kGoldAdded = "NOTIFICATIONGOLDADDED";
constexpr const char* kGoldChanged = "NOTIFICATIONGOLDCHANGED";
constexpr const char* kHonorChanged = "NOTIFICATIONHONORCHANGED";
constexpr const char* kHttpRegister = "NOTIFICATIONHTTPREGISTER";
constexpr const char* kLevelChanged = "NOTIFICATIONLEVELCHANGED";
constexpr const char* kMeleeChanged = "NOTIFICATIONMELEECHANGED";
constexpr const char* kMoodChanged = "NOTIFICATIONMOODCHANGED";
constexpr const char* kPayFirst = "NOTIFICATIONPAYFIRST";
constexpr const char* kRankChanged = "NOTIFICATIONRANKCHANGED";
constexpr const char* kReputeChanged = "NOTIFICATIONREPUTECHANGED";
constexpr const char* kServerResult = "NOTIFICATIONSERVERRESULT";
// Covers the portrait as well as the nickname.
constexpr const char* kUserNameChanged = "NOTIFICATIONUSERNAMECHANGED";
constexpr const char* kVipChanged = "NOTIFICATIONVIPCHANGED";
constexpr const char* kVipExperienceChanged = "NOTIFICATIONVIPEXPERIENCECHANGED";
}  // namespace LoginPlayerNotification
