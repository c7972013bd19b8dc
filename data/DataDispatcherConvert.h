#pragma once
// Cell conversions of the table loaders: lenient, never failing, no undefined behaviour.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/CSVParse.h"
#include "engine/Types.h"

namespace tablecell {

// Leading white space, an optional sign and the digits up to the first other character;
// "" or text without digits gives 0, "12abc" 12, "1.9" 1. Out of range saturates at 64 bits.
int64_t toInt64(std::string_view cell);
// As toInt64, then the low 32 (16) bits.
int toInt(std::string_view cell);
uint16_t toU16(std::string_view cell);
int16_t toI16(std::string_view cell);
// Decimal floating point ("" gives 0); values beyond float's range become +-infinity.
float toFloat(std::string_view cell);
// "x;y" -> (x, y), each part as an integer; fewer than two parts give (0, 0).
engine::Vec2 toPoint(std::string_view cell);

// The current row of a reader, converted by column name. Column names are string literals:
// each call site's literal is looked up once per table, later rows reuse the column found.
class Row {
public:
    explicit Row(const CSVParse& csv) : csv_(csv) {}
    // Before each row: the calls of one row come in the same order as those of the last.
    void nextRow() { call_ = 0; }
    std::string s(const char* column) const { return std::string(cell(column)); }
    int i(const char* column) const { return toInt(cell(column)); }
    int64_t i64(const char* column) const { return toInt64(cell(column)); }
    uint16_t u16(const char* column) const { return toU16(cell(column)); }
    int16_t i16(const char* column) const { return toI16(cell(column)); }
    float f(const char* column) const { return toFloat(cell(column)); }
    engine::Vec2 pt(const char* column) const { return toPoint(cell(column)); }
    std::string_view cell(const char* column) const;

private:
    const CSVParse& csv_;
    struct Seen {
        const char* name;
        size_t index;
    };
    mutable std::vector<Seen> seen_;   // by call order within a row
    mutable size_t call_ = 0;
};

inline std::string_view Row::cell(const char* column) const {
    const size_t call = call_;
    if (call < seen_.size() && seen_[call].name == column) {
        call_ = call + 1;
        return csv_.field(seen_[call].index);
    }
    if (!column) return std::string_view();
    const size_t index = csv_.column(column);
    if (call_ < seen_.size()) seen_[call_] = Seen{column, index};
    else seen_.push_back(Seen{column, index});
    ++call_;
    return csv_.field(index);
}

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
    Row row(csv);
    while (csv.Next()) {
        row.nextRow();
        Rec rec = build(row);
        Key key = keyOf(rec, row);
        // Tables are mostly written in key order: a key past the last one goes in at the end.
        if (table.empty() || table.rbegin()->first < key) table.emplace_hint(table.end(), std::move(key), std::move(rec));
        else table.emplace(std::move(key), std::move(rec));
    }
}

}  // namespace tablecell
