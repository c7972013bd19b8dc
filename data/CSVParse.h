#pragma once
// Reads one comma-separated table into rows of column name -> field text and walks
// them with a cursor. The first line names the columns.
#include <cstdint>
#include <map>
#include <string>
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
    std::vector<std::map<std::string, std::string>> rows_;
    std::vector<std::string> header_;
};
