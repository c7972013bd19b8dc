// The load sequence, the text tables, the load list and the icon sheets.
#include "data/DataDispatcher.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <tinyxml2.h>

#include "data/CSVParse.h"
#include "data/DataDispatcherConvert.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "util/SoundManager.h"

namespace tablecell {

int64_t toInt64(const std::string& cell) {
    errno = 0;
    long long v = std::strtoll(cell.c_str(), nullptr, 10);   // saturates on overflow
    return static_cast<int64_t>(v);
}

int toInt(const std::string& cell) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(toInt64(cell))));
}

uint16_t toU16(const std::string& cell) { return static_cast<uint16_t>(static_cast<uint32_t>(toInt(cell))); }

int16_t toI16(const std::string& cell) { return static_cast<int16_t>(toU16(cell)); }

float toFloat(const std::string& cell) {
    double d = std::strtod(cell.c_str(), nullptr);
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

engine::Vec2 toPoint(const std::string& cell) {
    std::vector<std::string> parts;
    CSVParse::CSVParseLine(parts, cell, ';');
    if (parts.size() < 2) return engine::Vec2(0, 0);
    return engine::Vec2(static_cast<float>(toInt(parts[0])), static_cast<float>(toInt(parts[1])));
}

}  // namespace tablecell

using tablecell::Row;
using tablecell::loadRows;

namespace {
const char* const kProgressNotification = "NOTIFICATIONCSVLOADPERCENT";

void postProgress(int percent) {
    engine::NotificationCenter::instance().post(kProgressNotification, engine::Payload::integer(percent));
}
}  // namespace

const char* const DataDispatcher::kIconSheets[3] = {"petIcon10", "itemIcon10", "peopleIcon10"};

void DataDispatcher::LoadGameData() {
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
    while (csv.Next()) {
        Row row(csv);
        int key = row.i("ID");
        stringTable.emplace(key, row.s("SimplifiedChinese"));
        std::string english = row.s("English");
        if (!english.empty()) englishStringTable.emplace(key, english);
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
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data->c_str(), data->size()) != tinyxml2::XML_SUCCESS) return names;
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* root = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!root) return names;
    for (const tinyxml2::XMLElement* k = root->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        if (!k->GetText() || std::string(k->GetText()) != "frames") continue;
        const tinyxml2::XMLElement* frames = k->NextSiblingElement();
        if (!frames || std::string(frames->Name()) != "dict") break;
        for (const tinyxml2::XMLElement* f = frames->FirstChildElement("key"); f; f = f->NextSiblingElement("key"))
            if (f->GetText()) names.emplace(f->GetText(), f->GetText());
        break;
    }
    return names;
}
}  // namespace

void DataDispatcher::loadRes() {
    auto& frames = engine::SpriteFrameCache::instance();
    for (const char* sheet : kIconSheets) {
        const std::string base = sheet;
        frames.addSpriteFramesWithFile(base + ".plist", base + ".png");
        std::map<std::string, std::string> names = frameNamesOf(base + ".plist");
        // An extra reference keeps every icon frame through removeUnusedSpriteFrames.
        for (const auto& kv : names) {
            if (engine::SpriteFrame* frame = frames.spriteFrameByName(kv.first)) {
                frame->retain();
                heldIconFrames_.push_back(frame);
            }
        }
        iconFrameIndex[base] = std::move(names);
    }
    iconSheetsAdded_ = true;
}

void DataDispatcher::releaseEngineResources() {
    if (!iconSheetsAdded_) return;
    iconSheetsAdded_ = false;
    for (engine::SpriteFrame* frame : heldIconFrames_) frame->release();
    heldIconFrames_.clear();
    auto& frames = engine::SpriteFrameCache::instance();
    for (const char* sheet : kIconSheets) frames.removeSpriteFramesFromFile(std::string(sheet) + ".plist");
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
