#pragma once
// Reads one comma-separated table and walks its rows with a cursor.
// The first line names the columns; a column is found by name through one index per file.
// The file stays in one buffer: a row is cut into fields when the cursor reaches it, and
// fields are views into that buffer (or into a per-row buffer for fields that had quotes).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CSVParse {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    CSVParse() = default;
    // Copies and moves cut the current row anew: its fields are views into the buffers.
    CSVParse(const CSVParse& other);
    CSVParse(CSVParse&& other) noexcept;
    CSVParse& operator=(const CSVParse& other);
    CSVParse& operator=(CSVParse&& other) noexcept;

    // Reads the file (found through the engine's search paths); an unreadable file gives no rows.
    void initWidthFile(const char* fileName);
    // The same from text already in memory.
    void initWithText(const std::string& text);

    void Before() {
        cursor_ = -1;
        fieldCount_ = 0;
    }
    bool Next();
    // The current row's field under that column, "" when the row has none or the cursor is off a row.
    std::string Read(const char* column) const;

    // The same by index (from column()); the view lasts until the cursor moves.
    size_t column(std::string_view name) const;
    std::string_view field(size_t column) const { return column < fieldCount_ ? fields_[column] : std::string_view(); }

    size_t rowCount() const { return lines_.size(); }
    const std::vector<std::string>& header() const { return header_; }

    static void CSVParseLine(std::vector<std::string>& fields, const std::string& line, char separator);
    static void Trim(std::string& field);
    // CSVParseLine without copies: the fields are views into line or into scratch (which the
    // call empties first), at most limit of them.
    static void cutLine(std::string_view line, char separator, size_t limit, std::vector<std::string_view>& fields,
                        std::string& scratch);

private:
    void reset();
    void takeText(std::string text);
    void cutCurrentRow();

    struct Line {
        size_t begin, size;
    };
    int32_t cursor_ = -1;
    std::string text_;
    std::vector<Line> lines_;   // the data rows, header excluded
    std::vector<std::string> header_;
    std::map<std::string, size_t, std::less<>> columns_;   // the first of two equal names wins
    std::vector<std::string_view> fields_;   // the header's width; the current row fills fieldCount_ of them
    size_t fieldCount_ = 0;
    std::vector<std::string_view> quotedRow_;   // a row with quotes, cut the long way
    std::string unquoted_;
};
