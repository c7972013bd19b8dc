/*
 * Turns a fixed table of attacks into battle records for replay. Each step of the table becomes
 * one record, each skill use in it a skill record, and each hit one effect with a single target.
 * records() walks the table in order, drops whatever involves the player's pet when there is none,
 * and has resultOf() fill each effect. stage() seats the monsters that the table's seat numbers
 * point at, so the two have to be changed together. No damage is calculated: amounts, health left
 * and deaths all stand in the table.
 */
#include "scenes/battle/GuideBattle.h"

namespace guidebattle {

namespace {

constexpr int kPlayerSkill = -1;   // stands for the player's pet's AttackSkill, as skill and as effect
constexpr int kOwn = 1, kMonsters = 0;   // attacker sides as the script stores them
constexpr int kOther = 2, kSame = 1;     // target sides, relative to the attacker

// A negative value is damage and a positive one healing; fraction is the target's share of health
// afterwards. In turn 1 the pet on seat 1 goes from 0.84 to 0.8 through a hit of -8260, so
// changing one hit means adjusting the later fractions of that target too.
struct Hit {
    int function;
    int side;
    int seat;
    float value;
    float fraction;
    int kind = kResultHealth;
    int turns = -1;
    int hitKind = 0;
    bool dies = false;
};
struct Use {
    int skill;
    int seat;
    int side;
    std::vector<Hit> hits;
};
struct Step {
    int turn;
    std::vector<Use> uses;
};

// The fraction repeats the health the target already has: after skill 10070 brings seat 1 to 0.8,
// its buff states 0.8 again, so the buff leaves the health as it was.
Hit buff(int function, int side, int seat, float fraction, int kind, int turns) {
    Hit h{function, side, seat, 0, fraction};
    h.kind = kind;
    h.turns = turns;
    return h;
}
// Also used for a heal, with a positive value and dies false; a hit that kills has to be given
// fraction 0 by the caller.
Hit crit(int function, int side, int seat, float value, float fraction, bool dies) {
    Hit h{function, side, seat, value, fraction};
    h.hitKind = 1;
    h.dies = dies;
    return h;
}
Hit kill(int function, int side, int seat, float value) {
    Hit h{function, side, seat, value, 0};
    h.dies = true;
    return h;
}

const std::vector<Step>& script() {
    // Built on the first call and kept, so the reference handed out stays valid for later calls.
    static const std::vector<Step> steps = {
        {1, {{10620, 1, kOwn, {{10620, kOther, 1, -33254, 0.89f}, {10620, kOther, 3, -44265, 0.56f},
                               {10620, kOther, 4, -45684, 0.43f}, {10620, kOther, 5, -69872, 0.13f}}}}},
        {1, {{10020, 1, kMonsters, {{10020, kOther, 1, -9600, 0.94f}}}}},
        {1, {{40, 1, kMonsters, {{40, kOther, 1, -15030, 0.85f}}}}},
        {1, {{kPlayerSkill, 4, kOwn, {{kPlayerSkill, kOther, 1, -15050, 0.84f}}}}},
        {1, {{10380, 3, kMonsters, {{10380, kSame, 1, 9205, 0.87f}, {10380, kSame, 4, 5804, 0.5f},
                                    {10380, kSame, 3, 6450, 0.62f}, {10380, kSame, 5, 5650, 0.2f}}}}},
        {1, {{10070, 4, kMonsters, {{10070, kOther, 1, -8260, 0.8f}, buff(10071, kOther, 1, 0.8f, kResultBuffAdded, 2),
                                    {10070, kOther, 4, -9820, 0.85f},
                                    buff(10071, kOther, 4, 0.85f, kResultBuffAdded, 2)}}}},
        {1, {{10030, 5, kMonsters, {{10030, kOther, 1, -18550, 0.69f}, {10030, kOther, 4, -22156, 0.85f}}}}},
        {2, {{10625, 1, kOwn, {{10625, kOther, 1, -114520, 0.36f}, crit(10625, kOther, 4, -250875, 0, true)}},
             {0, 1, kOwn, {buff(10071, kSame, 1, 0.69f, kResultBuffCountLowered, 1)}}}},
        {2, {{10020, 1, kMonsters, {{10020, kOther, 1, -9600, 0.64f}}}}},
        {2, {{40, 1, kMonsters, {{40, kOther, 1, -14564, 0.55f}}}}},
        {2, {{kPlayerSkill, 4, kOwn, {{kPlayerSkill, kOther, 1, -14251, 0.31f}}},
             {0, 4, kOwn, {buff(10071, kSame, 4, 0.31f, kResultBuffCountLowered, 1)}}}},
        {2, {{10380, 3, kMonsters, {{10380, kSame, 1, 9045, 0.34f}, {10380, kSame, 3, 5804, 0.68f},
                                    crit(10380, kSame, 5, 7951, 0.25f, false)}}}},
        {2, {{10030, 5, kMonsters, {{10030, kOther, 1, -17562, 0.45f}, {10030, kOther, 4, -21054, 0.25f}}}}},
        {3, {{10620, 1, kOwn, {crit(10620, kOther, 1, -125006, 0, true), crit(10620, kOther, 3, -146510, 0, true),
                               kill(10620, kOther, 5, -75623)}}}},
    };
    return steps;
}

// Does the hit name the player's own pet, as attacker or as target?
bool touchesPlayerPet(const Use& use, const Hit& hit) {
    // Target sides are relative, so a monster aiming at kOther and a pet aiming at kSame both hit
    // the player's side. A monster's hit on kOther seat 4 therefore names the player's pet, while
    // the guide pet's hit on kOther seat 4 names a monster.
    const bool ownSideTarget = (use.side == kOwn) == (hit.side == kSame);
    return hit.function == kPlayerSkill || (ownSideTarget && hit.seat == kPlayerPetSeat);
}

tagBattleSkillFunctionResult resultOf(const Hit& hit, int playerPetSkill) {
    // Every list gets exactly one entry, so the same index 0 describes the one target in all of
    // them.
    tagBattleSkillFunctionResult f;
    f.functionId = hit.function == kPlayerSkill ? playerPetSkill : hit.function;
    f.resultTypes.push_back(static_cast<ResultBuffType>(hit.kind));
    f.targetPositions.push_back(static_cast<uint16_t>(hit.seat));
    f.targetSide = hit.side;
    f.buffValue = static_cast<int16_t>(hit.turns);
    f.firstAmounts.push_back(hit.value);
    f.healthChanges.push_back(hit.fraction);
    f.displayValues.push_back(static_cast<int16_t>(hit.hitKind));
    f.flags.push_back(hit.dies ? 1 : 0);
    return f;
}

}  // namespace

tagChapterData stage() {
    // Counting from SeatFrist as index 0, the monsters sit on 1, 3, 4 and 5, the seats the
    // monsters use in the table.
    tagChapterData c;
    c.SeatFrist = 0;
    c.SeatSecond = 1003;
    c.SeatThird = 0;
    c.SeatFourth = 10003;
    c.SeatFifth = 2001;
    c.SeatSixth = 1001;
    return c;
}

std::vector<tagBattleResultRecord> records(int playerPetSkill) {
    const bool withPet = playerPetSkill > 0;
    std::vector<tagBattleResultRecord> out;
    for (const Step& step : script()) {
        tagBattleResultRecord r;
        r.topBarNumber = static_cast<int16_t>(step.turn);
        r.chainFlag = 0;
        for (const Use& use : step.uses) {
            if (!withPet && use.skill == kPlayerSkill) continue;
            tagBattleSkillRecord s;
            s.skillId = use.skill == kPlayerSkill ? playerPetSkill : use.skill;
            s.attackerPosition = static_cast<uint16_t>(use.seat);
            s.attackerSide = static_cast<int16_t>(use.side);
            for (const Hit& hit : use.hits) {
                if (!withPet && touchesPlayerPet(use, hit)) continue;
                s.functions.push_back(resultOf(hit, playerPetSkill));
            }
            // A use can lose all its hits without a pet, such as the one that lowers the buff on
            // seat 4 in turn 2; it is then left out whole.
            if (s.functions.empty()) continue;
            s.functionCount = static_cast<int16_t>(s.functions.size());
            r.skills.push_back(std::move(s));
        }
        r.skillCount = static_cast<int16_t>(r.skills.size());
        // Pushed even when no skill is left in it, so the number of records stays 14 with or
        // without a pet.
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace guidebattle
