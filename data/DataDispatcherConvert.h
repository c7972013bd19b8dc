#pragma once
// Cell conversions of the table loaders: lenient, never failing, no undefined behaviour.
#include <cstdint>
#include <string>

#include "data/CSVParse.h"
#include "engine/Types.h"

namespace tablecell {

// Leading white space, an optional sign and the digits up to the first other character;
// "" or text without digits gives 0, "12abc" 12, "1.9" 1. Out of range saturates at 64 bits.
int64_t toInt64(const std::string& cell);
// As toInt64, then the low 32 (16) bits.
int toInt(const std::string& cell);
uint16_t toU16(const std::string& cell);
int16_t toI16(const std::string& cell);
// Decimal floating point ("" gives 0); values beyond float's range become +-infinity.
float toFloat(const std::string& cell);
// "x;y" -> (x, y), each part as an integer; fewer than two parts give (0, 0).
engine::Vec2 toPoint(const std::string& cell);

// The current row of a reader, converted by column name.
class Row {
public:
    explicit Row(const CSVParse& csv) : csv_(csv) {}
    std::string s(const char* column) const { return csv_.Read(column); }
    int i(const char* column) const { return toInt(csv_.Read(column)); }
    int64_t i64(const char* column) const { return toInt64(csv_.Read(column)); }
    uint16_t u16(const char* column) const { return toU16(csv_.Read(column)); }
    int16_t i16(const char* column) const { return toI16(csv_.Read(column)); }
    float f(const char* column) const { return toFloat(csv_.Read(column)); }
    engine::Vec2 pt(const char* column) const { return toPoint(csv_.Read(column)); }

private:
    const CSVParse& csv_;
};

}  // namespace tablecell

#include <map>
#include <utility>

namespace tablecell {

// The common loader: one insertion attempt per data row; the first row of a key stays.
template <class Key, class Rec, class Build, class KeyOf>
void loadRows(const char* file, std::map<Key, Rec>& table, Build build, KeyOf keyOf) {
    CSVParse csv;
    csv.initWidthFile(file);
    csv.Before();
    while (csv.Next()) {
        Row row(csv);
        Rec rec = build(row);
        Key key = keyOf(rec, row);
        table.emplace(std::move(key), std::move(rec));
    }
}

}  // namespace tablecell
