// The pet detail's attribute sums against values worked by hand, and the attribute panel's two
// pages built from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/testing/TestSupport.h"
#include "scenes/pets/AttributeContainer.h"
#include "scenes/pets/AttributeLabel.h"
#include "scenes/pets/ElementLabel.h"
#include "scenes/pets/PetInfoLayer.h"
#include "ui/EquipBaseTips.h"
#include "ui/GraySprite.h"
#include "ui/StretchButton.h"
#include "ui/kit_fixture.h"
#include "util/ResourcePaths.h"

namespace {

// Puts one pet, its skills, a sword and an element with round numbers into the global tables, so
// that each sum can be worked by hand. PetInfoLayer adds them up into a tagBattlePetAttribute, and
// AttributeContainer prints that result on its two pages. The fixture fills the tables in SetUp
// and reloads them in TearDown, while wearing() supplies the player's own pet and sword. Because
// all of this is shared state, the rows must be in place before a sum is taken or a page is
// filled.
constexpr int kPetRow = 9001, kPassiveHit = 9101, kPassivePercent = 9102, kActive = 9103;
constexpr int kItemRow = 9301, kElementRow = 9401;   // wind: text 5402 names it

// A pet, its three innate skills, one piece of equipment and an element, with round numbers.
class PetAttributesTest : public KitTest {
protected:
    // The base set-up runs first and the rows are written on top of it.
    void SetUp() override {
        KitTest::SetUp();
        tagPetData pet;
        pet.ID = kPetRow;
        pet.Name = "Tester";
        pet.Caption = "A pet of round numbers";
        pet.Career = 1;
        pet.BaseHealth = 1000;
        pet.BaseAttack = 100;
        pet.BaseDefense = 50;
        pet.HealthGrow = 10;
        pet.AttacksGrow = 2;
        pet.DefenseGrow = 1;
        pet.BaseHitRate = 0.9f;
        pet.BaseCritRate = 0.1f;
        // The slot decides the star that unlocks a skill: 2 for the first, 4 for the second and 6
        // for the third.
        pet.InnateSkillFrist = kPassiveHit;
        pet.InnateSkillSecond = kPassivePercent;
        pet.InnateSkillThird = kActive;
        pet.GrowUpType = 4;
        dataDispatcher.petTable[kPetRow] = pet;

        // The middle argument is the skill type: 2 is passive and enters the sums, 1 is active and
        // stays out.
        addSkill(kPassiveHit, 2, 9201);
        addSkill(kPassivePercent, 2, 9202);
        addSkill(kActive, 1, 9203);
        addFunction(9201, FunctionValueHitRate, 0, false, 0.05f);                    // hit + 0.05
        addFunction(9202, FunctionValueAttack, FunctionValueAttack, true, 0.1f);     // attack + 10 % of attack
        addFunction(9203, FunctionValueAttack, 0, false, 1000);                      // never: an active skill

        tagItemData item;
        item.ID = kItemRow;
        item.Name = "Round sword";
        item.Icon = "item10101.png";
        item.Type = 1;
        item.Seat = 1;
        item.AttributeType1 = FunctionValueAttack;
        item.AttributeValue1 = 30;
        item.AttributeGrowUp1 = 6;
        // One id that stands for the resistances to all the elements, so a single line of the
        // sword raises several fields at once.
        item.AttributeType2 = FunctionValueAllResistance;
        item.AttributeValue2 = 0.02f;
        item.AttributeGrowUp2 = 0.01f;
        dataDispatcher.itemTable[kItemRow] = item;

        tagElementData element;
        element.ID = kElementRow;
        element.ElementType = 3;   // wind
        element.ElementLevel = 2;
        element.ResistanceRate = 0.2f;
        element.Caption = "Breezy";
        dataDispatcher.elementTable[kElementRow] = element;

        // The attribute code reads the player's lists, so leftovers from another test would change
        // the sums.
        userLocalData.vUserPet.clear();
        userLocalData.vUserItem.clear();
        userLocalData.vUserEquip.clear();
        userLocalData.warSeat = tagUserWarSeat();
    }
    void TearDown() override {
        userLocalData.vUserPet.clear();
        userLocalData.vUserItem.clear();
        userLocalData.vUserEquip.clear();
        dataDispatcher.LoadGameData();   // the sample tables again, without the rows above
        KitTest::TearDown();
    }

    static void addSkill(int id, int type, int function) {
        tagSkillData s;
        s.ID = id;
        s.Name = "skill" + std::to_string(id);
        s.SkillType = type;
        // Only the first function slot is filled, so each test skill has exactly one effect.
        s.FunctionFirst = function;
        dataDispatcher.skillTable[id] = s;
    }
    static void addFunction(int id, int target, int source, bool percent, float value) {
        tagSkillFunctionData f;
        f.ID = id;
        // With percent set, the value is a share of the source attribute: 0.1 of attack is added
        // to attack. Without it the value is added as it is and the source stays 0.
        f.FunctionValueTarget = target;
        f.FunctionValueSource = source;
        f.IsPercentage = percent ? 1 : 0;
        f.FunctionValue = value;
        dataDispatcher.skillFunctionTable[id] = f;
    }
    // A level-1 pet (growth 1, star factor 1) wearing the sword at a strengthen level, with a
    // critical-rate extra pair on it.
    static tagUserPet wearing(int star, int plusLevel) {
        tagUserPet pet;
        pet.id = 77;
        pet.petId = kPetRow;
        pet.level = 1;
        pet.star = static_cast<int16_t>(star);
        pet.elementRowId = kElementRow;
        tagUserItem sword;
        sword.id = 501;
        sword.itemId = kItemRow;
        sword.plusLevel = plusLevel;
        // Ties the sword to the pet by the pet's own id, 77, not by its table row 9001.
        sword.petUid = pet.id;
        sword.values[0] = FunctionValueCritRate;
        const float crit = 0.05f;
        // The extra pair is an attribute id followed by the bits of a float. They are copied,
        // since assigning to an integer element would convert 0.05 to 0.
        std::memcpy(&sword.values[1], &crit, sizeof crit);
        // The lists are replaced, not extended, so calling this in a loop never leaves the pet
        // with two swords. The sword goes into both the item and the equipment list.
        userLocalData.vUserPet = {pet};
        userLocalData.vUserItem = {sword};
        userLocalData.vUserEquip = {sword};
        return pet;
    }
};

TEST_F(PetAttributesTest, EquipmentPassiveSkillsAndElementAddUpAsWorkedByHand) {
    // Level 1, no star row: health 1000 + 10, attack 100 + 2, defense 50 + 1. The sword at level
    // L adds 30 + 6L attack and 0.02 + 0.01L to every resistance; level 0 counts as 1. The first
    // passive skill (star 2) adds 0.05 hit, the second (star 4) 10 % of the attack so far, the
    // third is active and adds nothing. The wind element adds 0.2 to the wind resistance.
    struct Case {
        int star, plusLevel;
        int attack;
        float hit, resistance;
    };
    // Star 4 with the sword at level 3 gives 30 + 18 = 48 from the sword, 102 + 48 = 150 attack,
    // then 15 from the percent skill, 165 in all. At level 0 the sum is 138 + 13.8 = 151.8, cut to
    // 151. The percent skill works on the attack with the sword included, so the order of adding
    // matters.
    const Case cases[] = {
        {1, 0, 102 + 36, 0.90f, 0.03f},
        {2, 0, 138, 0.95f, 0.03f},
        {3, 1, 138, 0.95f, 0.03f},              // level 1 is level 0's sum
        {4, 0, static_cast<int>(138 + 13.8f), 0.95f, 0.03f},
        {6, 0, 151, 0.95f, 0.03f},              // the active third skill adds nothing
        {4, 3, static_cast<int>(150 + 15.0f), 0.95f, 0.05f},
    };
    for (const Case& c : cases) {
        const tagBattlePetAttribute b = PetInfoLayer::petAttributes(wearing(c.star, c.plusLevel));
        SCOPED_TRACE("star " + std::to_string(c.star) + " plus " + std::to_string(c.plusLevel));
        EXPECT_EQ(b.maxHealth, 1010);
        EXPECT_EQ(b.defense, 51);
        EXPECT_EQ(b.attack, c.attack);
        EXPECT_NEAR(b.hitRate, c.hit, 1e-6);
        // Base 0.1 plus 0.05 from the sword's extra pair, which shows that the copied bits are
        // read back as a float.
        EXPECT_NEAR(b.critRate, 0.15f, 1e-6);
        EXPECT_NEAR(b.grassResistance, c.resistance, 1e-6);
        EXPECT_NEAR(b.windResistance, c.resistance + 0.2f, 1e-6);
        // None of the rows above sets this value; petAttributes brings it in itself.
        EXPECT_NEAR(b.damageRatio, 1.5f, 1e-6);
    }
}

TEST_F(PetAttributesTest, AddingByIdFollowsTheAttributeTable) {
    struct Case {
        int id;
        float x;
        // A pointer to the member to check, so that one table covers float and integer fields.
        // Each row sets exactly one of the two pointers.
        float tagBattlePetAttribute::*rate;   // null: check the integer below
        int32_t tagBattlePetAttribute::*integer;
        float expected;
    };
    const Case cases[] = {
        {FunctionValueAttack, 2.9f, nullptr, &tagBattlePetAttribute::attack, 12},       // truncated
        {FunctionValueAttack, -2.9f, nullptr, &tagBattlePetAttribute::attack, 7},       // toward zero
        {FunctionValueHealth, 5, nullptr, &tagBattlePetAttribute::health, 15},
        {FunctionValueCure, 0.25f, &tagBattlePetAttribute::cure, nullptr, 0.25f},
        {FunctionValueAllResistance, 0.1f, &tagBattlePetAttribute::fireResistance, nullptr, 0.1f},
        {FunctionValueAllBoost, 0.1f, &tagBattlePetAttribute::grassBoost, nullptr, 0.1f},
        {FunctionValueDamageRatio, 0.5f, &tagBattlePetAttribute::damageRatio, nullptr, 0.5f},
        {19, 100, &tagBattlePetAttribute::damageRatio, nullptr, 0},                     // ignored id
        {99, 100, &tagBattlePetAttribute::boost27, nullptr, 0},
    };
    for (const Case& c : cases) {
        tagBattlePetAttribute b;
        // Starting from 10 shows where the fraction is cut: 10 - 2.9 = 7.1 becomes 7, while
        // cutting -2.9 to -2 first would give 8. The float fields start at 0, so for them the
        // expected value is the amount added.
        b.attack = b.health = 10;
        PetInfoLayer::getAddAttribute(b, c.id, c.x);
        if (c.rate) EXPECT_NEAR(b.*c.rate, c.expected, 1e-6) << c.id;
        else EXPECT_EQ(b.*c.integer, static_cast<int>(c.expected)) << c.id;
    }
    // A five-field id read as a source gives 0.
    tagBattlePetAttribute b;
    // Set to 1 so that a source lookup which picked one of the resistances would show up in cure.
    b.grassResistance = 1;
    // This overload takes a target, a source and a factor, and adds the factor times the source's
    // value to the target.
    PetInfoLayer::getAddAttribute(b, FunctionValueCure, FunctionValueAllResistance, 1);
    EXPECT_EQ(b.cure, 0);
}

TEST_F(PetAttributesTest, AttributeLinesOfAnItemSkipEmptyIdsAndSignTheirValues) {
    // Called for its side effect: it puts the sword at level 2 into vUserItem, which is read
    // below.
    const tagUserPet pet = wearing(1, 2);
    std::map<int, float> map;
    PetInfoLayer::GetArmorAttribute(map, userLocalData.vUserItem[0]);
    // Checked before the lookups, since operator[] on a map adds an entry for a missing id and
    // would hide the fault.
    ASSERT_EQ(map.size(), 3u);   // attack, all resistances, the critical pair; no id 0
    // 30 + 6 * 2 = 42 at strengthen level 2.
    EXPECT_NEAR(map[FunctionValueAttack], 42, 1e-5);
    // Plain attributes lose their fraction, 42.7 to 42, while rates are multiplied by 100 and keep
    // two decimals, 0.05 to 5.00%. The flag picks the sign for all the lines, and each line ends
    // with a line break.
    EXPECT_EQ(PetInfoLayer::getAttributeString({{FunctionValueAttack, 42.7f}, {FunctionValueCritRate, 0.05f}}, true),
              dataDispatcher.GetStringData(13002) + "+ 42\n" + dataDispatcher.GetStringData(13008) + "+ 5.00%\n");
    EXPECT_EQ(PetInfoLayer::getAttributeString({{FunctionValueBoost27, 3}}, false),
              dataDispatcher.GetStringData(13028) + "- 3\n");
    EXPECT_EQ(PetInfoLayer::getAttributeString({}, true), "");
    (void)pet;
}

TEST_F(PetAttributesTest, ExperiencePercentFollowsTheLevelTable) {
    struct Case {
        int level;
        int64_t experience;
        int expected;
    };
    const tagLevelExperienceData* l1 = dataDispatcher.GetLevelExperience(1);
    const tagLevelExperienceData* l5 = dataDispatcher.GetLevelExperience(5);
    ASSERT_TRUE(l1 && l5);
    // Climbs until the next level has no row, which finds the highest level without fixing its
    // number here.
    int top = 1;
    while (dataDispatcher.GetLevelExperience(top + 1)) ++top;
    // A pet's experience counts from the very start, so the level's own total is taken off before
    // the percentage. The multiplication by 100 comes before the division, otherwise whole numbers
    // would give 0 for a level not yet filled.
    const Case cases[] = {
        {1, l1->PetRequiredExperience / 2, static_cast<int>(l1->PetRequiredExperience / 2 * 100 / l1->PetRequiredExperience)},
        {5, l5->PetRequiredExperienceTotal + l5->PetRequiredExperience / 4,
         static_cast<int>(l5->PetRequiredExperience / 4 * 100 / l5->PetRequiredExperience)},
        {top, 0, 100},   // no row for the next level
    };
    for (const Case& c : cases) {
        tagUserPet pet;
        pet.level = c.level;
        pet.experience = c.experience;
        EXPECT_EQ(PetInfoLayer::experiencePercent(pet), c.expected) << c.level;
    }
}

TEST_F(PetAttributesTest, PageOneLocksTheTalentsByStarAndNamesMissingSkills) {
    AttributeContainer* panel = show(AttributeContainer::Create());
    ASSERT_NE(panel, nullptr);
    // A copy, so emptying the second slot changes what the panel is told and not the table.
    // petAttributes still reads the table and counts the second skill.
    tagPetData row = *dataDispatcher.GetPetData(kPetRow);
    row.InnateSkillSecond = 0;   // no skill in the second slot
    const tagUserPet pet = wearing(4, 0);
    const tagBattlePetAttribute b = PetInfoLayer::petAttributes(pet);
    panel->setLayer1Info(row, b, 4, pet);

    // Gives null both for a missing tag and for a row of another type.
    auto rowOf = [&](int tag) { return dynamic_cast<AttributeLabel*>(panel->page1Rows()->getChildByTag(tag)); };
    ASSERT_TRUE(rowOf(AttributeContainer::kCareerRow) && rowOf(AttributeContainer::kTalent3Row));
    EXPECT_EQ(rowOf(AttributeContainer::kCareerRow)->text()->getString(), dataDispatcher.GetStringData(131));
    EXPECT_EQ(rowOf(AttributeContainer::kHealthRow)->text()->getString(), "1010");
    EXPECT_EQ(rowOf(AttributeContainer::kAttackRow)->text()->getString(), std::to_string(b.attack));
    EXPECT_EQ(rowOf(AttributeContainer::kTalent1Row)->text()->getString(), "skill9101");
    // The slot without a skill shows a fixed text from the string table instead of an empty row.
    EXPECT_EQ(rowOf(AttributeContainer::kTalent2Row)->text()->getString(), dataDispatcher.GetStringData(130));
    // Star 4: the first two talents unlocked, the third grey.
    const bool locked[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        // Relies on the three talent tags following one another.
        AttributeLabel* t = rowOf(AttributeContainer::kTalent1Row + i);
        ASSERT_NE(t->star(), nullptr);
        EXPECT_EQ(t->star()->isGray(), locked[i]) << i;
    }
    // The rows stack downwards from the top, in tag order, inside the scroll content.
    float lastTop = 1e9f;
    for (int tag = AttributeContainer::kCareerRow; tag <= AttributeContainer::kTalent3Row; ++tag) {
        engine::Node* n = panel->page1Rows()->getChildByTag(tag);
        ASSERT_NE(n, nullptr) << tag;
        // Strictly lower, so two rows at the same height fail as well.
        EXPECT_LT(n->getPositionY(), lastTop) << tag;
        EXPECT_GE(n->getPositionY(), 0) << tag;
        lastTop = n->getPositionY();
    }
    EXPECT_GE(panel->page1Rows()->getContentSize().height, 790);
    // The element row is an ElementLabel, so rowOf would return null for it.
    auto* element = dynamic_cast<ElementLabel*>(panel->page1Rows()->getChildByTag(AttributeContainer::kElementRow));
    ASSERT_TRUE(element && element->level());
    EXPECT_EQ(element->level()->getString(), "2");
}

TEST_F(PetAttributesTest, PageTwoPrintsRatesAndGrowthsTrimmed) {
    struct Case {
        float value;
        const char* rate;
        const char* growth;
    };
    // 0.125 is exact in binary, so its second decimal is a tie, and the expected 0.12 rules out
    // rounding halves up to 0.13. Trailing zeros go, and so does a decimal point with nothing
    // after it: 0.1 gives 10%, not 10.0%.
    const Case cases[] = {{0.125f, "12.5%", "0.12"}, {0.1f, "10%", "0.1"}, {0, "0%", "0"}, {1.5f, "150%", "1.5"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AttributeContainer::rateText("t", c.value), std::string("t") + c.rate);
        EXPECT_EQ(AttributeContainer::growthText("t", c.value), std::string("t") + c.growth);
    }

    AttributeContainer* panel = show(AttributeContainer::Create());
    const tagUserPet pet = wearing(2, 0);
    const tagBattlePetAttribute b = PetInfoLayer::petAttributes(pet);
    panel->setLayer2Info(*dataDispatcher.GetPetData(kPetRow), b, pet);
    EXPECT_EQ(panel->nameLabel()->getString(), "Tester");
    EXPECT_EQ(panel->page2Label(0)->getString(), dataDispatcher.GetStringData(100) + "1010");
    EXPECT_EQ(panel->page2Label(3)->getString(), dataDispatcher.GetStringData(103) + "2");
    // 0.9 from the pet plus 0.05 from the first passive skill, which star 2 unlocks.
    EXPECT_EQ(panel->page2Label(6)->getString(), dataDispatcher.GetStringData(106) + "95%");
    EXPECT_EQ(panel->page2Label(9)->getString(), dataDispatcher.GetStringData(109) + "150%");
    EXPECT_EQ(panel->page2Label(AttributeContainer::kCaptionLabel)->getString(),
              dataDispatcher.GetStringData(128) + "A pet of round numbers");
    // The element line fills the element format; the skill lines name the skills.
    const std::string element = panel->page2Label(24)->getString();
    EXPECT_NE(element.find(dataDispatcher.GetStringData(5402)), std::string::npos) << element;
    EXPECT_NE(element.find("Breezy"), std::string::npos) << element;
    // No percent sign may be left over, which shows that each conversion of the format found its
    // argument.
    EXPECT_EQ(element.find('%'), std::string::npos) << element;
    EXPECT_NE(panel->page2Label(25)->getString().find("skill9101"), std::string::npos);
    // Even tags on the left, odd on the right, pairs going down.
    EXPECT_EQ(panel->page2Label(0)->getPositionX(), 20);
    EXPECT_EQ(panel->page2Label(1)->getPositionX(), 240);
    // Tags 0 and 2 are neighbours in the left column, so this is the distance between two lines.
    EXPECT_FLOAT_EQ(panel->page2Label(0)->getPositionY() - panel->page2Label(2)->getPositionY(), 32);
}

TEST_F(PetAttributesTest, ThePageButtonSwitchesPagesThroughTheDispatcher) {
    AttributeContainer* panel = show(AttributeContainer::Create());
    ASSERT_TRUE(panel && panel->pageButton());
    // Moved away from the origin so that the tap has to hit the button at its place on the screen
    // and not at its place inside the panel.
    panel->setPosition(100, 50);
    harness_.stepFrames(1);
    EXPECT_FALSE(panel->isPage2Shown());
    // Indexed by the tap: the first leads to page two and its "back" picture, the second returns
    // to page one.
    const std::string pictures[] = {res::ui2_PetInfo_infoBack_png.str(), res::ui2_PetInfo_info_png.str()};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(engine::test::tap(panel->pageButton()));
        harness_.stepFrames(2);
        EXPECT_EQ(panel->isPage2Shown(), i == 0);
        EXPECT_EQ(panel->page2()->isVisible(), i == 0);
        EXPECT_EQ(panel->page1()->isVisible(), i == 1);
        EXPECT_EQ(panel->buttonPicture(), pictures[i]);
    }
}

}  // namespace

namespace {

// Formats come from the string table: a row whose conversions do not match its arguments is
// shown as written where they do not match, never read past its arguments.
TEST_F(PetAttributesTest, FormatRowsThatDoNotMatchTheirArgumentsAreFilledSafely) {
    struct Case {
        const char* format;
        const char* expected;   // with the element "Breezy" (wind, level 2)
    };
    // The arguments are the element's name, its level as a number and its caption. In "%d %s" the
    // name meets %d and the level meets %s, so both stay as written. In the third row the second
    // %s uses up the level, the third takes the caption, the fourth finds nothing left, and %n is
    // printed and never carried out.
    const Case cases[] = {
        {"%s|%d|%s", "X|2|Breezy"},
        {"%d %s", "%d %s"},                  // each mismatched conversion stays and uses its argument
        {"%s %s %s %s %n", "X %s Breezy %s %n"},
        {"no conversions", "no conversions"},
    };
    AttributeContainer* panel = show(AttributeContainer::Create());
    const tagUserPet pet = wearing(2, 0);
    // Replaces the name of the wind element, so the expected texts do not depend on the sample
    // strings.
    dataDispatcher.stringTable[5402] = "X";
    for (const Case& c : cases) {
        // The format is read when the page is filled, so it must change before setLayer2Info. The
        // same panel serves every row, which also shows that filling it again replaces the old
        // text.
        dataDispatcher.stringTable[124] = c.format;
        panel->setLayer2Info(*dataDispatcher.GetPetData(kPetRow), PetInfoLayer::petAttributes(pet), pet);
        EXPECT_EQ(panel->page2Label(24)->getString(), c.expected) << c.format;
    }
}

}  // namespace
