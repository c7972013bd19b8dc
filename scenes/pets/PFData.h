#pragma once
// What the parts of the fusion tab share: the main pet, the chosen materials, the candidates
// grouped by element, the preview of what the materials give, and the names of the
// notifications the parts talk through (each text equals its own name).
#include <string>
#include <vector>

#include "data/UserLocalData.h"
#include "engine/Types.h"

namespace engine {
class Node;
}
class PetFusionLayer;
class PetChooseRegion;
class PetFusionRegion;
class PetFusionedList;

class PFData {
public:
    struct SEPosition {
        engine::Node* slots[5] = {};
        engine::Node* pedestal = nullptr;
        engine::Node* expBar = nullptr;
        engine::Node* elementBar = nullptr;
        int stars = 0;
    };

    static constexpr const char* PFD_NOTIFICATION_CHANGEBTNSTATE = "PFD_NOTIFICATION_CHANGEBTNSTATE";
    static constexpr const char* PFD_NOTIFICATION_POPUPWINDOW = "PFD_NOTIFICATION_POPUPWINDOW";
    static constexpr const char* PFD_NOTIFICATION_UPDATEFUSION = "PFD_NOTIFICATION_UPDATEFUSION";
    static constexpr const char* PFD_NOTIFICATION_CHOSENCHANGE = "PFD_NOTIFICATION_CHOSENCHANGE";
    static constexpr const char* PFD_NOTIFICATION_POPUPLIST = "PFD_NOTIFICATION_POPUPLIST";
    static constexpr const char* PFD_NOTIFICATION_CHOSENMAIN = "PFD_NOTIFICATION_CHOSENMAIN";
    static constexpr int NUM_LIMIT_PET = 30;
    static constexpr int kMaxChosen = 5;

    static PetFusionLayer* ms_mainLayer;
    static PetChooseRegion* ms_petChooseRegion;
    static PetFusionRegion* ms_petFusionRegion;
    static PetFusionedList* ms_petFusionedList;
    static int ms_chosenPetID;
    static int ms_elementType;
    static std::vector<tagUserPet> ms_vecChosenPet;
    static std::vector<tagUserPet> ms_vecOffSeatForElement[5];
    static std::vector<tagUserPet*> ms_vecPetOnWarSeat;
    static bool ms_bGotPet;
    static bool ms_bError;
    static int64_t ms_petExp;
    static int64_t ms_elementExp;
    static tagFuseExpInfo ms_fusionInfo;
    static std::string ms_strPopupWindow;
    static bool ms_bLevelUp;
    static bool ms_bProgressChange;
    static SEPosition ms_sePosition;
    static int ms_ChosenPetSerial;

    // Lower grade first, then lower level, lower pet id, lower star.
    static bool Comp(const tagUserPet& a, const tagUserPet& b);
    static void InitVectorForElement();
    static const std::vector<tagUserPet*>& GetPetOnWarSeat();
    // Up to five pets of low grade: grade 1 or 2 of the main pet's element first, then grade 1.
    static void ChoosePetLessThanC();
    // The preview of the first NUM_LIMIT_PET chosen materials.
    static tagFuseExpInfo PreviewOfChosen();
    static void Clean();
    // Fusion text k: 0..4 the element names (entries of the texts 5400..5413), 5..13 the
    // screen's own texts 5420..5428; empty outside.
    static std::string FusionText(int k);
    static constexpr int kElementTexts = 5;
    static constexpr int kOwnTexts = 9;
    static constexpr int kOwnTextsFrom = 5420;
    // The element group of an element type 1..5; null outside that range.
    static std::vector<tagUserPet>* groupOf(int elementType);
};
