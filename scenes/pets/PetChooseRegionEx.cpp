/*
 * Adapts the pet column to star-up: the chosen pet and its row are kept in PSData, apart from the
 * fusion tab's choice.
 */
#include "scenes/pets/PetChooseRegionEx.h"

#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "scenes/pets/MaterialRegion.h"
#include "scenes/pets/PSData.h"

using namespace engine;

PetChooseRegionEx* PetChooseRegionEx::create() { return engine::createWith<PetChooseRegionEx>(); }

int& PetChooseRegionEx::serial() { return PSData::ms_ChosenPetSerial; }

void PetChooseRegionEx::choose(int row, bool tapped) {
    PSData::ms_chosenPetID = petAt(row);
    // Just a tap is remembered; a choice the column makes itself, such as the fallback to row 0,
    // leaves the remembered row alone.
    if (tapped) PSData::ms_ChosenPetSerial = row;
    if (const tagUserPet* pet = userLocalData.GetUserPetById(PSData::ms_chosenPetID))
        PSData::SetLevelStarData(pet->petId, pet->star);
    auto& nc = NotificationCenter::instance();
    nc.post(PSData::PSD_NOTIFICATION_CHOSENMAIN);
    nc.post(PSData::PSD_NOTIFICATION_CHANGEBTNSTATE, Payload::integer(MaterialRegion::canStarUp ? 1 : 0));
}
