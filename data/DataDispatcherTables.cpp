// One loader per table: the file, its columns and its key.
#include "data/DataDispatcher.h"
#include "data/DataDispatcherConvert.h"

using tablecell::Row;
using tablecell::loadRows;

namespace {
// Fills the configuration maps from their CSV files. Each loader hands loadRows a file name, a
// target map, a function that builds a record from the current row, and a function that picks the
// key; loadRows drives the reading and inserts the results. Most keys are the record's ID, taken
// by the two helpers here, but some tables use another column or a text joined from two. Keys have
// to agree with what the getters search for. Because the first row of a key stays, running a
// loader again adds missing keys but does not refresh rows already present.
template <class Rec>
int byId(const Rec& rec, const Row&) { return rec.ID; }
// For maps with unsigned keys. An ID of -1 becomes 4294967295 and sorts last; getters that cast
// their int argument the same way still find it.
template <class Rec>
unsigned byUnsignedId(const Rec& rec, const Row&) { return static_cast<unsigned>(rec.ID); }

// pet.csv and monster.csv share the record; monster.csv spells two columns in lower case.
tagPetData readCreature(const Row& r, bool monster) {
    // Row remembers columns by the position of the call within a row, so the reads below run in a
    // fixed order. The monster flag is constant for a whole load, which keeps that order the same
    // from row to row. A call that varied between rows would still read the right cell, but would
    // cost new header lookups.
    tagPetData p;
    p.ID = r.i("ID");
    p.Name = r.s("Name");
    p.Memo = r.s("Memo");
    p.Caption = r.s("Caption");
    // The column is not read for monsters; their star level is set to 0.
    p.StarLevel = monster ? 0 : r.i16("StarLevel");
    p.Level = r.i("Level");
    p.Career = r.i("Career");
    p.ElementID = r.i("ElementID");
    p.AttackSkill = r.i("AttackSkill");
    // The text in quotes is the name looked up in the CSV header, so its spelling has to change
    // together with the file, not alone.
    p.InnateSkillFrist = r.i("InnateSkillFrist");
    p.InnateSkillSecond = r.i("InnateSkillSecond");
    p.InnateSkillThird = r.i("InnateSkillThird");
    p.BaseAttack = r.i("BaseAttack");
    // One of two literals is chosen, and the choice is the same for the whole file, so the
    // remembered column stays valid.
    p.BaseDefense = r.i(monster ? "baseDefense" : "BaseDefense");
    p.BaseHealth = r.i("BaseHealth");
    // Rates and growth values go through the float conversion and keep their fraction; the integer
    // conversion would cut "0.25" down to 0.
    p.BaseHitRate = r.f("BaseHitRate");
    p.BaseDodgeRate = r.f("BaseDodgeRate");
    p.BaseCritRate = r.f("BaseCritRate");
    p.BaseDamageDeepen = r.f("BaseDamageDeepen");
    p.BaseDamageReduction = r.f("BaseDamageReduction");
    p.BaseCure = r.f("BaseCure");
    p.BaseBeCured = r.f("BaseBeCured");
    p.BaseGrassAttack = r.f("BaseGrassAttack");
    p.BaseThunderAttack = r.f("BaseThunderAttack");
    p.BaseWindAttack = r.f("BaseWindAttack");
    p.BaseWaterAttack = r.f("BaseWaterAttack");
    p.BaseFireAttack = r.f("BaseFireAttack");
    p.BaseGrassResistanceRate = r.f("BaseGrassResistanceRate");
    p.BaseThunderResistanceRate = r.f("BaseThunderResistanceRate");
    p.BaseWindResistanceRate = r.f("BaseWindResistanceRate");
    p.BaseWaterResistanceRate = r.f("BaseWaterResistanceRate");
    p.BaseFireResistanceRate = r.f("BaseFireResistanceRate");
    p.GrowUpType = r.i("GrowUpType");
    p.AttacksGrow = r.f("AttacksGrow");
    p.DefenseGrow = r.f(monster ? "defenseGrow" : "DefenseGrow");
    p.HealthGrow = r.f("HealthGrow");
    // Both fuse experience columns are skipped for monsters, and the fields are set to 0.
    p.BeFuseExperience = monster ? 0 : r.i("BeFuseExperience");
    p.BeFuseElementExperience = monster ? 0 : r.i("BeFuseElementExperience");
    p.ModelID = r.i("ModelID");
    return p;
}
}  // namespace

// ---- creatures ----

void DataDispatcher::LoadPetData() {
    // Shares the record builder with the monster loader, but fills a separate map, so a pet and a
    // monster may have the same ID without colliding.
    loadRows("pet.csv", petTable, [](const Row& r) { return readCreature(r, false); }, byId<tagPetData>);
}

// Passing true selects the lower-case column names and the zeroed fields in readCreature.
void DataDispatcher::LoadMonsterData() {
    loadRows("monster.csv", monsterTable, [](const Row& r) { return readCreature(r, true); }, byId<tagPetData>);
}

// This table has a lower-case id column and field, so it brings its own key function instead of
// byId, which needs a member called ID.
void DataDispatcher::LoadModelData() {
    loadRows("model.csv", modelTable, [](const Row& r) {
        tagModelData m;
        m.beizhu = r.s("beizhu");
        m.id = r.i("id");
        m.yuanhua = r.s("yuanhua");
        m.icon = r.s("icon");
        m.datexie = r.s("datexie");
        // Point cells hold two integers split by a semicolon: "120;45" becomes (120, 45), and
        // "120" alone becomes (0, 0). Fractions are cut, so "1.9;2" gives (1, 2).
        m.zhanlidian = r.pt("zhanlidian");
        m.shifangdian = r.pt("shifangdian");
        m.gongjidian = r.pt("gongjidian");
        // Unlike the neighbouring columns, this one is read as a single float and not as a pair.
        m.zhuangjidian = r.f("zhuangjidian");
        m.shoujidian = r.pt("shoujidian");
        m.buffdian = r.pt("buffdian");
        m.xuetiaodian = r.pt("xuetiaodian");
        m.yinyingdian = r.pt("yinyingdian");
        m.pugongyanchi = r.f("pugongyanchi");
        m.donghuawenjian = r.s("donghuawenjian");
        m.gongjizhenshu = r.i("gongjizhenshu");
        m.texieleixing = r.i("texieleixing");
        return m;
    }, [](const tagModelData& m, const Row&) { return m.id; });
}

// The key is the text of two cells joined by an underscore, such as "101_3", while
// GetLevelStarData prints its key from two ints. They meet only if the cells are plain decimal: a
// cell written "03" or with a space would be stored under a text that the getter does not build.
// Text keys also sort as text, with "10_1" before "9_1", so rows in numeric order do not always go
// in at the end of the map.
void DataDispatcher::LoadLevelStar() {
    loadRows("level_star.csv", levelStarTable, [](const Row& r) {
        tagLevelStarData d;
        // The ID is kept in the record but is not the key; rows are found by pet and star.
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.PetID = r.i("PetID");
        d.Star = r.i("Star");
        d.Gold = r.i("Gold");
        d.Item1 = r.i("Item1");
        d.Amount1 = r.i("Amount1");
        d.Item2 = r.i("Item2");
        d.Amount2 = r.i("Amount2");
        d.Item3 = r.i("Item3");
        d.Amount3 = r.i("Amount3");
        d.AttributeGrow = r.f("AttributeGrow");
        return d;
    }, [](const tagLevelStarData&, const Row& r) { return r.s("PetID") + "_" + r.s("Star"); });   // raw cells
}

// ---- skills and elements ----

void DataDispatcher::LoadSkillData() {
    // Keyed by ID, which GetSkillData searches. Text columns are copied as they stand, and number
    // columns are converted leniently, so a malformed cell gives a number and does not stop the
    // load.
    loadRows("skill.csv", skillTable, [](const Row& r) {
        tagSkillData s;
        s.ID = r.i("ID");
        s.Name = r.s("Name");
        s.Memo = r.s("Memo");
        s.Caption = r.s("Caption");
        s.SkillIcon = r.s("SkillIcon");
        s.SkillType = r.i("SkillType");
        s.TriggerRate = r.f("TriggerRate");
        s.ActionType = r.i("ActionType");
        s.SkillEffectType = r.i("SkillEffectType");
        s.SkillEffect = r.s("SkillEffect");
        s.ReleaseEffect = r.s("ReleaseEffect");
        s.SkillFlyEffect = r.s("SkillFlyEffect");
        // An empty cell gives 0 here, not 1, so a skill meant to have normal scale needs the value
        // written out.
        s.SkillEffectScale = r.f("SkillEffectScale");
        s.SkillFlyEffectAnchor = r.pt("SkillFlyEffectAnchor");
        s.UnderAttackEffect = r.s("UnderAttackEffect");
        // The first function has a single column, while the second, third and fourth each come
        // with an IsFollow column that is read right after it.
        s.FunctionFirst = r.i("FunctionFirst");
        s.FunctionSecond = r.i("FunctionSecond");
        s.FunctionSecondIsFollow = r.i("FunctionSecondIsFollow");
        s.FunctionThird = r.i("FunctionThird");
        s.FunctionThirdIsFollow = r.i("FunctionThirdIsFollow");
        s.FunctionFourth = r.i("FunctionFourth");
        s.FunctionFourthIsFollow = r.i("FunctionFourthIsFollow");
        s.SkillName = r.s("SkillName");
        s.IsSuck = r.i("IsSuck");
        s.Frequency = r.i("Frequency");
        s.AttackDelay = r.f("AttackDelay");
        s.UnderAttackDelay = r.f("UnderAttackDelay");
        return s;
    }, byId<tagSkillData>);
}

// Keyed by the function's own ID, in a map separate from the skills, so equal IDs in the two files
// do not clash.
void DataDispatcher::LoadSkillFunctionData() {
    loadRows("skill_function.csv", skillFunctionTable, [](const Row& r) {
        tagSkillFunctionData f;
        f.ID = r.i("ID");
        f.Name = r.s("Name");
        f.Memo = r.s("Memo");
        // Caption stays empty.
        f.SkillName = r.s("SkillName");
        f.TriggerRate = r.f("TriggerRate");
        f.FunctionClass = r.i("FunctionClass");
        f.FunctionLevel = r.i("FunctionLevel");
        f.FunctionType = r.i("FunctionType");
        f.FunctionRange = r.i("FunctionRange");
        f.RandomAmount = r.i("RandomAmount");
        f.FunctionSpecial = r.i("FunctionSpecial");
        f.FunctionValueSource = r.i("FunctionValueSource");
        f.FunctionValueAttackUnit = r.i("FunctionValueAttackUnit");
        f.FunctionValueTarget = r.i("FunctionValueTarget");
        f.IsPercentage = r.i("IsPercentage");
        // Read as a float so that fractional values survive; IsPercentage beside it is a plain
        // integer flag.
        f.FunctionValue = r.f("FunctionValue");
        f.Round = r.i("Round");
        f.IsBenefit = r.i("IsBenefit");
        f.FunctionEffect = r.s("FunctionEffect");
        f.FunctionIcon = r.s("FunctionIcon");
        return f;
    }, byId<tagSkillFunctionData>);
}

// The same shape as the skill loaders: the two rates are floats and the types and levels are
// integers, with the row stored under its ID.
void DataDispatcher::LoadElementData() {
    loadRows("element.csv", elementTable, [](const Row& r) {
        tagElementData e;
        e.ID = r.i("ID");
        e.Name = r.s("Name");
        e.Memo = r.s("Memo");
        e.Caption = r.s("Caption");
        e.SkillIcon = r.s("SkillIcon");
        e.ElementType = r.i("ElementType");
        e.ElementLevel = r.i("ElementLevel");
        e.ResistanceRate = r.f("ResistanceRate");
        e.SubdueElementType = r.i("SubdueElementType");
        e.SubdueRate = r.f("SubdueRate");
        return e;
    }, byId<tagElementData>);
}

// ---- items, shop and costs ----

void DataDispatcher::LoadItems() {
    // Builds the widest item record, one field per column. Cells that do not apply to an item can
    // stay empty, because empty numbers read as 0 and empty texts as "".
    loadRows("item.csv", itemTable, [](const Row& r) {
        tagItemData d;
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.Caption = r.s("Caption");
        d.Icon = r.s("Icon");
        d.Level = r.i("Level");
        d.Quality = r.i("Quality");
        d.Type = r.i("Type");
        d.Seat = r.i("Seat");
        d.UseType = r.i("UseType");
        // The column name is spelled this way in the lookup, so the CSV header has to match it.
        d.UseLeve = r.i("UseLeve");
        d.ConsumeDiamond = r.i("ConsumeDiamond");
        d.ConsumeGoldPiece = r.i("ConsumeGoldPiece");
        d.ConsumeItem = r.i("ConsumeItem");
        d.ConsumeQuantity = r.i("ConsumeQuantity");
        d.SellingPrice = r.i("SellingPrice");
        d.RefinePrice = r.i("RefinePrice");
        d.SuperpositionQuantity = r.i("SuperpositionQuantity");
        d.ValidTime = r.i("ValidTime");
        d.Broadcasts = r.i("Broadcasts");
        d.IsRecord = r.i("IsRecord");
        // Two attribute slots follow, each with an integer type and float value and growth
        // columns.
        d.AttributeType1 = r.i("AttributeType1");
        d.AttributeValue1 = r.f("AttributeValue1");
        d.AttributeGrowUp1 = r.f("AttributeGrowUp1");
        d.AttributeType2 = r.i("AttributeType2");
        d.AttributeValue2 = r.f("AttributeValue2");
        d.AttributeGrowUp2 = r.f("AttributeGrowUp2");
        d.AttributeAttachedID = r.i("AttributeAttachedID");
        d.AttachedQuantity = r.i("AttachedQuantity");
        d.BeSwallowedExperience = r.i("BeSwallowedExperience");
        d.MaxStrengthenLevel = r.i("MaxStrengthenLevel");
        d.DropID = r.i("DropID");
        d.AttachedSkill = r.i("AttachedSkill");
        d.ItemFunction = r.i("ItemFunction");
        d.SynthesisID = r.i("SynthesisID");
        d.PetID = r.i("PetID");
        d.ElementType = r.i("ElementType");
        return d;
    }, byId<tagItemData>);
}

void DataDispatcher::LoadStore() {
    // Rows are stored by the store entry's ID and not by ItemID, so the same item can be listed in
    // several entries.
    loadRows("store.csv", storeTable, [](const Row& r) {
        tagStoreData d;
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.CommodityState = r.i("CommodityState");
        d.CommodityType = r.i("CommodityType");
        d.ItemID = r.i("ItemID");
        d.Amount = r.i("Amount");
        d.CurrencyType = r.i("CurrencyType");
        d.Price = r.i("Price");
        d.PrevPrice = r.i("PrevPrice");
        d.DaliyLimit = r.i("DaliyLimit");
        d.Proviso = r.i("Proviso");
        d.ActivityAmount = r.i("ActivityAmount");
        // Begin and duration are read at 64 bits. The int conversion would keep just the low 32
        // bits and turn 5000000000 into 705032704.
        d.ActivityBegin = r.i64("ActivityBegin");
        d.ActivityDuration = r.i64("ActivityDuration");
        return d;
    }, byId<tagStoreData>);
}

// Keyed by SourceItemID because getSynthesisData asks which recipe starts from an item. One recipe
// per source item is kept: if two rows name the same source, the earlier one in the file wins and
// the later one is dropped.
void DataDispatcher::LoadSynthesis() {
    loadRows("synthesis.csv", synthesisTable, [](const Row& r) {
        tagSynthesisData d;
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.SourceItemID = r.i("SourceItemID");
        d.TargetItemID = r.i("TargetItemID");
        d.Gold = r.i("Gold");
        // Four item and amount pairs follow; an empty pair is stored as 0 and 0.
        d.AttachedItem1 = r.i("AttachedItem1");
        d.Amount1 = r.i("Amount1");
        d.AttachedItem2 = r.i("AttachedItem2");
        d.Amount2 = r.i("Amount2");
        d.AttachedItem3 = r.i("AttachedItem3");
        d.Amount3 = r.i("Amount3");
        d.AttachedItem4 = r.i("AttachedItem4");
        d.Amount4 = r.i("Amount4");
        return d;
    }, [](const tagSynthesisData& d, const Row&) { return d.SourceItemID; });
}

// The map's value is a bare int, which carries no ID, so the key function reads the ID cell from
// the row itself. A row with ID 3 and gold 500 makes getFuseGold(3) return 500. An empty gold cell
// reads as 0, which the getter's caller cannot tell from a missing row.
void DataDispatcher::loadFuseGold() {
    loadRows("fusegold.csv", fuseGoldTable, [](const Row& r) { return r.i("gold"); },
             [](int, const Row& r) { return r.i("ID"); });
}

// Works like loadFuseGold, with the ID column matched against the quality passed to
// getStrengthenGold.
void DataDispatcher::loadStrengthenGold() {
    loadRows("strengthenGold.csv", strengthenGoldTable, [](const Row& r) { return r.i("gold"); },
             [](int, const Row& r) { return r.i("ID"); });
}

// The ID is the try number. One row holds the prices of both features for that try, and
// getLuckyCatSpend and getPetSummonGoldSpend each pick their own column from it.
void DataDispatcher::loadNumberOfTimes() {
    loadRows("number_of_times.csv", numberOfTimesTable, [](const Row& r) {
        tagNumberOfTimesData d;
        d.ID = r.i("ID");
        d.LuckyCatSpend = r.i("LuckyCatSpend");
        d.PetSummonGoldSpend = r.i("PetSummonGoldSpend");
        return d;
    }, byUnsignedId<tagNumberOfTimesData>);
}

// ---- chapters ----

void DataDispatcher::LoadChapterData() {
    // Since the map is ordered by ID, the unsorted chapter queries return chapters in ID order
    // whatever the order of rows in the file.
    loadRows("chapter.csv", chapterTable, [](const Row& r) {
        tagChapterData c;
        c.ID = r.i("ID");
        c.Name = r.s("Name");
        c.Memo = r.s("Memo");
        c.Caption = r.s("Caption");
        c.Level = r.i("Level");
        // This field and the next two are what the chapter queries filter and sort on; a wrong
        // cell here makes a chapter show up in another list without any error.
        c.DifficultyType = r.i("DifficultyType");
        c.BigMapID = r.i("BigMapID");
        c.ChapterGroup = r.i("ChapterGroup");
        c.ConsumeVitality = r.i("ConsumeVitality");
        c.SeatFrist = r.i("SeatFrist");
        c.SeatSecond = r.i("SeatSecond");
        c.SeatThird = r.i("SeatThird");
        c.SeatFourth = r.i("SeatFourth");
        c.SeatFifth = r.i("SeatFifth");
        c.SeatSixth = r.i("SeatSixth");
        c.ItemsDrop = r.i("ItemsDrop");
        c.DropShow1 = r.i("DropShow1");
        c.DropShow2 = r.i("DropShow2");
        c.DropShow3 = r.i("DropShow3");
        c.DropShow4 = r.i("DropShow4");
        c.ChapterPicture = r.s("ChapterPicture");
        c.PetPicture = r.s("PetPicture");
        c.ChapterName = r.s("ChapterName");
        c.ChapterLevel = r.i("ChapterLevel");
        c.ChapterClass = r.i("ChapterClass");
        return c;
    }, byId<tagChapterData>);
}

void DataDispatcher::LoadBigChapter() {
    // Both GetBigChapterData overloads read this map: one finds a row by ID, the other lists all
    // rows in ID order.
    loadRows("big_chapter.csv", bigChapterTable, [](const Row& r) {
        tagBigChapterData b;
        b.ID = r.i("ID");
        b.Name = r.s("Name");
        b.Memo = r.s("Memo");
        b.Caption = r.s("Caption");
        // Six pairs of star and item columns follow, kept as separate fields. Unused pairs can be
        // left empty and read as 0.
        b.ExchangeStar1 = r.i("ExchangeStar1");
        b.ExchangeItem1 = r.i("ExchangeItem1");
        b.ExchangeStar2 = r.i("ExchangeStar2");
        b.ExchangeItem2 = r.i("ExchangeItem2");
        b.ExchangeStar3 = r.i("ExchangeStar3");
        b.ExchangeItem3 = r.i("ExchangeItem3");
        b.ExchangeStar4 = r.i("ExchangeStar4");
        b.ExchangeItem4 = r.i("ExchangeItem4");
        b.ExchangeStar5 = r.i("ExchangeStar5");
        b.ExchangeItem5 = r.i("ExchangeItem5");
        b.ExchangeStar6 = r.i("ExchangeStar6");
        b.ExchangeItem6 = r.i("ExchangeItem6");
        b.ChapterMap1 = r.s("ChapterMap1");
        b.ChapterMap2 = r.s("ChapterMap2");
        b.ChapterMap3 = r.s("ChapterMap3");
        return b;
    }, byId<tagBigChapterData>);
}

// ---- progression, tasks and rewards ----

void DataDispatcher::LoadLevelExperience() {
    // GetVipProgressByExp walks this map in ID order and stops at the first total that is not
    // reached, so the VIP totals have to rise with the ID. Rows after a higher total would not be
    // seen.
    loadRows("level_experience.csv", levelExperienceTable, [](const Row& r) {
        tagLevelExperienceData d;
        d.ID = r.i("ID");
        // This value is read at 32 bits, while the running total on the next line has 64 bits
        // because sums grow past the int range sooner.
        d.PlayerRequiredExperience = r.i("PlayerRequiredExperience");
        d.PlayerRequiredExperienceTotal = r.i64("PlayerRequiredExperienceTotal");
        d.PetRequiredExperience = r.i64("PetRequiredExperience");
        d.PetRequiredExperienceTotal = r.i64("PetRequiredExperienceTotal");
        d.ItemRequiredExperience = r.i("ItemRequiredExperience");
        d.ItemRequiredExperienceTotal = r.i64("ItemRequiredExperienceTotal");
        d.ElementRequiredExperience = r.i64("ElementRequiredExperience");
        d.ElementRequiredExperienceTotal = r.i64("ElementRequiredExperienceTotal");
        d.CatRequiredExperience = r.i64("CatRequiredExperience");
        d.CatRequiredExperienceTotal = r.i64("CatRequiredExperienceTotal");
        // A row where this column and its total are both 0 ends the VIP levels. Empty cells read
        // as 0, so leaving both blank has the same effect, and VIP values in later rows are then
        // ignored.
        d.VipRequiredExperience = r.i64("VipRequiredExperience");
        d.VipRequiredExperienceTotal = r.i64("VipRequiredExperienceTotal");
        d.ReputeRequiredExperience = r.i64("ReputeRequiredExperience");
        d.ReputeRequiredExperienceTotal = r.i64("ReputeRequiredExperienceTotal");
        return d;
    }, byId<tagLevelExperienceData>);
}

// The ID has to equal the numeric value of the OpenLevel enumerator, since getOpenLevel and isOpen
// cast the enumerator to search for it.
void DataDispatcher::loadOpenLevel() {
    loadRows("open_level.csv", openLevelTable, [](const Row& r) {
        tagOpenLevelData d;
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        // isOpen compares the player's level with this value. An empty cell reads as 0 and leaves
        // the feature open at every level, whereas a missing row leaves it closed.
        d.Level = r.i("Level");
        d.Type = r.i("Type");
        return d;
    }, byUnsignedId<tagOpenLevelData>);
}

// The ID column is the level itself: getLevelUpReward(10) returns the row with ID 10, or null if
// that level has no reward row.
void DataDispatcher::loadLevelUpReward() {
    loadRows("level_up_reward.csv", levelUpRewardTable, [](const Row& r) {
        tagLevelUpRewardData d;
        d.ID = r.i("ID");
        d.ItemID = r.i("ItemID");
        d.Gold = r.i("Gold");
        d.Diamond = r.i("Diamond");
        d.Title = r.s("Title");
        return d;
    }, byUnsignedId<tagLevelUpRewardData>);
}

// One record per task, found by ID through GetTaskData. Requirements, progress settings and
// rewards all sit in the same row.
void DataDispatcher::LoadTaskData() {
    loadRows("task.csv", taskTable, [](const Row& r) {
        tagTaskData t;
        t.ID = r.i("ID");
        t.Name = r.s("Name");
        t.Memo = r.s("Memo");
        t.Level = r.i("Level");
        t.TaskType = r.i("TaskType");
        t.CompleteDescription = r.s("CompleteDescription");
        t.TaskDescription = r.s("TaskDescription");
        t.NeedLevelMin = r.i("NeedLevelMin");
        t.NeedLevelMax = r.i("NeedLevelMax");
        t.NeedPrevTask = r.i("NeedPrevTask");
        // Read at 64 bits, unlike the other numbers of this record.
        t.Duration = r.i64("Duration");
        t.TaskClass = r.i("TaskClass");
        t.TaskCountType = r.i("TaskCountType");
        t.TaskNode = r.i("TaskNode");
        t.TaskValue = r.i("TaskValue");
        t.TaskValueType = r.i("TaskValueType");
        t.RequirementValue = r.i("RequirementValue");
        t.PlayerExperience = r.i("PlayerExperience");
        t.PetExperience = r.i("PetExperience");
        t.Gold = r.i("Gold");
        t.Diamond = r.i("Diamond");
        t.Repute = r.i("Repute");
        t.Honor = r.i("Honor");
        // Three pairs of item and amount; pairs left empty are stored as 0.
        t.Item1 = r.i("Item1");
        t.Amount1 = r.i("Amount1");
        t.Item2 = r.i("Item2");
        t.Amount2 = r.i("Amount2");
        t.Item3 = r.i("Item3");
        t.Amount3 = r.i("Amount3");
        return t;
    }, byId<tagTaskData>);
}

// Found by ID through getTomorrowAward. It has the same three item slots as the tasks, next to
// gold and diamonds.
void DataDispatcher::loadTomorrowAward() {
    loadRows("tomorrow_award.csv", tomorrowAwardTable, [](const Row& r) {
        tagTomorrowAwardData d;
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.Gold = r.i("Gold");
        d.Diamond = r.i("Diamond");
        d.Item1 = r.i("Item1");
        d.Amount1 = r.i("Amount1");
        d.Item2 = r.i("Item2");
        d.Amount2 = r.i("Amount2");
        d.Item3 = r.i("Item3");
        d.Amount3 = r.i("Amount3");
        return d;
    }, byId<tagTomorrowAwardData>);
}

// The ID column is the stage that getTyro searches for. A stage without a row gives null, so the
// caller has to test for it.
void DataDispatcher::loadTyro() {
    loadRows("tyro_player.csv", tyroTable, [](const Row& r) {
        tagTyroPlayerData d;
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.IntervalTime = r.i("IntervalTime");
        d.Gold = r.i("Gold");
        d.Diamond = r.i("Diamond");
        d.Item = r.i("Item");
        d.Amount = r.i("Amount");
        return d;
    }, byId<tagTyroPlayerData>);
}

// The ID, not RankGear, is matched against the rank given to getArenaRankReward. The match is
// exact: a rank between two listed IDs finds no row and does not fall back to the nearest one.
void DataDispatcher::LoadArenaRankReward() {
    loadRows("arena_rank_reward.csv", arenaRankRewardTable, [](const Row& r) {
        tagArenaRankRewardData d;
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.RankGear = r.i("RankGear");
        d.RankRewardGold = r.i("RankRewardGold");
        d.RankRewardHonor = r.i("RankRewardHonor");
        d.RankRewardDiamond = r.i("RankRewardDiamond");
        d.RankRewardItem = r.i("RankRewardItem");
        d.Amount = r.i("Amount");
        d.BattleRewardRepute = r.i("BattleRewardRepute");
        d.BattleRewardHonor = r.i("BattleRewardHonor");
        return d;
    }, byUnsignedId<tagArenaRankRewardData>);
}

// A small table of two texts per ID, with the column names in lower case.
void DataDispatcher::LoadMood() {
    loadRows("mood.csv", moodTable, [](const Row& r) {
        tagMoodInfo d;
        d.ID = r.i("ID");
        d.face = r.s("face");
        d.desc = r.s("desc");
        return d;
    }, byId<tagMoodInfo>);
}

// The map's value is the face text alone, so the key comes from the row, as in the gold tables.
void DataDispatcher::LoadPlayerHead() {
    loadRows("playerhead.csv", playerHeadTable, [](const Row& r) { return r.s("face"); },
             [](const std::string&, const Row& r) { return r.i("ID"); });
}

// ---- activities and VIP ----

void DataDispatcher::LoadActivity() {
    // Unlike the tables that stay as read, this one can change later through writeBlankActivity
    // and eraseActivity, so a pointer to a row must not be kept across an erase of that row.
    loadRows("activity.csv", activityTable, [](const Row& r) {
        tagActivityData d;
        d.ID = r.i("ID");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.Caption = r.s("Caption");
        d.ActivityValueType = r.i("ActivityValueType");
        // Begin and end are read at 64 bits, while TimeLimit is a plain int.
        d.BeginDataTime = r.i64("BeginDataTime");
        d.EndDataTime = r.i64("EndDataTime");
        d.TimeLimit = r.i("TimeLimit");
        return d;
    }, byUnsignedId<tagActivityData>);
}

// Keyed by the parameter's own ID. Several rows can carry the same ActivityID, so collecting the
// rows of one activity takes a walk over the map, not a find.
void DataDispatcher::LoadActivityParam() {
    loadRows("activity_param.csv", activityParamTable, [](const Row& r) {
        tagActivityParamData d;
        d.ID = r.i("ID");
        d.ActivityID = r.i("ActivityID");
        d.RequirementValue = r.i("RequirementValue");
        d.ItemID = r.i("ItemID");
        d.Amount = r.i("Amount");
        d.UpperLimit = r.i("UpperLimit");
        return d;
    }, byUnsignedId<tagActivityParamData>);
}

// Keyed by the VIP column, because getVipData is asked for a VIP level; the ID is stored but plays
// no part in the search. Rows with an empty VIP cell all get key 0, and the first of them is kept.
void DataDispatcher::loadVip() {
    loadRows("vip.csv", vipTable, [](const Row& r) {
        tagVipData d;
        d.ID = r.i("ID");
        d.VIP = r.i("VIP");
        d.CatAmount = r.i("CatAmount");
        d.KnapsackAmount = r.i("KnapsackAmount");
        d.FriendAmount = r.i("FriendAmount");
        d.ArenaAmount = r.i("ArenaAmount");
        d.DailyTaskAmount = r.i("DailyTaskAmount");
        // The one float among these columns; the others are integers.
        d.ChapterExperience = r.f("ChapterExperience");
        d.SweepUnseal = r.i("SweepUnseal");
        d.AutoArenaReward = r.i("AutoArenaReward");
        d.Vitality = r.i("Vitality");
        d.ReSetChapterTotal = r.i("ReSetChapterTotal");
        d.RefurbishShopTotal = r.i("RefurbishShopTotal");
        d.SignTotal = r.i("SignTotal");
        d.AkeyUpgrade = r.i("AkeyUpgrade");
        d.SpeedFight = r.i("SpeedFight");
        d.SkillFight = r.i("SkillFight");
        return d;
    }, [](const tagVipData& d, const Row&) { return static_cast<unsigned>(d.VIP); });
}

// Also keyed by the VIP column, but with 16-bit keys to suit the map. One row per VIP level
// survives, so the full text for a level has to be in a single row.
void DataDispatcher::loadVipPrivilegeConfigData() {
    loadRows("vipprivilege.csv", vipPrivilegeTable, [](const Row& r) {
        tagVipPrivilegeData d;
        d.ID = r.i16("ID");
        // The low 16 bits are kept, so values have to stay within 0 to 65535; 70000 would be
        // stored as 4464.
        d.VIP = r.u16("VIP");
        d.Name = r.s("Name");
        d.Memo = r.s("Memo");
        d.Content = r.s("Content");
        return d;
    }, [](const tagVipPrivilegeData& d, const Row&) { return d.VIP; });
}
