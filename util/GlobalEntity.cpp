/*
 * Static helpers that work from their arguments, the engine's singletons and the process's local
 * time zone. The day functions break a time down through localBreakdown, and GetDiffDay compares
 * day numbers rather than seconds. GetFramesCount reads a frame list and tests each key with
 * isNumberedFrame.
 */
#include "util/GlobalEntity.h"

#include <ctime>


#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

std::string GlobalEntity::MergePath(const char* dir, const char* file) {
    std::string out = dir ? dir : "";
    out += file ? file : "";
    return out;
}

void GlobalEntity::SetDisplayLeftRight() {
    engine::View& view = engine::Director::instance().view();
    const engine::Size frame = view.getFrameSize();
    // A frame of 1136 x 640 gives 1.775 and so a design size of 1704 x 960; a zero height falls
    // back to a square.
    const float ratio = frame.height > 0 ? static_cast<float>(frame.width) / static_cast<float>(frame.height) : 1.0f;
    view.setDesignResolutionSize(960.0f * ratio, 960.0f, engine::ResolutionPolicy::NoBorder);
}

namespace {

// localtime_r writes into the caller's tm, so threads share no static buffer. On false the callers
// use a fallback instead of out.
bool localBreakdown(std::int64_t t, std::tm& out) {
    const std::time_t tt = static_cast<std::time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
}

// Days since 1970-01-01 of a proleptic Gregorian date (no time zone involved).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month formula regular.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first: -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within a year that starts on 1 March, from 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For 1970-01-01 the era is 4, yoe 369, doy 306 and doe
    // 135080; 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t localDayNumber(std::int64_t t) {
    std::tm tm{};
    // If the local date is unavailable, whole 86400-second days stand in for it.
    if (!localBreakdown(t, tm)) return t / 86400;
    return daysFromCivil(static_cast<std::int64_t>(tm.tm_year) + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                         static_cast<unsigned>(tm.tm_mday));
}

}  // namespace

std::int64_t GlobalEntity::GetWeeHours(std::int64_t t) {
    std::tm tm{};
    if (!localBreakdown(t, tm)) return t;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Let mktime decide daylight saving: midnight may lie on the other side of a clock change.
    tm.tm_isdst = -1;
    const std::time_t out = mktime(&tm);
    // mktime reports failure as -1; t is then returned unchanged.
    return out == static_cast<std::time_t>(-1) ? t : static_cast<std::int64_t>(out);
}

// From 23:59 to 00:01 the next day gives 2, though only two minutes passed; a later time on the
// day before earlier gives 0.
int GlobalEntity::GetDiffDay(std::int64_t later, std::int64_t earlier) {
    // Calendar days, so 23- and 25-hour days around a clock change count as one.
    return static_cast<int>(localDayNumber(later) - localDayNumber(earlier)) + 1;
}

std::string GlobalEntity::getDataBufFrStamp(std::int64_t t) {
    std::tm tm{};
    if (!localBreakdown(t, tm)) return "";
    char buf[128];
    // strftime returns 0 when the text does not fit, which yields an empty string.
    const size_t n = std::strftime(buf, sizeof buf, "%Y年%m月%d日%H时", &tm);
    return std::string(buf, n);
}

int GlobalEntity::splitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& out) {
    if (delimiters.empty()) {
        if (!text.empty()) out.push_back(text);
        return static_cast<int>(out.size());
    }
    size_t pos = 0;
    while (pos < text.size()) {
        // Skipping the whole run of delimiters is what drops empty tokens: ",a;;b" split on ",;"
        // appends "a" and "b".
        pos = text.find_first_not_of(delimiters, pos);
        if (pos == std::string::npos) break;
        size_t end = text.find_first_of(delimiters, pos);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return static_cast<int>(out.size());
}

namespace {

// A frame named prefix followed by a number and, optionally, an extension ("attack3.png").
bool isNumberedFrame(const std::string& frame, const std::string& prefix) {
    // The frame name must be longer than the prefix, since at least one digit has to follow.
    if (frame.size() <= prefix.size() || frame.compare(0, prefix.size(), prefix) != 0) return false;
    size_t i = prefix.size();
    const size_t digitsStart = i;
    while (i < frame.size() && frame[i] >= '0' && frame[i] <= '9') ++i;
    if (i == digitsStart) return false;
    if (i == frame.size()) return true;
    if (frame[i] != '.') return false;
    // Only one extension may follow the number: "attack3.png" passes, "attack3.a.png" does not.
    return frame.find_first_of("/.", i + 1) == std::string::npos;
}

}  // namespace

int GlobalEntity::GetFramesCount(const char* file, const char* name) {
    if (!file || !name) return -2;
    auto data = engine::FileUtils::instance().getFileData(engine::FileUtils::instance().fullPathForFilename(file));
    if (!data) return -2;

    // Callers name the frames either by their prefix or by the sheet's own path.
    std::string prefix = name;
    static const std::string kPlist = ".plist";
    // A path such as "ui/attack.plist" becomes the prefix "attack"; other names are used as given.
    if (prefix.size() > kPlist.size() && prefix.compare(prefix.size() - kPlist.size(), kPlist.size(), kPlist) == 0) {
        prefix.resize(prefix.size() - kPlist.size());
        const size_t slash = prefix.rfind('/');
        if (slash != std::string::npos) prefix.erase(0, slash + 1);
    }

    const std::optional<engine::PlistValue> root = engine::parsePlist(*data);
    if (!root) {
        engine::log("GetFramesCount: %s is not a frame list", file);
        return 0;
    }
    const engine::PlistValue& frames = (*root)["frames"];
    // A list that was read but holds no frame dictionary counts as 0, distinct from the -2 for a
    // file that could not be read.
    if (!frames.isDict()) return 0;
    int count = 0;
    for (const auto& kv : frames.dict())
        if (isNumberedFrame(kv.first, prefix)) ++count;
    return count;
}

float GlobalEntity::GetSpeedScale() {
    const double interval = engine::Director::instance().getAnimationInterval();
    if (interval <= 0) return 1.0f;
    // At an interval of 1/20 s this gives 20, and the result is 60 / 20 = 3.
    const double fps = (60.0 / interval) / 60.0;
    return 60.0f / static_cast<float>(fps);
}
