#pragma once
// Shared static helpers: resource-path joining, the design size, local-time day
// arithmetic, a date text and text splitting; plus the free text helpers.
#include <cstdint>
#include <string>
#include <vector>

class GlobalEntity {
public:
    GlobalEntity() = delete;

    // dir followed directly by file; nothing inserted or removed. Null reads as "".
    static std::string MergePath(const char* dir, const char* file);
    static std::string MergePath(const std::string& dir, const std::string& file) { return dir + file; }

    // Design height 960, width 960 x the frame's aspect ratio, no-border policy.
    static void SetDisplayLeftRight();

    // Times are seconds since the epoch, 64-bit; days are local calendar days.
    static std::int64_t GetWeeHours(std::int64_t t);
    // Calendar days from earlier's day to later's day, both counted (same day = 1).
    static int GetDiffDay(std::int64_t later, std::int64_t earlier);
    // Local date and hour as "%Y年%m月%d日%H时".
    static std::string getDataBufFrStamp(std::int64_t t);

    // Appends the non-empty tokens between delimiter characters; returns out.size().
    static int splitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);

    // Number of frames named name + number in the frame list file; -2 when unreadable.
    static int GetFramesCount(const char* file, const char* name);

    // 60 / frames per second: 1.0 at 1/60 s, 2.0 at 1/30 s.
    static float GetSpeedScale();
};

// Pass-through: texts stay UTF-8.
class UTF8ToGBK {
public:
    std::string UTF8TOGBK(const std::string& text) { return text; }
};

// Removes leading and trailing spaces (0x20 only) in place.
std::string& trim(std::string& text);
// Cuts trailing zeros after a decimal point, then a trailing point, in place.
int removeLastZero(char* number);
// Pieces between occurrences of delimiter, empty ones included (k delimiters give k + 1).
std::vector<std::string> split(std::string text, std::string delimiter);
// Every backslash + 'n' becomes a newline.
std::string getLineString(std::string text);
// Number of UTF-8 characters (a malformed byte counts as one).
int getUtf8Length(const std::string& text);
