/*
 * Tests the text box at two levels. The UTF-8 helpers in edittext run on plain strings, then a
 * live EditBox is placed on a scene by the fixture and driven through its setters, simulated taps
 * and the static route functions. Delegate callbacks land in a Recorder as strings, so a test can
 * compare the exact order of notifications. Which box is open is static state, read through
 * EditBox::focused(), and routed text reaches a box only once it has been opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

const std::string kHan = "\xe4\xb8\xad";     // one 3-byte character
const std::string kEmoji = "\xf0\x9f\x98\x80"; // one 4-byte character

TEST(EditText, LengthCountsCharactersNotBytes) {
    struct Case { std::string text; size_t length; };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {kHan + kHan, 2},
        {"a" + kEmoji + "b", 3},
        {"\xe4\xb8", 2},           // a cut character: each stray byte counts, so bytes stay bounded
        {"\xff" "a", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(edittext::utf8Length(c.text), c.length) << c.text;
}

// mixed holds five characters in ten bytes (1+1+3+4+1). A count of 3 must therefore return five
// bytes and a count of 4 nine bytes, while a count past the end returns the whole string.
TEST(EditText, PrefixNeverCutsACharacter) {
    const std::string mixed = "ab" + kHan + kEmoji + "c";
    EXPECT_EQ(edittext::utf8Prefix(mixed, 0), "");
    EXPECT_EQ(edittext::utf8Prefix(mixed, 3), "ab" + kHan);
    EXPECT_EQ(edittext::utf8Prefix(mixed, 4), "ab" + kHan + kEmoji);
    EXPECT_EQ(edittext::utf8Prefix(mixed, 99), mixed);
    EXPECT_EQ(edittext::dropLastCharacter("a" + kEmoji), "a");
    EXPECT_EQ(edittext::dropLastCharacter(kHan), "");
}

// Filtering keeps the order of the surviving characters: Numeric turns "12a3." into "123.",
// keeping the dot. Any is not a pass-through either, since it drops the control byte 0x01 but
// keeps the multi-byte character beside it.
TEST(EditText, InputModesFilterTypedText) {
    struct Case { EditBoxInputMode mode; std::string typed, kept; };
    const Case cases[] = {
        {EditBoxInputMode::Numeric, "12a3." + kHan, "123."},
        {EditBoxInputMode::EmailAddress, "a b@c.d" + kHan, "ab@c.d"},
        {EditBoxInputMode::SingleLine, "one\ntwo\r", "onetwo"},
        {EditBoxInputMode::Any, "x" + kHan + "\x01", "x" + kHan},
        {EditBoxInputMode::Any, "ok\xc3", "ok"},   // invalid bytes are dropped
    };
    for (const auto& c : cases) EXPECT_EQ(edittext::filterForMode(c.typed, c.mode), c.kept) << c.typed;
}

// A change event carries the whole text after the edit, not the inserted piece: typing "hi" and
// then a backspace gives "changed:hi" and "changed:h".
struct Recorder : EditBoxDelegate {
    std::vector<std::string> events;
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& t) override { events.push_back("changed:" + t); }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
};

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box = EditBox::create(Size(320, 77));
        box->setPosition(480, 320);
        box->setDelegate(&rec);
        harness.runNode(box);
        harness.stepFrames(1);
    }
    Recorder rec;   // outlives the harness, whose reset still reports to it
    // Members are destroyed in reverse order of declaration, so this must stay below rec.
    test::Harness harness;
    EditBox* box = nullptr;
};

// The limit is in characters, so three 3-byte characters use three of the five places although
// they fill nine bytes.
TEST_F(EditBoxTest, MaxLengthCountsUtf8Characters) {
    box->setMaxLength(5);
    box->insertText(kHan + kHan + kHan);
    box->insertText("abcd");   // only two fit
    EXPECT_EQ(box->getText(), kHan + kHan + kHan + "ab");
    EXPECT_EQ(edittext::utf8Length(box->getText()), 5u);
    box->insertText("z");      // full: nothing changes, nothing reported
    // One change event for each of the first two insertions; the rejected "z" adds none.
    EXPECT_EQ(rec.events.size(), 2u);
    box->setText(kEmoji + kEmoji + kEmoji + kEmoji + kEmoji + kEmoji);   // programmatic text is cut too
    EXPECT_EQ(box->getText(), kEmoji + kEmoji + kEmoji + kEmoji + kEmoji);
    // Removes one whole 4-byte character, taking the text from 20 bytes to 16.
    box->deleteBackward();
    EXPECT_EQ(box->getText(), kEmoji + kEmoji + kEmoji + kEmoji);
}

// The mask has one star per character, not per byte: "s3" plus one 3-byte character is five bytes
// but three stars.
TEST_F(EditBoxTest, PasswordMasksWhatIsDrawnNotWhatIsRead) {
    box->setInputFlag(EditBoxInputFlag::Password);
    box->setText("s3" + kHan);
    EXPECT_EQ(box->getText(), "s3" + kHan);
    EXPECT_EQ(box->getDisplayedText(), "***");
    auto* label = test::findByType<Label>(box);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "***");
    // The label pointer fetched earlier is read again below, so the box has to refresh its
    // existing label when the flag changes.
    box->setInputFlag(EditBoxInputFlag::Plain);
    EXPECT_EQ(label->getString(), "s3" + kHan);
}

TEST_F(EditBoxTest, LongTextShowsItsEndInsideTheBox) {
    std::string longText(80, 'w');
    box->setText(longText + "END");
    auto* label = test::findByType<Label>(box);
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->getContentSize().width, box->getContentSize().width);
    // Without this guard a shorter string would make size() - 3 wrap around, and substr would
    // throw instead of reporting a failed check.
    ASSERT_GE(label->getString().size(), 3u);
    EXPECT_EQ(label->getString().substr(label->getString().size() - 3), "END");
    EXPECT_EQ(box->getText(), longText + "END");   // what is read stays whole
}

TEST_F(EditBoxTest, PlaceholderShowsWhileEmpty) {
    box->setPlaceHolder("name");
    EXPECT_EQ(box->getDisplayedText(), "name");
    box->setInputFlag(EditBoxInputFlag::Password);
    EXPECT_EQ(box->getDisplayedText(), "name");   // the placeholder itself is not masked
    box->setText("x");
    EXPECT_EQ(box->getDisplayedText(), "*");
}

// Return does two things in a fixed order: it reports "return" while closing the box, and "ended"
// follows. The text routed before the tap leaves no event at all.
TEST_F(EditBoxTest, TapOpensAndTypingReachesOnlyTheOpenBox) {
    EditBox::routeTextInput("lost");   // nothing open yet
    EXPECT_EQ(box->getText(), "");
    ASSERT_TRUE(test::tap(box));
    EXPECT_TRUE(box->isEditing());
    EditBox::routeTextInput("hi");
    EditBox::routeBackspace();
    EditBox::routeReturn();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"began", "changed:hi", "changed:h", "return", "ended"}));
}

TEST_F(EditBoxTest, ProgrammaticOpenAndTapOutsideCloses) {
    box->openKeyboard();
    EXPECT_EQ(EditBox::focused(), box);
    // This point lies well outside a 320 by 77 box placed at (480, 320). Closing this way reports
    // "ended" without a "return" before it.
    test::tapAt(Vec2(10, 10));
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(EditBoxTest, DisabledBoxIgnoresTaps) {
    box->setEnabled(false);
    test::tap(box);
    EXPECT_FALSE(box->isEditing());
    // The same tap now has to work, which shows that the flag blocked the first one and not a
    // missed position.
    box->setEnabled(true);
    test::tap(box);
    EXPECT_TRUE(box->isEditing());
}

TEST_F(EditBoxTest, TouchPriorityDecidesAgainstALayerAbove) {
    // A swallowing layer at 0 registered after the box hides it...
    struct Claim : Layer {
        bool touchBegan(Touch*) override { return true; }
    };
    auto* blocker = new Claim();
    blocker->init();
    blocker->autorelease();
    blocker->setTouchMode(Layer::TouchMode::OneByOne);
    blocker->setTouchEnabled(true);
    Director::instance().getRunningScene()->addChild(blocker);
    test::tap(box);
    EXPECT_FALSE(box->isEditing());
    // ...unless the box asks first.
    box->setTouchPriority(-10);
    // Lower numbers are asked first, so -10 comes ahead of the layer at 0. The box is already on
    // the scene, so the new priority has to take effect without adding it again.
    test::tap(box);
    EXPECT_TRUE(box->isEditing());
}

TEST_F(EditBoxTest, RemovingTheOpenBoxEndsEditing) {
    box->openKeyboard();
    // The checks after this go through static functions and leave the box pointer alone, as the
    // scene may have held the last reference to it.
    box->removeFromParent();
    EXPECT_EQ(EditBox::focused(), nullptr);
    EditBox::routeTextInput("x");   // must not reach a box off stage
}

}  // namespace
