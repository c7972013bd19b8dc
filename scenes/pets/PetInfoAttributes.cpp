// The pet detail's attribute sums: equipment, passive skills and element added to the block
// the server link grows from the pet's row.
#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "net/NetDispatcher.h"
#include "scenes/pets/PetInfoLayer.h"
#include "ui/EquipBaseTips.h"
#include "util/FormatText.h"

namespace {

constexpr int kAttributeNameText = 13001;   // + FunctionValue id

// The integer field of an id; null for the others.
int32_t* integerField(tagBattlePetAttribute& b, int id) {
    // The pointer leads into b itself, so a write through it changes the caller's block;
    // getAddAttribute relies on that.
    switch (id) {
    case FunctionValueAttack: return &b.attack;
    case FunctionValueDefense: return &b.defense;
    case FunctionValueMaxHealth: return &b.maxHealth;
    case FunctionValueHealth: return &b.health;
    default: return nullptr;
    }
}

// The single rate field of an id; null for integers, the five-field ids and unused ids.
float* rateField(tagBattlePetAttribute& b, int id) {
    switch (id) {
    case FunctionValueHitRate: return &b.hitRate;
    case FunctionValueDodgeRate: return &b.dodgeRate;
    case FunctionValueCritRate: return &b.critRate;
    case FunctionValueGrassResistance: return &b.grassResistance;
    case FunctionValueThunderResistance: return &b.thunderResistance;
    case FunctionValueWindResistance: return &b.windResistance;
    case FunctionValueWaterResistance: return &b.waterResistance;
    case FunctionValueFireResistance: return &b.fireResistance;
    case FunctionValueBeCured: return &b.beCured;
    case FunctionValueCure: return &b.cure;
    case FunctionValueDamageReduction: return &b.damageReduction;
    case FunctionValueDamageDeepen: return &b.damageDeepen;
    case FunctionValueGrassBoost: return &b.grassBoost;
    case FunctionValueThunderBoost: return &b.thunderBoost;
    case FunctionValueWindBoost: return &b.windBoost;
    case FunctionValueWaterBoost: return &b.waterBoost;
    case FunctionValueFireBoost: return &b.fireBoost;
    case FunctionValueBoost27: return &b.boost27;
    case FunctionValueDamageRatio: return &b.damageRatio;
    default: return nullptr;
    }
}

// Not the same test as integerField: boost27 is stored as a float but printed as a whole number,
// without the factor of 100.
bool shownAsInteger(int id) { return (id >= FunctionValueAttack && id <= FunctionValueHealth) || id == FunctionValueBoost27; }

// The item's own two attributes at its strengthen level (0 counts as 1), then its extra pairs.
template <class Add>
void eachArmorAttribute(const tagUserItem& item, const tagItemData& row, Add add) {
    // With a base of 100 and a growth of 8, levels 0 and 1 both give 108, and level 5 gives 140.
    const float level = static_cast<float>(item.plusLevel == 0 ? 1 : item.plusLevel);
    add(row.AttributeType1, row.AttributeValue1 + level * row.AttributeGrowUp1);
    add(row.AttributeType2, row.AttributeValue2 + level * row.AttributeGrowUp2);
    // Kinds are not filtered here, so the callback has to cope with an id of 0; GetArmorAttribute
    // drops it.
    for (int i = 0; i < tagUserItem::kAttributeCount; ++i) add(item.attributeKind(i), item.attributeValue(i));
}

}  // namespace

// Resolves the id in three steps: integer field, single rate field, then the two group ids that
// spread over the elements.
void PetInfoLayer::getAddAttribute(tagBattlePetAttribute& block, int id, float x) {
    // The fraction is lost at each add and not carried along: 10 plus 0.6 twice stays 10, where
    // one add of 1.2 gives 11.
    if (int32_t* i = integerField(block, id)) {
        *i = static_cast<int32_t>(static_cast<float>(*i) + x);   // truncated toward zero
        return;
    }
    if (float* f = rateField(block, id)) {
        *f += x;
        return;
    }
    // A group id gives each element the full x, not a share: 0.1 raises every one of them by 0.1.
    // The loops dereference rateField unchecked, so each id between Grass and Fire must keep its
    // case there.
    if (id == FunctionValueAllResistance) {
        for (int e = FunctionValueGrassResistance; e <= FunctionValueFireResistance; ++e) *rateField(block, e) += x;
    } else if (id == FunctionValueAllBoost) {
        for (int e = FunctionValueGrassBoost; e <= FunctionValueFireBoost; ++e) *rateField(block, e) += x;
    }
    // 18 to 20 and unknown ids add nothing
}

// Reads one field as a float. Group ids and unknown ids read as 0, so a percentage taken of them
// adds nothing.
float PetInfoLayer::fieldValue(const tagBattlePetAttribute& block, int id) {
    tagBattlePetAttribute& b = const_cast<tagBattlePetAttribute&>(block);   // read only
    if (const int32_t* i = integerField(b, id)) return static_cast<float>(*i);
    if (const float* f = rateField(b, id)) return *f;
    return 0;
}

// The source is read at the time of the add, so earlier additions count: a rate of 0.1 on attack
// adds 20 at 200, but 22 once attack has reached 220.
void PetInfoLayer::getAddAttribute(tagBattlePetAttribute& block, int target, int source, float x) {
    getAddAttribute(block, target, fieldValue(block, source) * x);
}

// A missing id starts at 0, so an id that occurs twice on an item is summed.
void PetInfoLayer::getAddAttribute(std::map<int, float>& map, int id, float x) { map[id] += x; }

// An unknown element row, or a type for which the block has no resistance field, leaves the block
// unchanged.
void PetInfoLayer::getElementAttribute(tagBattlePetAttribute& block, int elementId) {
    const tagElementData* element = dataDispatcher.GetElementData(elementId);
    if (!element) return;
    if (float* r = block.resistanceOf(element->ElementType)) *r += element->ResistanceRate;
}

// FunctionValue is a fraction of the source field for a percentage function, otherwise a flat
// amount.
void PetInfoLayer::getSinglePassiveSkillAttribute(tagBattlePetAttribute& block, const tagSkillFunctionData& f) {
    if (f.IsPercentage) getAddAttribute(block, f.FunctionValueTarget, f.FunctionValueSource, f.FunctionValue);
    else getAddAttribute(block, f.FunctionValueTarget, f.FunctionValue);
}

// Appends the skill's function ids to the vector instead of replacing its content, so one vector
// can gather several skills. A function id of 0 means there is none.
bool PetInfoLayer::isPassiveSkill(int skillId, std::vector<int>& functions) {
    const tagSkillData* skill = dataDispatcher.GetSkillData(skillId);
    if (!skill || skill->SkillType != 2) return false;
    if (skill->FunctionFirst != 0) functions.push_back(skill->FunctionFirst);
    if (skill->FunctionSecond != 0) functions.push_back(skill->FunctionSecond);
    return true;
}

void PetInfoLayer::getPassiveSkillsAttribute(tagBattlePetAttribute& block, const tagUserPet& pet) {
    const tagPetData* row = dataDispatcher.GetPetData(pet.petId);
    if (!row) return;
    const uint16_t star = static_cast<uint16_t>(pet.star);
    std::vector<int> functions;
    // Pairs of the star level needed and the skill it opens: a pet with 5 stars has the first two
    // skills, not the third.
    const std::pair<int, int> unlocked[] = {{2, row->InnateSkillFrist}, {4, row->InnateSkillSecond}, {6, row->InnateSkillThird}};
    for (const auto& [needed, skill] : unlocked)
        if (star >= needed && skill != 0) isPassiveSkill(skill, functions);
    // Applied in the order gathered, each on the block the previous one left, which matters when
    // one function's target is the next one's source.
    for (int id : functions)
        if (const tagSkillFunctionData* f = dataDispatcher.GetSkillFunctionData(id)) getSinglePassiveSkillAttribute(block, *f);
}

// Both sources are needed: the user's item record holds the strengthen level and the extra pairs,
// the worn map, keyed by item uid, the table row. An item missing from either adds nothing.
void PetInfoLayer::getPetArmorAttribute(tagBattlePetAttribute& block, const std::map<int, tagItemData>& worn, int petUid) {
    for (const tagUserItem& item : userLocalData.vUserItem) {
        if (item.petUid != petUid) continue;
        auto it = worn.find(item.id);
        if (it == worn.end()) continue;
        eachArmorAttribute(item, it->second, [&](int id, float x) { getAddAttribute(block, id, x); });
    }
}

// Sums what a single item brings, for display. Unlike the block version, a group id stays one
// entry here, so it later prints as one line.
void PetInfoLayer::GetArmorAttribute(std::map<int, float>& map, const tagUserItem& item) {
    const tagItemData* row = dataDispatcher.GetItems(item.itemId);
    if (!row) return;
    eachArmorAttribute(item, *row, [&](int id, float x) {
        if (id != 0) getAddAttribute(map, id, x);
    });
}

// Lines come in ascending id order, because the map is sorted, and each ends in a line break, the
// last one too. The sign follows plus, not the value; a rate of 0.125 prints as 12.50%.
std::string PetInfoLayer::getAttributeString(const std::map<int, float>& map, bool plus) {
    std::string text;
    for (const auto& [id, value] : map) {
        text += dataDispatcher.GetStringData(kAttributeNameText + id);
        if (shownAsInteger(id)) text += FormatText(plus ? "+ %d" : "- %d", static_cast<int>(value));
        else text += FormatText(plus ? "+ %.2f%%" : "- %.2f%%", static_cast<double>(value) * 100);
        text += "\n";
    }
    return text;
}

// Equipment goes in before the passive skills, so that percentage skills also count what the items
// add. Swapping the two steps would change the results.
tagBattlePetAttribute PetInfoLayer::petAttributes(const tagUserPet& pet) {
    tagBattlePetAttribute block = netDispatcher.GetBattlePetAttribute(pet);
    std::map<int, tagUserItem> items;
    const std::map<int, tagItemData> worn = userLocalData.GetPetEquip(pet.id, items);
    getPetArmorAttribute(block, worn, pet.id);
    getPassiveSkillsAttribute(block, pet);
    getElementAttribute(block, pet.elementRowId);
    return block;
}

int PetInfoLayer::experiencePercent(const tagUserPet& pet) {
    // No row for the next level means the pet is at the top, shown as a full bar.
    if (!dataDispatcher.GetLevelExperience(pet.level + 1)) return 100;
    const tagLevelExperienceData* row = dataDispatcher.GetLevelExperience(pet.level);
    if (!row || row->PetRequiredExperience <= 0) return 0;   // a table without the pet's level
    // From level 2 on, the total of the earlier levels is taken off first. With a total of 1000,
    // 400 required and 1100 experience, 100 * 100 / 400 gives 25.
    const int64_t into = pet.level == 1 ? pet.experience : pet.experience - row->PetRequiredExperienceTotal;
    return static_cast<int>(std::clamp<int64_t>(into * 100 / row->PetRequiredExperience, 0, 100));
}

// Seated pets come first, then higher levels, then higher GrowUpType, where a pet without a table
// row counts as 0. Full ties return false both ways, as a sort needs.
bool PetInfoLayer::PetCompare(const tagUserPet& a, const tagUserPet& b) {
    const bool seatedA = userLocalData.IsInWarSeat(a.id), seatedB = userLocalData.IsInWarSeat(b.id);
    if (seatedA != seatedB) return seatedA;
    if (static_cast<uint32_t>(a.level) != static_cast<uint32_t>(b.level))
        return static_cast<uint32_t>(a.level) > static_cast<uint32_t>(b.level);
    const tagPetData* ra = dataDispatcher.GetPetData(a.petId);
    const tagPetData* rb = dataDispatcher.GetPetData(b.petId);
    return (ra ? ra->GrowUpType : 0) > (rb ? rb->GrowUpType : 0);
}
