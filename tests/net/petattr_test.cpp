// Battle attributes of a pet against values worked out by hand:
//   g = (1.011^L - 1) / (1.011 - 1.0), g(0) = 0, g(1) = 1 exactly, g(10) = 10.5098..., g(100) = 180.5615...
//   stat = (int)(base + (float)(f * grow) * g)
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "net/NetDispatcher.h"
#include "net/PetAttributes.h"

namespace {

// Puts two made-up pets and three star rows into the shared dataDispatcher tables and checks what
// GetBattlePetAttribute works out for player pets that refer to them. The pet row gives base and
// growth figures, the star row the factor f, and the level gives g. Results are checked by name
// and also as 39 raw words, so a field that moves or is filled wrongly shows. The last test takes
// petattr::levelGrowth on its own.
constexpr int kPet = 96001, kPlainPet = 96002;

// From the hit rate on, each value spells the number of the result word it must land in: 0.11 goes
// to word 11, 14 to word 14 and 0.27 to word 27. Two swapped fields therefore cannot pass.
tagPetData petRow() {
    tagPetData r;
    r.ID = kPet;
    r.BaseHealth = 500;
    r.HealthGrow = 12.5f;
    r.BaseAttack = 80;
    r.AttacksGrow = 3.5f;
    r.BaseDefense = 40;
    r.DefenseGrow = 2.25f;
    r.BaseHitRate = 0.11f;
    r.BaseDodgeRate = 0.12f;
    r.BaseCritRate = 0.13f;
    r.BaseGrassAttack = 14;
    r.BaseThunderAttack = 15;
    r.BaseWindAttack = 16;
    r.BaseWaterAttack = 17;
    r.BaseFireAttack = 18;
    r.BaseGrassResistanceRate = 0.19f;
    r.BaseThunderResistanceRate = 0.20f;
    r.BaseWindResistanceRate = 0.21f;
    r.BaseWaterResistanceRate = 0.22f;
    r.BaseFireResistanceRate = 0.23f;
    r.BaseBeCured = 0.24f;
    r.BaseCure = 0.25f;
    r.BaseDamageReduction = 0.26f;
    r.BaseDamageDeepen = 0.27f;
    return r;
}

// Growth figures where precision shows: 10 x 1 and 1 x 1 at level 1, and 1.3f x 10.0f, which
// is 12.99999952 in double precision but exactly 13 once rounded to a float.
tagPetData plainRow() {
    // With star 3 the health is 100 + 13 = 113. Without rounding the product to float first,
    // 112.99999952 would be cut to 112.
    tagPetData r;
    r.ID = kPlainPet;
    r.BaseHealth = 100;
    r.HealthGrow = 10.0f;
    r.BaseAttack = 100;
    r.AttacksGrow = 1.0f;
    r.BaseDefense = -1;   // read as the unsigned 4294967295: beyond int32, saturated
    r.DefenseGrow = 0.0f;
    return r;
}

tagLevelStarData starRow(int pet, int star, float grow) {
    tagLevelStarData r;
    r.PetID = pet;
    r.Star = star;
    r.AttributeGrow = grow;
    return r;
}

// Key of the star table, such as 96001_2 for pet 96001 at star 2.
std::string starKey(int pet, int star) { return std::to_string(pet) + "_" + std::to_string(star); }

tagUserPet pet(int petId, int level, int star) {
    tagUserPet p;
    p.id = 7001;
    p.petId = petId;
    p.level = level;
    p.star = static_cast<int16_t>(star);
    return p;
}

// Word 11 starts at byte 4 x 10 = 40. The copy through memcpy reads a float field's bits without
// breaking the aliasing rules.
uint32_t word(const tagBattlePetAttribute& a, int n) {   // 1-based, as the field table counts
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const char*>(&a) + 4 * (n - 1), 4);
    return w;
}

class PetAttributes : public ::testing::Test {
protected:
    // The tables are shared by the whole program, so TearDown takes out exactly the rows added
    // here.
    void SetUp() override {
        dataDispatcher.petTable[kPet] = petRow();
        dataDispatcher.petTable[kPlainPet] = plainRow();
        dataDispatcher.levelStarTable[starKey(kPet, 2)] = starRow(kPet, 2, 1.2f);
        dataDispatcher.levelStarTable[starKey(kPet, 5)] = starRow(kPet, 5, 2.0f);
        dataDispatcher.levelStarTable[starKey(kPlainPet, 3)] = starRow(kPlainPet, 3, 1.3f);
    }
    void TearDown() override {
        dataDispatcher.petTable.erase(kPet);
        dataDispatcher.petTable.erase(kPlainPet);
        for (auto key : {starKey(kPet, 2), starKey(kPet, 5), starKey(kPlainPet, 3)}) dataDispatcher.levelStarTable.erase(key);
        userLocalData.initData();
    }
    NetDispatcher net;
};

}  // namespace

// Star 1 has no row for either pet, and the factor falls back to 1. The cast cuts toward zero: at
// level -1 health is 500 - 12.5 x 0.98912 = 487.6, stored as 487. Current, maximum and base health
// must agree.
TEST_F(PetAttributes, StatsGrowWithLevelAndStar) {
    struct Case {
        int petId, level, star;
        float factor;
        int32_t health, attack, defense;
        const char* work;
    };
    const Case cases[] = {
        {kPet, 0, 1, 1.0f, 500, 80, 40, "g = 0: the base values"},
        {kPet, 1, 1, 1.0f, 512, 83, 42, "no star row, g = 1: base + growth (83.5, 42.25 cut)"},
        {kPet, 10, 2, 1.2f, 657, 124, 68, "500 + 15 x 10.5098 = 657.6; 80 + 4.2000003 x 10.5098 = 124.1; 40 + 2.7 x 10.5098 = 68.4"},
        {kPet, 100, 5, 2.0f, 5014, 1343, 852, "500 + 25 x 180.56 = 5014.0; 80 + 7 x 180.56 = 1343.9; 40 + 4.5 x 180.56 = 852.5"},
        {kPet, -1, 1, 1.0f, 487, 76, 37, "g(-1) = (1/1.011 - 1)/(1.011 - 1) = -0.98912"},
        {kPlainPet, 1, 1, 1.0f, 110, 101, 2147483647, "g(1) is exactly 1, not 0.99999..."},
        {kPlainPet, 1, 3, 1.3f, 113, 101, 2147483647, "1.3f x 10 rounds to 13 as a float"},
    };
    for (const auto& c : cases) {
        tagBattlePetAttribute a = net.GetBattlePetAttribute(pet(c.petId, c.level, c.star));
        EXPECT_EQ(a.health, c.health) << c.work;
        EXPECT_EQ(a.maxHealth, c.health) << c.work;
        EXPECT_EQ(a.baseHealth, c.health) << c.work;
        EXPECT_EQ(a.attack, c.attack) << c.work;
        EXPECT_EQ(a.baseAttack, c.attack) << c.work;
        EXPECT_EQ(a.defense, c.defense) << c.work;
        EXPECT_EQ(a.baseDefense, c.defense) << c.work;
        EXPECT_EQ(a.starFactor, c.factor) << c.work;
    }
}

TEST_F(PetAttributes, RatesAreCopiedAndEveryOtherWordIsZero) {
    tagBattlePetAttribute a = net.GetBattlePetAttribute(pet(kPet, 10, 2));
    const float rates[] = {0.11f, 0.12f, 0.13f, 14, 15, 16, 17, 18, 0.19f, 0.20f, 0.21f, 0.22f, 0.23f, 0.24f, 0.25f, 0.26f, 0.27f};
    for (int i = 0; i < 17; ++i) {
        float f;
        uint32_t w = word(a, 11 + i);
        std::memcpy(&f, &w, 4);
        EXPECT_EQ(f, rates[i]) << "field " << 11 + i;
    }
    EXPECT_EQ(a.damageRatio, 1.5f);
    EXPECT_EQ(a.starFactor, 1.2f);
    // Words 1 to 3, 5, 6, 8 and 9 hold the stats and 11 to 27 the copied values; 35 and 39 are
    // left out because the damage ratio and star factor are not zero.
    for (int n : {4, 7, 10, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38}) EXPECT_EQ(word(a, n), 0u) << "field " << n;
}

// Type 1 gives byte offset 4 x 18 = 72, which is word 19, and type 5 gives word 23. Types outside
// 1 to 5 yield null, so callers must check.
TEST_F(PetAttributes, ResistanceOfAnElementTypeIsField18PlusTheType) {
    tagBattlePetAttribute a = net.GetBattlePetAttribute(pet(kPet, 1, 1));
    for (int type = 1; type <= 5; ++type) {
        float* f = a.resistanceOf(type);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(reinterpret_cast<char*>(f) - reinterpret_cast<char*>(&a), 4 * (18 + type - 1)) << type;
    }
    EXPECT_EQ(a.resistanceOf(0), nullptr);
    EXPECT_EQ(a.resistanceOf(6), nullptr);
}

TEST_F(PetAttributes, WornEquipmentDoesNotChangeTheBaseAttributes) {
    tagUserItem sword;
    sword.id = 1;
    sword.itemId = 10101;
    // Matches the id that pet() sets, so the sword really is worn by the pet under test. The
    // expected 124 and 657 are those of the bare pet.
    sword.petUid = 7001;
    sword.values[0] = 1;
    userLocalData.vUserItem.push_back(sword);
    userLocalData.vUserEquip.push_back(sword);
    tagBattlePetAttribute a = net.GetBattlePetAttribute(pet(kPet, 10, 2));
    EXPECT_EQ(a.attack, 124);
    EXPECT_EQ(a.health, 657);
}

// Even the damage ratio and star factor, set for known pets, stay zero here.
TEST_F(PetAttributes, PetWithoutARowHasZeroAttributes) {
    tagBattlePetAttribute a = net.GetBattlePetAttribute(pet(96099, 40, 3));
    for (int n = 1; n <= 39; ++n) EXPECT_EQ(word(a, n), 0u) << "field " << n;
}

TEST(PetLevelGrowth, SquareAndMultiplyPower) {
    struct Case {
        int32_t level;
        double g;
    };
    // g is the sum of the powers of 1.011 below the level: g(3) = 1 + 1.011 + 1.022121 = 3.033121.
    const Case cases[] = {{0, 0.0}, {1, 1.0}, {2, 2.0110000000000037}, {3, 3.03312100000001}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(petattr::levelGrowth(c.level), c.g) << c.level;
    EXPECT_EQ(petattr::levelGrowth(1), 1.0);   // exactly
    EXPECT_NEAR(petattr::levelGrowth(10), 10.509803233566, 1e-9);
    EXPECT_NEAR(petattr::levelGrowth(-1), -0.98911968348, 1e-9);
    // The lowest int32 has no positive counterpart, so negating it in 32 bits would overflow. It
    // is written as a difference because 2147483648 does not fit in an int.
    EXPECT_TRUE(std::isfinite(petattr::levelGrowth(-2147483647 - 1)));
}
