// The CSV reader on arbitrary text: every row, every column of the header and a few
// that are not there.
#include "data/CSVParse.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    std::string text(reinterpret_cast<const char*>(data), size);
    CSVParse csv;
    csv.initWithText(text);
    std::vector<std::string> columns = csv.header();
    columns.push_back("ID");
    columns.push_back("");
    size_t total = 0;
    csv.Before();
    while (csv.Next())
        for (const auto& c : columns) total += csv.Read(c.c_str()).size();
    std::vector<std::string> fields;
    CSVParse::CSVParseLine(fields, text, ',');
    CSVParse::CSVParseLine(fields, text, ';');
    std::string trimmed = text;
    CSVParse::Trim(trimmed);
    return total == static_cast<size_t>(-1);
}
