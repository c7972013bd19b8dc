/*
 * Compares whole strings returned by FormatText with literal expectations. The first test runs a
 * table of short formats through one loop; the second checks results too long for a small buffer.
 * Throughout the table, a conversion that cannot take its argument stays in the output exactly as
 * it was written.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "util/FormatText.h"

TEST(FormatText, FillsOnlyMatchingArguments) {
    // Each got is computed while the array is being built, so all the calls have run before the
    // first comparison. The why text appears only when a row fails.
    struct Case { std::string got, want; const char* why; };
    const Case cases[] = {
        {FormatText("%d级开放", 15), "15级开放", "integer into %d"},
        {FormatText("Lv.%d/%d", 3, 10), "Lv.3/10", ""},
        {FormatText("%s  %u", "名字", 42u), "名字  42", "text and unsigned"},
        {FormatText("%.2f%%", 0.125 * 100), "12.50%", "rate with a percent sign"},
        {FormatText("%f", 2), "2.000000", "an integer fills a floating conversion"},
        {FormatText("%d", 2.5), "%d", "a number with a fraction does not fill %d"},
        {FormatText("%s", 7), "%s", "a number never fills %s"},
        {FormatText("%d", "text"), "%d", "text never fills %d"},
        {FormatText("%d and %d", 1), "1 and %d", "a missing argument leaves the conversion"},
        {FormatText("%d", 1, 2, 3), "1", "extra arguments are ignored"},
        {FormatText("plain"), "plain", ""},
        {FormatText("%d%%"), "%d%", "no arguments: %% still becomes %"},
        {FormatText("100%"), "100%", "a lone percent at the end"},
        {FormatText("%n%p%*d", 1, 2, 3), "%n%p%*d", "never filled"},
        {FormatText("%q"), "%q", "unknown conversion"},
        {FormatText("%s then %d", 5, 6), "%s then 6", "a mismatch still uses up its argument"},
        {FormatText("%05d|%-4d|%+d", 42, 7, 3), "00042|7   |+3", "flags and widths"},
        {FormatText("%lld %ld %hd", int64_t{5000000000}, 6L, 7), "5000000000 6 7", "length modifiers"},
        {FormatText("%u", -1), "4294967295", "unsigned reading at the argument's own width"},
        {FormatText("%x", uint8_t{255}), "ff", ""},
        {FormatText("%d", uint32_t{4000000000u}), "4000000000", "the value, not a reinterpretation"},
        {FormatText("%c", 'A'), "A", ""},
        {FormatText("%.3s", std::string("abcdef")), "abc", "precision cuts text"},
        {FormatText("%s", static_cast<const char*>(nullptr)), "", "a null text is empty"},
        {FormatText("%999999999d", 1), "%999999999d", "a huge width is not filled"},
        {FormatText("%300d", 1), "%300d", ""},
        {FormatText("%10.4f", 3.14159265), "    3.1416", ""},
        {FormatText("%e", 1500.0f), "1.500000e+03", ""},
        {FormatText("%", 1), "%", "a percent at the very end"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.why;
}

TEST(FormatText, LongResultsAreWhole) {
    // The expected length is 2002: 2000 letters and two brackets.
    std::string big(2000, 'x');
    EXPECT_EQ(FormatText("[%s]", big), "[" + big + "]");
    // A width of 256 is still filled, with padding in front of the 1, while the table above leaves
    // %300d alone.
    EXPECT_EQ(FormatText("%256d", 1).size(), 256u);
}
