// The name rules of the portrait and name choice: the width limit over any bytes, the checks
// before sending, and random names from "name.csv" whatever the file holds.
#include "loadscene_support.h"

#include "scenes/entry/SelectHeadProtrait.h"

using namespace loadtest;

namespace {

class NewPlayerNames : public LoadSceneTest {
protected:
    // A "name.csv" of our own, found before the sample one.
    void useNameFile(const std::string* text) {
        const std::string dir = writable_ + "/names/";
        std::filesystem::create_directories(dir);
        std::filesystem::remove(dir + "name.csv");
        if (text) std::ofstream(dir + "name.csv", std::ios::binary) << *text;
        engine::FileUtils::instance().setSearchPaths({dir, std::string(BUILD_DIR) + "/res/"});
    }
    SelectHeadProtrait* make() {
        SelectHeadProtrait* s = SelectHeadProtrait::create();
        if (s) holder_.reset(s);
        return s;
    }
    engine::RefPtr<SelectHeadProtrait> holder_;
};

const std::string kHan = "\xe4\xb8\xad";   // one three-byte character

}  // namespace

TEST(NameWidth, CutsAtTenAndNeverReadsPastTheEnd) {
    struct Case {
        std::string typed;
        std::string kept;
        const char* why;
    };
    std::string sixHan, fiveHan;
    for (int i = 0; i < 6; ++i) sixHan += kHan;
    fiveHan = sixHan.substr(0, 15);
    const Case cases[] = {
        {"abcdefghijk", "abcdefghij", "11 Latin letters keep 10"},
        {sixHan, fiveHan, "6 wide characters keep 5"},
        {"abcdefghi" + kHan, "abcdefghi", "the wide character would pass 10"},
        {"abcdefgh" + kHan, "abcdefgh" + kHan, "exactly 10"},
        {"", "", "empty"},
        {"ab\xe4", "ab\xe4", "a three-byte lead at the end"},
        {"ab\xe4\xb8", "ab\xe4\xb8", "a character cut short by the end"},
        {"\xc3", "\xc3", "a lone two-byte lead"},
        {"\xf0\x9f\x98\x80xyz", "\xf0\x9f\x98\x80xyz", "a four-byte lead counts nothing"},
        {std::string(3, '\xff'), std::string(3, '\xff'), "bytes that start nothing"},
    };
    for (const Case& c : cases) {
        // A copy without spare capacity, so a read past its end is caught by the sanitizer.
        std::string exact(c.typed.begin(), c.typed.end());
        exact.shrink_to_fit();
        EXPECT_EQ(SelectHeadProtrait::Character_Candling(exact), c.kept) << c.why;
    }
}

TEST_F(NewPlayerNames, ChecksBeforeSending) {
    SelectHeadProtrait* s = make();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(dataDispatcher.HaveInvalidCharacter("\xe5\x82\xbb\xe7\x93\x9c"));   // a blocked word of the list
    struct Case {
        std::string name;
        int reason;
    };
    const Case cases[] = {
        {"", SelectHeadProtrait::kEmptyTextId},
        {"abc", SelectHeadProtrait::kShortTextId},
        {kHan, SelectHeadProtrait::kShortTextId},
        {kHan + kHan, 0},
        {"abcd", 0},
        {"ab\xe5\x82\xbb\xe7\x93\x9c", SelectHeadProtrait::kBlockedTextId},
    };
    for (const Case& c : cases) EXPECT_EQ(s->checkName(c.name), c.reason) << c.name;
}

TEST_F(NewPlayerNames, RandomNamesComeFromTheTableWhateverItHolds) {
    struct Case {
        const char* what;
        const std::string* file;   // null: no file at all
        bool gives;
    };
    const std::string empty;
    const std::string header = "ID,Name1,Name2\n";
    const std::string gaps = "ID,Name1,Name2\n3,Li,Ming\n9,,Hua\n";
    const std::string secondOnly = "ID,Name1,Name2\n1,,Hua\n";
    const Case cases[] = {
        {"missing file", nullptr, false},
        {"empty file", &empty, false},
        {"header only", &header, false},
        {"ids with gaps", &gaps, true},
        {"no first parts", &secondOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useNameFile(c.file);
        SelectHeadProtrait* s = make();
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 20; ++i) {
            const std::string name = s->getName();
            if (!c.gives) {
                EXPECT_EQ(name, "");
                continue;
            }
            EXPECT_TRUE(name == "LiMing" || name == "LiHua") << name;
        }
    }
    // Rows without a first part still give their second part.
    useNameFile(&gaps);
    SelectHeadProtrait* s = make();
    EXPECT_EQ(s->firstNames().size(), 1u);
    EXPECT_EQ(s->secondNames().size(), 2u);
}
