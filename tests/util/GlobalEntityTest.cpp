/*
 * Pins down the results of date, path, string, sprite-sheet and display helpers, many of them by
 * running a table of inputs and expected outputs through one helper. The date checks depend on the
 * time zone of the process, so a fixture sets one for each test and puts the old one back. Frame
 * counting reads real files, which another fixture writes into a temporary folder and removes. The
 * frame interval and frame size belong to the shared director, and the tests that change them
 * restore them at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "util/GlobalEntity.h"

namespace {

// Central European time with its clock changes, written out so no zone database is needed.
class BerlinTime : public ::testing::Test {
protected:
    // Copies the old value into a string, because the pointer from getenv may not survive the
    // setenv below. The zone rule reads: one hour ahead of UTC (the POSIX sign is reversed),
    // summer time from the last Sunday of March at 02:00 to the last Sunday of October at 03:00.
    // tzset makes the C library take it up.
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadTz_ = old != nullptr;
        if (old) oldTz_ = old;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was not set from one set to an empty string, so TearDown can restore either
    // state.
    bool hadTz_ = false;
    std::string oldTz_;
};

// Local times of the test zone, as seconds since the epoch.
constexpr int64_t kMar31_0010 = 1711840200;  // 2024-03-31 00:10 CET (a 23-hour day)
// 39600 s, or 11 hours, after kMar31_0000, because the hour from 02:00 to 03:00 is skipped that
// day.
constexpr int64_t kMar31_1200 = 1711879200;  // 2024-03-31 12:00 CEST
constexpr int64_t kMar31_2350 = 1711921800;  // 2024-03-31 23:50 CEST
constexpr int64_t kApr01_0010 = 1711923000;  // 2024-04-01 00:10 CEST
constexpr int64_t kMar31_0000 = 1711839600;  // 2024-03-31 00:00 CET
constexpr int64_t kOct27_0030 = 1729981800;  // 2024-10-27 00:30 CEST (a 25-hour day)
// 88200 s, or 24.5 hours, after kOct27_0000, because one hour of that day runs twice.
constexpr int64_t kOct27_2330 = 1730068200;  // 2024-10-27 23:30 CET
constexpr int64_t kOct28_0030 = 1730071800;  // 2024-10-28 00:30 CET
constexpr int64_t kOct27_0000 = 1729980000;  // 2024-10-27 00:00 CEST
constexpr int64_t kJun01_0930 = 1717227000;  // 2024-06-01 09:30 CEST
// The largest signed 32-bit value is 2147483647, so this one needs the 64-bit type.
constexpr int64_t kJun01_2038 = 2158999200;  // 2038-06-01 12:00 CEST, past 32-bit seconds

// The result is the difference in local calendar dates plus one, so the same day gives 1 and the
// day before gives 0. Elapsed seconds would not do: 23:50 to 00:10 is only 1200 s and still gives
// 2, and the 82800 s across the spring change are less than 86400 but also give 2.
TEST_F(BerlinTime, DiffDayCountsCalendarDays) {
    struct Case { int64_t later, earlier; int days; const char* what; };
    const Case cases[] = {
        {kMar31_2350, kMar31_0010, 1, "both ends of a 23-hour day"},
        {kApr01_0010, kMar31_0010, 2, "23 hours apart across the spring change"},
        {kApr01_0010, kMar31_2350, 2, "23:50 and 00:10 of the next day"},
        {kOct27_2330, kOct27_0030, 1, "both ends of a 25-hour day"},
        {kOct28_0030, kOct27_0030, 2, "25 hours apart across the autumn change"},
        {kJun01_0930 + 86400, kJun01_0930, 2, "24 hours later"},
        {kJun01_0930, kJun01_0930, 1, "the same moment"},
        {kMar31_0010, kApr01_0010, 0, "earlier first: the day before"},
        {kMar31_0010, kApr01_0010 + 86400, -1, "earlier first: two days before"},
        {kJun01_2038 + 3 * 86400, kJun01_2038, 4, "beyond 2038"},
    };
    for (const auto& c : cases) EXPECT_EQ(GlobalEntity::GetDiffDay(c.later, c.earlier), c.days) << c.what;
}

// Subtracting the clock time from the stamp would miss here: noon on 31 March less 12 hours is
// 1711836000, an hour before the real midnight at 1711839600. In October the same sum would land
// an hour late.
TEST_F(BerlinTime, WeeHoursIsLocalMidnightEvenAcrossAClockChange) {
    EXPECT_EQ(GlobalEntity::GetWeeHours(kMar31_1200), kMar31_0000);  // noon is CEST, midnight was CET
    EXPECT_EQ(GlobalEntity::GetWeeHours(kMar31_2350), kMar31_0000);
    EXPECT_EQ(GlobalEntity::GetWeeHours(kOct27_2330), kOct27_0000);  // midnight was CEST, 23:30 is CET
    EXPECT_EQ(GlobalEntity::GetWeeHours(kMar31_0000), kMar31_0000);
}

// Minutes are dropped, not rounded: 09:30 gives 09 and 23:50 gives 23.
TEST_F(BerlinTime, DateTextShowsTwoDigitHours) {
    EXPECT_EQ(GlobalEntity::getDataBufFrStamp(kJun01_0930), "2024年06月01日09时");
    EXPECT_EQ(GlobalEntity::getDataBufFrStamp(kMar31_2350), "2024年03月31日23时");
    EXPECT_EQ(GlobalEntity::getDataBufFrStamp(kJun01_2038), "2038年06月01日12时");
}

// The caller supplies the slash; a null first part counts as empty.
TEST(MergePath, JoinsWithNothingBetween) {
    EXPECT_EQ(GlobalEntity::MergePath("ui2/", "general/GBg.png"), "ui2/general/GBg.png");
    EXPECT_EQ(GlobalEntity::MergePath("ui", "x.png"), "uix.png");
    EXPECT_EQ(GlobalEntity::MergePath("", "x.png"), "x.png");
    EXPECT_EQ(GlobalEntity::MergePath(nullptr, "x.png"), "x.png");
}

// Each character of delims separates on its own, so " ;" splits at a space and at a semicolon. The
// return value is the size of the whole vector, not the number of tokens added: one kept entry
// plus x and y gives 3.
TEST(SplitString, KeepsOnlyNonEmptyTokensAndAppends) {
    struct Case { const char* text; const char* delims; std::vector<std::string> tokens; };
    const Case cases[] = {
        {",,a,,b,", ",", {"a", "b"}},
        {"a b;c", " ;", {"a", "b", "c"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"abc", ",", {"abc"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out;
        EXPECT_EQ(GlobalEntity::splitString(c.text, c.delims, out), static_cast<int>(c.tokens.size())) << c.text;
        EXPECT_EQ(out, c.tokens) << c.text;
    }
    std::vector<std::string> out{"kept"};
    EXPECT_EQ(GlobalEntity::splitString("x,y", ",", out), 3);  // not cleared first
    EXPECT_EQ(out.front(), "kept");
}

// Unlike splitString, the delimiter is matched as a whole string and empty pieces stay, so n
// delimiters give n + 1 pieces: the two in "a::b::" give three, the last one empty.
TEST(Split, KeepsEveryPieceBetweenDelimiters) {
    struct Case { const char* text; const char* delim; std::vector<std::string> pieces; };
    const Case cases[] = {
        {"a,b", ",", {"a", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {",a", ",", {"", "a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"", ",", {""}},
        {"a::b::", "::", {"a", "b", ""}},
        {"abc", "", {"abc"}},  // never called so; must not loop
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text, c.delim), c.pieces) << c.text;
}

// The point goes too once no decimals follow it, as in "3.00" and "120.". A number without a point
// keeps its zeros, and so does "10.05", whose zero is not at the end.
TEST(RemoveLastZero, CutsZerosAfterThePointOnly) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"2.50", "2.5"}, {"3.00", "3"}, {"100", "100"}, {"0.0", "0"}, {"10.05", "10.05"}, {"120.", "120"},
    };
    for (const auto& c : cases) {
        // removeLastZero edits the text in place, so each literal is first copied into a writable
        // buffer.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        removeLastZero(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

// In these literals "\\n" is two characters, a backslash and an n. A doubled backslash is no
// escape: the first one stays and the second joins the n to form the newline.
TEST(LineString, TurnsBackslashNIntoNewline) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"plain", "plain"}, {"\\n", "\n"}, {"a\\nb\\n", "a\nb\n"}, {"a\\\\nb", "a\\\nb"}, {"end\\", "end\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(getLineString(c.in), c.out) << c.in;
}

TEST(Trim, RemovesSpacesOnly) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {{"   ", ""}, {"  a b  ", "a b"}, {"\ta\t", "\ta\t"}, {"", ""}, {"x", "x"}};
    for (const auto& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(trim(s), c.out) << '"' << c.in << '"';
    }
}

// "宠物ab" has 3 + 3 + 1 + 1 = 8 bytes but counts 4.
TEST(Utf8Length, CountsCharactersNotBytes) {
    EXPECT_EQ(getUtf8Length(""), 0);
    EXPECT_EQ(getUtf8Length("abc"), 3);
    EXPECT_EQ(getUtf8Length("宠物ab"), 4);
    EXPECT_EQ(getUtf8Length("\xF0\x9F\x98\x80"), 1);
    EXPECT_EQ(getUtf8Length("\xE5\xAE"), 2);  // cut sequence: each byte counts once
}

class FramesCount : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("frames_count_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Writes a minimal sheet and returns its full path. The stream closes on return, so the file
    // is complete before a test counts its frames.
    std::string write(const std::string& name, const std::vector<std::string>& frames, const std::string& texture) {
        std::ofstream out(dir / name);
        out << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
        for (const auto& f : frames)
            out << "<key>" << f << "</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";
        out << "</dict><key>metadata</key><dict><key>realTextureFileName</key><string>" << texture
            << "</string><key>textureFileName</key><string>" << texture << "</string></dict></dict></plist>\n";
        return (dir / name).string();
    }
};

// A frame counts when its name is the given one, then a number, then .png and nothing more. That
// leaves attackBig0.png and attack1.png.bak out of the count for "attack".
TEST_F(FramesCount, CountsNumberedFramesOfTheList) {
    const std::string sheet = write("attack.plist",
                                    {"attack0.png", "attack1.png", "attack2.png", "attackBig0.png", "attack1.png.bak"},
                                    "attack.pvr.ccz");
    EXPECT_EQ(GlobalEntity::GetFramesCount(sheet.c_str(), "attack"), 3);
    EXPECT_EQ(GlobalEntity::GetFramesCount(sheet.c_str(), "attackBig"), 1);
    EXPECT_EQ(GlobalEntity::GetFramesCount(sheet.c_str(), sheet.c_str()), 3);  // named by the sheet itself
    EXPECT_EQ(GlobalEntity::GetFramesCount(sheet.c_str(), "none"), 0);
}

// The final 1 belongs to the name, so the numbers are 0, 1 and 2, not 10 to 12.
TEST_F(FramesCount, AFrameNameThatPrefixesAnotherIsNotCountedTwice) {
    const std::string sheet =
        write("tx1.plist", {"texietexiao10.png", "texietexiao11.png", "texietexiao12.png"}, "texietexiao1.pvr.ccz");
    EXPECT_EQ(GlobalEntity::GetFramesCount(sheet.c_str(), "texietexiao1"), 3);
}

// A negative result keeps a missing file apart from a sheet with no matching frame, which gives 0.
TEST_F(FramesCount, MissingFileIsMinusTwo) {
    EXPECT_EQ(GlobalEntity::GetFramesCount((dir / "nothing.plist").string().c_str(), "x"), -2);
}

// The scale is the interval measured in sixtieths of a second: 1/30 s gives 2.
TEST(SpeedScale, FollowsTheFrameInterval) {
    auto& director = engine::Director::instance();
    const double old = director.getAnimationInterval();
    director.setAnimationInterval(1.0 / 60);
    EXPECT_FLOAT_EQ(GlobalEntity::GetSpeedScale(), 1.0f);
    director.setAnimationInterval(1.0 / 30);
    EXPECT_FLOAT_EQ(GlobalEntity::GetSpeedScale(), 2.0f);
    director.setAnimationInterval(old);
}

// The design width is 960 * w / h: 1280 x 720 gives 1706.67, and the upright 720 x 1280 gives 540.
TEST(DisplayLeftRight, DesignHeightIs960AndWidthFollowsTheFrame) {
    struct Case { float w, h, designW; };
    const Case cases[] = {{1280, 720, 1706.6666f}, {960, 640, 1440}, {1024, 768, 1280}, {800, 800, 960}, {720, 1280, 540}};
    auto& view = engine::Director::instance().view();
    const engine::Size oldFrame = view.getFrameSize();
    for (const auto& c : cases) {
        view.setFrameSize(c.w, c.h);
        GlobalEntity::SetDisplayLeftRight();
        EXPECT_NEAR(view.getDesignResolutionSize().width, c.designW, 0.01f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 960.0f);
    }
    view.setFrameSize(oldFrame.width, oldFrame.height);
}

}  // namespace
