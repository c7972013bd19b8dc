/*
 * Checks the table reader at two levels: cutting one line into fields, and walking a whole text
 * row by row with columns looked up by header name. Lines are held against written expectations
 * and then, over 20000 generated ones, against a simple character loop. For whole texts the order
 * of calls matters: a text or file is loaded, Next moves onto a row, and Read answers for that
 * row, giving an empty string while the cursor is on none.
 */
#include <gtest/gtest.h>

#include "data/CSVParse.h"
#include "TableFiles.h"

namespace {
using Fields = std::vector<std::string>;

Fields split(const std::string& line, char sep = ',') {
    Fields out{"stale"};   // the splitter must empty it first
    CSVParse::CSVParseLine(out, line, sep);
    return out;
}
}  // namespace

TEST(CsvLine, SplitsAsTheRulesSay) {
    struct Case { std::string line; Fields fields; const char* why; };
    // The line is a std::string so that one case can hold a NUL: it is built with its length, 7,
    // since construction from the bare literal would stop at the NUL and leave nothing after it to
    // ignore.
    const Case cases[] = {
        {"", {}, "an empty line has no fields"},
        {"a,b,c", {"a", "b", "c"}, ""},
        {"a,b,", {"a", "b", ""}, "a trailing separator gives a last empty field"},
        {",", {"", ""}, ""},
        {"\"x, y\",z", {"x, y", "z"}, "quotes keep the separator"},
        {" \"x, y\"", {"\"x", "y\""}, "a quote after a space does not open quoting"},
        {"\"a\"\"b\"", {"a\"b"}, "a doubled quote inside quotes is one quote"},
        {"ab\"c", {"ab\"c"}, "a quote inside an unquoted field is plain"},
        {"\"ab\"cd,e", {"abcd", "e"}, "text after the closing quote joins the field"},
        {"\"open,still", {"open,still"}, "an unterminated quote runs to the end"},
        {"a,b\r", {"a", "b"}, "CR ends the line"},
        {"a\r,b", {"a"}, "the rest after CR is ignored"},
        {"\"a\rb\",c", {"a\rb", "c"}, "CR inside quotes is kept"},
        {"  a  , b ", {"a", "b"}, "spaces are trimmed"},
        {"\" a \",x", {"a", "x"}, "quoted fields are trimmed too"},
        {"\ta\t,b", {"\ta\t", "b"}, "tabs stay"},
        {"   ,x", {"", "x"}, "a field of spaces is empty"},
        {std::string("a,b\0c,d", 7), {"a", "b"}, "NUL ends the scan"},
        {"\"\",x", {"", "x"}, "an empty quoted field"},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.line), c.fields) << c.why << " [" << c.line << "]";
}

TEST(CsvLine, PointCellsSplitAtSemicolon) {
    EXPECT_EQ(split("7;-3;9", ';'), (Fields{"7", "-3", "9"}));
    // The quoting rules do not depend on the separator, and with a semicolon in that role a comma
    // is plain text.
    EXPECT_EQ(split("\"1;2\";3", ';'), (Fields{"1;2", "3"}));
    EXPECT_EQ(split("a,b", ';'), (Fields{"a,b"}));
}

// The rules above as one plain character loop, to hold the reader's faster cutting against.
Fields referenceSplit(const std::string& line, char sep) {
    Fields fields;
    // Only a line of length zero has no fields. A line holding just CR is not empty: the loop
    // stops at once and the last push gives one empty field.
    if (line.empty()) return fields;
    std::string field;
    bool quoted = false;
    auto push = [&] {
        // Trimming happens when the field is complete, so spaces that stood inside quotes go too.
        // For "  a " first and last are both 2, which gives a length of 1.
        size_t first = field.find_first_not_of(' ');
        fields.push_back(first == std::string::npos ? std::string()
                                                    : field.substr(first, field.find_last_not_of(' ') - first + 1));
        field.clear();
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\0') break;
        if (quoted) {
            // Inside quotes just the quote and NUL have a meaning; separators, CR and LF are added
            // to the field.
            if (c != '"') field += c;
            else if (i + 1 < line.size() && line[i + 1] == '"') field += line[++i];
            else quoted = false;
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == sep) {
            // The order of the branches decides odd separators: with CR as separator a CR splits
            // before it can end the line, while with a quote as separator a quote at the start of
            // a field still opens quoting.
            push();
        } else if (c == '\r' || c == '\n') {
            break;
        } else {
            field += c;
        }
    }
    // The last field has no separator behind it. After "a,b," this push adds the empty third
    // field.
    push();
    return fields;
}

TEST(CsvLine, AgreesWithThePlainLoopOnRandomLines) {
    // The quote stands twice to come up more often. The terminating NUL is left out by the sizeof
    // - 1 below, and NULs are mixed in separately, about one character in 40.
    const char alphabet[] = "ab ,;\"\"\r\n\t";
    // A fixed seed gives the same lines on each run, so a failure can be repeated. The low bits of
    // such a generator repeat quickly, hence the shifts before each remainder.
    uint32_t seed = 7;
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        seed = seed * 1664525u + 1013904223u;
        for (size_t len = (seed >> 12) % 16; len > 0; --len) {
            seed = seed * 1664525u + 1013904223u;
            line += (seed >> 16) % 40 == 0 ? '\0' : alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        for (char sep : {',', ';', '"', '\r'}) EXPECT_EQ(split(line, sep), referenceSplit(line, sep)) << "[" << line << "]";
        // A file of that line under a header reads the same fields.
        CSVParse csv;
        csv.initWithText("a,b,c,d\n" + line);
        // The file reader ends a row at LF even inside quotes, so the reference gets just the part
        // before the first LF; without one, substr takes the whole line.
        const Fields ref = referenceSplit(line.substr(0, line.find('\n')), ',');
        // A NUL ends the whole text and may leave no row at all, and an empty line after the
        // header is no row either.
        if (line.find('\0') != std::string::npos || line.empty()) continue;
        ASSERT_TRUE(csv.Next()) << "[" << line << "]";
        const char* names[] = {"a", "b", "c", "d"};
        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ(csv.Read(names[j]), j < ref.size() ? ref[j] : "") << "[" << line << "] " << names[j];
    }
}

TEST(CsvFile, RowsMapColumnsByHeader) {
    struct Case {
        const char* why;
        std::string text;
        size_t rows;
        std::vector<std::pair<std::string, std::string>> firstRow;   // column -> expected text
    };
    // The NUL case splits its literal in two, because "\02" would be read as a single octal
    // escape. Its length of 7 takes in the 2 behind the NUL, which must not become a row.
    const Case cases[] = {
        {"one header line with its line end has no rows", "ID,Name\n", 0, {}},
        {"a last line without a line end is a row", "ID,Name\n1,a\n2,b", 2, {{"ID", "1"}, {"Name", "a"}}},
        {"CR LF line ends", "ID,Name\r\n1,a\r\n", 1, {{"ID", "1"}, {"Name", "a"}}},
        {"extra fields are dropped", "ID,Name\n1,a,zzz\n", 1, {{"ID", "1"}, {"Name", "a"}, {"zzz", ""}}},
        {"a short line lacks the other columns", "ID,Name\n1\n", 1, {{"ID", "1"}, {"Name", ""}}},
        {"an empty line is a row without columns", "ID,Name\n\n1,a\n", 2, {{"ID", ""}, {"Name", ""}}},
        {"the first of two equal column names stays", "ID,ID\n1,2\n", 1, {{"ID", "1"}}},
        {"a byte-order mark is not part of the first name", "\xEF\xBB\xBFID,Name\n7,x\n", 1, {{"ID", "7"}}},
        {"the text ends at a NUL byte", std::string("ID\n1\n\0" "2\n", 7), 1, {{"ID", "1"}}},
        {"a missing column reads empty", "ID\n5\n", 1, {{"Other", ""}}},
        {"quoted line breaks are not supported across lines", "ID,Name\n1,\"a\nb\"\n", 2, {{"Name", "a"}}},
    };
    for (const auto& c : cases) {
        CSVParse csv;
        csv.initWithText(c.text);
        EXPECT_EQ(csv.rowCount(), c.rows) << c.why;
        // A case without expected columns has no first row to step onto, so Next would fail here.
        if (c.firstRow.empty()) continue;
        ASSERT_TRUE(csv.Next()) << c.why;
        for (const auto& [column, text] : c.firstRow) EXPECT_EQ(csv.Read(column.c_str()), text) << c.why;
    }
}

TEST(CsvFile, CursorWalksEveryRowAndRestarts) {
    CSVParse csv;
    EXPECT_FALSE(csv.Next());   // empty reader
    csv.initWithText("ID\n1\n2\n3");
    EXPECT_EQ(csv.Read("ID"), "");   // before the first row
    std::vector<std::string> seen;
    while (csv.Next()) seen.push_back(csv.Read("ID"));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(csv.Next());
    EXPECT_EQ(csv.Read("ID"), "");   // past the end reads nothing
    // Before puts the cursor in front of the first row, so a Next is needed again before Read
    // finds anything.
    csv.Before();
    ASSERT_TRUE(csv.Next());
    EXPECT_EQ(csv.Read("ID"), "1");
    EXPECT_EQ(csv.Read(nullptr), "");
}

TEST(CsvFile, CopiesAndMovesKeepTheirOwnCurrentRow) {
    CSVParse csv;
    csv.initWithText("ID,Name\n1,\"a\"\"b\"\n2,c\n");
    ASSERT_TRUE(csv.Next());
    CSVParse copy = csv;
    // The copy stands on row 1 and must go on reading its own text, including the unescaped quote,
    // after the source was loaded anew.
    csv.initWithText("ID\n9\n");   // the original's buffers change
    EXPECT_EQ(copy.Read("Name"), "a\"b");
    EXPECT_EQ(copy.Read("ID"), "1");
    CSVParse moved = std::move(copy);
    EXPECT_EQ(moved.Read("Name"), "a\"b");
    ASSERT_TRUE(moved.Next());
    EXPECT_EQ(moved.Read("Name"), "c");
    moved = csv;
    EXPECT_EQ(moved.Read("ID"), "");   // the copied cursor is before the first row
    ASSERT_TRUE(moved.Next());
    EXPECT_EQ(moved.Read("ID"), "9");
}

TEST(CsvFile, ReadsThroughSearchPathsAndDiscardsEarlierContent) {
    TableFiles files;
    files.write("t.csv", "ID,Name\n1,\"a, b\"\n");
    CSVParse csv;
    csv.initWidthFile("t.csv");
    ASSERT_EQ(csv.rowCount(), 1u);
    ASSERT_TRUE(csv.Next());
    EXPECT_EQ(csv.Read("Name"), "a, b");

    csv.initWidthFile("missing.csv");   // unreadable: no rows, cursor reset
    EXPECT_EQ(csv.rowCount(), 0u);
    EXPECT_FALSE(csv.Next());
    // A null name counts as an unreadable file and leaves an empty reader.
    csv.initWidthFile(nullptr);
    EXPECT_EQ(csv.rowCount(), 0u);
}
