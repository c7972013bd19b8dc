// The pet atlas over the hub: its six lists, the obtained and not obtained states, the tabs and
// their grids, and the skills view.
#include "pet_house_support.h"
#include "scenes/pets/PetMapLayer.h"
#include "ui/ItemLayer.h"
#include "ui/PopUpButton.h"

using namespace pethousetest;

namespace {

// The tests share hub_ and atlas_, which stay null until openAtlas has run, so each test asserts
// on its result first. The hub's tree holds the window, so atlas_ must not be used once the close
// button has removed it.
class Atlas : public PetsTest {
protected:
    // Gives null when the hub does not come up, without creating a window. On success the opening
    // animation has already been stepped through.
    PetMapLayer* openAtlas() {
        hub_ = enterHub();
        return hub_ ? (atlas_ = open(hub_, PetMapLayer::create())) : nullptr;
    }
    PrimaryCity* hub_ = nullptr;
    PetMapLayer* atlas_ = nullptr;
};

}  // namespace

TEST_F(Atlas, EachTabListsItsElementInTableOrder) {
    ASSERT_TRUE(openAtlas());
    struct Case { int tab; std::vector<int> ids; };
    // Tab 0 holds the whole list and the other five tabs split the same 20 pets, 5 + 3 + 3 + 4 +
    // 5. The order is compared too: 100 comes before 3 in tab 0 but after 13 in tab 1.
    const Case cases[] = {
        {0, {100, 101, 102, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 219}},   // 3000 is not in the table
        {1, {3, 8, 12, 13, 100}},
        {2, {2, 7, 15}},
        {3, {5, 11, 16}},
        {4, {4, 9, 14, 101}},
        {5, {1, 6, 10, 102, 219}},
    };
    for (const Case& c : cases) EXPECT_EQ(atlas_->idsOf(c.tab), c.ids) << c.tab;
    EXPECT_EQ(atlas_->grid(0)->cellCount(), 20) << "4 columns, ceil(20 / 4) rows";
    // Five pets over 4 columns round up to two rows, which leaves three cells without a pet.
    EXPECT_EQ(atlas_->grid(5)->cellCount(), 8);
}

TEST_F(Atlas, PetsWithoutAnObtainedEntryAreDimmedAndKeepTheirSkillsHidden) {
    ASSERT_TRUE(openAtlas());
    userLocalData.mapUserIllustrator[7] = tagUserIllustrator{7, 0};   // an entry, not obtained
    struct Case { int tab, index, pet, state; };
    // The index counts within the tab's own list: tab 2 holds 2, 7, 15, so index 1 is pet 7. An
    // entry with 0 must give the same state as a pet not obtained.
    const Case cases[] = {{5, 0, 1, 1}, {2, 0, 2, 1}, {2, 1, 7, 0}, {1, 0, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pet);
        ASSERT_TRUE(engine::test::tap(atlas_->tabs()->cards()[c.tab].card));
        EXPECT_EQ(atlas_->currentTab(), c.tab);
        for (int t = 0; t < PetMapLayer::kTabCount; ++t) EXPECT_EQ(atlas_->grid(t)->isTouchEnabled(), t == c.tab) << t;
        // Called directly with a null cell, so the choice has to come from the index alone.
        atlas_->TouchAtIndex(atlas_->grid(c.tab), nullptr, c.index);
        EXPECT_EQ(atlas_->selectedPet(), c.pet);
        EXPECT_EQ(PetMapLayer::stateOf(c.pet), c.state);
        EXPECT_EQ(atlas_->skillsButton()->isGray(), c.state == 0);
        EXPECT_EQ(atlas_->skillsButton()->GetEnabled(), c.state == 1);
    }
}

TEST_F(Atlas, ATabOpensAtItsTopWithItsFirstPet) {
    ASSERT_TRUE(openAtlas());
    ASSERT_TRUE(engine::test::tap(atlas_->tabs()->cards()[1].card));
    EXPECT_EQ(atlas_->selectedPet(), 3);
    EXPECT_EQ(atlas_->selectedIndex(), 0);
    // The expected offset is 725 - 400 = 325. The 2 matches the two rows that this tab's five pets
    // fill at 4 columns.
    EXPECT_FLOAT_EQ(atlas_->grid(1)->GetContentOffset().y, 725 - 200 * 2.0f);
}

TEST_F(Atlas, TheToggleShowsTheSkillsAndTheDescriptionAgain) {
    ASSERT_TRUE(openAtlas());
    ASSERT_TRUE(engine::test::tap(atlas_->tabs()->cards()[5].card));
    // Pet 1 has state 1, which the toggle needs: for state 0 the skills button is disabled.
    ASSERT_EQ(atlas_->selectedPet(), 1);
    ASSERT_TRUE(tapButton(atlas_, PetMapLayer::kToggleTag));
    EXPECT_FALSE(atlas_->skillsButton()->isVisible());
    EXPECT_TRUE(atlas_->describeButton()->isVisible());
    const std::string dump = engine::test::dumpTree(atlas_->infoBox());
    EXPECT_NE(dump.find(FormatText("%.2f", dataDispatcher.GetPetData(1)->AttacksGrow)), std::string::npos);
    ASSERT_TRUE(tapButton(atlas_, PetMapLayer::kToggleTag));
    EXPECT_TRUE(atlas_->skillsButton()->isVisible());
    EXPECT_NE(engine::test::dumpTree(atlas_->infoBox()).find(dataDispatcher.GetPetData(1)->Name), std::string::npos);
    ASSERT_TRUE(tapButton(atlas_, PetMapLayer::kCloseTag));
    animate();
    EXPECT_EQ(engine::test::findByType<PetMapLayer>(hub_), nullptr);
}
