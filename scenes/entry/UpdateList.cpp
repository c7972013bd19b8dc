/*
 * Turns the text of the two update lists into records and works out what to download and what has
 * become stale. Both parsers cut the text with records, split each line at commas and skip lines
 * with a wrong field count or a refused name; compare then matches the server's records against
 * the local name-to-digest map. The functions share no state, and apart from logging refused names
 * their results depend only on their arguments.
 */
#include "scenes/entry/UpdateList.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "net/HttpDownloader.h"
#include "util/GlobalEntity.h"

namespace UpdateList {

namespace {

// Leading decimal digits with an optional sign, clamped to int32; anything else gives 0.
int32_t readSize(const std::string& text) {
    // Reading stops at the first character that is no digit: "12ab" gives 12, "-" gives 0.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping inside the loop keeps the int64 from overflowing on long digit runs:
        // "99999999999" gives 2147483647, and with a minus sign -2147483647.
        if (value > INT32_MAX) {
            value = INT32_MAX;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

bool keepName(const std::string& name) {
    if (isSafeName(name)) return true;
    engine::log("update list: refused the file name \"%s\": it leaves the resource folder", name.c_str());
    return false;
}

}  // namespace

std::vector<std::string> records(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

std::vector<updateFileRecord> parseServerList(const std::string& text) {
    std::vector<updateFileRecord> out;
    for (const std::string& line : records(text)) {
        const std::vector<std::string> fields = split(line, ",");
        if (fields.size() != 3 || !keepName(fields[0])) continue;
        out.push_back({fields[0], fields[1], readSize(fields[2])});
    }
    return out;
}

std::map<std::string, std::string> parseLocalList(const std::string& text) {
    std::map<std::string, std::string> out;
    for (const std::string& line : records(text)) {
        const std::vector<std::string> fields = split(line, ",");
        if ((fields.size() != 2 && fields.size() != 3) || !keepName(fields[0])) continue;
        out[fields[0]] = fields[1];
    }
    return out;
}

Comparison compare(const std::vector<updateFileRecord>& server, const std::map<std::string, std::string>& local) {
    Comparison result;
    // Starts as the whole local map and loses each name the server lists, changed or not, so what
    // remains is what the server dropped.
    result.stale = local;
    for (const updateFileRecord& record : server) {
        auto it = local.find(record.name);
        if (it == local.end() || it->second != record.md5) result.download.push_back(record);
        result.stale.erase(record.name);
    }
    return result;
}

int64_t totalSize(const std::vector<updateFileRecord>& list) { return totalSize(list, list.size()); }

int64_t totalSize(const std::vector<updateFileRecord>& list, size_t count) {
    int64_t sum = 0;
    // A count beyond the list is cut to its length, so the loop stays in range.
    count = std::min(count, list.size());
    for (size_t i = 0; i < count; ++i) sum += std::max<int32_t>(list[i].size, 0);
    return sum;
}

bool isSafeName(const std::string& name) {
    // The two lists live in the same folder; a resource of that name would corrupt them.
    if (name == "netUpdateList.csv" || name == "localUpdateList.csv") return false;
    return HttpDownloader::isSafeRelativeName(name);
}

}  // namespace UpdateList
