/*
 * Holds the star-up tab's shared state as static members, so its parts pass the chosen pet, its
 * rows and the result code through one place; SetLevelStarData fills the rows and Clean puts
 * nearly everything back to its starting value.
 */
#include "scenes/pets/PSData.h"

#include "data/DataDispatcher.h"

PetStarupLayer* PSData::ms_mainLayer = nullptr;
PetChooseRegionEx* PSData::ms_petChooseRegion = nullptr;
int PSData::ms_chosenPetID = 0;
int PSData::ms_ChosenPetSerial = 0;
tagLevelStarData* PSData::ms_levelStarData[2] = {};
uint16_t PSData::ms_uhCanStarUp = PSData::kNoNextStar;
bool PSData::ms_bRefresh = false;
bool PSData::ms_bStarUp = true;
bool PSData::ms_bGotPet = false;
std::vector<tagUserPet*> PSData::ms_vecPetOnWarSeat;
std::string PSData::ms_strPopupWindow;
engine::Vec2 PSData::ms_posMat1, PSData::ms_posMat2, PSData::ms_posMat3, PSData::ms_posMat4, PSData::ms_posAnimation;

void PSData::SetLevelStarData(int petId, int star) {
    ms_levelStarData[0] = dataDispatcher.GetLevelStarData(petId, star);
    ms_levelStarData[1] = dataDispatcher.GetLevelStarData(petId, star + 1);
}

// Drops the pointers without deleting what they point to. ms_ChosenPetSerial is the one member
// left alone, so its value outlives a Clean.
void PSData::Clean() {
    ms_mainLayer = nullptr;
    ms_petChooseRegion = nullptr;
    ms_chosenPetID = 0;
    ms_levelStarData[0] = ms_levelStarData[1] = nullptr;
    ms_uhCanStarUp = kNoNextStar;
    ms_bRefresh = false;
    ms_bStarUp = true;
    ms_bGotPet = false;
    ms_vecPetOnWarSeat.clear();
    ms_strPopupWindow.clear();
    ms_posMat1 = ms_posMat2 = ms_posMat3 = ms_posMat4 = ms_posAnimation = engine::Vec2();
}
