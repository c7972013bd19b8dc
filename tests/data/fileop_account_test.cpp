/*
 * Exercises the saved account file from both ends: FileOp::writeFile produces one comma-separated
 * line and UserLocalData::parseUserFileData reads it back. Tests work in a writable directory
 * where the account file and its key file lie side by side, and some edit or remove either one
 * between writing and reading. The last two tests check the field escaping and the Base64 coding
 * on their own, without files.
 */
#include <sys/stat.h>

#include "data/FileOp.h"
#include "data/SecretBox.h"
#include "data/UserLocalData.h"
#include "fileop_fixture.h"

using namespace fileoptest;

namespace {
constexpr char kFile[] = "userAccount.txt";

// Splits without unescaping, so tests see the fields as stored. getline yields nothing after a
// final comma, so "a,b," would lose its last field without the extra push; an empty line gives no
// fields.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string f;
    while (std::getline(s, f, ',')) out.push_back(f);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

class AccountFile : public WritableDirTest {
protected:
    // Address and server name are fixed, so only the fields that the tests vary are passed in.
    bool save(const std::string& account, const std::string& password, const std::string& port,
              const std::string& nickname) {
        return FileOp::writeFile(FileOp::accountFilePath(), account, password, "10.1.2.3", port, "Server One",
                                 nickname);
    }
};
}  // namespace

TEST_F(AccountFile, WritesSixFieldsWithTheProtectedPassword) {
    ASSERT_TRUE(save("a", "b", "8073", "e"));
    std::string line = read(kFile);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "no line end";
    auto f = fields(line);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], "a");
    EXPECT_NE(f[1], "b") << "never the plain password";
    EXPECT_TRUE(SecretBox::base64Decode(f[1]).has_value()) << "Base64: " << f[1];
    EXPECT_EQ(f[2], "10.1.2.3");
    EXPECT_EQ(f[3], "8073");
    EXPECT_EQ(f[4], "Server One");
    EXPECT_EQ(f[5], "e");

    struct stat st {};
    ASSERT_EQ(stat(path("userAccount.key").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions. The key file must
    // be exactly 0600, while the account file below only has to deny everything to group and
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "owner-only key file";
    ASSERT_EQ(stat(path(kFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(AccountFile, RoundTripFillsBothPairs) {
    struct Case { const char* what; std::string account, password, port, nickname; };
    const Case cases[] = {
        {"plain", "player1", "hunter2", "8073", "Mira"},
        {"comma in the nickname", "player1", "pw", "8073", "Mira, the Bold"},
        {"percent and an escape look-alike", "p%2C1", "100%,sure", "8073", "50% off %25"},
        {"empty port keeps its place", "player1", "pw", "", "Mira"},
        {"empty password", "player1", "", "8073", "Mira"},
        {"UTF-8 text", "玩家", "密码", "8073", "小明"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(save(c.account, c.password, c.port, c.nickname)) << c.what;
        // Counted on the raw line: an unescaped comma in "Mira, the Bold" would make seven fields,
        // and the reader would refuse the file.
        EXPECT_EQ(fields(read(kFile)).size(), 6u) << c.what;
        // A new object for each row, so values left from the previous row cannot make a comparison
        // pass.
        UserLocalData u;
        ASSERT_TRUE(u.parseUserFileData()) << c.what;
        EXPECT_EQ(u.account, c.account) << c.what;
        EXPECT_EQ(u.savedAccount, c.account) << c.what;
        EXPECT_EQ(u.password, c.password) << c.what;
        EXPECT_EQ(u.savedPassword, c.password) << c.what;
        EXPECT_EQ(u.serverAddress, "10.1.2.3") << c.what;
        EXPECT_EQ(u.serverPort, c.port) << c.what;
        EXPECT_EQ(u.serverName, "Server One") << c.what;
        EXPECT_EQ(u.savedNickname, c.nickname) << c.what;
    }
}

TEST_F(AccountFile, OtherFieldCountsAndMissingFilesChangeNothing) {
    // Five, seven, none and one: every count here differs from the required six.
    const char* files[] = {"a,b,c,d,e", "a,b,c,d,e,f,g", "", "just one"};
    for (const char* text : files) {
        write(kFile, text);
        UserLocalData u;
        // Marker values set beforehand show that a refused file leaves the object as it was,
        // rather than half filled.
        u.account = "kept";
        u.serverAddress = "kept";
        EXPECT_FALSE(u.parseUserFileData()) << text;
        EXPECT_EQ(u.account, "kept") << text;
        EXPECT_EQ(u.serverAddress, "kept") << text;
    }
    std::filesystem::remove(path(kFile));
    UserLocalData u;
    u.account = "kept";
    EXPECT_FALSE(u.parseUserFileData());
    EXPECT_EQ(u.account, "kept");
}

// A password field that cannot be opened is used as it stands, which keeps files with an
// unprotected password readable.
TEST_F(AccountFile, LegacyPlainPasswordIsTakenAsItIs) {
    write(kFile, "old,letmein,10.0.0.9,8073,Old Server,Nick");
    UserLocalData u;
    ASSERT_TRUE(u.parseUserFileData());
    EXPECT_EQ(u.password, "letmein");
    EXPECT_EQ(u.savedPassword, "letmein");
    EXPECT_EQ(u.savedNickname, "Nick");
    for (const auto& l : logLines) EXPECT_EQ(l.find("letmein"), std::string::npos) << "never logged: " << l;

    // Base64 that is not ours (a plain password that happens to decode) is taken unchanged too.
    write(kFile, "old,abcd1234,10.0.0.9,8073,Old Server,Nick");
    // Eight characters from the Base64 alphabet do decode, so this case gets past the decoding
    // that "letmein", with seven, already fails.
    ASSERT_TRUE(u.parseUserFileData());
    EXPECT_EQ(u.password, "abcd1234");
}

TEST_F(AccountFile, SealedPasswordBelongsToItsKeyAndAccount) {
    ASSERT_TRUE(save("a", "topsecret", "8073", "e"));
    auto f = fields(read(kFile));
    ASSERT_EQ(f.size(), 6u);
    // The same password sealed again looks different (fresh nonce).
    ASSERT_TRUE(save("a", "topsecret", "8073", "e"));
    EXPECT_NE(fields(read(kFile))[1], f[1]);

    // Moved to another account: the tag does not match, so the field is not opened.
    write(kFile, "b," + f[1] + ",h,1,n,e");
    // Parsing still succeeds here. The password becomes the sealed text itself, through the same
    // fallback that serves plain passwords.
    UserLocalData u;
    ASSERT_TRUE(u.parseUserFileData());
    EXPECT_EQ(u.password, f[1]);

    // A lost key: nothing decrypts, nothing crashes, and the next write makes a new key.
    std::filesystem::remove(path("userAccount.key"));
    // The account is the right one again, so the missing key alone explains why the field stays
    // sealed.
    write(kFile, "a," + f[1] + ",h,1,n,e");
    ASSERT_TRUE(u.parseUserFileData());
    EXPECT_EQ(u.password, f[1]);
    // Writing creates the key that reading did without, and the round trip works again from here
    // on.
    ASSERT_TRUE(save("a", "again", "8073", "e"));
    ASSERT_TRUE(u.parseUserFileData());
    EXPECT_EQ(u.password, "again");
}

TEST_F(AccountFile, LooseKeyPermissionsAreNarrowed) {
    ASSERT_TRUE(save("a", "pw", "1", "e"));
    // 0644 lets group and others read the key. No save follows, so it is the parse that must
    // narrow the mode, and it must still open the password.
    ASSERT_EQ(chmod(path("userAccount.key").c_str(), 0644), 0);
    UserLocalData u;
    ASSERT_TRUE(u.parseUserFileData());
    EXPECT_EQ(u.password, "pw");
    struct stat st {};
    ASSERT_EQ(stat(path("userAccount.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AccountFile, FailedWriteIsReportedAndLeavesTheOldFile) {
    ASSERT_TRUE(save("a", "pw", "1", "old"));
    std::string before = read(kFile);
    // Fails because the parent directories do not exist. The path is not the account file's own,
    // so the content held in before is not at stake yet.
    EXPECT_FALSE(FileOp::writeFile(dir + "/missing/dir/userAccount.txt", "a", "pw", "h", "1", "n", "e"));
    EXPECT_TRUE(logMentions("cannot"));

    // A read-only directory: the rename cannot happen; the old content stays whole.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
        EXPECT_FALSE(save("a", "pw", "1", "new"));
        // Write permission has to come back before the test ends, or the directory's files could
        // not be deleted.
        ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
        EXPECT_EQ(read(kFile), before);
    }
    // Looks for the password with the comma that follows it in a file line, which would reveal a
    // logged plain record.
    for (const auto& l : logLines) EXPECT_EQ(l.find("pw,"), std::string::npos) << l;
}

// The percent sign must be escaped as well as the comma. Otherwise a typed "%2C" would come back
// as a comma; as "%252C" it returns unchanged.
TEST(AccountFields, EscapingIsReversibleAndLeavesPlainTextAlone) {
    struct Case { const char* plain; const char* escaped; };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"a,b", "a%2Cb"},
        {"100%", "100%25"},
        {"%2C", "%252C"},
        {"line\nbreak\r", "line%0Abreak%0D"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileOp::escapeField(c.plain), c.escaped);
        EXPECT_EQ(FileOp::unescapeField(c.escaped), c.plain);
    }
    EXPECT_EQ(FileOp::unescapeField("50%"), "50%") << "a lone percent of an old file stays";
    // An escape needs two hex digits: "zz" are not hex and "%2" has only one, so both stay as they
    // are.
    EXPECT_EQ(FileOp::unescapeField("%zz%2"), "%zz%2");
}

TEST(AccountFields, Base64IsStrict) {
    // Lengths 0 to 6 run through every padding case twice. The last sample gives its length
    // explicitly, because its leading zero byte would otherwise end the string.
    const std::string samples[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x80", 3)};
    for (const std::string& s : samples)
        EXPECT_EQ(SecretBox::base64Decode(SecretBox::base64Encode(s)), s);
    EXPECT_EQ(SecretBox::base64Encode("foobar"), "Zm9vYmFy");
    // Two bytes are 16 bits, which take three characters of six bits and one padding sign.
    EXPECT_EQ(SecretBox::base64Encode("fo"), "Zm8=");
    // In order: a length that is not a multiple of four, a foreign character, too much padding,
    // padding before the end, and a comma.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "Zm=v", "Zm9v,mFy"})
        EXPECT_FALSE(SecretBox::base64Decode(bad).has_value()) << bad;
}
