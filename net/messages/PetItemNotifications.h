#pragma once
// Notification names: replies about pets, items and the war seats.
// The strings are the ones every poster and observer has always used; keep them as they are.
namespace PetItemNotification {
constexpr const char* kChangeUserPet = "NOTIFICATIONCHANGEUSERPET";
constexpr const char* kFuseUserPetResult = "NOTIFICATIONFUSEUSERPETRESULT";
constexpr const char* kGetUserItemOffResult = "NOTIFICATIONGETUSERITEMOFFRESULT";
constexpr const char* kGetUserItemResult = "NOTIFICATIONGETUSERITEMRESULT";
constexpr const char* kGetUserItemResultError = "NOTIFICATIONGETUSERITEMRESULTERROR";
constexpr const char* kGetUserItemWearResult = "NOTIFICATIONGETUSERITEMWEARRESULT";
constexpr const char* kGetUserPets = "NOTIFICATIONGETUSERPETS";
constexpr const char* kGetUserPetsError = "NOTIFICATIONGETUSERPETSERROR";
constexpr const char* kGetUserWarSeat = "NOTIFICATIONGETUSERWARSEAT";
constexpr const char* kGetUserWarSeatError = "NOTIFICATIONGETUSERWARSEATERROR";
constexpr const char* kItemStrengthenResult = "NOTIFICATIONITEMSTRENGTHENRESULT";
constexpr const char* kQueueItemAdded = "NOTIFICATIONQUEUEITEMADDED";
constexpr const char* kQueuePetAdded = "NOTIFICATIONQUEUEPETADDED";
constexpr const char* kRemovePetResult = "NOTIFICATIONREMOVEPETRESULT";
constexpr const char* kUseItemResult = "NOTIFICATIONUSEITEMRESULT";
constexpr const char* kUserItemSellResult = "NOTIFICATIONUSERITEMSELLRESULT";
}  // namespace PetItemNotification
