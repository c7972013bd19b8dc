/*
 * Checks the recommended friends that FileOp stores as XML, together with a cooldown and under a
 * character's name. The tests write through FileOp and read back, or put handwritten XML in the
 * fixture's directory to see how the reader treats odd input. The last one mixes background saves
 * with direct reads and writes, which must take effect in the order they were called.
 */
#include "data/FileOp.h"
#include "fileop_fixture.h"

using namespace fileoptest;

namespace {
// The tests open this file without going through FileOp, so the name must equal the one FileOp
// uses.
constexpr char kFile[] = "userFriendRecommend.xml";

// Derives the fields from the id so that a mix-up between friends shows: player 7 gets photo 8 and
// seat pets 70 to 75. The two fields that are not stored are set to 9, so reading 0 back proves
// they were left out.
tagUserFriend player(unsigned id, const std::string& name) {
    tagUserFriend f;
    f.userId = id;
    f.name = name;
    f.photo = id + 1;
    f.level = 30;
    f.moodId = 2;
    f.rank = 4000000000u;  // above the signed range
    f.extra = 9;           // not kept in the file
    f.value64 = 9;
    for (int i = 0; i < 6; ++i) f.seatPet[i] = id * 10 + i;
    return f;
}

using FriendMap = std::map<unsigned, tagUserFriend>;
class FriendCache : public WritableDirTest {};
}  // namespace

TEST_F(FriendCache, RoundTripWith64BitCooldown) {
    // The ids are given as 7 then 3, but the map sorts them, so 3 is written first. The name holds
    // characters that XML must escape, and it has to come back unchanged.
    FriendMap out{{7, player(7, "Ann & <Bo>")}, {3, player(3, "Cy")}};
    // Larger than 2147483647, the signed 32-bit maximum, so a cooldown passed through an int would
    // not survive.
    const int64_t cd = 4'102'444'800;  // past 2038
    ASSERT_TRUE(FileOp::writeUserFriendRecommend(out, cd, "Mira"));
    std::string text = read(kFile);
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
    EXPECT_LT(text.find("<id>3</id>"), text.find("<id>7</id>")) << "ascending id order";

    FriendMap in;
    int64_t readCd = 0;
    ASSERT_TRUE(FileOp::readUserFriendRecommend(in, readCd, "Mira"));
    EXPECT_EQ(readCd, cd);
    ASSERT_EQ(in.size(), 2u);
    const tagUserFriend& a = in.at(7);
    EXPECT_EQ(a.name, "Ann & <Bo>");
    EXPECT_EQ(a.photo, 8u);
    EXPECT_EQ(a.level, 30u);
    EXPECT_EQ(a.moodId, 2u);
    EXPECT_EQ(a.rank, 4000000000u);
    EXPECT_EQ(a.seatPet[5], 75u);
    EXPECT_EQ(a.extra, 0u) << "not stored";
    EXPECT_EQ(a.value64, 0);
}

TEST_F(FriendCache, PicksTheElementOfTheCharacterByAttributeName) {
    write(kFile,
          "<?xml version=\"1.0\"?><users>"
          "<friends name=\"Other\" cd=\"5\"><friend><id>1</id><name>x</name></friend></friends>"
          "<friends cd=\"77\" name=\"Mira\">"  // attributes in the other order
          "<friend><id>4</id><name>first</name><level>12</level></friend>"
          "<friend><id>4</id><name>duplicate</name></friend>"
          "<friend><id>5</id><name></name><level>abc</level></friend>"
          "</friends></users>");
    // The stale entry 99 must be gone after the read: a successful read replaces the map and does
    // not merge into it.
    FriendMap in{{99, player(99, "stale")}};
    int64_t cd = 0;
    ASSERT_TRUE(FileOp::readUserFriendRecommend(in, cd, "Mira"));
    EXPECT_EQ(cd, 77);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in.at(4).name, "first") << "a later duplicate id keeps the first";
    EXPECT_EQ(in.at(4).level, 12u);
    EXPECT_EQ(in.at(4).photo, 0u) << "a missing child reads 0";
    EXPECT_EQ(in.at(5).name, "");
    EXPECT_EQ(in.at(5).level, 0u) << "malformed number reads 0";
}

TEST_F(FriendCache, NothingMatchingLeavesTheMapAndCooldown) {
    // A failed read must change neither output, so the caller can go on using what it already had.
    FriendMap keep{{1, player(1, "kept")}};
    const char* files[] = {
        nullptr,                                          // no file
        "<users><friends",                                // broken XML
        "<users><friends name=\"Other\" cd=\"5\"/></users>",  // another character
        "<users><friends cd=\"5\"/></users>",             // no name at all
    };
    // The case without a file has to come first. The directory starts empty, and each later case
    // leaves its text behind.
    for (const char* text : files) {
        if (text) write(kFile, text);
        FriendMap in = keep;
        int64_t cd = 123;
        EXPECT_FALSE(FileOp::readUserFriendRecommend(in, cd, "Mira")) << (text ? text : "missing");
        EXPECT_EQ(cd, 123);
        ASSERT_EQ(in.size(), 1u);
        EXPECT_EQ(in.at(1).name, "kept");
    }
}

TEST_F(FriendCache, EmptyListWritesAnEmptyElementAndReadsBackEmpty) {
    FriendMap first{{1, player(1, "a")}};
    ASSERT_TRUE(FileOp::writeUserFriendRecommend(first, 10, "Old"));
    // The second write replaces the whole file. An empty list for Mira still counts as found, so
    // the read returns true and clears the map, unlike the read for a name that has no element.
    ASSERT_TRUE(FileOp::writeUserFriendRecommend({}, 300, "Mira"));
    std::string text = read(kFile);
    EXPECT_EQ(text.find("Old"), std::string::npos) << "only the current character's element stays";
    FriendMap in{{1, player(1, "a")}};
    int64_t cd = 0;
    ASSERT_TRUE(FileOp::readUserFriendRecommend(in, cd, "Mira"));
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(cd, 300);
}

TEST_F(FriendCache, WriteFailureIsReported) {
    std::filesystem::create_directory(path(kFile));  // a directory in the way of the rename
    // Failure has to show twice, as a false result and as a log line that the fixture's sink has
    // gathered.
    EXPECT_FALSE(FileOp::writeUserFriendRecommend({}, 1, "Mira"));
    EXPECT_TRUE(logMentions("cannot"));
}

TEST_F(FriendCache, BackgroundSavesLandInOrderAndReadsWaitForThem) {
    // Many saves in a row: whatever the saver skips, the file ends with the newest one.
    for (unsigned i = 1; i <= 50; ++i) {
        // Save number i holds ids 1 to i and cooldown i, so an older save would be recognised:
        // number 49 would give cooldown 49 and 49 friends.
        FriendMap out;
        for (unsigned id = 1; id <= i; ++id) out.emplace(id, player(id, "p" + std::to_string(id)));
        FileOp::saveUserFriendRecommendInBackground(out, int64_t(i), "Mira");
    }
    FriendMap in;
    int64_t cd = 0;
    // Nothing here waits for the saver, so this passes reliably only if the read itself lets the
    // queued saves finish first.
    ASSERT_TRUE(FileOp::readUserFriendRecommend(in, cd, "Mira"));
    EXPECT_EQ(cd, 50);
    EXPECT_EQ(in.size(), 50u);

    // A direct write after a background one is not overtaken by it.
    FileOp::saveUserFriendRecommendInBackground({{1, player(1, "old")}}, 1, "Mira");
    ASSERT_TRUE(FileOp::writeUserFriendRecommend({{2, player(2, "new")}}, 2, "Mira"));
    // The map still holds the 50 friends of the earlier read, so a size of 1 also shows that they
    // were replaced.
    ASSERT_TRUE(FileOp::readUserFriendRecommend(in, cd, "Mira"));
    EXPECT_EQ(cd, 2);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in.at(2).name, "new");
}
