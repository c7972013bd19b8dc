/*
 * Checks the experience arithmetic: levels and progress bars for items, pets, elements and the
 * player, and the previews of what fusing or strengthening yields. Each test first replaces
 * levelExperienceTable, then calls a getter that writes its answer into an out structure. The
 * cases concentrate on the edges: exact thresholds, caps, missing rows, and sums or floats beyond
 * the integer range.
 */
#include <cmath>

#include "user_fixture.h"

using namespace usertest;

namespace {
// In each pair, the first number is the experience a level spans and the second the total at which
// the level begins. The item rows show how they chain: level 3 begins at 300 and spans 300, so
// level 4 begins at 600.
struct Row { int id; int64_t itemReq, itemTotal, petReq, petTotal, elemReq, elemTotal; int playerReq; int64_t playerTotal; };

void levels(std::initializer_list<Row> rows) {
    // The old rows go first, so the table holds exactly the given list; an empty list leaves an
    // empty table.
    dataDispatcher.levelExperienceTable.clear();
    for (const auto& r : rows) {
        tagLevelExperienceData d;
        d.ID = r.id;
        d.ItemRequiredExperience = static_cast<int>(r.itemReq);
        d.ItemRequiredExperienceTotal = r.itemTotal;
        d.PetRequiredExperience = r.petReq;
        d.PetRequiredExperienceTotal = r.petTotal;
        d.ElementRequiredExperience = r.elemReq;
        d.ElementRequiredExperienceTotal = r.elemTotal;
        d.PlayerRequiredExperience = r.playerReq;
        d.PlayerRequiredExperienceTotal = r.playerTotal;
        dataDispatcher.levelExperienceTable[r.id] = d;
    }
}

// Item levels: level L is reached at the total of row L; row 6 ends the item levels.
void itemLevels() {
    // Rows 0 and 1 both begin at 0, and row 0 still has a span of 100, which is what the bar shows
    // at level 0. Row 6 spans 0 because nothing follows it.
    levels({{0, 100, 0, 0, 0, 0, 0, 0, 0},
            {1, 100, 0, 0, 0, 0, 0, 0, 0},
            {2, 200, 100, 0, 0, 0, 0, 0, 0},
            {3, 300, 300, 0, 0, 0, 0, 0, 0},
            {4, 400, 600, 0, 0, 0, 0, 0, 0},
            {5, 500, 1000, 0, 0, 0, 0, 0, 0},
            {6, 0, 1500, 0, 0, 0, 0, 0, 0}});
}
}  // namespace

TEST_F(UserStateTest, ItemLevelFromExperience) {
    itemLevels();
    tagItemData& row = addItem(700, 1);
    row.AttributeType1 = 2;
    row.AttributeValue1 = 10.0f;
    row.AttributeGrowUp1 = 2.5f;
    row.AttributeType2 = 7;
    row.AttributeValue2 = 0.5f;
    row.AttributeGrowUp2 = 0.25f;
    tagUserItem item{1, 700};
    // The record's own experience, separate from the amount passed to getItemLevel. It enters
    // needExp: with limit 5 the total is 1000, so 1000 - 250 = 750 is still needed.
    item.experience = 250;
    user.vUserItem.push_back(item);

    struct Case { const char* what; int64_t exp; int maxLevel; int level; int64_t levelExp, span, need; };
    // levelExp is the amount passed in minus the start of the level: 299 - 100 = 199 at level 2.
    // It is not cut to the span when the maximum level caps the result: 700 at limit 2 gives 600
    // of 200. An amount of zero or less ignores the item's own 250 and needs the full 1000. Past
    // the last row the level is the limit and the other numbers are 0.
    const Case cases[] = {
        {"no experience: the whole limit is needed", 0, 5, 0, 0, 100, 1000},
        {"negative experience", -5, 5, 0, 0, 100, 1000},
        {"exactly a row's total gives its level", 300, 5, 3, 0, 300, 750},
        {"one below gives the level before", 299, 5, 2, 199, 200, 750},
        {"exactly level 2's total", 100, 5, 2, 0, 200, 750},
        {"one below level 2: 1 or less becomes 0", 99, 5, 0, 99, 100, 750},
        {"capped at the maximum level", 700, 2, 2, 600, 200, 0},  // limit total 100 - own 250 < 0
        {"past the last item level", 5000, 4, 4, 0, 0, 0},
    };
    for (const auto& c : cases) {
        tagItemAttributeValue out;
        user.getItemLevel(c.exp, 1, out, c.maxLevel);
        EXPECT_EQ(out.level, c.level) << c.what;
        EXPECT_EQ(out.levelExp, c.levelExp) << c.what;
        EXPECT_EQ(out.levelSpan, c.span) << c.what;
        EXPECT_EQ(out.needExp, c.need) << c.what;
    }

    tagItemAttributeValue out;
    user.getItemLevel(600, 1, out, 5);  // level 4: n = 3
    EXPECT_EQ(out.attributeType1, 2);
    EXPECT_EQ(out.value1, 17);      // 3 * 2.5 + 10 = 17.5, truncated
    EXPECT_EQ(out.growValue1, 7);   // 7.5 truncated
    EXPECT_EQ(out.attributeType2, 7);
    // Tells the order of rounding: 0.75 and 0.5 would each truncate to 0, so a result of 1 shows
    // that the floats are added first and the sum of 1.25 is truncated afterwards.
    EXPECT_EQ(out.value2, 1);       // 0.75 + 0.5
}

// Converting a float that does not fit into an integer is undefined in C++, so the values have to
// be clamped before the cast. Infinity goes to the nearest end of the range, and NaN, which has no
// nearest end, becomes 0.
TEST_F(UserStateTest, ItemAttributesFromOutOfRangeTableNumbersClamp) {
    itemLevels();
    struct Case { float value, grow; int32_t shown, grown; };
    const Case cases[] = {
        {10.0f, 1e30f, INT32_MAX, INT32_MAX},
        {-3e9f, 0.0f, INT32_MIN, 0},
        {-INFINITY, 1.0f, INT32_MIN, 3},
        {NAN, NAN, 0, 0},
    };
    tagItemData& row = addItem(700, 1);
    tagUserItem item{1, 700};
    user.vUserItem.push_back(item);
    for (const auto& c : cases) {
        // row refers to the entry in the item table, so these writes change what the next
        // getItemLevel call reads.
        row.AttributeValue1 = c.value;
        row.AttributeGrowUp1 = c.grow;
        tagItemAttributeValue out;
        user.getItemLevel(600, 1, out, 5);  // level 4: n = 3
        EXPECT_EQ(out.value1, c.shown) << c.value << " + 3 * " << c.grow;
        EXPECT_EQ(out.growValue1, c.grown) << c.grow;
    }
}

TEST_F(UserStateTest, ItemLevelSurvivesGapsAndEmptyTables) {
    tagItemAttributeValue out;
    user.getItemLevel(50, 1, out, 5);
    EXPECT_EQ(out.level, 0);
    EXPECT_EQ(out.levelSpan, 0);

    levels({{2, 200, 100, 0, 0, 0, 0, 0, 0}, {3, 300, 300, 0, 0, 0, 0, 0, 0}});  // no row 0 or 1
    // 50 lies below the first present total of 100, so the level falls to 0, and without a row 0
    // there is no span to report. Uid 999 matches no record, which leaves needExp at 0 although
    // row 3 has a total.
    user.getItemLevel(50, 999, out, 3);
    EXPECT_EQ(out.level, 0);
    EXPECT_EQ(out.levelExp, 0);
    EXPECT_EQ(out.levelSpan, 0);
    EXPECT_EQ(out.needExp, 0) << "no such item";
}

TEST_F(UserStateTest, PetAndElementLevels) {
    dataDispatcher.levelExperienceTable.clear();
    // Eleven rows, because the two scales end differently: pets reach level 11, while elements
    // stop at 10 even though row 11 exists.
    for (int id = 1; id <= 11; ++id) {  // pet levels 100 apart, element levels 10 apart
        tagLevelExperienceData d;
        d.ID = id;
        d.PetRequiredExperience = 100;
        d.PetRequiredExperienceTotal = 100 * (id - 1);
        d.ElementRequiredExperience = 10;
        d.ElementRequiredExperienceTotal = 10 * (id - 1);
        dataDispatcher.levelExperienceTable[id] = d;
    }
    struct Case { int64_t pet, elem; int petLevel; int64_t petExp, petSpan; int elemLevel; int64_t elemExp; };
    // Unlike items, pets and elements start at level 1. Pet experience 5000 is 4000 past the start
    // of level 11 and is cut to the span of 100. Element experience 100 would begin level 11, but
    // shows as a full level 10, with 10 of 10.
    const Case cases[] = {
        {0, 0, 1, 0, 100, 1, 0},
        {150, 15, 2, 50, 100, 2, 5},
        {1000, 85, 11, 0, 100, 9, 5},
        {5000, 100, 11, 100, 100, 10, 10},  // pet capped at the last span; element stops at 10
        {1099, 500, 11, 99, 100, 10, 10},
    };
    for (const auto& c : cases) {
        tagLevelExpInfo out;
        user.getCurrentLevelExp(c.pet, c.elem, out);
        EXPECT_EQ(out.petLevel, c.petLevel) << c.pet;
        EXPECT_EQ(out.petExp, c.petExp) << c.pet;
        EXPECT_EQ(out.petSpan, c.petSpan) << c.pet;
        EXPECT_EQ(out.elementLevel, c.elemLevel) << c.elem;
        EXPECT_EQ(out.elementExp, c.elemExp) << c.elem;
        EXPECT_EQ(out.elementSpan, 10) << c.elem;
    }
    dataDispatcher.levelExperienceTable.clear();
    tagLevelExpInfo empty;
    user.getCurrentLevelExp(50, 50, empty);
    EXPECT_EQ(empty.petLevel, 0);
    EXPECT_EQ(empty.elementSpan, 0);
}

TEST_F(UserStateTest, PlayerLevelBar) {
    levels({{5, 0, 0, 0, 0, 0, 0, 500, 2000}, {150, 0, 0, 0, 0, 0, 0, 1000, 900000}});
    tagUserLevelInfo out;
    out.value1 = 7;
    // The level is taken from the caller and not worked out from the experience: row 5 begins at
    // 2000, so 2300 fills 300 of 500.
    user.getUserLevelExp(2300, 5, out);
    EXPECT_EQ(out.levelExp, 300);
    EXPECT_EQ(out.levelSpan, 500);
    EXPECT_EQ(out.value1, 7) << "left as the caller set it";

    // 905000 - 900000 = 5000 is cut to row 150's span of 1000. The next call gives 5 - 900000,
    // which is raised to 0.
    user.getUserLevelExp(905000, 151, out);  // no row: row 150, clamped to the span
    EXPECT_EQ(out.levelExp, 1000);
    user.getUserLevelExp(5, 151, out);
    EXPECT_EQ(out.levelExp, 0);

    levels({});
    user.getUserLevelExp(5, 3, out);
    EXPECT_EQ(out.levelExp, 0);
    EXPECT_EQ(out.levelSpan, 0);

    struct Case { int64_t exp, span; int percent; };
    // A span of 0 has to be caught before the division. The last pair exceeds 32 bits, so the
    // percentage must be computed in 64 bits: 2^40 of 2^41 is 50.
    const Case bars[] = {{0, 0, 0}, {5, 0, 0}, {50, 200, 25}, {-3, 10, 0}, {30, 10, 100}, {int64_t(1) << 40, int64_t(1) << 41, 50}};
    for (const auto& b : bars) EXPECT_EQ(UserLocalData::levelBarPercent(b.exp, b.span), b.percent) << b.exp << "/" << b.span;
}

TEST_F(UserStateTest, FusionAndStrengtheningPreviews) {
    tagPetData fire;
    fire.ID = 1;
    fire.ElementID = 500;
    fire.BeFuseExperience = 100;
    fire.BeFuseElementExperience = 11;
    fire.GrowUpType = 3;
    dataDispatcher.petTable[1] = fire;
    dataDispatcher.fuseGoldTable[3] = 250;

    tagUserPet a{1, 1}, b{2, 99};
    a.experience = 51;
    a.elementExperience = 0;
    b.experience = 7;
    b.elementExperience = 3;
    tagFuseExpInfo fuse;
    // Pet 1 gives its row's 100 plus its own 51, and 11 for the element. Pet 99 has no row and
    // gives just its own 7 and 3, with no gold. The 250 comes from fuseGoldTable under GrowUpType
    // 3. ElementID 500 counts as a match for element 5.
    user.getFuseExp({&a, &b}, fuse, 5);
    EXPECT_EQ(fuse.experience, 151 + 7);
    EXPECT_EQ(fuse.elementExperience, 11 + 3);
    EXPECT_EQ(fuse.gold, 250);
    // Halving uses integer division after the sum: 151 / 2 = 75 and 11 / 2 = 5.
    user.getFuseExp({&a}, fuse, 4);  // another element: halved
    EXPECT_EQ(fuse.experience, 75);
    EXPECT_EQ(fuse.elementExperience, 5);

    addItem(10, 2, 0, 0, 2).BeSwallowedExperience = 40;
    dataDispatcher.strengthenGoldTable[2] = 30;
    tagUserItem x{1, 10}, y{2, 404};
    x.experience = 5;
    y.experience = 9;
    tagItemExpInfo items;
    std::vector<int64_t> per;
    // The same record passed twice counts twice, 40 + 5 = 45 each time. Item 404 has no row, so it
    // adds its own 9 and no gold; the gold is 30 for quality 2, twice.
    user.getItemExp({&x, &x, &y}, items, per);
    EXPECT_EQ(per, (std::vector<int64_t>{45, 45, 9}));
    EXPECT_EQ(items.experience, 99);
    EXPECT_EQ(items.gold, 60);

    // Pet experience is a wire int64: sums at the end of the range stay there.
    a.experience = INT64_MAX - 10;
    // Adding the row's 100 already passes the maximum for the first pet, so each addition has to
    // saturate, not just the final total. Signed overflow would be undefined.
    user.getFuseExp({&a, &a}, fuse, 5);
    EXPECT_EQ(fuse.experience, INT64_MAX);
    b.experience = INT64_MIN + 1;
    user.getFuseExp({&b, &b}, fuse, 5);
    EXPECT_EQ(fuse.experience, INT64_MIN);
}
