// Local play with one game server: the new player who chose a portrait, a name and the first
// pet is known on the next login and reaches the hub.
#include "loadscene_support.h"

#include "scenes/entry/SelectHeadProtrait.h"
#include "scenes/entry/SelectPet.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ExtSprite.h"
#include "ui/SpriteButton.h"

using namespace loadtest;

TEST_F(LoadSceneTest, ANewPlayerIsKnownOnTheNextLoginOfTheSameServer) {
    auto server = startServer("newplayer.json");
    ASSERT_TRUE(server->started());

    harness_.run(LoadScene::scene(0, false));
    SelectHeadProtrait* head = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        head = find<SelectHeadProtrait>();
        return head && head->introDone() && !showing<LoadScene>();
    })) << engine::test::dumpTree(running());
    head->editBoxTextChanged(head->nameBox(), "Hero");
    head->TouchAtIndex(nullptr, nullptr, 3);
    ASSERT_TRUE(engine::test::tap(head->nextButton()));
    SelectPet* pet = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        pet = find<SelectPet>();
        return pet != nullptr;
    })) << engine::test::dumpTree(running());
    harness_.stepFrames(2);
    ASSERT_TRUE(engine::test::tap(pet->ball(SelectPet::kRight)));
    ASSERT_TRUE(engine::test::tap(pet->confirmButton()));
    ASSERT_TRUE(stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 30))
        << engine::test::dumpTree(running());

    // The hub is built with its pictures, sheets and buildings loaded.
    PrimaryCity* hub = find<PrimaryCity>();
    ASSERT_NE(hub, nullptr);
    EXPECT_NE(hub->taskButton(), nullptr);
    ASSERT_NE(hub->building(PrimaryCity::kShop), nullptr);
    EXPECT_NE(hub->building(PrimaryCity::kShop)->getArmature(), nullptr);

    std::vector<int> expected = {20101, 20105, 20107};
    for (int type : returningChainToTheHub()) expected.push_back(type);
    ASSERT_TRUE(hubAsked(*server));
    EXPECT_EQ(requestTypes(*server), expected);
    // The second login carries what the player chose.
    EXPECT_EQ(userLocalData.nickname, "Hero");
    EXPECT_EQ(userLocalData.photo, 3);
    EXPECT_EQ(userLocalData.hasRole, 1);
    EXPECT_TRUE(LoadScene::isLogined);
}
