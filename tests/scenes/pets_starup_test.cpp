// The star-up tab against the local game server: the stars a level shows, what the next star
// costs and whether the player has it, the refusals, and a star-up redrawn after the reply.
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "pet_house_support.h"
#include "scenes/pets/MaterialRegion.h"
#include "scenes/pets/PetChooseRegionEx.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/PetStarupLayer.h"
#include "ui/PopupWindow.h"

using namespace pethousetest;

namespace {

// The pictures of the five star places, a blinking place as "a|b".
std::vector<std::string> starsOf(engine::Layer* layer) {
    // One entry per place, left to right. A place without a sprite stays an empty string, so a
    // missing star shows up as a mismatch in the comparison.
    std::vector<std::string> out(5);
    for (engine::Node* n : layer->getChildren()) {
        auto* s = dynamic_cast<engine::Sprite*>(n);
        if (!s) continue;
        // Stars stand 325 * 0.2 = 65 units apart, and the cast cuts off the fraction: a sprite at
        // x = 140 gives 2.15 and so belongs to place 2.
        const int place = static_cast<int>(s->getPositionX() / (325 * 0.2f));
        if (place < 0 || place > 4) continue;
        std::string name = s->getTexture() ? s->getTexture()->sourcePath() : "";
        // Keeps the file name only. Without a slash find_last_of gives npos, npos + 1 wraps to 0
        // and the whole string is kept.
        name = name.substr(name.find_last_of('/') + 1);
        // A second sprite on the same place is joined with a bar in child order, so S4|S3 and
        // S3|S4 are different results.
        out[static_cast<size_t>(place)] += out[static_cast<size_t>(place)].empty() ? name : "|" + name;
    }
    return out;
}

const std::string S2 = "GIconStar2.png", S3 = "GIconStar3.png", S4 = "GIconStar4.png";

class Starup : public PetsTest {
protected:
    // Takes the scenario by value, so raising the level leaves the caller's copy alone. The house
    // opens at index 1 and the tab is then looked up by type below it. Null comes back when the
    // hub, the house or the tab is not there, which the callers assert on.
    PetStarupLayer* openTab(nlohmann::json scenario) {
        scenario["player"]["level"] = 30;   // the star-up tab open
        hub_ = enterHub(scenario);
        if (!hub_) return nullptr;
        house_ = open(hub_, PetHouseLayer::createWithIdx(1));
        tab_ = house_ ? engine::test::findByType<PetStarupLayer>(house_) : nullptr;
        return tab_;
    }
    PetStarupLayer* openTab() { return openTab(loadtest::scenarioJson("default.json")); }
    // Items 20003 and 41001 in the bag, as the next star of pet 1 at star 2 asks for them.
    static nlohmann::json withItems(int have20003, int have41001) {
        nlohmann::json s = loadtest::scenarioJson("default.json");
        auto& records = s["replies"]["20180"][0]["records"];
        nlohmann::json kept = nlohmann::json::array();   // the bag's own stones of these kinds go
        for (const auto& r : records)
            if (r["itemId"] != 20003 && r["itemId"] != 41001) kept.push_back(r);
        records = kept;
        records.push_back({{"uid", 2901}, {"itemId", 20003}, {"amount", have20003}});
        records.push_back({{"uid", 2902}, {"itemId", 41001}, {"amount", have41001}});
        // The total has to follow the record list, whose length changed when the old stones went
        // and the two new stacks came in.
        s["replies"]["20180"][0]["fields"]["total"] = records.size();
        return s;
    }
    PrimaryCity* hub_ = nullptr;
    PetHouseLayer* house_ = nullptr;
    PetStarupLayer* tab_ = nullptr;
};

}  // namespace

// Stars fill the five places twice: S3 marks the first round and S2 the second. The place after
// the last filled one blinks between its present and its next picture. At level 7 two places show
// S2, the third blinks from S3 to S2 and the last two stay at S3.
TEST_F(Starup, TheStarsShowTheLevelAndBlinkTheNextOne) {
    struct Case { int star; std::vector<std::string> places; };
    const Case cases[] = {
        {0, {S4 + "|" + S3, S4, S4, S4, S4}},
        {3, {S3, S3, S3, S4 + "|" + S3, S4}},
        {5, {S3 + "|" + S2, S3, S3, S3, S3}},
        {7, {S2, S2, S3 + "|" + S2, S3, S3}},
        {10, {S2, S2, S2, S2, S2}},   // nothing left to blink
    };
    for (const Case& c : cases) EXPECT_EQ(starsOf(PetStarupLayer::GetStarShow(c.star)), c.places) << c.star;
}

// The next star costs 6000 gold, 6 of item 20003 and 15 of item 41001. Gold is judged before
// items, so a player short of both gets kGoldShort, yet each amount is still coloured by its own
// shortage.
TEST_F(Starup, TheCostsSayWhatIsShort) {
    struct Case { const char* what; int gold; int have20003, have41001; uint16_t code; bool itemRed; };
    const Case cases[] = {
        {"gold exactly the cost, items enough", 6000, 6, 15, PSData::kPossible, false},
        {"one item short", 6000, 5, 15, PSData::kItemsShort, true},
        {"gold short comes first", 5999, 0, 0, PSData::kGoldShort, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json s = withItems(c.have20003, c.have41001);
        s["player"]["gold"] = c.gold;
        ASSERT_TRUE(openTab(s));
        ASSERT_EQ(PSData::ms_chosenPetID, 1001);
        ASSERT_NE(PSData::ms_levelStarData[1], nullptr);
        EXPECT_EQ(PSData::ms_uhCanStarUp, c.code);
        EXPECT_EQ(MaterialRegion::canStarUp, c.code == PSData::kPossible);
        EXPECT_EQ(tab_->starupButton()->isGray(), c.code != PSData::kPossible);
        MaterialRegion* m = tab_->materials();
        // Both 6000 and 5999 gold leave the text at "0W", so the red colour is what tells the
        // player that gold is short.
        EXPECT_EQ(m->amount(0)->getString(), "0W");
        EXPECT_EQ(m->amount(1)->getString(), FormatText("%d/%u", c.have20003, 6u));
        EXPECT_EQ(m->amount(1)->getColor() == engine::Color3B(255, 0, 0), c.have20003 < 6);
        EXPECT_EQ(m->amount(0)->getColor() == engine::Color3B(255, 0, 0), c.gold < 6000);
        EXPECT_EQ(m->amount(3)->getString(), "") << "the star asks for two kinds of items";
        EXPECT_EQ(PSData::ms_posMat4, engine::Vec2());
        // Each case logs in afresh with its own scenario, so this session ends before the next one
        // starts.
        endSession(server_);
    }
}

TEST_F(Starup, APetAtTheTopStarHasNoCostAndSaysSo) {
    nlohmann::json s = loadtest::scenarioJson("default.json");
    // Entry 0 of the reply is the header, so entry 1 is the first pet. It is sent at star 10,
    // which has no row for a next star.
    s["replies"]["20120"][1]["payload"] = petHex(1001, 1, 18, 10, 4000, 500, 100);
    ASSERT_TRUE(openTab(s));
    EXPECT_EQ(PSData::ms_levelStarData[1], nullptr);
    EXPECT_EQ(PSData::ms_uhCanStarUp, PSData::kNoNextStar);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tab_->materials()->amount(i)->getString(), "") << i;
    // The button still answers at the top star: the tap brings up a popup on the house, and no
    // 20400 request goes out.
    ASSERT_TRUE(tapButton(tab_, PetStarupLayer::TAG_BTN_STARUP));
    auto* popup = engine::test::findByType<PopupWindow>(house_);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLabel()->getString(), text(10509));
    EXPECT_TRUE(requestsOf(20400).empty());
}

// Follows one star-up from the tap through the reply to the redraw. The pet starts at star 2 with
// exactly the items it needs, and its star in userLocalData must be 3 once the reply has been
// handled.
TEST_F(Starup, AStarUpIsAskedAndThePetRedrawnWithItsNewStar) {
    ASSERT_TRUE(openTab(withItems(6, 15)));
    ASSERT_EQ(PSData::ms_uhCanStarUp, PSData::kPossible);
    ASSERT_TRUE(tapButton(tab_, PetStarupLayer::TAG_BTN_STARUP));
    ASSERT_TRUE(quiet());
    ASSERT_TRUE(stepUntil([&] { return !requestsOf(20400).empty(); }, 5));
    // The pet's unique id sits at byte 8 of the request, lowest byte first.
    EXPECT_EQ(le32(requestsOf(20400)[0].bytes, 8), 1001);
    EXPECT_EQ(toastOn(tab_), text(10507));
    EXPECT_EQ(userLocalData.GetUserPetById(1001)->star, 3);
    // The effect ends by itself and the tab shows the next star's cost.
    ASSERT_TRUE(stepUntil([&] { return engine::test::findByTag(tab_, PetStarupLayer::kEffectTag) == nullptr; }, 10));
    // The effect node is gone at this point; two more frames let the tab finish its redraw before
    // the shared PSData fields are read.
    harness_.stepFrames(2);
    ASSERT_NE(PSData::ms_levelStarData[1], nullptr);
    EXPECT_EQ(PSData::ms_levelStarData[1]->Star, 4);
    auto* stars = dynamic_cast<engine::Layer*>(engine::test::findByTag(tab_, PetStarupLayer::TAG_LYR_STAR));
    ASSERT_NE(stars, nullptr);
    // Star 3 fills three places and blinks the fourth, the same picture that GetStarShow(3) gives.
    EXPECT_EQ(starsOf(stars), (std::vector<std::string>{S3, S3, S3, S4 + "|" + S3, S4}));
}
