#pragma once
// The battle attributes of one owned pet, grown from its pet.csv row by level and star.
#include <cstdint>

// 39 words in the order the pet screens read them; words not named stay 0.
struct tagBattlePetAttribute {
    int32_t health = 0;
    int32_t maxHealth = 0;
    int32_t baseHealth = 0;
    int32_t spare4 = 0;
    int32_t attack = 0;
    int32_t baseAttack = 0;
    int32_t spare7 = 0;
    int32_t defense = 0;
    int32_t baseDefense = 0;
    int32_t spare10 = 0;
    float hitRate = 0;
    float dodgeRate = 0;
    float critRate = 0;
    float grassAttack = 0;
    float thunderAttack = 0;
    float windAttack = 0;
    float waterAttack = 0;
    float fireAttack = 0;
    float grassResistance = 0;
    float thunderResistance = 0;
    float windResistance = 0;
    float waterResistance = 0;
    float fireResistance = 0;
    float beCured = 0;
    float cure = 0;
    float damageReduction = 0;
    float damageDeepen = 0;
    float grassBoost = 0;
    float thunderBoost = 0;
    float windBoost = 0;
    float waterBoost = 0;
    float fireBoost = 0;
    float spare33 = 0;
    float boost27 = 0;
    float damageRatio = 0;
    float spare36 = 0;
    float spare37 = 0;
    float spare38 = 0;
    float starFactor = 0;

    // The resistance word of an element type (1 grass .. 5 fire); null for any other type.
    float* resistanceOf(int elementType) {
        switch (elementType) {
        case 1: return &grassResistance;
        case 2: return &thunderResistance;
        case 3: return &windResistance;
        case 4: return &waterResistance;
        case 5: return &fireResistance;
        default: return nullptr;
        }
    }
};
static_assert(sizeof(tagBattlePetAttribute) == 39 * 4, "39 words, no padding");

namespace petattr {
// (1.011^level - 1) / (1.011 - 1.0), the power taken by square and multiply.
double levelGrowth(int32_t level);
}  // namespace petattr
