/*
 * Holds the fusion tab's shared state in statics and fills it from the user's pets.
 * InitVectorForElement sorts the pets that are off the war seats into element groups, and
 * ChoosePetLessThanC draws on those groups to propose materials, so the groups must be filled
 * first. PreviewOfChosen then works out what the chosen materials would give. Clean puts the
 * shared selection and caches back to their starting values.
 */
#include "scenes/pets/PFData.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "scenes/pets/PetFigures.h"

PetFusionLayer* PFData::ms_mainLayer = nullptr;
PetChooseRegion* PFData::ms_petChooseRegion = nullptr;
PetFusionRegion* PFData::ms_petFusionRegion = nullptr;
PetFusionedList* PFData::ms_petFusionedList = nullptr;
int PFData::ms_chosenPetID = 0;
int PFData::ms_elementType = 5;
std::vector<tagUserPet> PFData::ms_vecChosenPet;
std::vector<tagUserPet> PFData::ms_vecOffSeatForElement[5];
std::vector<tagUserPet*> PFData::ms_vecPetOnWarSeat;
bool PFData::ms_bGotPet = false;
bool PFData::ms_bError = false;
int64_t PFData::ms_petExp = 0;
int64_t PFData::ms_elementExp = 0;
tagFuseExpInfo PFData::ms_fusionInfo;
std::string PFData::ms_strPopupWindow;
bool PFData::ms_bLevelUp = false;
bool PFData::ms_bProgressChange = false;
PFData::SEPosition PFData::ms_sePosition;
int PFData::ms_ChosenPetSerial = 0;

namespace {
// A pet with no table row gets grade 0, so it sorts ahead of grades 1 and 2 and is not picked as a
// material.
int gradeOf(const tagUserPet& p) {
    const tagPetData* row = dataDispatcher.GetPetData(p.petId);
    return row ? row->GrowUpType : 0;
}
bool taken(const std::vector<tagUserPet>& list, int uid) {
    return std::any_of(list.begin(), list.end(), [uid](const tagUserPet& p) { return p.id == uid; });
}
}  // namespace

bool PFData::Comp(const tagUserPet& a, const tagUserPet& b) {
    const int ga = gradeOf(a), gb = gradeOf(b);
    if (ga != gb) return ga < gb;
    if (a.level != b.level) return a.level < b.level;
    if (a.petId != b.petId) return a.petId < b.petId;
    return a.star < b.star;
}

// Types count from 1 and the array from 0, so type 5 is the group at index 4.
std::vector<tagUserPet>* PFData::groupOf(int elementType) {
    if (elementType < 1 || elementType > 5) return nullptr;
    return &ms_vecOffSeatForElement[elementType - 1];
}

// The groups hold copies, so later changes to vUserPet show up only after another call.
void PFData::InitVectorForElement() {
    for (auto& group : ms_vecOffSeatForElement) group.clear();
    for (const tagUserPet& pet : userLocalData.vUserPet) {
        if (userLocalData.IsInWarSeat(pet.id)) continue;
        if (auto* group = groupOf(petfig::elementTypeOf(dataDispatcher.GetPetData(pet.petId)))) group->push_back(pet);
    }
    for (auto& group : ms_vecOffSeatForElement) std::stable_sort(group.begin(), group.end(), Comp);
}

// Builds the list once and returns it as it is while ms_bGotPet stays set. A seat of 0 or below is
// empty; a positive id with no matching pet is skipped and sets ms_bError, and the other seats are
// still listed.
const std::vector<tagUserPet*>& PFData::GetPetOnWarSeat() {
    if (ms_bGotPet) return ms_vecPetOnWarSeat;
    ms_vecPetOnWarSeat.clear();
    ms_bError = false;
    const int32_t* seats = userLocalData.GetUserWarSeat();
    for (int i = 0; i < 6; ++i) {
        if (seats[i] <= 0) continue;
        if (tagUserPet* pet = userLocalData.GetUserPetById(seats[i])) ms_vecPetOnWarSeat.push_back(pet);
        else ms_bError = true;
    }
    ms_bGotPet = true;
    return ms_vecPetOnWarSeat;
}

void PFData::ChoosePetLessThanC() {
    userLocalData.fusionChosenCount = 0;
    ms_vecChosenPet.clear();
    // Keeps out the main pet, seated pets and those already taken, so the second pass can't add a
    // pet from the first again.
    auto usable = [](const tagUserPet& p) {
        return p.id != ms_chosenPetID && !userLocalData.IsInWarSeat(p.id) && !taken(ms_vecChosenPet, p.id);
    };
    if (auto* group = groupOf(ms_elementType))
        for (const tagUserPet& p : *group) {
            if (static_cast<int>(ms_vecChosenPet.size()) >= kMaxChosen) break;
            const int g = gradeOf(p);
            if (usable(p) && (g == 1 || g == 2)) ms_vecChosenPet.push_back(p);
        }
    // Fills only the places left over: with three pets from the element group, at most two more
    // are added, in vUserPet order. The sort afterwards orders the chosen ones but doesn't change
    // which were chosen.
    for (const tagUserPet& p : userLocalData.vUserPet) {
        if (static_cast<int>(ms_vecChosenPet.size()) >= kMaxChosen) break;
        if (usable(p) && gradeOf(p) == 1) ms_vecChosenPet.push_back(p);
    }
    std::stable_sort(ms_vecChosenPet.begin(), ms_vecChosenPet.end(), Comp);
    userLocalData.fusionChosenCount = static_cast<int>(ms_vecChosenPet.size());
}

// The pointers refer to elements of ms_vecChosenPet, so they hold only while that vector is
// unchanged; they are used for this one call.
tagFuseExpInfo PFData::PreviewOfChosen() {
    std::vector<tagUserPet*> materials;
    for (size_t i = 0; i < ms_vecChosenPet.size() && i < static_cast<size_t>(NUM_LIMIT_PET); ++i)
        materials.push_back(&ms_vecChosenPet[i]);
    tagFuseExpInfo info;
    userLocalData.getFuseExp(materials, info, ms_elementType);
    return info;
}

// The second range is shifted by the first: k = 7 reads text 5420 + (7 - 5) = 5422.
std::string PFData::FusionText(int k) {
    if (k < 0) return std::string();
    if (k < kElementTexts) return DataDispatcher::textAt(dataDispatcher.textList5400, k);
    // The fusion screen's own texts follow, from 5420: the ids after the element names
    // were already taken by other rows of the sample table.
    if (k < kElementTexts + kOwnTexts) return dataDispatcher.GetStringData(kOwnTextsFrom + (k - kElementTexts));
    return std::string();
}

// Only forgets the layer pointers and deletes none of them. Clearing ms_bGotPet makes the next
// GetPetOnWarSeat read the seats again.
void PFData::Clean() {
    ms_mainLayer = nullptr;
    ms_petChooseRegion = nullptr;
    ms_petFusionRegion = nullptr;
    ms_petFusionedList = nullptr;
    ms_chosenPetID = 0;
    ms_elementType = 5;
    ms_vecChosenPet.clear();
    for (auto& group : ms_vecOffSeatForElement) group.clear();
    ms_vecPetOnWarSeat.clear();
    ms_bGotPet = false;
    ms_bError = false;
    ms_petExp = 0;
    ms_elementExp = 0;
    ms_fusionInfo = tagFuseExpInfo();
    ms_strPopupWindow.clear();
    ms_bLevelUp = false;
    ms_bProgressChange = false;
    ms_sePosition = SEPosition();
}
