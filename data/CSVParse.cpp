#include "data/CSVParse.h"

#include <cstdint>

#include "engine/FileUtils.h"

void CSVParse::initWidthFile(const char* fileName) {
    rows_.clear();
    header_.clear();
    columns_.clear();
    cursor_ = -1;
    if (!fileName) return;
    auto& files = engine::FileUtils::instance();
    std::string path = files.fullPathForFilename(fileName);
    auto data = files.getFileData(path);
    initWithText(data ? *data : std::string());
}

void CSVParse::initWithText(const std::string& content) {
    rows_.clear();
    header_.clear();
    columns_.clear();
    cursor_ = -1;

    // The text ends at the first NUL byte.
    std::string text = content.substr(0, content.find('\0'));
    // A byte-order mark would otherwise become part of the first column's name.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    std::vector<std::string> fields;
    bool haveHeader = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line counts even without a line end.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;

        CSVParseLine(fields, line, ',');
        if (!haveHeader) {
            header_ = fields;
            for (size_t j = 0; j < header_.size(); ++j) columns_.emplace(header_[j], j);
            haveHeader = true;
            continue;
        }
        if (fields.size() > header_.size()) fields.resize(header_.size());
        rows_.push_back(std::move(fields));
        fields = std::vector<std::string>();
    }
}

bool CSVParse::Next() {
    if (cursor_ < INT32_MAX) ++cursor_;
    return static_cast<uint32_t>(cursor_) < rows_.size();
}

std::string CSVParse::Read(const char* column) const {
    if (!column || cursor_ < 0 || static_cast<size_t>(cursor_) >= rows_.size()) return std::string();
    auto it = columns_.find(std::string_view(column));
    if (it == columns_.end()) return std::string();
    const auto& row = rows_[static_cast<size_t>(cursor_)];
    return it->second < row.size() ? row[it->second] : std::string();
}

void CSVParse::CSVParseLine(std::vector<std::string>& fields, const std::string& line, char separator) {
    fields.clear();
    if (line.empty()) return;

    std::string field;
    bool quoted = false;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = line[i];
        if (c == '\0') break;
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == separator) {
            Trim(field);
            fields.push_back(field);
            field.clear();
        } else if (c == '\r' || c == '\n') {
            break;
        } else {
            field += c;
        }
    }
    Trim(field);
    fields.push_back(field);
}

void CSVParse::Trim(std::string& field) {
    size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) {
        field.clear();
        return;
    }
    size_t last = field.find_last_not_of(' ');
    field = field.substr(first, last - first + 1);
}
