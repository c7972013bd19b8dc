/*
 * Tests chat markup in two stages. parseRichMarkup turns a string into a flat list of runs
 * carrying text, face, colour, line height and a break flag, and the first tests compare those
 * lists without any scene. RichLabel then lays the runs out as Label children, wrapped to a width
 * and stacked from the top. The fixture registers the faces before each layout test and removes
 * them afterwards, since they are registered on the class and not on one label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/RichLabel.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

// One chat line as the chat window writes it.
std::string chatLine(const std::string& face, const std::string& who, const std::string& text) {
    // The name and the message sit in separate font elements, so one line parses into two runs.
    // The text goes in unescaped.
    return "<p style=\"lineHeight:40px;\"><font face=\"" + face + "\" color=\"#ffffff\">" + who +
           " : </font><font face=\"" + face + "\" color=\"#ffffff\">" + text + "</font></p>";
}

// Flattens runs for comparison: "/" ends a run and "|" marks a break before it. For example
// "a\n\nb" becomes "a/|/|b/", where the empty middle run stands for the blank line.
std::string texts(const std::vector<RichRun>& runs) {
    std::string out;
    for (const auto& r : runs) out += (r.breakBefore ? "|" : "") + r.text + "/";
    return out;
}

TEST(RichMarkup, ReadsTheChatMarkup) {
    // The line feed and the paragraph boundary beside it must merge into one break, hence the
    // single "|" before Lee. The odd default colour makes it visible if the markup's own white
    // were not applied.
    auto runs = parseRichMarkup(chatLine("font3", "Kim", "hello") + "\n" + chatLine("font4", "Lee", "hi"),
                                Color3B(1, 2, 3));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(texts(runs), "Kim : /hello/|Lee : /hi/");
    EXPECT_EQ(runs[0].face, "font3");
    EXPECT_EQ(runs[2].face, "font4");
    EXPECT_EQ(runs[1].color, Color3B(255, 255, 255));
    EXPECT_FLOAT_EQ(runs[3].lineHeight, 40);
}

// Whatever cannot be read as a tag stays visible as text, while a complete but unknown tag
// disappears and its content remains. An unknown entity is likewise left as written.
TEST(RichMarkup, BrokenMarkupNeverFails) {
    struct Case { const char* what; std::string markup, runs; };
    const Case cases[] = {
        {"plain text", "abc", "abc/"},
        {"stray <", "a < b", "a /</ b/"},
        {"unclosed tag at the end", "a<font face=\"x\"", "a/</font face=\"x\"/"},
        {"unclosed font", "<font color=\"#ff0000\">red", "red/"},
        {"stray closing tags", "</font></p>x", "x/"},
        {"unknown tag dropped", "<b>bold</b>", "bold/"},
        {"bad colour kept", "<font color=\"#zz\">y</font>", "y/"},
        {"entities", "&lt;3 &amp; &quot;q&quot; &unknown;", "<3 & \"q\" &unknown;/"},
        {"line feeds", "a\n\nb", "a/|/|b/"},
        {"paragraphs break lines", "<p>a</p><p>b</p>", "a/|b/"},
        {"empty", "", ""},
        {"deep nesting", std::string(200, '<') + "font>" + "z", ""},
    };
    for (const auto& c : cases) {
        auto runs = parseRichMarkup(c.markup, Color3B());
        if (std::string(c.what) == "deep nesting") continue;   // only must not fail
        EXPECT_EQ(texts(runs), c.runs) << c.what;
    }
    // 500 nested tags that are never closed must neither fail nor leave empty runs behind.
    std::string deep;
    for (int i = 0; i < 500; ++i) deep += "<font color=\"#010203\">";
    EXPECT_EQ(texts(parseRichMarkup(deep + "x", Color3B())), "x/");
    // A long run of '<' before one '>' reads in one pass (this would take minutes otherwise).
    std::string lts(200000, '<');
    auto runs = parseRichMarkup(lts + "b>", Color3B());
    // Summed over the runs, so the check holds however the parser splits the text.
    size_t shown = 0;
    for (const auto& r : runs) shown += r.text.size();
    EXPECT_EQ(shown, lts.size() - 1);   // every '<' but the last is text; "<b>" is a dropped tag
}

// The text contains a complete font tag, an ampersand and both kinds of quotes. Getting a single
// run back in the outer green shows that the inner tag was not parsed.
TEST(RichMarkup, EscapedTextComesBackUnchanged) {
    const std::string said = "<font face=\"font1\">I <3 \"you\" & 'me'</font>";
    auto runs = parseRichMarkup("<font color=\"#00ff00\">" + RichLabel::escape(said) + "</font>", Color3B());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, said);
    EXPECT_EQ(runs[0].color, Color3B(0, 255, 0));
}

class RichLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so no layout test runs
        // with a face missing.
        for (int i = 1; i <= 20; ++i)
            ASSERT_TRUE(RichLabel::registerFace("font" + std::to_string(i), "DroidSansFallback.ttf", 40));
    }
    void TearDown() override { RichLabel::removeAllFaces(); }
    test::Harness harness;
};

TEST_F(RichLabelTest, LinesTakeTheParagraphHeightAndStack) {
    RichLabel* l = RichLabel::create(chatLine("font1", "Kim", "hello"), 600);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->lineCount(), 1u);
    EXPECT_FLOAT_EQ(l->getMeasuredHeight(), 40);
    // The appended text starts with a line feed and a paragraph, yet adds one line and not two:
    // the height goes from 40 to 80.
    l->append("\n" + chatLine("font2", "Lee", "hi"));
    EXPECT_EQ(l->lineCount(), 2u);
    EXPECT_FLOAT_EQ(l->getMeasuredHeight(), 80);
    EXPECT_EQ(l->plainText(), "Kim : hello\nLee : hi");
    std::vector<Label*> labels;
    test::findAllByType<Label>(l, labels);
    ASSERT_FALSE(labels.empty());
    // y grows upwards, so the first label needs the larger value. This relies on the labels being
    // found in text order.
    EXPECT_GT(labels.front()->getPositionY(), labels.back()->getPositionY());   // first line on top
}

TEST_F(RichLabelTest, WrapsToTheWidth) {
    std::string words;
    for (int i = 0; i < 30; ++i) words += "word ";
    RichLabel* narrow = RichLabel::create(chatLine("font1", "Kim", words), 300);
    RichLabel* wide = RichLabel::create(chatLine("font1", "Kim", words), 20000);
    EXPECT_GT(narrow->lineCount(), 3u);
    EXPECT_EQ(wide->lineCount(), 1u);
    // Lines made by wrapping take the paragraph's height as well, so the total is 40 times the
    // line count.
    EXPECT_FLOAT_EQ(narrow->getMeasuredHeight(), 40.f * narrow->lineCount());
    // The content width is the wrap width that was passed in, not the width of the longest line.
    EXPECT_FLOAT_EQ(narrow->getContentSize().width, 300);
    std::vector<Label*> labels;
    test::findAllByType<Label>(narrow, labels);
    // Allows 40 units past the wrap width, the size the faces were registered with.
    for (Label* lab : labels) EXPECT_LE(lab->getPositionX() + lab->getContentSize().width, 300 + 40) << lab->getString();

    // Chinese text has no spaces: it breaks between characters.
    std::string han;
    for (int i = 0; i < 40; ++i) han += "\xe4\xb8\xad";
    RichLabel* cjk = RichLabel::create("<font face=\"font1\">" + han + "</font>", 400);
    EXPECT_GT(cjk->lineCount(), 2u);
}

TEST_F(RichLabelTest, UnknownFaceFallsBackAndBrokenMarkupStillShows) {
    // Combines an unknown face, a line height that is not a number, an unclosed paragraph and a
    // width of 0. Both letters must still appear, on two lines with some height.
    RichLabel* l = RichLabel::create("<font face=\"nope\" color=\"#ff0000\">x</font><p style=\"lineHeight:abc\">y", 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->plainText(), "x\ny");
    EXPECT_GT(l->getMeasuredHeight(), 0);
    // An empty name or a size of 0 is refused through the return value.
    EXPECT_FALSE(RichLabel::registerFace("", "DroidSansFallback.ttf", 40));
    EXPECT_FALSE(RichLabel::registerFace("f", "DroidSansFallback.ttf", 0));
}

}  // namespace
