// Where a VIP experience stands in its level, from the VIP columns of level_experience.csv.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "data/DataDispatcher.h"

namespace {

// Rows in level order: {VipRequiredExperience, VipRequiredExperienceTotal}.
using Rows = std::vector<std::pair<int64_t, int64_t>>;

// Ids are given by position from 0, so the order of the rows is the order of the levels. Clearing
// first keeps rows of an earlier table out.
void fill(DataDispatcher& dd, const Rows& rows) {
    dd.levelExperienceTable.clear();
    int id = 0;
    for (const auto& [required, total] : rows) {
        tagLevelExperienceData row;
        row.ID = id;
        row.VipRequiredExperience = required;
        row.VipRequiredExperienceTotal = total;
        dd.levelExperienceTable[id++] = row;
    }
}

TEST(VipProgress, AtAndBetweenTheRows) {
    // Levels 0..2 span 100, 500 and 1000 (shown as tenths); level 3 is the last (no span), the
    // empty row after it ends the table.
    DataDispatcher dd;
    // Each total is the sum of the spans before it: 100, then 100 + 500, then 600 + 1000. The row
    // at 5000 lies behind the empty one and must never be reached, not even by 999999.
    fill(dd, {{100, 0}, {500, 100}, {1000, 600}, {0, 1600}, {0, 0}, {700, 5000}});
    struct Case { unsigned exp; unsigned have, need, level; float percent; const char* why; };
    // For 350 the level starts at 100, so 250 of 500 are done: 25 of 50 in tenths and 50 percent.
    // For 599 the tenths drop to 49 while the bar keeps 499 / 500, which is 99.8.
    const Case cases[] = {
        {0, 0, 10, 0, 0, "the start of level 0"},
        {50, 5, 10, 0, 50, "half of level 0"},
        {9, 0, 10, 0, 9, "the bar counts what the tenths drop"},
        {100, 0, 50, 1, 0, "exactly at level 1"},
        {350, 25, 50, 1, 50, "between level 1 and 2"},
        {599, 49, 50, 1, 99.8f, "just short of level 2"},
        {1600, 0, 0, 3, 100, "at the last level: no span, a full bar"},
        {999999, 99839, 0, 3, 100, "far past the last level: never a division by zero"},
    };
    for (const auto& c : cases) {
        const tagVipProgress p = dd.GetVipProgressByExp(c.exp);
        EXPECT_EQ(p.have, c.have) << c.why;
        EXPECT_EQ(p.need, c.need) << c.why;
        EXPECT_EQ(p.level, c.level) << c.why;
        EXPECT_NEAR(p.percent, c.percent, 0.05f) << c.why;
    }
}

TEST(VipProgress, EmptyOrOddTablesStillSetEveryFigure) {
    struct Case { Rows rows; unsigned have; float percent; const char* why; };
    // With the span of -100 the experience of 50 still counts from a total of 0, which gives 5
    // tenths and a full bar without a division by the span.
    const Case cases[] = {
        {{}, 0, 0, "no table: an empty bar"},
        {{{0, 0}, {100, 0}}, 0, 0, "an empty first row ends the table at once"},
        {{{100, 500}}, 0, 0, "a first row the experience has not reached"},
        {{{-100, 0}, {0, 0}}, 5, 100, "a negative span reads as none: the last level"},
    };
    for (const auto& c : cases) {
        DataDispatcher dd;
        fill(dd, c.rows);
        const tagVipProgress p = dd.GetVipProgressByExp(50);
        EXPECT_EQ(p.have, c.have) << c.why;
        EXPECT_EQ(p.need, 0u) << c.why;
        EXPECT_EQ(p.level, 0u) << c.why;
        // Compared exactly, unlike above: 0 and 100 are set outright here and carry no rounding.
        EXPECT_EQ(p.percent, c.percent) << c.why;
    }
}

}  // namespace
