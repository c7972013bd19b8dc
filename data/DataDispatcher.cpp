// The load sequence, the text tables, the load list and the icon sheets.
#include "data/DataDispatcher.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "data/CSVParse.h"
#include "data/DataDispatcherConvert.h"
#include "data/DataNotifications.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/PropertyList.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

namespace tablecell {

namespace {
// isspace in the C locale, as strtoll and strtod skip it.
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strtod on a terminated copy: the rare cells the fast path leaves alone.
double strtodCopy(std::string_view cell) {
    std::string copy(cell);
    return std::strtod(copy.c_str(), nullptr);
}

// strtod's result for a cell, without a copy for plain decimal numbers.
double toDouble(std::string_view cell) {
    size_t i = 0;
    while (i < cell.size() && isCSpace(cell[i])) ++i;
    std::string_view rest = cell.substr(i);
    if (rest.empty()) return 0;
    if (rest[0] == '+') {
        // from_chars takes no plus sign; "+-1" is no number at all.
        if (rest.size() > 1 && rest[1] == '-') return 0;
        rest.remove_prefix(1);
    }
    const bool negative = !rest.empty() && rest[0] == '-';
    const size_t digits = negative ? 1 : 0;
    // Most cells are short plain decimals ("0", "0.85", "10.0"): up to 15 digits make an exact
    // integer and a power of ten up to 1e22 is exact too, so one division rounds as strtod does.
    {
        static const double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        size_t i = digits;
        uint64_t mantissa = 0;
        int count = 0, fraction = -1;
        for (; i < rest.size(); ++i) {
            const char c = rest[i];
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
                if (fraction >= 0) ++fraction;
                if (++count > 15) break;
            } else if (c == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        const char next = i < rest.size() ? rest[i] : '\0';
        const bool stops = !(next >= '0' && next <= '9') && next != 'e' && next != 'E' && next != 'x' && next != 'X';
        if (count > 0 && count <= 15 && stops) {
            const double v = static_cast<double>(mantissa) / kTens[fraction > 0 ? fraction : 0];
            return negative ? -v : v;
        }
    }
    // Hexadecimal needs strtod's own reading.
    if (rest.size() > digits + 1 && rest[digits] == '0' && (rest[digits + 1] == 'x' || rest[digits + 1] == 'X'))
        return strtodCopy(cell);
    double d = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), d);
    (void)end;
    if (ec == std::errc()) return d;
    return strtodCopy(cell);   // out of range or no number: strtod decides
}
}  // namespace

int64_t toInt64(std::string_view cell) {
    // strtoll base 10: white space, a sign, digits; out of range saturates.
    size_t i = 0;
    const size_t n = cell.size();
    while (i < n && isCSpace(cell[i])) ++i;
    bool negative = false;
    if (i < n && (cell[i] == '+' || cell[i] == '-')) negative = cell[i++] == '-';
    uint64_t v = 0;
    // Eighteen digits cannot overflow; only longer numbers need the checks below.
    const size_t safe = i + 18 < n ? i + 18 : n;
    for (; i < safe; ++i) {
        const unsigned digit = static_cast<unsigned char>(cell[i]) - '0';
        if (digit > 9) return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
        v = v * 10 + digit;
    }
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    bool over = false;
    for (; i < n && cell[i] >= '0' && cell[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(cell[i] - '0');
        if (over) continue;
        if (v > (limit - digit) / 10) over = true;
        else v = v * 10 + digit;
    }
    if (over) v = limit;
    return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

int toInt(std::string_view cell) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(toInt64(cell))));
}

uint16_t toU16(std::string_view cell) { return static_cast<uint16_t>(static_cast<uint32_t>(toInt(cell))); }

int16_t toI16(std::string_view cell) { return static_cast<int16_t>(toU16(cell)); }

float toFloat(std::string_view cell) {
    double d = toDouble(cell);
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

engine::Vec2 toPoint(std::string_view cell) {
    std::vector<std::string_view> parts;
    std::string scratch;
    CSVParse::cutLine(cell, ';', 2, parts, scratch);
    if (parts.size() < 2) return engine::Vec2(0, 0);
    return engine::Vec2(static_cast<float>(toInt(parts[0])), static_cast<float>(toInt(parts[1])));
}

}  // namespace tablecell

using tablecell::Row;
using tablecell::loadRows;

namespace {

void postProgress(int percent) {
    engine::NotificationCenter::instance().post(DataNotification::kCsvLoadPercent, engine::Payload::integer(percent));
}
}  // namespace

const char* const DataDispatcher::kIconSheets[3] = {"petIcon10", "itemIcon10", "peopleIcon10"};

DataDispatcher::DataDispatcher() = default;

DataDispatcher::~DataDispatcher() = default;

void DataDispatcher::LoadGameData() {
    // The sound switches are stored once, after the tables, not between them.
    engine::UserDefault::Batch settingsAfterTheTables;
    SoundManager::LoadAllSound();
    LoadLoadList();
    loadOpenLevel();
    LoadStringData();
    LoadMgStringData();
    LoadMood();
    LoadActivity();
    LoadArenaRankReward();
    LoadActivityParam();
    loadFuseGold();
    loadStrengthenGold();
    LoadPlayerHead();
    LoadModelData();
    LoadItems();
    postProgress(20);
    LoadStore();
    LoadPetData();
    postProgress(30);
    LoadMonsterData();
    postProgress(40);
    LoadBigChapter();
    LoadChapterData();
    LoadSkillData();
    LoadTaskData();
    LoadSkillFunctionData();
    LoadSynthesis();
    LoadLevelStar();
    LoadElementData();
    LoadLevelExperience();
    loadTomorrowAward();
    loadTyro();
    loadVip();
    loadNumberOfTimes();
    loadRes();
    loadLevelUpReward();
    loadVipPrivilegeConfigData();
    postProgress(50);
}

// ---- texts ----

void DataDispatcher::LoadStringData() {
    CSVParse csv;
    csv.initWidthFile("language.csv");
    stringTable.clear();
    englishStringTable.clear();
    csv.Before();
    Row row(csv);
    // Keys past the last one go in at the end: the file is mostly in key order.
    auto insert = [](std::map<int, std::string>& table, int key, std::string_view text) {
        if (table.empty() || table.rbegin()->first < key) table.emplace_hint(table.end(), key, text);
        else table.emplace(key, text);
    };
    while (csv.Next()) {
        row.nextRow();
        int key = row.i("ID");
        insert(stringTable, key, row.cell("SimplifiedChinese"));
        std::string_view english = row.cell("English");
        if (!english.empty()) insert(englishStringTable, key, english);
    }
    struct Range { std::vector<std::string>* list; int first, last; };
    const Range ranges[] = {
        {&textList900, 900, 912},   {&textList131, 131, 134},   {&textList100, 100, 129},
        {&textList6000, 6000, 6009}, {&textList400, 400, 404},  {&textList200, 200, 207},
        {&textList5400, 5400, 5413}, {&textList300, 300, 303},  {&textList9100, 9100, 9113},
        {&textList5100, 5100, 5101},
    };
    for (const auto& r : ranges) {
        r.list->clear();
        getStringVector(r.first, r.last, *r.list);
    }
}

std::string DataDispatcher::GetStringData(int id) const {
    auto it = stringTable.find(id);
    return it == stringTable.end() ? std::string() : it->second;
}

std::string DataDispatcher::GetEnglishStringData(int id) const {
    auto it = englishStringTable.find(id);
    return it == englishStringTable.end() ? std::string() : it->second;
}

void DataDispatcher::getStringVector(int first, int last, std::vector<std::string>& out) const {
    for (int64_t id = first; id <= last; ++id) {
        auto it = stringTable.find(static_cast<int>(id));
        if (it != stringTable.end()) out.push_back(it->second);
    }
}

std::string DataDispatcher::textAt(const std::vector<std::string>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return std::string();
    return list[static_cast<size_t>(index)];
}

void DataDispatcher::LoadMgStringData() {
    CSVParse csv;
    csv.initWidthFile("xt_ping_bi_zi.csv");
    blockedWords.clear();
    csv.Before();
    while (csv.Next()) blockedWords.push_back(csv.Read("nei_rong"));
}

bool DataDispatcher::HaveInvalidCharacter(const std::string& text) const {
    for (const auto& word : blockedWords) {
        if (word.empty()) continue;   // an empty entry would match every text
        if (text.find(word) != std::string::npos) return true;
    }
    return false;
}

// ---- load list and icon sheets ----

void DataDispatcher::LoadLoadList() {
    CSVParse csv;
    csv.initWidthFile("loadlist.csv");
    csv.Before();
    while (csv.Next()) {
        const std::string type = csv.Read("type");
        const std::string name = csv.Read("name");
        std::string key;
        if (type == "1") key = name + "0.png";
        else if (type == "2") key = name + "0.png" + name + "0.plist";
        else if (type == "3") key = name + "0.png" + name + "0.plist" + name + ".ExportJson";
        else if (type == "5") key = name + ".pvr.ccz";
        else continue;
        loadListTable.emplace(key, std::string());
    }
}

namespace {
// The frame names of a frame-list property list: the keys of its "frames" dictionary.
std::map<std::string, std::string> frameNamesOf(const std::string& plistName) {
    std::map<std::string, std::string> names;
    auto& files = engine::FileUtils::instance();
    auto data = files.getFileData(files.fullPathForFilename(plistName));
    if (!data) return names;
    const std::optional<engine::PlistValue> root = engine::parsePlist(*data);
    if (!root || !root->isDict()) return names;
    const engine::PlistValue& frames = (*root)["frames"];
    if (!frames.isDict()) return names;
    for (const auto& kv : frames.dict())
        if (!kv.first.empty()) names.emplace(kv.first, kv.first);
    return names;
}
}  // namespace

void DataDispatcher::loadRes() {
    auto& frames = engine::SpriteFrameCache::instance();
    auto& textures = engine::TextureCache::instance();
    for (const char* sheet : kIconSheets) {
        const std::string base = sheet;
        // The icon pictures are the largest of the load and no screen before the hub shows an
        // icon: each is decoded when one of its icons is first drawn.
        // A picture that is missing or does not read is logged by the texture cache.
        if (engine::Texture2D* picture = textures.addImageDecodedOnFirstUse(base + ".png"))
            frames.addSpriteFramesWithFile(base + ".plist", picture);
        std::map<std::string, std::string> names = frameNamesOf(base + ".plist");
        // An extra reference keeps every icon frame through removeUnusedSpriteFrames.
        for (const auto& kv : names) {
            if (engine::SpriteFrame* frame = frames.spriteFrameByName(kv.first)) {
                frame->retain();
                heldIconFrames_.push_back(frame);
            }
        }
        iconFrameIndex[base] = std::move(names);
        TextureManager2::SharedTextureManager()->holdSheet(base + ".plist");
    }
    iconSheetsAdded_ = true;
}

void DataDispatcher::releaseEngineResources() {
    if (!iconSheetsAdded_) return;
    iconSheetsAdded_ = false;
    for (engine::SpriteFrame* frame : heldIconFrames_) frame->release();
    heldIconFrames_.clear();
    auto& frames = engine::SpriteFrameCache::instance();
    for (const char* sheet : kIconSheets) {
        frames.removeSpriteFramesFromFile(std::string(sheet) + ".plist");
        TextureManager2::SharedTextureManager()->releaseSheet(std::string(sheet) + ".plist");
    }
}

// ---- activity rows written after loading ----

tagActivityData& DataDispatcher::writeBlankActivity(unsigned id) {
    tagActivityData blank;
    blank.ID = static_cast<int>(id);
    tagActivityData& row = activityTable[id];
    row = blank;
    return row;
}

void DataDispatcher::eraseActivity(unsigned id) { activityTable.erase(id); }
