#pragma once
// Reads one comma-separated table into rows of fields and walks them with a cursor.
// The first line names the columns; a column is found by name through one index per file.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CSVParse {
public:
    // Reads the file (found through the engine's search paths); an unreadable file gives no rows.
    void initWidthFile(const char* fileName);
    // The same from text already in memory.
    void initWithText(const std::string& text);

    void Before() { cursor_ = -1; }
    bool Next();
    // The current row's field under that column, "" when the row has none or the cursor is off a row.
    std::string Read(const char* column) const;

    size_t rowCount() const { return rows_.size(); }
    const std::vector<std::string>& header() const { return header_; }

    static void CSVParseLine(std::vector<std::string>& fields, const std::string& line, char separator);
    static void Trim(std::string& field);

private:
    int32_t cursor_ = -1;
    std::vector<std::vector<std::string>> rows_;   // each cut to the header's width
    std::vector<std::string> header_;
    std::map<std::string, size_t, std::less<>> columns_;   // the first of two equal names wins
};
