// Battle attributes of an owned pet: its pet.csv base values grown by level, with the
// star's growth factor from level_star.csv. Element and equipment bonuses are added by
// the pet screens themselves.
#include <cstdint>

#include "data/DataDispatcher.h"
#include "data/Saturate.h"
#include "data/UserRecords.h"
#include "net/NetDispatcher.h"
#include "net/PetAttributes.h"

namespace {

constexpr double kGrowthBase = 1.011;

int32_t grown(int base, float starFactor, float growth, double levelGrowth) {
    float perLevel = starFactor * growth;   // the product is taken in single precision
    // Toward zero, and saturated so that an absurd level cannot overflow the conversion.
    return saturateRealToInt32(static_cast<double>(static_cast<uint32_t>(base)) +
                               static_cast<double>(perLevel) * levelGrowth);
}

}  // namespace

double petattr::levelGrowth(int32_t level) {
    double x = kGrowthBase;
    uint64_t n = level < 0 ? uint64_t(-int64_t(level)) : uint64_t(level);
    double y = (n & 1) ? x : 1.0;
    while ((n /= 2) != 0) {
        x *= x;
        if (n & 1) y *= x;
    }
    double power = level < 0 ? 1.0 / y : y;
    return (power - 1.0) / (kGrowthBase - 1.0);
}

tagBattlePetAttribute NetDispatcher::GetBattlePetAttribute(tagUserPet pet) {
    tagBattlePetAttribute a;
    const tagPetData* row = dataDispatcher.GetPetData(pet.petId);
    if (!row) return a;   // nothing to grow from: every word 0

    const tagLevelStarData* star = dataDispatcher.GetLevelStarData(pet.petId, pet.star);
    float f = star ? star->AttributeGrow : 1.0f;
    double g = petattr::levelGrowth(pet.level);

    a.health = a.maxHealth = a.baseHealth = grown(row->BaseHealth, f, row->HealthGrow, g);
    a.attack = a.baseAttack = grown(row->BaseAttack, f, row->AttacksGrow, g);
    a.defense = a.baseDefense = grown(row->BaseDefense, f, row->DefenseGrow, g);

    a.hitRate = row->BaseHitRate;
    a.dodgeRate = row->BaseDodgeRate;
    a.critRate = row->BaseCritRate;
    a.grassAttack = row->BaseGrassAttack;
    a.thunderAttack = row->BaseThunderAttack;
    a.windAttack = row->BaseWindAttack;
    a.waterAttack = row->BaseWaterAttack;
    a.fireAttack = row->BaseFireAttack;
    a.grassResistance = row->BaseGrassResistanceRate;
    a.thunderResistance = row->BaseThunderResistanceRate;
    a.windResistance = row->BaseWindResistanceRate;
    a.waterResistance = row->BaseWaterResistanceRate;
    a.fireResistance = row->BaseFireResistanceRate;
    a.beCured = row->BaseBeCured;
    a.cure = row->BaseCure;
    a.damageReduction = row->BaseDamageReduction;
    a.damageDeepen = row->BaseDamageDeepen;
    a.damageRatio = 1.5f;
    a.starFactor = f;
    return a;
}
