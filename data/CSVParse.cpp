/*
 * Holds a CSV text whole in memory and hands out its rows one at a time through a cursor. Loading
 * cuts the first line into column names and merely notes where each later line begins and how long
 * it is; a row is cut into fields when Next reaches it. Those fields are views into the text, or
 * into a scratch string for rows with quotes, so they hold only until the next cut or load. For
 * the same reason copies and moves cut the current row anew instead of taking over the views.
 */
#include "data/CSVParse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// The whole file in one read of its size; nullopt (and the engine's log line) when unreadable.
std::optional<std::string> readWholeFile(const std::string& path) {
    // Stays empty until a read has ended without error, so every failure reaches the one log line
    // below. An empty file is no failure: it gives an empty string.
    std::optional<std::string> result;
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string data(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0, '\0');
        size_t got = 0;
        bool failed = false;
        // Only a read of 0 bytes ends the loop without error, so an unchanged file takes the
        // growth step too: after 10000 of 10000 bytes the buffer grows to 14096, the next read
        // returns 0, and the spare bytes are cut off below.
        for (;;) {
            if (got == data.size()) data.resize(data.size() + 4096);   // the file grew since fstat
            ssize_t n = ::read(fd, &data[got], data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (!failed) {
            data.resize(got);
            result = std::move(data);
        }
    }
    if (fd >= 0) ::close(fd);
    if (!result) engine::log("FileUtils: cannot read \"%s\"", path.c_str());
    return result;
}

// The bytes that end an unquoted field of a comma-separated line.
struct StopTable {
    // Indexed by unsigned char: a plain char may be signed, and bytes above 127 would then give
    // negative indexes.
    bool stops[256] = {};
    constexpr StopTable() {
        stops[static_cast<unsigned char>(',')] = true;
        stops[static_cast<unsigned char>('\0')] = true;
        stops[static_cast<unsigned char>('\r')] = true;
        stops[static_cast<unsigned char>('\n')] = true;
    }
    constexpr bool operator[](unsigned char c) const { return stops[c]; }
};
constexpr StopTable kStopsCommaField;

// Adds the field without its leading and trailing spaces (built in place: a view handed over
// through memory costs a stalled load per field).
void pushTrimmed(std::vector<std::string_view>& fields, const char* begin, const char* end) {
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    fields.emplace_back(begin, static_cast<size_t>(end - begin));
}

}  // namespace

// The line records are offsets into the text, so both are dropped together. Cursor -1 means before
// the first row.
void CSVParse::reset() {
    cursor_ = -1;
    text_.clear();
    lines_.clear();
    header_.clear();
    columns_.clear();
    fields_.clear();
    fieldCount_ = 0;
}

// The fields get their number of slots but not the other's views, which point into the other's
// text. The cut fills them from this object's own copy.
CSVParse::CSVParse(const CSVParse& other)
    : cursor_(other.cursor_), text_(other.text_), lines_(other.lines_), header_(other.header_),
      columns_(other.columns_), fields_(other.fields_.size()) {
    cutCurrentRow();
}

// A short string keeps its characters inside the object, and quoted fields point into the other's
// scratch, which isn't moved. The moved views can therefore dangle until the row is cut again.
CSVParse::CSVParse(CSVParse&& other) noexcept
    : cursor_(other.cursor_), text_(std::move(other.text_)), lines_(std::move(other.lines_)),
      header_(std::move(other.header_)), columns_(std::move(other.columns_)), fields_(std::move(other.fields_)) {
    other.reset();
    cutCurrentRow();
}

CSVParse& CSVParse::operator=(const CSVParse& other) {
    // The copy is made in full before anything here changes, so a failed allocation leaves this
    // object as it was.
    if (this != &other) *this = CSVParse(other);
    return *this;
}

CSVParse& CSVParse::operator=(CSVParse&& other) noexcept {
    // Without this test a self-move would end in reset and lose the table.
    if (this != &other) {
        cursor_ = other.cursor_;
        text_ = std::move(other.text_);
        lines_ = std::move(other.lines_);
        header_ = std::move(other.header_);
        columns_ = std::move(other.columns_);
        fields_ = std::move(other.fields_);
        other.reset();
        cutCurrentRow();
    }
    return *this;
}

void CSVParse::initWidthFile(const char* fileName) {
    // Comes before the checks, so a null name or an unreadable file leaves an empty table instead
    // of the previous one.
    reset();
    if (!fileName) return;
    std::optional<std::string> data = readWholeFile(engine::FileUtils::instance().fullPathForFilename(fileName));
    if (data) takeText(std::move(*data));
}

void CSVParse::initWithText(const std::string& content) {
    reset();
    takeText(content);
}

// Expects a parser just reset, as it appends to the lines and columns already there.
void CSVParse::takeText(std::string text) {
    // The text ends at the first NUL byte.
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    text_ = std::move(text);

    // A byte-order mark would otherwise become part of the first column's name.
    size_t pos = text_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const size_t n = text_.size();
    const char* data = text_.data();
    bool haveHeader = false;
    while (pos < n) {
        const void* hit = std::memchr(data + pos, '\n', n - pos);
        // The last line counts even without a line end.
        size_t end = hit ? static_cast<size_t>(static_cast<const char*>(hit) - data) : n;
        // The first line is the header even when blank. There are then no columns, and every row
        // has no fields.
        if (!haveHeader) {
            haveHeader = true;
            std::vector<std::string_view> names;
            cutLine(std::string_view(data + pos, end - pos), ',', npos, names, unquoted_);
            header_.assign(names.begin(), names.end());
            // A repeated name keeps its first column: "ID,Name,ID" maps ID to 0.
            for (size_t j = 0; j < header_.size(); ++j) columns_.emplace(header_[j], j);
        } else {
            // A blank line still counts as a row. In "ID\r\n1\r\n" the one row begins at 4 with
            // size 2, its CR included; the cut drops the CR later.
            lines_.push_back(Line{pos, end - pos});
        }
        pos = end + 1;
    }
    fields_.resize(header_.size());
}

bool CSVParse::Next() {
    // Stops at the largest value instead of overflowing, however often it is called past the end.
    if (cursor_ < INT32_MAX) ++cursor_;
    cutCurrentRow();
    return static_cast<uint32_t>(cursor_) < lines_.size();
}

// Fills at most one slot per header column and counts them in fieldCount_. Slots past that count
// may still hold an earlier row's views.
void CSVParse::cutCurrentRow() {
    fieldCount_ = 0;
    if (cursor_ < 0 || static_cast<size_t>(cursor_) >= lines_.size()) return;
    const Line& line = lines_[static_cast<size_t>(cursor_)];
    const size_t width = fields_.size();
    if (line.size == 0 || width == 0) return;
    const char* p = text_.data() + line.begin;
    // Rows hold no line feed and no NUL; outside quotes a CR ends the row.
    const void* cr = std::memchr(p, '\r', line.size);
    const char* end = cr ? static_cast<const char*>(cr) : p + line.size;
    // The whole line is passed on, not just the part before the CR, because a CR inside quotes
    // belongs to the field.
    if (std::memchr(p, '"', static_cast<size_t>(end - p))) {
        cutLine(std::string_view(p, line.size), ',', width, quotedRow_, unquoted_);
        fieldCount_ = quotedRow_.size();
        // The limit given to cutLine keeps the count within the width, so the copy can't run past
        // fields_.
        std::copy(quotedRow_.begin(), quotedRow_.end(), fields_.begin());
        return;
    }
    // No quotes before the row's end: every comma separates.
    std::string_view* out = fields_.data();
    size_t count = 0;
    const char* q = p;
    for (;;) {
        const char* first = q;
        while (q < end && *q != ',') ++q;
        const char* last = q;
        while (first < last && *first == ' ') ++first;
        while (last > first && last[-1] == ' ') --last;
        out[count++] = std::string_view(first, static_cast<size_t>(last - first));
        // With width 3, "1,2," gives "1", "2" and an empty third field, as q reaches the end only
        // after the last comma. Fields beyond the width are ignored.
        if (q >= end || count >= width) break;
        ++q;
    }
    fieldCount_ = count;
}

size_t CSVParse::column(std::string_view name) const {
    auto it = columns_.find(name);
    return it == columns_.end() ? npos : it->second;
}

// Returns a copy, which outlives the move to the next row. Before the first Next and past the last
// row it is empty.
std::string CSVParse::Read(const char* column) const {
    if (!column || cursor_ < 0 || static_cast<size_t>(cursor_) >= lines_.size()) return std::string();
    return std::string(field(this->column(column)));
}

// The views point into line or scratch, so both must stay alive and unchanged while fields is in
// use. An empty line gives no fields, not one empty field.
void CSVParse::cutLine(std::string_view line, char separator, size_t limit, std::vector<std::string_view>& fields,
                       std::string& scratch) {
    fields.clear();
    scratch.clear();
    if (line.empty() || limit == 0) return;
    // Unquoted output never outgrows the line, so views into scratch stay valid.
    if (scratch.capacity() < line.size()) scratch.reserve(line.size());

    const char* p = line.data();
    const size_t n = line.size();
    size_t i = 0;
    for (;;) {
        bool lineEnds = false;
        // Only a quote as the field's very first byte opens quoting. After a leading space it is
        // ordinary text and stays in the field.
        if (i < n && p[i] == '"') {
            // A quote opening a field: the field is built in scratch.
            const size_t start = scratch.size();
            bool quoted = true;
            for (++i; i < n; ++i) {
                const char c = p[i];
                if (c == '\0') {
                    lineEnds = true;
                    break;
                }
                if (quoted) {
                    if (c == '"') {
                        // A doubled quote stands for one: "a""b" becomes a"b.
                        if (i + 1 < n && p[i + 1] == '"') {
                            scratch += '"';
                            ++i;
                        } else {
                            quoted = false;
                        }
                    } else {
                        scratch += c;
                    }
                    continue;
                }
                if (c == '"' && scratch.size() == start) {
                    quoted = true;
                } else if (c == separator) {
                    break;
                } else if (c == '\r' || c == '\n') {
                    lineEnds = true;
                    break;
                } else {
                    // Text after the closing quote is joined on: "ab"cd becomes abcd.
                    scratch += c;
                }
            }
            // Quoted fields share scratch one after another: "a","b" leaves ab there, with views
            // of one byte each. Spaces at the ends are trimmed even when they were quoted.
            pushTrimmed(fields, scratch.data() + start, scratch.data() + scratch.size());
        } else {
            // Plain field: a view into the line up to its end.
            const size_t start = i;
            if (separator == ',') {
                while (i < n && !kStopsCommaField[static_cast<unsigned char>(p[i])]) ++i;
                lineEnds = i < n && p[i] != ',';
            } else {
                for (; i < n; ++i) {
                    const char c = p[i];
                    if (c == '\0' || c == '\r' || c == '\n') {
                        if (c == separator && c != '\0') break;   // a separator is checked before a line end
                        lineEnds = true;
                        break;
                    }
                    if (c == separator) break;
                }
            }
            pushTrimmed(fields, p + start, p + i);
        }
        // A separator at the very end leads to one more pass, which adds an empty field: "a,"
        // gives two.
        if (lineEnds || i >= n || fields.size() >= limit) return;
        ++i;   // past the separator
    }
}

void CSVParse::CSVParseLine(std::vector<std::string>& fields, const std::string& line, char separator) {
    std::vector<std::string_view> views;
    std::string scratch;
    cutLine(line, separator, npos, views, scratch);
    // Makes owned strings while line and scratch still exist.
    fields.assign(views.begin(), views.end());
}

// Removes spaces only, not tabs. In "  a b " first is 2 and last is 4, so three characters remain:
// "a b".
void CSVParse::Trim(std::string& field) {
    size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) {
        field.clear();
        return;
    }
    size_t last = field.find_last_not_of(' ');
    field = field.substr(first, last - first + 1);
}
