/*
 * Plain records with no behaviour, which carry table values from text cells to the code that uses
 * them. CSVParse cuts a row into text fields, the tablecell converters turn text into numbers and
 * points, and a record keeps the typed result. A field's type therefore sets its limits: a narrow
 * integer drops high bits, while a 64-bit one keeps the whole number. Numeric members start at 0
 * and strings start empty, so a record is valid before any cell is stored. Links between tables
 * are bare numbers, and nothing in these types checks that the row they point to exists.
 */
#pragma once
// One record per configuration table row. Field names are the CSV column names,
// in column order, so a reader of the table files can find every field.
#include <cstdint>
#include <string>

#include "engine/Types.h"

// Feature ids of open_level.csv.
enum OpenLevel : int {
    // The number in each name is the row id, not a player level: OPENLEVEL_40 selects row 40,
    // whose Level field holds the level needed. The ids have gaps, so they can't serve as array
    // indexes or loop bounds. With int as the fixed underlying type, casting an id that has no
    // enumerator is still well defined.
    OPENLEVEL_10 = 10, OPENLEVEL_20 = 20, OPENLEVEL_21 = 21, OPENLEVEL_22 = 22, OPENLEVEL_23 = 23,
    OPENLEVEL_40 = 40, OPENLEVEL_50 = 50, OPENLEVEL_60 = 60, OPENLEVEL_61 = 61, OPENLEVEL_72 = 72,
    OPENLEVEL_80 = 80, OPENLEVEL_92 = 92, OPENLEVEL_101 = 101, OPENLEVEL_102 = 102, OPENLEVEL_120 = 120,
    OPENLEVEL_150 = 150, OPENLEVEL_151 = 151, OPENLEVEL_160 = 160, OPENLEVEL_161 = 161, OPENLEVEL_162 = 162,
    OPENLEVEL_190 = 190, OPENLEVEL_230 = 230, OPENLEVEL_240 = 240, OPENLEVEL_241 = 241,
};

// chapter.csv DifficultyType.
enum DifficultyType : int {
    // These values are compared with numbers stored in the table, so renumbering them would change
    // the meaning of existing rows.
    DIFFICULTY_NORMAL = 0,
    DIFFICULTY_HARD = 1,
    DIFFICULTY_ELITE = 2,
};

// pet.csv and monster.csv (monster rows have StarLevel, BeFuseExperience and
// BeFuseElementExperience 0; their defense columns are spelt "baseDefense" and "defenseGrow").
struct tagPetData {
    // Both tables share this layout, so a field added for pets also exists in monster rows and
    // stays 0 there unless it is filled.
    int ID = 0;
    std::string Name;
    std::string Memo;
    std::string Caption;
    // Only 16 bits wide, unlike the other integers here. Text converted by toI16 keeps its low 16
    // bits, so "70000" would become 4464.
    int16_t StarLevel = 0;
    int Level = 0;
    int Career = 0;
    int ElementID = 0;
    int AttackSkill = 0;
    int InnateSkillFrist = 0;
    int InnateSkillSecond = 0;
    int InnateSkillThird = 0;
    int BaseAttack = 0;
    int BaseDefense = 0;
    int BaseHealth = 0;
    // Fractions are held in single precision. toFloat reads "0.85" as 85 / 100 in double and then
    // narrows it, so the stored value does not equal the double literal 0.85.
    float BaseHitRate = 0;
    float BaseDodgeRate = 0;
    float BaseCritRate = 0;
    float BaseDamageDeepen = 0;
    float BaseDamageReduction = 0;
    float BaseCure = 0;
    float BaseBeCured = 0;
    float BaseGrassAttack = 0;
    float BaseThunderAttack = 0;
    float BaseWindAttack = 0;
    float BaseWaterAttack = 0;
    float BaseFireAttack = 0;
    float BaseGrassResistanceRate = 0;
    float BaseThunderResistanceRate = 0;
    float BaseWindResistanceRate = 0;
    float BaseWaterResistanceRate = 0;
    float BaseFireResistanceRate = 0;
    int GrowUpType = 0;
    float AttacksGrow = 0;
    float DefenseGrow = 0;
    float HealthGrow = 0;
    int BeFuseExperience = 0;
    int BeFuseElementExperience = 0;
    int ModelID = 0;
};

// model.csv, keyed by "id". Points are read from "x;y" cells.
struct tagModelData {
    std::string beizhu;
    int id = 0;
    std::string yuanhua;
    std::string icon;
    std::string datexie;
    // toPoint converts both halves with toInt, which stops at a decimal point: "12.9;-3" gives
    // (12, -3). A cell with fewer than two parts, such as "40", gives (0, 0) and can't be told
    // from a real origin.
    engine::Vec2 zhanlidian;
    engine::Vec2 shifangdian;
    engine::Vec2 gongjidian;
    float zhuangjidian = 0;
    engine::Vec2 shoujidian;
    engine::Vec2 buffdian;
    engine::Vec2 xuetiaodian;
    engine::Vec2 yinyingdian;
    float pugongyanchi = 0;
    std::string donghuawenjian;   // armature name
    int gongjizhenshu = 0;
    int texieleixing = 0;
};

// level_star.csv, keyed by the text PetID "_" Star.
struct tagLevelStarData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    // These two fields form the lookup key: pet 101 at star 3 is "101_3". The underscore keeps
    // pairs apart, since pet 1 star 23 and pet 12 star 3 would otherwise both read "123".
    int PetID = 0;
    int Star = 0;
    int Gold = 0;
    // Each item id belongs with the amount of the same number. The slots are separate fields, so
    // code that walks them must name each pair.
    int Item1 = 0;
    int Amount1 = 0;
    int Item2 = 0;
    int Amount2 = 0;
    int Item3 = 0;
    int Amount3 = 0;
    float AttributeGrow = 0;
};

// skill.csv
struct tagSkillData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    std::string Caption;
    std::string SkillIcon;
    int SkillType = 0;
    float TriggerRate = 0;
    int ActionType = 0;
    int SkillEffectType = 0;
    std::string SkillEffect;
    std::string ReleaseEffect;
    std::string SkillFlyEffect;
    float SkillEffectScale = 0;
    engine::Vec2 SkillFlyEffectAnchor;
    std::string UnderAttackEffect;
    // The second to fourth functions each have an IsFollow partner and the first has none, so the
    // four can't be read as equal pairs.
    int FunctionFirst = 0;
    int FunctionSecond = 0;
    // An int, not a bool, so the number from the table is kept instead of being reduced to true or
    // false.
    int FunctionSecondIsFollow = 0;
    int FunctionThird = 0;
    int FunctionThirdIsFollow = 0;
    int FunctionFourth = 0;
    int FunctionFourthIsFollow = 0;
    std::string SkillName;
    int IsSuck = 0;
    int Frequency = 0;
    float AttackDelay = 0;
    float UnderAttackDelay = 0;
};

// skill_function.csv (Caption is never filled).
struct tagSkillFunctionData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    std::string Caption;
    std::string SkillName;
    float TriggerRate = 0;
    int FunctionClass = 0;
    int FunctionLevel = 0;
    int FunctionType = 0;
    int FunctionRange = 0;
    int RandomAmount = 0;
    int FunctionSpecial = 0;
    int FunctionValueSource = 0;
    int FunctionValueAttackUnit = 0;
    int FunctionValueTarget = 0;
    int IsPercentage = 0;
    float FunctionValue = 0;
    int Round = 0;
    int IsBenefit = 0;
    std::string FunctionEffect;
    std::string FunctionIcon;
};

// element.csv
struct tagElementData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    std::string Caption;
    std::string SkillIcon;
    int ElementType = 0;
    int ElementLevel = 0;
    float ResistanceRate = 0;
    int SubdueElementType = 0;
    float SubdueRate = 0;
};

// item.csv. Type: 1 equipment, 4 pet item, 2, 3 and 5 other items.
struct tagItemData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    std::string Caption;
    std::string Icon;
    int Level = 0;
    int Quality = 0;
    int Type = 0;
    int Seat = 0;
    int UseType = 0;
    int UseLeve = 0;
    int ConsumeDiamond = 0;
    int ConsumeGoldPiece = 0;
    int ConsumeItem = 0;
    int ConsumeQuantity = 0;
    int SellingPrice = 0;
    int RefinePrice = 0;
    int SuperpositionQuantity = 0;
    int ValidTime = 0;
    int Broadcasts = 0;
    int IsRecord = 0;
    // Two attribute slots of three fields each: an integer type, then a float value and a float
    // growth figure. Keep the suffixes matched when copying a slot.
    int AttributeType1 = 0;
    float AttributeValue1 = 0;
    float AttributeGrowUp1 = 0;
    int AttributeType2 = 0;
    float AttributeValue2 = 0;
    float AttributeGrowUp2 = 0;
    int AttributeAttachedID = 0;
    int AttachedQuantity = 0;
    int BeSwallowedExperience = 0;
    int MaxStrengthenLevel = 0;
    int DropID = 0;
    int AttachedSkill = 0;
    int ItemFunction = 0;
    int SynthesisID = 0;
    int PetID = 0;
    int ElementType = 0;
};

// store.csv
struct tagStoreData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    int CommodityState = 0;
    int CommodityType = 0;
    int ItemID = 0;
    int Amount = 0;
    int CurrencyType = 0;
    int Price = 0;
    int PrevPrice = 0;
    int DaliyLimit = 0;
    int Proviso = 0;
    int ActivityAmount = 0;
    // Both fields are 64-bit, so begin plus duration is added without 32-bit overflow. A begin of
    // 3000000000 read through toInt would wrap to -1294967296.
    int64_t ActivityBegin = 0;
    int64_t ActivityDuration = 0;
};

// synthesis.csv, keyed by SourceItemID.
struct tagSynthesisData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    // Rows are found by this id, so passing the row's own ID to a lookup would select the wrong
    // recipe or none.
    int SourceItemID = 0;
    int TargetItemID = 0;
    int Gold = 0;
    int AttachedItem1 = 0;
    int Amount1 = 0;
    int AttachedItem2 = 0;
    int Amount2 = 0;
    int AttachedItem3 = 0;
    int Amount3 = 0;
    int AttachedItem4 = 0;
    int Amount4 = 0;
};

// number_of_times.csv: the price of the n-th try.
struct tagNumberOfTimesData {
    int ID = 0;
    // One row prices the same try number for both features, each in its own column.
    int LuckyCatSpend = 0;
    int PetSummonGoldSpend = 0;
};

// chapter.csv
struct tagChapterData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    std::string Caption;
    int Level = 0;
    // Inside this struct the member hides the enum of the same name, so naming the type here takes
    // "enum DifficultyType" or "::DifficultyType". As an int it can also hold numbers outside 0 to
    // 2.
    int DifficultyType = 0;
    int BigMapID = 0;
    int ChapterGroup = 0;
    int ConsumeVitality = 0;
    // Six separate seats, not an array: a loop over them needs its own list of members.
    int SeatFrist = 0;
    int SeatSecond = 0;
    int SeatThird = 0;
    int SeatFourth = 0;
    int SeatFifth = 0;
    int SeatSixth = 0;
    int ItemsDrop = 0;
    int DropShow1 = 0;
    int DropShow2 = 0;
    int DropShow3 = 0;
    int DropShow4 = 0;
    std::string ChapterPicture;
    std::string PetPicture;
    std::string ChapterName;
    int ChapterLevel = 0;
    int ChapterClass = 0;
};

// big_chapter.csv
struct tagBigChapterData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    std::string Caption;
    // Star and item fields pair up by suffix, from 1 to 6. A seventh pair needs new members here
    // as well as new columns.
    int ExchangeStar1 = 0;
    int ExchangeItem1 = 0;
    int ExchangeStar2 = 0;
    int ExchangeItem2 = 0;
    int ExchangeStar3 = 0;
    int ExchangeItem3 = 0;
    int ExchangeStar4 = 0;
    int ExchangeItem4 = 0;
    int ExchangeStar5 = 0;
    int ExchangeItem5 = 0;
    int ExchangeStar6 = 0;
    int ExchangeItem6 = 0;
    std::string ChapterMap1;
    std::string ChapterMap2;
    std::string ChapterMap3;
};

// level_experience.csv, keyed by the level. The 64-bit columns are kept whole.
struct tagLevelExperienceData {
    int ID = 0;
    // This column and ItemRequiredExperience are 32-bit, while the totals are 64-bit. Widen before
    // adding: two steps of 2000000000 already exceed the int maximum of 2147483647.
    int PlayerRequiredExperience = 0;
    int64_t PlayerRequiredExperienceTotal = 0;
    int64_t PetRequiredExperience = 0;
    int64_t PetRequiredExperienceTotal = 0;
    int ItemRequiredExperience = 0;
    int64_t ItemRequiredExperienceTotal = 0;
    int64_t ElementRequiredExperience = 0;
    int64_t ElementRequiredExperienceTotal = 0;
    int64_t CatRequiredExperience = 0;
    int64_t CatRequiredExperienceTotal = 0;
    int64_t VipRequiredExperience = 0;
    int64_t VipRequiredExperienceTotal = 0;
    int64_t ReputeRequiredExperience = 0;
    int64_t ReputeRequiredExperienceTotal = 0;
};

// open_level.csv: the player level at which a feature opens.
struct tagOpenLevelData {
    // Matches the OpenLevel numbers, which is how code names a feature without a literal id.
    int ID = 0;
    std::string Name;
    std::string Memo;
    int Level = 0;
    int Type = 0;
};

// level_up_reward.csv, keyed by the player level.
struct tagLevelUpRewardData {
    int ID = 0;
    // No amount field goes with this item, unlike the task and next-day gift rows.
    int ItemID = 0;
    int Gold = 0;
    int Diamond = 0;
    std::string Title;
};

// task.csv
struct tagTaskData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    int Level = 0;
    int TaskType = 0;
    std::string CompleteDescription;
    std::string TaskDescription;
    int NeedLevelMin = 0;
    int NeedLevelMax = 0;
    int NeedPrevTask = 0;
    // The only 64-bit field of the task row; assigning it to an int could cut off its high bits.
    int64_t Duration = 0;
    int TaskClass = 0;
    int TaskCountType = 0;
    int TaskNode = 0;
    int TaskValue = 0;
    int TaskValueType = 0;
    int RequirementValue = 0;
    int PlayerExperience = 0;
    int PetExperience = 0;
    int Gold = 0;
    int Diamond = 0;
    int Repute = 0;
    int Honor = 0;
    // Three item and amount pairs matched by suffix; 0 is what an unfilled pair holds.
    int Item1 = 0;
    int Amount1 = 0;
    int Item2 = 0;
    int Amount2 = 0;
    int Item3 = 0;
    int Amount3 = 0;
};

// tomorrow_award.csv: the next-day login gift.
struct tagTomorrowAwardData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    int Gold = 0;
    int Diamond = 0;
    int Item1 = 0;
    int Amount1 = 0;
    int Item2 = 0;
    int Amount2 = 0;
    int Item3 = 0;
    int Amount3 = 0;
};

// tyro_player.csv: one stage of the newcomers' online reward.
struct tagTyroPlayerData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    int IntervalTime = 0;   // seconds online for this stage
    int Gold = 0;
    int Diamond = 0;
    int Item = 0;
    int Amount = 0;
};

// arena_rank_reward.csv, keyed by the arena rank.
struct tagArenaRankRewardData {
    int ID = 0;
    std::string Name;
    std::string Memo;
    int RankGear = 0;
    int RankRewardGold = 0;
    int RankRewardHonor = 0;
    int RankRewardDiamond = 0;
    int RankRewardItem = 0;
    // Belongs to RankRewardItem, the only item in the row; the gold, honor and diamond fields
    // carry their own quantities.
    int Amount = 0;
    int BattleRewardRepute = 0;
    int BattleRewardHonor = 0;
};

// mood.csv
struct tagMoodInfo {
    int ID = 0;
    // Lower case matters: CSVParse keeps column names in an ordered map of exact strings, so
    // "Face" would not find a column "face".
    std::string face;
    std::string desc;
};

// activity.csv. Rows are also written after loading (blank rows holding only an ID).
struct tagActivityData {
    // writeBlankActivity relies on these initialisers: it builds a default record, sets ID and
    // assigns it over the row, so an earlier Name and dates are gone. A new numeric member without
    // an initialiser would carry an indeterminate value there. The table key is unsigned while
    // this is int, so key 4294967295 is stored as -1.
    int ID = 0;
    std::string Name;
    std::string Memo;
    std::string Caption;
    int ActivityValueType = 0;
    int64_t BeginDataTime = 0;
    int64_t EndDataTime = 0;
    int TimeLimit = 0;
};

// activity_param.csv: one reward tier of an activity.
struct tagActivityParamData {
    int ID = 0;
    // Links the tier to its activity. Several rows may carry the same value, so it does not
    // identify a single tier; ID is the row's own number.
    int ActivityID = 0;
    int RequirementValue = 0;
    int ItemID = 0;
    int Amount = 0;
    int UpperLimit = 0;
};

// vip.csv, keyed by "VIP".
struct tagVipData {
    int ID = 0;
    // The lookup uses this level, not ID, so the two must not be swapped even where their numbers
    // agree.
    int VIP = 0;
    int CatAmount = 0;
    int KnapsackAmount = 0;
    int FriendAmount = 0;
    int ArenaAmount = 0;
    int DailyTaskAmount = 0;
    float ChapterExperience = 0;
    int SweepUnseal = 0;
    int AutoArenaReward = 0;
    int Vitality = 0;
    int ReSetChapterTotal = 0;
    int RefurbishShopTotal = 0;
    int SignTotal = 0;
    int AkeyUpgrade = 0;
    int SpeedFight = 0;
    int SkillFight = 0;
};

// vipprivilege.csv, keyed by "VIP" (16 bits).
struct tagVipPrivilegeData {
    // Signed, while VIP below is unsigned, so the same text can differ between them: "40000" is
    // -25536 through toI16 and 40000 through toU16.
    int16_t ID = 0;
    // Holds 0 to 65535; toU16 wraps outside that range, so "65537" becomes 1 and "-1" becomes
    // 65535. It promotes to int when compared with the VIP field of tagVipData.
    uint16_t VIP = 0;
    std::string Name;
    std::string Memo;
    std::string Content;
};
