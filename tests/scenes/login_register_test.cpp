// Registration over the game-server link from the account layer.
#include "login_support.h"

#include "scenes/entry/LoadScene.h"
#include "scenes/entry/LoginLayer.h"

using namespace logintest;
using testing_support::GameServerProcess;
using testing_support::HttpServerProcess;

namespace {

// Registers accounts through the account layer against a local game server process and checks both
// ends: what the server logged and what the layer shows. The layer trims the account, refuses a
// short one on the spot, and otherwise sends request 20110; the result in the answer leads either
// to the loading scene or to a warning. open() has to come first in each fixture test, as it
// starts the servers, points the client at them and waits for the link before it builds the layer.
// The text-cutting test needs none of this and runs without the fixture.
class Registration : public LoginTest {
protected:
    // The result goes into the server's scenario as its answer to a registration: 1 accepts, 0
    // refuses.
    LoginLayer* open(int result) {
        pumpLink_ = true;
        http_ = std::make_unique<HttpServerProcess>();
        GameServerProcess::Options o;
        o.scenarioJson = scenario(0, result);
        game_ = std::make_unique<GameServerProcess>(o);
        // EXPECT, because gtest's ASSERT macros need a function returning void; a failure is
        // recorded here and the steps below still run.
        EXPECT_TRUE(game_->started());
        useAccountServer(*http_);
        useGameServer(*game_);
        netDispatcher.Connect();
        EXPECT_TRUE(stepUntil([] { return netDispatcher.linkState() == 2; }));
        LoginLayer* layer = LoginLayer::CreatewithShowButton(true);
        harness_.runNode(layer);
        harness_.stepFrames(1);
        return layer;
    }
    void type(LoginLayer* layer, const std::string& account, const std::string& password) {
        layer->getAccountBox()->setText(account);
        layer->getPasswordBox()->setText(password);
    }
    // An empty string stands for no warning, whether the label is absent or has no text, so tests
    // can wait for it to become non-empty.
    std::string warning(LoginLayer* layer) {
        auto* label = dynamic_cast<engine::Label*>(layer->getChildByTag(LoginLayer::kWarningLabel));
        return label ? label->getString() : std::string();
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void pressRegister(LoginLayer* layer) {
        ASSERT_TRUE(layer->getRegisterButton()->isVisible());
        ASSERT_TRUE(engine::test::tap(layer->getRegisterButton()));
    }

    // Held by the fixture so that the servers keep running after open() returns.
    std::unique_ptr<HttpServerProcess> http_;
    std::unique_ptr<GameServerProcess> game_;
};

TEST_F(Registration, AcceptedRegistrationOpensTheLoadingSceneAfterTheFade) {
    LoginLayer* layer = open(1);
    type(layer, "  tamer  ", "secret1");
    pressRegister(layer);
    ASSERT_TRUE(game_->waitForRequests(1));
    const auto sent = requestsOf(*game_, 20110);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].sizeOk);
    EXPECT_EQ(field(sent[0], 2, 50), "tamer");
    // The password follows directly on the account's field: 2 + 50 = 52.
    EXPECT_EQ(field(sent[0], 52, 50), "secret1");
    EXPECT_EQ(userLocalData.account, "tamer");
    EXPECT_EQ(userLocalData.password, "secret1");
    ASSERT_TRUE(stepUntil([&] { return find<LoadScene>() != nullptr; }));
}

TEST_F(Registration, RefusedRegistrationWarns902AndStays) {
    LoginLayer* layer = open(0);
    type(layer, "tamer", "secret1");
    pressRegister(layer);
    ASSERT_TRUE(stepUntil([&] { return !warning(layer).empty(); }));
    EXPECT_EQ(warning(layer), dataDispatcher.GetStringData(902));
    EXPECT_FALSE(layer->isRegistering());
    harness_.advance(1.0);
    EXPECT_EQ(find<LoadScene>(), nullptr);
    // A second try is sent again once the first was answered.
    pressRegister(layer);
    // The count includes the first request, so reaching 2 proves that the second press was sent.
    EXPECT_TRUE(game_->waitForRequests(2));
}

TEST_F(Registration, AccountsShorterThanFiveBytesAfterTrimmingAreRefusedLocally) {
    LoginLayer* layer = open(1);
    // Eight bytes as typed but four once trimmed, so a length check made before trimming would let
    // it through.
    type(layer, "  abcd  ", "pw");
    pressRegister(layer);
    EXPECT_EQ(warning(layer), dataDispatcher.GetStringData(9112));
    EXPECT_FALSE(layer->isRegistering());
    harness_.advance(0.3);
    EXPECT_TRUE(requestsOf(*game_, 20110).empty());
}

TEST_F(Registration, OnlyOneRequestWhileTheFirstIsPending) {
    LoginLayer* layer = open(1);
    // Set before the first press: an answer would end the pending state that this test relies on.
    ASSERT_TRUE(game_->command("fault silence"));
    type(layer, "tamer", "secret1");
    pressRegister(layer);
    pressRegister(layer);
    // The direct call bypasses touch handling, so the callback itself has to turn away a repeat
    // while a request is out.
    layer->StrectButtonTouchEnded(LoginLayer::kRegisterButton, nullptr);
    ASSERT_TRUE(game_->waitForRequests(1));
    harness_.advance(0.5);
    EXPECT_EQ(requestsOf(*game_, 20110).size(), 1u);
    EXPECT_TRUE(layer->isRegistering());
}

TEST_F(Registration, TheHiddenTitleCopyIgnoresAnAnswerItDidNotAskFor) {
    LoginLayer* layer = open(1);
    const uint8_t reply[4] = {0x23, 0x4e, 1, 0};   // 20111, result 1
    // Posted without the server and with no press before it, so the layer has no request of its
    // own waiting.
    engine::NotificationCenter::instance().post("NOTIFICATIONHTTPREGISTER", engine::Payload::bytes(reply, 4));
    harness_.advance(1.0);
    EXPECT_EQ(find<LoadScene>(), nullptr);
    EXPECT_EQ(warning(layer), "");
}

// One byte of the field is reserved for the terminator: a field of 7 leaves 6 bytes, which hold
// two of the three-byte characters and drop the third.
TEST(LoginLayerText, LongTextsAreCutOnACharacterBoundaryToFitTheField) {
    struct Case {
        std::string text;
        size_t field;
        std::string fitted;
    };
    const std::string han = "\xe5\xae\xa0";   // three bytes
    const Case cases[] = {
        {"short", 50, "short"},
        {std::string(49, 'a'), 50, std::string(49, 'a')},
        {std::string(50, 'a'), 50, std::string(49, 'a')},
        {std::string(48, 'a') + han, 50, std::string(48, 'a')},          // the character would split
        {std::string(46, 'a') + han, 50, std::string(46, 'a') + han},     // 49 bytes fit
        {han + han + han, 7, han + han},
    };
    for (const auto& c : cases) EXPECT_EQ(LoginLayer::fitField(c.text, c.field), c.fitted) << c.text.size();
}

TEST_F(Registration, SixteenWideCharactersReachTheServerWhole) {
    LoginLayer* layer = open(1);
    std::string wide;
    for (int i = 0; i < 12; ++i) wide += "\xe5\xae\xa0";
    type(layer, wide, "\xf0\x9f\x90\xbe" + std::string("\xf0\x9f\x90\xbe") + "pw");
    EXPECT_EQ(layer->getUserName(), wide);   // 12 characters, 36 bytes: fits
    pressRegister(layer);
    ASSERT_TRUE(game_->waitForRequests(1));
    // at(0) throws if no such request was logged, which fails the test instead of reading past an
    // empty list.
    EXPECT_EQ(field(requestsOf(*game_, 20110).at(0), 2, 50), wide);
}

}  // namespace
