// The pet house and its fusion tab against the local game server: tabs and open levels, the
// experience a choice of materials gives, the automatic choice, the material list, the fusion
// request and its effect, and the bars' run that holds only the tab's own touches.
#include "engine/ProgressTimer.h"
#include "net/NetNotifications.h"
#include "pet_house_support.h"
#include "scenes/pets/PFExpProgress.h"
#include "scenes/pets/FusionSuccessEffect.h"
#include "scenes/pets/PetChooseRegion.h"
#include "scenes/pets/PetFusionLayer.h"
#include "scenes/pets/PetFusionRegion.h"
#include "scenes/pets/PetFusionedList.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/PetStarupLayer.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"

using namespace pethousetest;
using engine::Vec2;

namespace {

// Off the seats, beside the scenario's three seated pets (1001 is the fire pet chosen first).
const std::vector<ExtraPet> kOffSeat = {
    {2001, 1, 5, 1, 40, 500, 10},    // fire, grade D
    {2002, 7, 3, 1, 41, 200, 11},    // thunder, grade D
    {2003, 6, 4, 1, 0, 500, 0},      // fire, grade B
    {2004, 102, 2, 1, 0, 500, 0},    // fire, grade D
    {2005, 100, 1, 1, 0, 100, 0},    // grass, grade D
    {2006, 101, 1, 1, 0, 400, 0},    // water, grade D
    {2007, 2, 6, 1, 0, 200, 0},      // thunder, grade C
    {2008, 10, 7, 1, 0, 500, 0},     // fire, grade A
};

// Tests reach the house through the raw pointers below, which are valid only while the house is in
// the hub's tree. The choice itself lives in PFData's static fields, not in the window, so a test
// can set it directly; the base fixture cleans those fields around each test.
class Fusion : public PetsTest {
protected:
    // Logs in with the extra pets, opens the house on the given tab and looks up its fusion tab.
    // The fusion tab exists whichever tab is shown, so fusion_ is set for tab 1 as well. Gives
    // null when the hub does not come up.
    PetHouseLayer* openHouse(int tab = 0, const std::vector<ExtraPet>& pets = kOffSeat) {
        nlohmann::json scenario = withPets(loadtest::scenarioJson("default.json"), pets);
        scenario["player"]["vip"] = 4;   // the automatic choice's privilege
        scenario["player"]["level"] = 30;   // both tabs open
        hub_ = enterHub(scenario);
        if (!hub_) return nullptr;
        house_ = open(hub_, tab == 0 ? PetHouseLayer::create() : PetHouseLayer::createWithIdx(tab));
        fusion_ = house_ ? engine::test::findByType<PetFusionLayer>(house_) : nullptr;
        return house_;
    }
    // Keeps the order of the chosen list, so comparisons with it check the sorting as well as the
    // members.
    std::vector<int> chosenIds() const {
        std::vector<int> ids;
        for (const tagUserPet& p : PFData::ms_vecChosenPet) ids.push_back(p.id);
        return ids;
    }
    PrimaryCity* hub_ = nullptr;
    PetHouseLayer* house_ = nullptr;
    PetFusionLayer* fusion_ = nullptr;
};

}  // namespace

TEST_F(Fusion, TheHouseOpensOnTheTabItIsAskedFor) {
    struct Case { int tab; int selected; bool fusionShown; };
    // Tab 0 goes through the plain create and tab 1 through createWithIdx, so both ways of opening
    // the house are covered.
    for (const Case& c : {Case{0, 0, true}, Case{1, 1, false}}) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(openHouse(c.tab));
        EXPECT_EQ(house_->GetTableCtrl()->selectedIndex(), c.selected);
        EXPECT_EQ(fusion_->isVisible(), c.fusionShown);
        // The tab that is not shown is also moved away from the origin, so visibility alone is not
        // enough.
        EXPECT_EQ(fusion_->getPosition() == PetHouseLayer::POSITION_ORIGIN, c.fusionShown);
        auto* starup = engine::test::findByType<PetStarupLayer>(house_);
        ASSERT_NE(starup, nullptr);
        EXPECT_EQ(starup->isVisible(), !c.fusionShown);
        ASSERT_TRUE(engine::test::tap(house_->closeButton()));
        animate();
        EXPECT_EQ(engine::test::findByType<PetHouseLayer>(hub_), nullptr);
        EXPECT_FALSE(hub_->getBlocker()->isBlocking());
        // The next round logs in again through openHouse, so this session has to end first.
        endSession(server_);
    }
}

TEST_F(Fusion, ATabBelowItsOpenLevelIsClosedAndSaysWhenItOpens) {
    nlohmann::json scenario = withPets(loadtest::scenarioJson("default.json"), kOffSeat);
    // One below the open level is the highest level at which the tab must still be closed, so this
    // tests the boundary itself.
    scenario["player"]["level"] = openLevel(161) - 1;
    hub_ = enterHub(scenario);
    ASSERT_TRUE(hub_);
    house_ = open(hub_, PetHouseLayer::create());
    ASSERT_TRUE(house_);
    const auto& cards = house_->GetTableCtrl()->cards();
    EXPECT_FALSE(cards[0].enabled);
    // A closed card still takes the tap; that is how the player gets the toast naming the level.
    ASSERT_TRUE(engine::test::tap(cards[0].card));
    EXPECT_EQ(toastOn(house_), FormatText(text(15030), openLevel(161)));
}

TEST_F(Fusion, MaterialsGiveTheirExperienceHalvedAcrossElements) {
    ASSERT_TRUE(openHouse());
    // The expected values below rest on this main pet: its element, 5, decides which materials
    // count in full and which are halved.
    ASSERT_EQ(PFData::ms_chosenPetID, 1001) << "the seated fire pet of the highest level comes first";
    ASSERT_EQ(PFData::ms_elementType, 5);
    struct Case { std::vector<int> materials; int64_t exp, elementExp, gold; const char* why; };
    // A grade D material gives its own experience plus 100 and its own element experience plus 50;
    // grade C gives 200 and 100. Another element halves both, rounding down: pet 2002 gives 141 /
    // 2 = 70 and 61 / 2 = 30. The gold is never halved.
    const Case cases[] = {
        {{2001}, 40 + 100, 10 + 50, 500, "fire into fire: all of it"},
        {{2002}, (41 + 100) / 2, (11 + 50) / 2, 500, "thunder into fire: half, toward zero"},
        {{2001, 2002}, 140 + 70, 60 + 30, 1000, "the sum of both"},
        {{2007}, 200 / 2, 100 / 2, 1000, "grade C costs more gold"},
        {{}, 0, 0, 0, "nothing chosen"},
    };
    for (const Case& c : cases) {
        // The choice is written straight into PFData as copies of the player's records, replacing
        // the previous case's, so the preview is tested without the material list.
        PFData::ms_vecChosenPet.clear();
        for (int uid : c.materials) PFData::ms_vecChosenPet.push_back(*userLocalData.GetUserPetById(uid));
        const tagFuseExpInfo got = PFData::PreviewOfChosen();
        EXPECT_EQ(got.experience, c.exp) << c.why;
        EXPECT_EQ(got.elementExperience, c.elementExp) << c.why;
        EXPECT_EQ(got.gold, c.gold) << c.why;
    }
}

// The extra pets hold exactly five of grade D, so they fill the choice and the grades C, B and A
// stay out. All five share a grade, so level decides the order: 2005 and 2006 at level 1 (pet 100
// before 101), 2004 at 2, 2002 at 3, 2001 at 5.
TEST_F(Fusion, TheAutomaticChoiceTakesFiveLowGradesOwnElementFirst) {
    ASSERT_TRUE(openHouse());
    ASSERT_TRUE(tapButton(fusion_, PetFusionLayer::kCheckTag));
    EXPECT_TRUE(fusion_->ticked());
    // Fire D pets 2004 and 2001 first, then D pets of any element in list order; sorted by
    // grade, then level, then pet id.
    EXPECT_EQ(chosenIds(), (std::vector<int>{2005, 2006, 2004, 2002, 2001}));
    EXPECT_EQ(userLocalData.fusionChosenCount, 5);
    EXPECT_FALSE(fusion_->fusionButton()->isGray());
    // The first slot shows the first of the sorted choice, pet 2005, which is level 1.
    EXPECT_EQ(fusion_->fusionRegion()->caption(0)->getString(), "LV.1");
    ASSERT_TRUE(tapButton(fusion_, PetFusionLayer::kCheckTag));
    EXPECT_FALSE(fusion_->ticked());
    EXPECT_TRUE(chosenIds().empty());
    EXPECT_TRUE(fusion_->fusionButton()->isGray());
    EXPECT_EQ(fusion_->fusionRegion()->caption(0)->getString(), "");
}

TEST_F(Fusion, TheMaterialListOffersOffSeatPetsAndRefusesASixth) {
    ASSERT_TRUE(openHouse());
    ASSERT_TRUE(engine::test::tap(fusion_->fusionRegion()->slot(2)));
    animate();
    auto* list = engine::test::findByType<PetFusionedList>(house_);
    ASSERT_NE(list, nullptr);
    std::vector<int> offered;
    for (const tagUserPet& p : list->candidates()) offered.push_back(p.id);
    EXPECT_EQ(offered, (std::vector<int>{2004, 2001, 2003, 2008, 2002, 2005, 2006}))
        << "the fire group in its order, then every other grade D pet; never a seated one";
    // Chooses 2004, 2001, 2003, 2008 and 2002, which fills the five places. The next one, 2005,
    // has to be refused without changing the counter.
    for (int i = 0; i < 5; ++i) list->toggle(i);
    EXPECT_EQ(list->counter(), 5);
    list->toggle(5);
    EXPECT_EQ(list->counter(), 5);
    EXPECT_EQ(toastOn(list), text(18009));
    list->toggle(0);   // unchoosing makes room again
    // With 2004 given up, 2005 now fits, so the final choice differs from the first five offered.
    list->toggle(5);
    EXPECT_EQ(list->counter(), 5);
    ASSERT_TRUE(tapButton(list, PetFusionedList::TAG_BTN_OK));
    animate();
    EXPECT_EQ(engine::test::findByType<PetFusionedList>(house_), nullptr);
    EXPECT_EQ(chosenIds(), (std::vector<int>{2005, 2002, 2001, 2003, 2008})) << "kept in grade, level, pet id order";
    // Three grade D pets at 500, the grade B at 1500 and the grade A at 2000 make 5000 gold, which
    // the label shows in units of ten thousand.
    EXPECT_EQ(fusion_->goldLabel()->getString(),
              PFData::FusionText(5) + FormatText("%.0f", (500 * 3 + 1500 + 2000) / 10000.0) + PFData::FusionText(6));
}

// What a material gives depends on the main pet's element, so a choice made for one main pet
// cannot stand for another. The list, the separate count in userLocalData, the tick and the
// captions all have to be reset together.
TEST_F(Fusion, ChoosingAnotherMainPetEmptiesTheMaterials) {
    ASSERT_TRUE(openHouse());
    ASSERT_TRUE(tapButton(fusion_, PetFusionLayer::kCheckTag));
    ASSERT_FALSE(chosenIds().empty());
    PetChooseRegion* column = fusion_->chooseRegion();
    column->tapRow(1);
    EXPECT_EQ(PFData::ms_chosenPetID, column->petAt(1));
    EXPECT_EQ(fusion_->shownPet(), column->petAt(1));
    EXPECT_TRUE(chosenIds().empty());
    EXPECT_EQ(userLocalData.fusionChosenCount, 0);
    EXPECT_FALSE(fusion_->ticked());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fusion_->fusionRegion()->caption(i)->getString(), "") << i;
}

TEST_F(Fusion, TheButtonRefusesWithoutMaterialsOrGoldAndAsksBeforeRareOnes) {
    ASSERT_TRUE(openHouse());
    ASSERT_TRUE(tapButton(fusion_, PetFusionLayer::TAG_BTN_FUSION));
    auto* popup = engine::test::findByType<PopupWindow>(house_);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLabel()->getString(), PFData::FusionText(8));
    // Each popup is removed before the next tap; otherwise the search by type could find the old
    // one again.
    popup->removeFromParent();

    PFData::ms_vecChosenPet = {*userLocalData.GetUserPetById(2008)};   // grade A
    // Setting the list directly skips the code that refreshes the preview, so it is recomputed by
    // hand here.
    PFData::ms_fusionInfo = PFData::PreviewOfChosen();
    ASSERT_TRUE(tapButton(fusion_, PetFusionLayer::TAG_BTN_FUSION));
    popup = engine::test::findByType<PopupWindow>(fusion_);
    ASSERT_NE(popup, nullptr) << "a rare material is asked about first";
    EXPECT_EQ(popup->getLabel()->getString(), PFData::FusionText(9));
    EXPECT_TRUE(requestsOf(20126).empty());
    popup->removeFromParent();

    // The grade A pet is still chosen and costs 2000, so 10 gold is too little. Getting the gold
    // message instead of the question shows that gold is checked before rarity.
    userLocalData.gold = 10;
    ASSERT_TRUE(tapButton(fusion_, PetFusionLayer::TAG_BTN_FUSION));
    popup = engine::test::findByType<PopupWindow>(house_);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLabel()->getString(), PFData::FusionText(12));
    EXPECT_TRUE(requestsOf(20126).empty());
}

TEST_F(Fusion, AFusionSendsTheMaterialsAndPlaysItsEffect) {
    ASSERT_TRUE(openHouse());
    ASSERT_TRUE(tapButton(fusion_, PetFusionLayer::kCheckTag));
    ASSERT_TRUE(tapButton(fusion_, PetFusionLayer::TAG_BTN_FUSION));
    ASSERT_TRUE(quiet());
    // Waits until the server's record holds the request, which also keeps the [0] below from
    // reading an empty list.
    ASSERT_TRUE(stepUntil([&] { return !requestsOf(20126).empty(); }, 5));
    // A copy, since requestsOf returns a temporary list that is gone after this statement.
    const std::vector<uint8_t> frame = requestsOf(20126)[0].bytes;
    // The main pet's id is 4 bytes at offset 8, the number of materials 2 bytes at 12, and the
    // material ids follow from 14, 4 bytes each in the chosen order. The sixth id therefore starts
    // at 14 + 20 = 34.
    EXPECT_EQ(le32(frame, 8), 1001);
    EXPECT_EQ(le16(frame, 12), 5);
    const int sent[5] = {2005, 2006, 2004, 2002, 2001};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(le32(frame, 14 + 4 * static_cast<size_t>(i)), sent[i]) << i;
    EXPECT_EQ(le32(frame, 14 + 4 * 5), 0) << "the rest of the 200 ids are 0";
    EXPECT_EQ(userLocalData.fusionChosenCount, 0);
    ASSERT_TRUE(stepUntil([&] { return engine::test::findByType<PFSpecialEffectLayer>(fusion_) != nullptr; }, 5));
    EXPECT_EQ(engine::test::findByType<PFSpecialEffectLayer>(fusion_)->stars(), 5);
    // The effect ends by itself; the bars show the main pet's new record.
    ASSERT_TRUE(stepUntil([&] { return engine::test::findByType<PFSpecialEffectLayer>(fusion_) == nullptr; }, 10));
    // Longer than the bars' run, which takes 0.4 s in all, so the touches must be released by the
    // check below.
    harness_.advance(0.5);
    EXPECT_TRUE(chosenIds().empty());
    EXPECT_EQ(PFData::ms_petExp, userLocalData.GetUserPetById(1001)->experience);
    EXPECT_FALSE(fusion_->touchesHeld());
}

TEST_F(Fusion, TheBarsHoldOnlyTheTabsTouchesAndLeavingMidRunLeavesNoLock) {
    hub_ = enterHub(withPets(loadtest::scenarioJson("default.json"), kOffSeat));
    ASSERT_TRUE(hub_);
    const Vec2 centre(640, 480);
    const engine::Node* probed = engine::test::probeTouch(centre);
    // The name is kept rather than the node, because the comparison comes after the house has been
    // opened and removed.
    const std::string before = probed ? probed->typeName() : "none";
    house_ = open(hub_, PetHouseLayer::create());
    fusion_ = engine::test::findByType<PetFusionLayer>(house_);
    ASSERT_NE(fusion_, nullptr);
    auto* exp = dynamic_cast<PFExpProgress*>(engine::test::findByTag(fusion_, PetFusionLayer::TAG_EXP_BLUE));
    ASSERT_NE(exp, nullptr);
    // Has to exist before the run starts, or a lock posted at its beginning would go uncounted.
    engine::test::NotificationRecorder rec;
    PFData::ms_fusionInfo.experience = 5000;   // a gain across a level
    // Starts the bars directly from the gain set above, with no fusion request or reply involved.
    engine::NotificationCenter::instance().post(PFData::PFD_NOTIFICATION_UPDATEFUSION, engine::Payload::integer(1));
    EXPECT_TRUE(exp->running());
    EXPECT_TRUE(fusion_->touchesHeld());
    // The tap may or may not report a hit; the check fails only if it was taken and the house is
    // gone.
    EXPECT_FALSE(engine::test::tap(house_->closeButton()) && engine::test::findByType<PetHouseLayer>(hub_) == nullptr)
        << "the house's own buttons wait for the run";
    // Only 0.1 s of the 0.4 s run has passed, so the house is removed with the bars still moving.
    // The 0.5 s after that goes past the run's planned end, where anything left behind would show
    // itself.
    harness_.advance(0.1);
    house_->removeFromParent();   // the house goes in the middle of the run
    harness_.advance(0.5);
    EXPECT_EQ(rec.count(NetNotification::kCannotTouch), 0u) << "the bars never post the global lock";
    EXPECT_FALSE(hub_->getBlocker()->isBlocking());
    const engine::Node* after = engine::test::probeTouch(centre);
    EXPECT_EQ(after ? after->typeName() : "none", before) << "a touch goes where it went before the house";
    EXPECT_EQ(engine::test::findByType<TouchDispatcherLayerChild>(hub_), nullptr) << "no blocker of the house is left";
}

// The run always takes 0.4 s, shared by distance: first up to 100, then from 0 to the new value.
// From 50 to 20 that is 50 and 20 of 70, about 0.286 s and 0.114 s. From 0 to 0 the first part
// takes it all, and from 90 to 90 it gets 10 of 100, 0.04 s.
TEST(FusionBars, ALevelChangeSplitsTheRunAtTheTop) {
    struct Case { float c, p, first; };
    for (const Case& c : {Case{50, 20, 0.4f * 50 / 70}, Case{0, 0, 0.4f}, Case{90, 90, 0.4f * 10 / 100}}) {
        float first = 0, second = 0;
        PFExpProgress::splitRun(c.c, c.p, first, second);
        EXPECT_NEAR(first, c.first, 1e-5) << c.c << " to " << c.p;
        EXPECT_NEAR(first + second, 0.4f, 1e-5);
    }
}
