/*
 * Gives the friend, mail and chat notifications one compile-time name each, so that posting and
 * observing code share a symbol and a mistyped name fails to compile. Constants of this kind have
 * internal linkage, so several source files can include the header without clashing definitions.
 * Equal text may sit at a different address in each source file, so compare names by content and
 * not by pointer.
 */
#pragma once
// Notification names: replies about friends, mail and chat.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace FriendMailChatNotification {
constexpr const char* kAcceptFriendResult = "NOTIFICATIONACCEPTFRIENDRESULT";
// The text spells FRINED while the constant spells Friend, so a search for one does not find the
// other.
constexpr const char* kFriendDetailResult = "NOTIFICATIONFRINEDDETAILRESULT";
constexpr const char* kGetUserMailItemResult = "NOTIFICATIONGETUSERMAILITEMRESULT";
constexpr const char* kProtocolDeleteFriendResult = "NOTIFICATIONPROTOCOLDELETEFRIENDRESULT";
constexpr const char* kProtocolDeleteMailCompleted = "NOTIFICATIONPROTOCOLDELETEMAILCOMPLETED";
constexpr const char* kProtocolDeleteSystemMailCompleted = "NOTIFICATIONPROTOCOLDELETESYSTEMMAILCOMPLETED";
constexpr const char* kProtocolFriendAdd = "NOTIFICATIONPROTOCOLFRIENDADD";
constexpr const char* kProtocolGetFriendsFindResult = "NOTIFICATIONPROTOCOLGETFRIENDSFINDRESULT";
constexpr const char* kProtocolGetFriendsRecommendResult = "NOTIFICATIONPROTOCOLGETFRIENDSRECOMMENDRESULT";
constexpr const char* kProtocolGetFriendsRequestResult = "NOTIFICATIONPROTOCOLGETFRIENDSREQUESTRESULT";
constexpr const char* kProtocolGetFriendsResult = "NOTIFICATIONPROTOCOLGETFRIENDSRESULT";
constexpr const char* kProtocolGetMailResult = "NOTIFICATIONPROTOCOLGETMAILRESULT";
constexpr const char* kProtocolGetSystemMailResult = "NOTIFICATIONPROTOCOLGETSYSTEMMAILRESULT";
constexpr const char* kProtocolLoadFriendsRequestResult = "NOTIFICATIONPROTOCOLLOADFRIENDSREQUESTRESULT";
constexpr const char* kProtocolLoadMailResult = "NOTIFICATIONPROTOCOLLOADMAILRESULT";
constexpr const char* kProtocolLoadSystemMailResult = "NOTIFICATIONPROTOCOLLOADSYSTEMMAILRESULT";
constexpr const char* kProtocolMailOpenCompleted = "NOTIFICATIONPROTOCOLMAILOPENCOMPLETED";
// The pet and item handlers post this with the integer 1 once a gain line is in the chat queue.
constexpr const char* kProtocolNewChat = "NOTIFICATIONPROTOCOLNEWCHAT";
constexpr const char* kProtocolSendChatCompleted = "NOTIFICATIONPROTOCOLSENDCHATCOMPLETED";
constexpr const char* kProtocolSendCompleteBusyId = "NOTIFICATIONPROTOCOLSENDCOMPLETEBUSYID";
constexpr const char* kProtocolSystemMailOpenCompleted = "NOTIFICATIONPROTOCOLSYSTEMMAILOPENCOMPLETED";
constexpr const char* kRequestFriendResult = "NOTIFICATIONREQUESTFRIENDRESULT";
constexpr const char* kSendUserMailResult = "NOTIFICATIONSENDUSERMAILRESULT";
}  // namespace FriendMailChatNotification
