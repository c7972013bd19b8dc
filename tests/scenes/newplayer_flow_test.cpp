// A new player against the local game servers: authentication without a character, portrait
// and name (random, blocked, too wide), the first pet, then the whole chain and the hub.
#include "loadscene_support.h"

#include "scenes/entry/SelectHeadProtrait.h"
#include "scenes/entry/SelectPet.h"
#include "scenes/town/PrimaryCity.h"

using namespace loadtest;

namespace {

class NewPlayerFlow : public LoadSceneTest {
protected:
    static std::vector<GameServerProcess::Request> requestsOf(const GameServerProcess& server, int type) {
        std::vector<GameServerProcess::Request> out;
        for (const auto& r : server.requests())
            if (r.type == type) out.push_back(r);
        return out;
    }
    static std::string text(const GameServerProcess::Request& r, size_t offset, size_t width) {
        std::string s;
        for (size_t i = offset; i < offset + width && i < r.bytes.size() && r.bytes[i]; ++i) s += char(r.bytes[i]);
        return s;
    }
};

const std::string kHan = "\xe4\xb8\xad";

}  // namespace

TEST_F(NewPlayerFlow, PortraitNameAndFirstPetThenTheChain) {
    // The server that knows the player once the character exists takes the second login.
    auto known = startServer("default.json");
    ASSERT_TRUE(known->started());
    const std::string knownPort = known->portText();
    auto fresh = startServer("newplayer.json");
    ASSERT_TRUE(fresh->started());

    harness_.run(LoadScene::scene(0, false));
    SelectHeadProtrait* head = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        head = find<SelectHeadProtrait>();
        return head && head->introDone() && !showing<LoadScene>();
    })) << engine::test::dumpTree(running());
    EXPECT_EQ(head->introOrder(), (std::vector<int>{0, 2, 4, 6, 1, 3, 5, 7}));
    EXPECT_EQ(TextureManager2::SharedTextureManager()->GetScene(), JUMPSCENE_NONE);

    // A random name fills the box at the end of the intro, from the two parts of the table.
    const std::string drawn = head->nickname();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(head->nameBox()->getText(), drawn);
    bool fromTable = false;
    for (const auto& [id, first] : head->firstNames())
        for (const auto& [id2, second] : head->secondNames()) fromTable |= drawn == first + second;
    EXPECT_TRUE(fromTable) << drawn;
    ASSERT_TRUE(engine::test::tap(head->diceButton()));
    EXPECT_FALSE(head->nickname().empty());

    // Six wide characters typed: five stay.
    head->nameBox()->setText("");
    head->nameBox()->openKeyboard();
    head->nameBox()->insertText(kHan + kHan + kHan + kHan + kHan + kHan);
    EXPECT_EQ(head->nameBox()->getText(), kHan + kHan + kHan + kHan + kHan);
    EXPECT_EQ(head->nickname(), kHan + kHan + kHan + kHan + kHan);
    head->nameBox()->closeKeyboard();

    // A blocked word never leaves the client.
    head->editBoxTextChanged(head->nameBox(), "ab\xe5\x82\xbb\xe7\x93\x9c");
    ASSERT_TRUE(engine::test::tap(head->nextButton()));
    harness_.advance(0.5);
    EXPECT_TRUE(requestsOf(*fresh, 20105).empty());

    head->editBoxTextChanged(head->nameBox(), "Hero");
    head->TouchAtIndex(nullptr, nullptr, 3);
    userLocalData.serverPort = knownPort;   // the next connection goes to the server that knows the character
    ASSERT_TRUE(engine::test::tap(head->nextButton()));
    SelectPet* pet = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        pet = find<SelectPet>();
        return pet != nullptr;
    })) << engine::test::dumpTree(running());
    auto named = requestsOf(*fresh, 20105);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(text(named[0], 8, 50), "Hero");
    EXPECT_EQ(le16(named[0].bytes, 58), 3);
    EXPECT_EQ(userLocalData.nickname, "Hero");
    EXPECT_EQ(userLocalData.photo, 3);

    harness_.stepFrames(2);
    ASSERT_TRUE(engine::test::tap(pet->ball(SelectPet::kRight)));
    ASSERT_TRUE(engine::test::tap(pet->confirmButton()));
    ASSERT_TRUE(stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 30))
        << engine::test::dumpTree(running());
    auto chosen = requestsOf(*fresh, 20107);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(le16(chosen[0].bytes, 8), 2);
    EXPECT_EQ(requestTypes(*fresh), (std::vector<int>{20101, 20105, 20107}));
    ASSERT_TRUE(hubAsked(*known));
    EXPECT_EQ(requestTypes(*known), returningChainToTheHub());
    EXPECT_TRUE(LoadScene::isLogined);
}

TEST_F(NewPlayerFlow, ANamedPlayerWithoutAPetGoesStraightToTheFirstPet) {
    auto scenario = scenarioJson("newplayer.json");
    scenario["replies"]["20101"][0]["fields"]["nickname"] = "Tom";
    auto server = startServer(scenario);
    ASSERT_TRUE(server->started());
    harness_.run(LoadScene::scene(0, false));
    LoadScene* scene = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        scene = find<LoadScene>();
        return scene && scene->phase() == LoadScene::Phase::NewPlayer;
    }));
    // The bar runs from 10 to 100 on its own, one step a tick, before the next scene opens.
    harness_.advance(1.5);
    EXPECT_FALSE(showing<SelectPet>());
    ASSERT_TRUE(stepUntil([&] { return showing<SelectPet>() && !showing<LoadScene>(); }));
    EXPECT_FALSE(showing<SelectHeadProtrait>());
    EXPECT_EQ(requestTypes(*server), std::vector<int>{20101});
}
