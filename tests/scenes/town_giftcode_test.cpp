// The gift code against the local game server: exactly nine characters travel, a longer text is
// cut, the hint is never sent, a refused code keeps the dialog, and a redeemed code leaves the
// reward bag showing on the screen below.
#include "scenes/town/CDKLayer.h"

#include "scenes/economy/TreasureBag.h"
#include "town_support.h"

using namespace towntest;
using testing_support::GameServerProcess;

namespace {
// Builds the game server's script: a request of type 20910 is answered with type 20911 carrying
// the given status. giftScenario(3) gives {"replies": {"20910": [{"type": 20911, "fields":
// {"status": 3}}]}}. In these tests 0 redeems the code and 3 refuses it.
std::string giftScenario(int status) {
    return std::string("{\"replies\": {\"20910\": [{\"type\": 20911, \"fields\": {\"status\": ") +
           std::to_string(status) + "}}]}}";
}

class GiftCode : public TownTest {
protected:
    CDKLayer* openDialog() { return open(CDKLayer::create()); }
    // Returns what follows the first eight bytes of each 20910 request, in the order of arrival.
    // Shorter requests are passed over, as begin() + 8 would lie beyond their end. The strings are
    // built from a range, so zero bytes in a code are kept.
    static std::vector<std::string> codesSent(const GameServerProcess& game) {
        std::vector<std::string> out;
        for (const auto& r : game.requests())
            if (r.type == 20910 && r.bytes.size() >= 8) out.emplace_back(r.bytes.begin() + 8, r.bytes.end());
        return out;
    }
    bool redeem(CDKLayer* d) { return engine::test::tap(buttonTagged(d, CDKLayer::kRedeem)); }
};
}  // namespace

TEST_F(GiftCode, TheCodeTravelsAsNineBytesAndALongerTextIsCut) {
    GameServerProcess::Options o;
    o.scenarioJson = giftScenario(3);
    GameServerProcess game(o);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(connectGameServer(game));
    // The sent value is a std::string because a plain C string would end at the first zero. "QRS7"
    // has four characters, so five zeros fill it up to nine, and the length 9 is given explicitly
    // to keep them.
    struct Case { const char* typed; const char* kept; std::string sent; };
    const Case cases[] = {
        {"ABCDEFGH9", "ABCDEFGH9", "ABCDEFGH9"},
        {"ABCDEFGH9XYZ", "ABCDEFGH9", "ABCDEFGH9"},                       // pasted, twelve characters
        {"QRS7", "QRS7", std::string("QRS7\0\0\0\0\0", 9)},
    };
    // One server and one connection serve all the rows, so its list of requests keeps growing. The
    // counter tells which size to wait for: the third row waits until three codes have arrived.
    size_t sent = 0;
    for (const Case& c : cases) {
        CDKLayer* d = openDialog();
        type(d->codeBox(), c.typed);
        // The cut is already visible in the box before the button is tapped, so the player sees
        // the code that will be sent.
        EXPECT_EQ(d->codeBox()->getText(), c.kept) << c.typed;
        ASSERT_TRUE(redeem(d));
        ++sent;
        ASSERT_TRUE(stepUntil([&] { return codesSent(game).size() == sent; })) << c.typed;
        EXPECT_EQ(codesSent(game).back(), c.sent) << c.typed;
        for (const auto& r : game.requests())
            if (r.type == 20910) {
                // The size is checked for each gift code request so far, the short code included,
                // because padding must keep the message at its full length.
                EXPECT_TRUE(r.sizeOk);
            }
        // Refused (status 3): the dialog stays with what was typed.
        ASSERT_TRUE(stepUntil([&] { return toastOn(d) == text(18026); })) << c.typed;
        // Closing takes a moment, so the parent is checked after a pause. Checked at once, a
        // dialog on its way out would still look as if it had stayed.
        harness_->advance(0.3);
        EXPECT_EQ(d->getParent(), below_);
        EXPECT_EQ(d->codeBox()->getText(), c.kept);
        d->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(GiftCode, WithoutACodeNothingIsSentAndTheHintIsShown) {
    GameServerProcess::Options o;
    o.scenarioJson = giftScenario(0);
    GameServerProcess game(o);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(connectGameServer(game));
    CDKLayer* d = openDialog();
    // getDisplayedText is what the player sees, the hint included. The same text 18017 comes back
    // as the toast when the button is tapped without a code.
    EXPECT_EQ(d->codeBox()->getDisplayedText(), text(18017)) << "the hint stands in the empty box";
    ASSERT_TRUE(redeem(d));
    EXPECT_EQ(toastOn(d), text(18017));
    // An untouched box and one that has been edited and left empty are two different states, and
    // both must count as no code.
    type(d->codeBox(), "");   // editing begun and left empty
    ASSERT_TRUE(redeem(d));
    EXPECT_EQ(toastOn(d), text(18017));
    harness_->advance(0.5);
    EXPECT_TRUE(codesSent(game).empty());
}

TEST_F(GiftCode, EditingClearsTheBox) {
    CDKLayer* d = openDialog();
    // The text is set without editing, so the tap below is what starts the editing and has to
    // remove it.
    d->codeBox()->setText("OLD123");
    engine::test::tap(d->codeBox());
    EXPECT_EQ(d->codeBox()->getText(), "");
}

TEST_F(GiftCode, ARedeemedCodeClosesTheDialogAndTheBagStaysOnTheScreenBelow) {
    GameServerProcess::Options o;
    o.scenarioJson = giftScenario(0);
    GameServerProcess game(o);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(connectGameServer(game));
    // The dialog leaves its parent during this test, and the reference keeps it valid for the
    // checks that follow.
    engine::RefPtr<CDKLayer> d(openDialog());
    // There is one shared bag. Opening the dialog has made it a child of the dialog, so it would
    // go away with the dialog unless it were moved first.
    TreasureBag* bag = TreasureBag::getInstance();
    ASSERT_EQ(bag->getParent(), d.get());
    EXPECT_EQ(bag->getZOrder(), 2014);
    EXPECT_EQ(bag->getTag(), 2014);
    type(d->codeBox(), "GIFT12345");
    ASSERT_TRUE(redeem(d.get()));
    // Checked right after the tap, before any frame is stepped: collecting has to be on before the
    // answer and the gains can come in. It is back at 0 once the dialog has closed.
    EXPECT_EQ(netDispatcher.collectGains, 1) << "the gains of the code are collected for the bag";
    ASSERT_TRUE(stepUntil([&] { return d->getParent() == nullptr; }));
    EXPECT_EQ(netDispatcher.collectGains, 0);
    EXPECT_EQ(toastOn(d.get()), "");
    // The very same bag now hangs under the screen below, found by its tag. Comparing pointers
    // excludes a second bag made in its place.
    EXPECT_EQ(below_->getChildByTag(TreasureBag::kTag), bag);
    EXPECT_EQ(TreasureBag::getInstance(), bag);
}

TEST_F(GiftCode, AShortOrMissingAnswerIsIgnored) {
    CDKLayer* d = openDialog();
    const uint8_t shortAnswer[3] = {0x1f, 0x52, 0};
    // The notifications are posted directly, so no server is needed. The first carries no payload
    // and the second just three bytes; reading a status from either without checking the size
    // would go past the data.
    engine::NotificationCenter::instance().post("NotificationResponseCDKResult");
    engine::NotificationCenter::instance().post("NotificationResponseCDKResult",
                                                engine::Payload::bytes(shortAnswer, sizeof shortAnswer));
    harness_->advance(0.3);
    EXPECT_EQ(d->getParent(), below_);
    EXPECT_EQ(toastOn(d), "");
}
