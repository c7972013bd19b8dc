/*
 * Creates item, equipment and pet tips from table rows and from owned records, and checks which
 * kind is made, what it says, how high it grows and which touches close it. Expected texts are
 * mostly put together from the same tables the tips read, by following IDs from row to row. Tests
 * that need a changed row work on a copy, so the shared tables stay as loaded.
 */
#include <cstring>

#include "engine/SpriteFrameCache.h"
#include "kit_fixture.h"
#include "ui/EquipBaseTips.h"
#include "ui/GraySprite.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/PetBaseTips.h"
#include "util/FormatText.h"

using namespace engine;

namespace {

// Each slot takes two neighbouring values, the kind and then the amount: slot 2 uses values[4] and
// values[5]. The float's bits are copied unchanged, because assigning 0.035f to an integer would
// store 0.
void setAttribute(tagUserItem& item, int slot, int kind, float value) {
    item.values[2 * slot] = kind;
    std::memcpy(&item.values[2 * slot + 1], &value, sizeof value);
}
}  // namespace

class Tips : public KitTest {
protected:
    // Places the tip with its card at the window's bottom-left corner.
    template <class T>
    T* place(T* tip) {
        // A null tip skips the move and goes on to show as it is.
        if (tip) tip->setPosition(Vec2(0, 0));
        return show(tip);
    }
};

TEST_F(Tips, KindByItemType) {
    struct Case { int type; const char* kind; };
    // Types 2, 3 and 5 share the plain item tip. 0 and 6 lie just outside the known range and give
    // no tip.
    const Case cases[] = {{1, "EquipBaseTips"}, {2, "ItemBaseTips"}, {3, "ItemBaseTips"}, {4, "PetBaseTips"},
                          {5, "ItemBaseTips"}, {0, nullptr}, {6, nullptr}};
    for (const auto& c : cases) {
        tagItemData item = *dataDispatcher.GetItems(10101);
        item.Type = c.type;
        // Matters to the type 4 case, which needs a pet with a row; the orphan below shows that
        // without one no tip is made.
        item.PetID = 1;
        BaseTips* tip = BaseTips::Create(&item);
        if (!c.kind) {
            EXPECT_EQ(tip, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(tip, nullptr) << c.type;
        EXPECT_STREQ(tip->typeName(), c.kind) << c.type;
    }
    EXPECT_EQ(BaseTips::Create(nullptr), nullptr);
    tagItemData orphan = *dataDispatcher.GetItems(40001);
    orphan.PetID = 987654;   // a pet item whose pet has no row: no tip
    EXPECT_EQ(BaseTips::Create(&orphan), nullptr);
}

TEST_F(Tips, PetItemShowsThePetWithItsModelIcon) {
    tagItemData* item = dataDispatcher.GetItems(40001);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->Type, 4);
    auto* tip = dynamic_cast<PetBaseTips*>(BaseTips::Create(item));
    ASSERT_NE(tip, nullptr);
    const tagPetData* pet = dataDispatcher.GetPetData(item->PetID);
    EXPECT_EQ(tip->title()->getString(), pet->Name);
    const tagModelData* model = dataDispatcher.GetModelData(pet->ModelID);
    ASSERT_NE(model, nullptr);
    // The icon is reached in three steps: the item names its pet, the pet names its model, and the
    // model names the picture.
    EXPECT_TRUE(tip->icon()->picture()->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName(model->icon)));
    const tagElementData* element = dataDispatcher.GetElementData(pet->ElementID);
    ASSERT_NE(element, nullptr);
    // The element's name is a string looked up by type, so type 1 reads string 5400.
    EXPECT_EQ(tip->elementValue()->getString(),
              FormatText("%s+%d", dataDispatcher.GetStringData(5399 + element->ElementType), element->ElementLevel));
    EXPECT_EQ(tip->skillName(0)->getString(), dataDispatcher.GetSkillData(pet->InnateSkillFrist)->Name);
    EXPECT_EQ(tip->skillName(0)->getColor(), Color3B(255, 127, 0));

    // An owned pet without a row still gets a card; its element comes from the record.
    tagUserPet owned;
    owned.petId = 987654;
    owned.elementRowId = 102;
    PetBaseTips* ownedTip = PetBaseTips::CreateWidthPet(&owned);
    ASSERT_NE(ownedTip, nullptr);
    EXPECT_EQ(ownedTip->title()->getString(), "");
    const tagElementData* e = dataDispatcher.GetElementData(102);
    EXPECT_EQ(ownedTip->elementValue()->getString(),
              FormatText("%s+%d", dataDispatcher.GetStringData(5399 + e->ElementType), e->ElementLevel));
    EXPECT_EQ(PetBaseTips::CreateWidthPet(nullptr), nullptr);
}

TEST_F(Tips, ItemTipGrowsWithItsDescription) {
    tagItemData one = *dataDispatcher.GetItems(10101);
    one.Type = 2;
    one.Caption = "one line";
    // A copy of the one-line item, so the caption is the only thing that can change the height.
    tagItemData three = one;
    three.Caption = "first line\nsecond line\nthird line";
    ItemBaseTips* a = ItemBaseTips::CreateWidthItemData(&one);
    ItemBaseTips* b = ItemBaseTips::CreateWidthItemData(&three);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const float line = a->description()->getContentSize().height;
    // Three lines against one add two line heights; the tolerance leaves room for small
    // differences in text measuring.
    EXPECT_NEAR(b->getContentSize().height - a->getContentSize().height, 2 * line, 2);
    // The card is the description's height plus a fixed 360 for everything else.
    EXPECT_FLOAT_EQ(a->getContentSize().height, line + 360);
    EXPECT_EQ(a->frame()->getContentSize(), a->getContentSize());
    EXPECT_EQ(a->title()->getString(), one.Name);
    EXPECT_EQ(a->title()->getPosition(), Vec2(320, a->getContentSize().height - 50));
}

TEST_F(Tips, AttributeTexts) {
    struct Case { float value; int kind; const char* text; };
    // Plain kinds drop the fraction, so 33.9 gives 33 and 0.5 gives 0. Rates are multiplied by 100
    // and keep two decimals, so 0.035 gives 3.50%. For 1e30, far beyond integer range, the call
    // only has to return, and its text is not compared.
    const Case cases[] = {{120.0f, 2, "120"}, {0.035f, 5, "3.50%"}, {33.9f, 27, "33"}, {0.5f, 1, "0"},
                          {1.25f, 28, "125.00%"}, {1e30f, 3, nullptr}};
    for (const auto& c : cases) {
        const std::string s = EquipBaseTips::getAttributeString(c.value, static_cast<FunctionValue>(c.kind));
        if (c.text) {
            EXPECT_EQ(s, c.text) << c.kind;
        }
    }
    // A huge rate into a small buffer is cut, never overrun.
    char small[6];
    EquipBaseTips::getAttributeString(1e30f, static_cast<FunctionValue>(9), small, sizeof small);
    // Six bytes hold five characters and the closing zero.
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

TEST_F(Tips, OwnedEquipmentShowsLevelExperienceAndExtras) {
    tagUserItem sword;
    sword.id = 77;
    sword.itemId = 10101;
    sword.plusLevel = 3;
    sword.experience = 120;   // past the first level, inside the second
    // Slots 0 and 2 are filled and slot 1 is left empty. Only filled slots give a line, so two
    // lines are expected.
    setAttribute(sword, 0, 2, 120.0f);
    setAttribute(sword, 2, 5, 0.035f);
    EquipBaseTips* tip = place(EquipBaseTips::CreateWidthEquip(&sword));
    ASSERT_NE(tip, nullptr);
    const tagItemData* row = dataDispatcher.GetItems(10101);
    EXPECT_EQ(tip->title()->getString(), row->Name + " +3");
    EXPECT_EQ(tip->title()->getColor(), Color3B(0, 255, 0)) << "quality 1";
    tagItemAttributeValue level;
    userLocalData.getItemLevel(120, 77, level, row->MaxStrengthenLevel);
    // Together these two make sure that 120 falls strictly inside a level, so the text compared
    // next shows neither an empty nor a full bar.
    ASSERT_GT(level.levelExp, 0);
    ASSERT_LT(level.levelExp, level.levelSpan);
    EXPECT_EQ(tip->experienceValue()->getString(), FormatText("%lld / %lld", static_cast<long long>(level.levelExp),
                                                                static_cast<long long>(level.levelSpan)));
    ASSERT_EQ(tip->additional().size(), 2u);
    const std::string first = tip->additional()[0]->getString(), second = tip->additional()[1]->getString();
    // The attribute's name is string 13001 plus its kind: 13003 for kind 2 and 13006 for kind 5.
    EXPECT_EQ(first, dataDispatcher.GetStringData(13003) + " + 120");
    EXPECT_EQ(second, dataDispatcher.GetStringData(13006) + " + 3.50%");
    EXPECT_EQ(tip->additional()[0]->getColor(), Color3B(0, 255, 0));
    // The height is 380 plus 40 for each extra line: 460 for the two here, and 540 for the four of
    // the unowned card below.
    EXPECT_FLOAT_EQ(tip->getContentSize().height, 380 + 80);

    EquipBaseTips* unowned = EquipBaseTips::CreateWidthEquip(dataDispatcher.GetItems(10101));
    ASSERT_NE(unowned, nullptr);
    EXPECT_EQ(unowned->experienceValue()->getString(), "0");
    EXPECT_EQ(unowned->additional().size(), 4u);
    EXPECT_EQ(unowned->additional()[3]->getString(), dataDispatcher.GetStringData(10671));
    EXPECT_FLOAT_EQ(unowned->getContentSize().height, 540);

    tagUserItem unknown;
    unknown.itemId = 999999;   // no row: the card shows less
    EquipBaseTips* less = EquipBaseTips::CreateWidthEquip(&unknown);
    ASSERT_NE(less, nullptr);
    // The missing row leaves the name empty, while the level suffix still comes from the record.
    EXPECT_EQ(less->title()->getString(), " +0");
}

TEST_F(Tips, ClosingByATouchOutside) {
    tagItemData item = *dataDispatcher.GetItems(10101);
    item.Type = 2;
    struct Case { Vec2 from, to; bool closes; const char* what; };
    // The card lies at the origin, so (100, 100) is on it and (900, 600) is not. The point where
    // the touch ends decides, wherever it began.
    const Case cases[] = {
        {{100, 100}, {100, 120}, false, "on the card"},
        {{100, 100}, {900, 600}, true, "starts on the card, ends outside"},
        {{900, 600}, {100, 100}, false, "starts outside, ends on the card"},
        {{900, 600}, {910, 610}, true, "outside"},
    };
    for (const auto& c : cases) {
        // The reference keeps a closed tip alive long enough to ask for its parent.
        RefPtr<BaseTips> tip(place(ItemBaseTips::CreateWidthItemData(&item)));
        ASSERT_TRUE(tip);
        test::dragBetween(c.from, c.to, 2);
        EXPECT_EQ(tip->getParent() == nullptr, c.closes) << c.what;
        // A tip that stayed open must go, or it would still be there to take the next case's
        // touch.
        if (tip->getParent()) tip->removeFromParent();
        harness_.stepFrames(1);
    }
}
