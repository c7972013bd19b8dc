// The first-pet choice on its own: balls, arrows, the one picture and light beam, a refusal,
// and the panel's line arithmetic.
#include "loadscene_support.h"

#include "scenes/entry/SelectPet.h"

using namespace loadtest;

namespace {

class FirstPet : public LoadSceneTest {
protected:
    SelectPet* start() {
        harness_.run(SelectPet::scene());
        harness_.stepFrames(2);
        return find<SelectPet>();
    }
    // Counts direct children only; each comparison adds 0 or 1.
    size_t childrenTagged(SelectPet* s, int tag) const {
        size_t n = 0;
        for (engine::Node* c : s->getChildren()) n += c->getTag() == tag;
        return n;
    }
};

}  // namespace

TEST_F(FirstPet, BallsAndArrowsChooseThePosition) {
    SelectPet* s = start();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->chosenPosition(), SelectPet::kNone);
    // With nothing chosen the confirm button is both gray and disabled, and the first tap on a
    // ball turns it back from gray.
    EXPECT_TRUE(s->confirmButton()->isGray());
    EXPECT_FALSE(s->confirmButton()->GetEnabled());

    ASSERT_TRUE(engine::test::tap(s->ball(SelectPet::kLeft)));
    EXPECT_EQ(s->chosenPosition(), SelectPet::kLeft);
    EXPECT_FALSE(s->confirmButton()->isGray());
    EXPECT_TRUE(s->leftButton()->isGray());
    EXPECT_FALSE(s->rightButton()->isGray());

    struct Step {
        int button;
        int then;
    };
    // Each step starts where the last one ended, beginning at the left ball tapped above: middle,
    // right, middle, left. Ending on the left makes the taps that follow repeat the current
    // choice.
    const Step steps[] = {
        {SelectPet::kRightTag, SelectPet::kMiddle}, {SelectPet::kRightTag, SelectPet::kRight},
        {SelectPet::kLeftTag, SelectPet::kMiddle},  {SelectPet::kLeftTag, SelectPet::kLeft},
    };
    for (const Step& step : steps) {
        // Calls the button handler directly with the tag, so no touch has to hit the arrow.
        s->StrectButtonTouchEnded(step.button, nullptr);
        EXPECT_EQ(s->chosenPosition(), step.then);
    }
    // The same ball again: still one picture and one beam.
    ASSERT_TRUE(engine::test::tap(s->ball(SelectPet::kLeft)));
    ASSERT_TRUE(engine::test::tap(s->ball(SelectPet::kLeft)));
    harness_.stepFrames(1);
    EXPECT_EQ(childrenTagged(s, SelectPet::kPetPictureTag), 1u);
    EXPECT_EQ(childrenTagged(s, SelectPet::kLightTag), 1u);
}

TEST_F(FirstPet, ARefusalLeavesTheSceneAsItWas) {
    SelectPet* s = start();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(engine::test::tap(s->ball(SelectPet::kMiddle)));
    // The result is posted by hand, so no game server is needed; status 0 is the refusal and 1, in
    // the next test, the acceptance.
    engine::NotificationCenter::instance().post("NOTIFICATIONCHANGEFIRSTPET", engine::Payload::status(0));
    harness_.advance(1);
    EXPECT_EQ(find<SelectPet>(), s);
    EXPECT_EQ(s->chosenPosition(), SelectPet::kMiddle);
    EXPECT_FALSE(TextureManager2::SharedTextureManager()->hasLoadKey("PrimaryCity"));
}

TEST_F(FirstPet, AnAcceptedChoiceOpensTheLoadingSceneWithTheHubsList) {
    SelectPet* s = start();
    ASSERT_NE(s, nullptr);
    // Saved values that the test can recognise, to show that acceptance copies them into the
    // current account and password.
    userLocalData.savedAccount = "saved";
    userLocalData.savedPassword = "secret";
    engine::NotificationCenter::instance().post("NOTIFICATIONCHANGEFIRSTPET", engine::Payload::status(1));
    // Checked before any frame runs: the key and the login data are set while the notification is
    // being posted, and only the scene change needs the next frame.
    EXPECT_TRUE(TextureManager2::SharedTextureManager()->hasLoadKey("PrimaryCity"));
    EXPECT_EQ(userLocalData.account, "saved");
    EXPECT_EQ(userLocalData.password, "secret");
    harness_.stepFrames(1);
    EXPECT_TRUE(showing<LoadScene>());
}

// The division drops the remainder, which decides the edges: 42 bytes give 14 x 25 + 75 = 425,
// below 450, so 0 lines, while 162 bytes give 1425 and so 3.
TEST(FirstPetPanel, SkillLinesFollowTheDescriptionLength) {
    struct Case {
        size_t bytes;
        int lines;
    };
    // (bytes / 3 x 25 + 75) / 450 in whole numbers: 45 bytes already make one line.
    for (const Case& c : {Case{54, 1}, Case{45, 1}, Case{42, 0}, Case{0, 0}, Case{162, 3}}) {
        EXPECT_EQ(SelectPet::descriptionLines(std::string(c.bytes, 'x')), c.lines) << c.bytes;
    }
}
