/*
 * Checks the pure text side of the resource update, with no network or files. parseServerList()
 * turns the server's text into an ordered vector of records, parseLocalList() turns the local text
 * into a map from name to digest, and compare() takes both to decide what to download and what is
 * stale. Both parsers drop names that isSafeName() rejects, so such names do not reach the
 * comparison.
 */
#include <gtest/gtest.h>

#include "scenes/entry/UpdateList.h"

namespace {

// Reduces records to their names in list order, so one comparison checks both which records were
// kept and their order.
std::vector<std::string> names(const std::vector<updateFileRecord>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.name);
    return out;
}

}  // namespace

TEST(UpdateListReading, ServerListKeepsThreeFieldLinesEndedByCrLf) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        const char* why;
    };
    const Case cases[] = {
        {"a.png,AA,1\r\nb.png,BB,2\r\n", {"a.png", "b.png"}, "two records"},
        {"a.png,AA,1\r\nb.png,BB,2", {"a.png"}, "the last record lacks its line end"},
        {"a.png,AA,1,\r\nb.png,BB,2\r\n", {"b.png"}, "a trailing comma makes four fields"},
        {"a.png,AA\r\n\r\nb.png,BB,2\r\n", {"b.png"}, "two fields and empty lines are skipped"},
        {"a.png,AA,1\nb.png,BB,2\r\n", {}, "a bare line feed does not end a record"},
        {"x/y/z.csv,CC,3\r\n", {"x/y/z.csv"}, "directories"},
        {"", {}, "empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(names(UpdateList::parseServerList(c.text)), c.names) << c.why;
}

TEST(UpdateListReading, SizesReadLeniently) {
    // Digits are read up to the first other character: "7x" gives 7 and "abc" gives 0. A number
    // too large for 32 bits stops at INT32_MAX.
    const auto list = UpdateList::parseServerList("a,M,12\r\nb,M,abc\r\nc,M,7x\r\nd,M,-4\r\ne,M,99999999999\r\n");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].size, 12);
    EXPECT_EQ(list[1].size, 0);
    EXPECT_EQ(list[2].size, 7);
    EXPECT_EQ(list[3].size, -4);
    EXPECT_EQ(list[4].size, INT32_MAX);
    // The total never goes negative nor wraps.
    EXPECT_EQ(UpdateList::totalSize(list), 12 + 7 + int64_t(INT32_MAX));
    // The second argument limits the sum to that many leading records: 12 + 0 for two. A count
    // beyond the five records means the whole list.
    EXPECT_EQ(UpdateList::totalSize(list, 2), 12);
    EXPECT_EQ(UpdateList::totalSize(list, 99), UpdateList::totalSize(list));
}

TEST(UpdateListReading, LocalListTakesTwoOrThreeFieldsAndTheLaterLineWins) {
    const auto local =
        UpdateList::parseLocalList("a,OLD\r\nb,BB,5\r\nc\r\nd,1,2,3\r\na,NEW\r\ntail,XX");
    // "c" has one field and "d" has four, so both are dropped, and "tail" lacks its line end. The
    // second "a" replaces OLD with NEW.
    const std::map<std::string, std::string> expected = {{"a", "NEW"}, {"b", "BB"}};
    EXPECT_EQ(local, expected);
}

TEST(UpdateListReading, NamesLeavingTheFolderAreDropped) {
    // Besides paths that climb out or are absolute, this covers the two list files themselves,
    // which a download of that name would overwrite.
    const char* unsafe[] = {"../escape.txt", "/tmp/absolute.txt", "sub\\back.txt", "sub/../../up.txt", "..",
                            "dir/", "", "a\tb", "netUpdateList.csv", "localUpdateList.csv"};
    for (const char* name : unsafe) {
        EXPECT_FALSE(UpdateList::isSafeName(name)) << name;
        const std::string line = std::string(name) + ",MD5,1\r\n";
        EXPECT_TRUE(UpdateList::parseServerList(line).empty()) << name;
        EXPECT_TRUE(UpdateList::parseLocalList(line).empty()) << name;
    }
    // Two dots are refused only as a whole path part, so "x..y" and "..hidden" pass.
    for (const char* name : {"a.png", "ui2/general/GBg.png", "x..y", "..hidden/a"})
        EXPECT_TRUE(UpdateList::isSafeName(name)) << name;
}

TEST(UpdateListComparison, NewAndChangedFilesInServerOrderAndStaleOnes) {
    // "twice" stands in the list two times and is downloaded two times: compare() does not merge
    // duplicates.
    const std::vector<updateFileRecord> server = {
        {"same", "S", 1}, {"changed", "C2", 2}, {"new", "N", 3}, {"twice", "T2", 4}, {"twice", "T2", 4}};
    const std::map<std::string, std::string> local = {
        {"same", "S"}, {"changed", "C1"}, {"gone", "G"}, {"twice", "T1"}, {"case", "ab"}};
    const auto c = UpdateList::compare(server, local);
    EXPECT_EQ(names(c.download), (std::vector<std::string>{"changed", "new", "twice", "twice"}));
    // Stale entries keep their local digest, and a name is stale when the server list lacks it,
    // whatever its digest.
    const std::map<std::string, std::string> stale = {{"case", "ab"}, {"gone", "G"}};
    EXPECT_EQ(c.stale, stale);

    // Digests compare case-sensitively.
    const auto lower = UpdateList::compare({{"case", "AB", 1}}, local);
    EXPECT_EQ(names(lower.download), std::vector<std::string>{"case"});
    // No local list: everything is downloaded, nothing is stale.
    const auto fresh = UpdateList::compare(server, {});
    EXPECT_EQ(fresh.download.size(), server.size());
    EXPECT_TRUE(fresh.stale.empty());
}
