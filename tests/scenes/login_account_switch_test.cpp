// The account switch window and the account layer's way to it.
#include "login_support.h"

#include "scenes/entry/ChangeAccount.h"
#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/LoginLayer.h"

using namespace logintest;

namespace {

// Drives the account switch window and the account layer on a headless stage, partly by taps at
// real positions and partly by calling the button callback with a tag. Confirming moves the two
// box texts into userLocalData, the account trimmed and both cut to fit, and then opens the server
// choice. The window and the layer can each open the other, so the static isShow flags are checked
// along with the node tree. Tests of the window begin with open(), which puts it on stage and lets
// the clock run a little before anything is pressed.
class AccountSwitch : public LoginTest {
protected:
    ChangeAccount* open() {
        ChangeAccount* window = ChangeAccount::create();
        harness_.runNode(window);
        harness_.advance(0.3);
        return window;
    }
    // Matches the button's own getButtonTag() value, the one the callback receives, and returns
    // the first hit in the tree or null when there is none.
    static StretchButton* button(engine::Node* root, int tag) {
        std::vector<StretchButton*> all;
        engine::test::findAllByType(root, all);
        for (auto* b : all)
            if (b->getButtonTag() == tag) return b;
        return nullptr;
    }
};

TEST_F(AccountSwitch, ConfirmTakesTheTrimmedAccountAndThePasswordThenOpensTheServerChoice) {
    userLocalData.savedAccount = "old";
    ChangeAccount* window = open();
    EXPECT_TRUE(ChangeAccount::isShow);
    window->getAccountBox()->setText("  newbie ");
    window->getPasswordBox()->setText(" pass word ");
    // Eleven stars for eleven characters: the three spaces are masked and counted like the
    // letters.
    EXPECT_EQ(window->getPasswordBox()->getDisplayedText(), "***********");
    ASSERT_TRUE(engine::test::tap(button(window, ChangeAccount::kConfirm)));
    EXPECT_EQ(userLocalData.account, "newbie");
    EXPECT_EQ(userLocalData.password, " pass word ");   // as typed
    ChangeServer* choice = engine::test::findByType<ChangeServer>(window);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getWhere(), 1);
}

TEST_F(AccountSwitch, AnAccountWiderThanTheRequestFieldIsCutOnACharacterBoundary) {
    ChangeAccount* window = open();
    std::string paws;
    for (int i = 0; i < 16; ++i) paws += "\xf0\x9f\x90\xbe";   // 16 characters, 64 bytes
    window->getAccountBox()->setText(paws);
    window->getPasswordBox()->setText(paws);
    // The box itself keeps all 64 bytes, so the shorter text found below can only come from the
    // confirm step.
    ASSERT_EQ(window->getAccountBox()->getText(), paws);
    window->StrectButtonTouchEnded(ChangeAccount::kConfirm, nullptr);
    // A cut at 49, 50 or 51 bytes would leave a torn thirteenth character, so the text ends at 12
    // * 4 = 48.
    EXPECT_EQ(userLocalData.account, paws.substr(0, 48));   // 12 whole characters and room for the terminator
    EXPECT_EQ(userLocalData.password, paws.substr(0, 48));
}

TEST_F(AccountSwitch, RegisterOpensTheAccountLayerOnceAndItsAccountButtonClosesIt) {
    ChangeAccount* window = open();
    EXPECT_FALSE(LoginLayer::isShow);
    window->StrectButtonTouchEnded(ChangeAccount::kRegister, nullptr);
    harness_.stepFrames(1);
    LoginLayer* layer = engine::test::findByType<LoginLayer>(window);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(LoginLayer::isShow);
    EXPECT_TRUE(layer->getRegisterButton()->isVisible());
    // With the switch window on stage, the layer's account button closes the layer.
    layer->StrectButtonTouchEnded(LoginLayer::kAccountButton, nullptr);
    harness_.stepFrames(1);
    EXPECT_EQ(engine::test::findByType<LoginLayer>(window), nullptr);
    EXPECT_FALSE(LoginLayer::isShow);
}

TEST_F(AccountSwitch, TheAccountLayerOpensTheSwitchWindowWhenNoneIsShown) {
    LoginLayer* layer = LoginLayer::CreatewithShowButton(false);
    harness_.runNode(layer);
    harness_.stepFrames(1);
    // The flag is static and outlives a single window, so the test first makes sure that none
    // counts as shown.
    EXPECT_FALSE(ChangeAccount::isShow);
    layer->StrectButtonTouchEnded(LoginLayer::kAccountButton, nullptr);
    harness_.stepFrames(1);
    ChangeAccount* window = engine::test::findByType<ChangeAccount>(layer);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getZOrder(), 10000);
    EXPECT_TRUE(ChangeAccount::isShow);
    // The register button of a layer made without it does nothing.
    layer->StrectButtonTouchEnded(LoginLayer::kRegisterButton, nullptr);
    EXPECT_FALSE(layer->isRegistering());
}

TEST_F(AccountSwitch, ATouchOnTheRimOfAnInputFrameOpensItsBox) {
    ChangeAccount* window = open();
    engine::Node* frame = window->getAccountFrame();
    // Widening the frame creates a strip that belongs to the frame but not to the box.
    frame->setContentSize(engine::Size(400, 90));   // a frame wider than its box
    const engine::Rect box = window->getAccountBox()->getBoundingBox();
    const engine::Rect rim = frame->getBoundingBox();
    ASSERT_GT(rim.size.width, box.size.width);
    // Just inside the frame's right edge, beyond the box.
    const Vec2 local(rim.origin.x + rim.size.width - 1, rim.origin.y + rim.size.height / 2);
    ASSERT_FALSE(box.containsPoint(local));
    // The point was computed in the space of the frame's parent, while the tap needs world
    // coordinates.
    engine::test::tapAt(frame->getParent()->convertToWorldSpace(local));
    EXPECT_TRUE(window->getAccountBox()->isEditing());
    window->getAccountBox()->closeKeyboard();
}

TEST_F(AccountSwitch, CloseRemovesTheWindow) {
    engine::RefPtr<ChangeAccount> window(open());   // kept to look at it once it has gone
    window->StrectButtonTouchEnded(ChangeAccount::kClose, nullptr);
    // The window gets 0.3 s of clock to go, so removal need not be finished when the callback
    // returns.
    harness_.advance(0.3);
    EXPECT_EQ(window->getParent(), nullptr);
    EXPECT_FALSE(ChangeAccount::isShow);
}

}  // namespace
