#pragma once
// A battle as the server computed it: one result record per step, each with its skill
// uses, each with the effects of the skill on up to six targets. Plain values; the battle
// scene replays them in order.
#include <cstdint>
#include <vector>

// Per-target kind of an effect; any value not listed is a change of health.
enum ResultBuffType : int32_t {
    kResultHealth = 0,
    kResultBuffAdded = 1,
    kResultBuffReplaced = 2,
    kResultBuffRemoved = 3,
    kResultBuffCountLowered = 5,
};

// One effect of one skill.
struct tagBattleSkillFunctionResult {
    int32_t functionId = 0;                   // skill_function.csv row; 0 = none
    std::vector<ResultBuffType> resultTypes;  // one entry per target, as all vectors below
    std::vector<uint16_t> targetPositions;    // seat positions
    int32_t targetSide = 0;                   // 1 = the attacker's own side, else the other side
    int16_t buffValue = 0;                    // shown with the buff icon
    int16_t secondValue = 0;
    std::vector<float> firstAmounts;          // a whole number for functions of kind 4
    std::vector<float> healthChanges;
    std::vector<int16_t> displayValues;
    std::vector<int16_t> flags;               // non-zero: a special hit
};

// One skill use in a step.
struct tagBattleSkillRecord {
    int32_t skillId = 0;             // skill.csv row; 0 = a step of buff effects only
    uint16_t attackerPosition = 0;
    int16_t attackerSide = 0;        // 1 the player, 2 the opponent
    int16_t functionCount = 0;       // effects announced
    std::vector<tagBattleSkillFunctionResult> functions;
};

// One step of the battle.
struct tagBattleResultRecord {
    int16_t skillCount = 0;          // skill uses announced
    int16_t secondValue = 0;
    int16_t chainFlag = 0;           // 1 = the next record follows at once
    int16_t topBarNumber = 0;        // shown in the battle's top bar
    std::vector<tagBattleSkillRecord> skills;
};
