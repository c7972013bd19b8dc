#pragma once
// What the parts of the star-up tab share: the chosen pet, its two level_star rows, whether
// the star-up is possible, the popup text and the places the success effect flies between.
#include <cstdint>
#include <string>
#include <vector>

#include "data/UserLocalData.h"
#include "engine/Types.h"

class PetStarupLayer;
class PetChooseRegionEx;

class PSData {
public:
    static constexpr const char* PSD_NOTIFICATION_CHOSENMAIN = "PSD_NOTIFICATION_CHOSENMAIN";
    static constexpr const char* PSD_NOTIFICATION_CHANGEBTNSTATE = "PSD_NOTIFICATION_CHANGEBTNSTATE";
    static constexpr const char* PSD_NOTIFICATION_POPUPWINDOW = "PSD_NOTIFICATION_POPUPWINDOW";
    // ms_uhCanStarUp
    enum Code : uint16_t { kPossible = 0, kGoldShort = 1, kItemsShort = 2, kNoNextStar = 3 };

    static PetStarupLayer* ms_mainLayer;
    static PetChooseRegionEx* ms_petChooseRegion;
    static int ms_chosenPetID;
    static int ms_ChosenPetSerial;   // kept while the process lives
    static tagLevelStarData* ms_levelStarData[2];   // (pet, star) and (pet, star + 1)
    static uint16_t ms_uhCanStarUp;
    static bool ms_bRefresh;
    static bool ms_bStarUp;
    static bool ms_bGotPet;
    static std::vector<tagUserPet*> ms_vecPetOnWarSeat;
    static std::string ms_strPopupWindow;
    static engine::Vec2 ms_posMat1, ms_posMat2, ms_posMat3, ms_posMat4, ms_posAnimation;

    static void SetLevelStarData(int petId, int star);
    static void SetStringForPopupWindow(const std::string& text) { ms_strPopupWindow = text; }
    static void Clean();
};
