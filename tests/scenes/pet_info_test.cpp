// The pet detail against the local game server: choosing pets, wearing equipment by a drag
// from the grid, taking it off by a drag from its slot, the toasts of what changed, and the grid
// that grows with the unworn equipment.
#include "pets_support.h"

#include "scenes/pets/AttributeContainer.h"
#include "scenes/pets/AttributeLabel.h"
#include "scenes/pets/PetArmor.h"
#include "scenes/pets/PetInfoLayer.h"
#include "ui/EquipBaseTips.h"
#include "ui/GridView.h"
#include "ui/ItemLayer.h"
#include "ui/PopUpButton.h"
#include "ui/TableControl.h"
#include "util/FormatText.h"

namespace {

using engine::Vec2;
using nlohmann::json;

constexpr int kWornSword = 2001;     // 10101 with an extra +35 attack, worn by pet 1001
constexpr int kSpareSword = 2004;    // 10101, unworn
constexpr int kHighSword = 2005;     // 10401, needs level 31

json item(int uid, int itemId, int petUid = 0) {
    return json{{"uid", uid}, {"itemId", itemId}, {"amount", 1}, {"petUid", petUid}};
}

std::string le32hex(int v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >> 24) & 0xff);
    return buf;
}

class PetInfoTest : public petstest::PetWindowTest {
protected:
    // The default player with more equipment; a wear of the spare sword first takes the worn one off.
    static json scenario(int extraUnworn = 0) {
        json s = loadtest::scenarioJson("default.json");
        json& records = s["replies"]["20180"][0]["records"];
        records.push_back(item(kSpareSword, 10101));
        records.push_back(item(kHighSword, 10401));
        for (int i = 0; i < extraUnworn; ++i) records.push_back(item(3000 + i, 10102 + i % 5));
        s["replies"]["20180"][0]["fields"]["total"] = records.size();
        s["replies"]["20187"] = json::array({
            json{{"type", 20189}, {"payload", le32hex(kWornSword)}},
            json{{"type", 20187}, {"payload", le32hex(kSpareSword) + le32hex(1001)}},
        });
        return s;
    }

    PetInfoLayer* openInfo() {
        PetInfoLayer* w = open(PetInfoLayer::create());
        if (w) harness_.stepFrames(2);
        return w;
    }
    void equipTab(PetInfoLayer* w) {
        ASSERT_TRUE(w->tabs() && w->tabs()->cards().size() == 2u);
        ASSERT_TRUE(engine::test::tap(w->tabs()->cards()[1].card));
        harness_.stepFrames(2);
    }
    engine::Layer* gridCell(PetInfoLayer* w, int index) {
        for (const tagGridLayer& g : w->equipGrid()->cells())
            if (g.index == index) return g.layer;
        return nullptr;
    }
    int gridIndexOf(PetInfoLayer* w, int uid) {
        for (size_t i = 0; i < w->equipList().size(); ++i)
            if (w->equipList()[i] && w->equipList()[i]->id == uid) return static_cast<int>(i);
        return -1;
    }
    // From the grid cell sideways onto the figure.
    void dragOntoFigure(PetInfoLayer* w, int uid) {
        engine::Layer* cell = gridCell(w, gridIndexOf(w, uid));
        ASSERT_NE(cell, nullptr) << uid;
        engine::test::dragBetween(engine::test::centreOf(cell), engine::test::centreOf(w->armor()) + Vec2(0, 100), 6);
        harness_.stepFrames(2);
    }
    std::string attackShown(PetInfoLayer* w) {
        auto* row = dynamic_cast<AttributeLabel*>(w->attributePanel()->page1Rows()->getChildByTag(AttributeContainer::kAttackRow));
        return row ? row->text()->getString() : "";
    }
    static std::string attackLine(bool plus, int value) {
        return text(13002) + (plus ? "+ " : "- ") + std::to_string(value);
    }
};

TEST_F(PetInfoTest, OpensOnTheFirstPetAndChoosingARowShowsThatPet) {
    ASSERT_TRUE(logIn(scenario()));
    PetInfoLayer* w = openInfo();
    ASSERT_NE(w, nullptr);
    // Seated pets first, then by level: pet 1001 (level 18) leads.
    ASSERT_EQ(w->selectedIndex(), 0);
    EXPECT_EQ(userLocalData.vUserPet[0].id, 1001);
    for (size_t i = 1; i < userLocalData.vUserPet.size(); ++i)
        EXPECT_FALSE(PetInfoLayer::PetCompare(userLocalData.vUserPet[i], userLocalData.vUserPet[i - 1]));
    ASSERT_NE(w->armor()->figure(), nullptr);
    const std::string first = w->armor()->figureName();
    EXPECT_NE(w->armor()->slot(1)->picture(), nullptr);
    EXPECT_FALSE(w->armor()->slot(1)->isVisible());   // slots show on the equipment tab only

    engine::TableViewCell* row = w->petList()->cellAtIndex(1);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(engine::test::tap(row));
    harness_.stepFrames(2);
    EXPECT_EQ(w->selectedIndex(), 1);
    EXPECT_NE(w->armor()->figureName(), first);
    const tagBattlePetAttribute b = PetInfoLayer::petAttributes(userLocalData.vUserPet[1]);
    EXPECT_EQ(attackShown(w), std::to_string(b.attack));
}

TEST_F(PetInfoTest, WearingReplacesTheWornItemAndToastsBothChanges) {
    ASSERT_TRUE(logIn(scenario()));
    PetInfoLayer* w = openInfo();
    ASSERT_NE(w, nullptr);
    equipTab(w);
    const int attackBefore = PetInfoLayer::petAttributes(userLocalData.vUserPet[0]).attack;
    const size_t before = server_->requests().size();
    dragOntoFigure(w, kSpareSword);
    ASSERT_TRUE(waitForRequest(20187, before));
    const auto sent = requestsOf(20187, before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(le32(sent[0].bytes, 8), kSpareSword);
    EXPECT_EQ(le32(sent[0].bytes, 12), 1001);
    ASSERT_TRUE(stepUntil([&] { return !w->isWearRequested(); }));
    ASSERT_TRUE(quiet());
    harness_.stepFrames(2);

    // The spare sword (36 attack at level 0) replaced the worn one (36 and an extra 35).
    EXPECT_EQ(toastOn(w->armor()), attackLine(true, 36) + "\n" + attackLine(false, 71));
    EXPECT_EQ(userLocalData.GetUserItemById(kSpareSword)->petUid, 1001);
    EXPECT_EQ(userLocalData.GetUserItemById(kWornSword)->petUid, 0);
    EXPECT_EQ(attackShown(w), std::to_string(attackBefore - 35));
    // The replaced sword is back in the grid, the worn one left it.
    EXPECT_GE(gridIndexOf(w, kWornSword), 0);
    EXPECT_LT(gridIndexOf(w, kSpareSword), 0);
    EXPECT_EQ(w->floatingIcon(), nullptr);
}

TEST_F(PetInfoTest, TakingOffShowsTheLostAttributesAndFreesTheSlot) {
    ASSERT_TRUE(logIn(scenario()));
    PetInfoLayer* w = openInfo();
    ASSERT_NE(w, nullptr);
    equipTab(w);
    ASSERT_EQ(w->armor()->slot(1)->picture() != nullptr, true);
    const size_t before = server_->requests().size();
    // A tap on the worn slot shows the item's tip and sends nothing.
    ASSERT_TRUE(engine::test::tap(w->armor()->slot(1)));
    harness_.stepFrames(2);
    EquipBaseTips* tip = engine::test::findByType<EquipBaseTips>(w);
    ASSERT_NE(tip, nullptr);
    tip->removeFromParentAndCleanup(true);
    harness_.stepFrames(1);

    // Dragged off the figure: the server takes it off.
    engine::test::dragBetween(engine::test::centreOf(w->armor()->slot(1)), Vec2(1150, 500), 6);
    harness_.stepFrames(2);
    ASSERT_TRUE(waitForRequest(20188, before));
    EXPECT_EQ(le32(requestsOf(20188, before)[0].bytes, 8), kWornSword);
    ASSERT_TRUE(stepUntil([&] { return !w->isOffRequested(); }));
    ASSERT_TRUE(quiet());
    harness_.stepFrames(2);
    EXPECT_EQ(toastOn(w->armor()), attackLine(false, 71));
    EXPECT_TRUE(requestsOf(20187, before).empty());
    EXPECT_EQ(userLocalData.GetUserItemById(kWornSword)->petUid, 0);
    EXPECT_GE(gridIndexOf(w, kWornSword), 0);
    EXPECT_EQ(w->armor()->highlightedSlot(), 0);
}

TEST_F(PetInfoTest, TooLowALevelIsRefusedWithoutARequest) {
    ASSERT_TRUE(logIn(scenario()));
    PetInfoLayer* w = openInfo();
    ASSERT_NE(w, nullptr);
    equipTab(w);
    const size_t before = server_->requests().size();
    dragOntoFigure(w, kHighSword);
    ASSERT_TRUE(fence(before));
    EXPECT_TRUE(requestsOf(20187, before).empty());
    EXPECT_EQ(toastOn(w->armor()), text(135));
    EXPECT_FALSE(w->isWearRequested());
    EXPECT_EQ(w->floatingIcon(), nullptr);
}

TEST_F(PetInfoTest, TheGridGrowsWithTheUnwornEquipment) {
    // 18 unworn pieces fill six rows; taking one more off makes 19, which needs a seventh. The
    // default player already has three unworn pieces (2101, 2102, 2104) besides the two added.
    ASSERT_TRUE(logIn(scenario(18 - 2 - 3)));
    PetInfoLayer* w = openInfo();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->unwornCount(), 18);
    EXPECT_EQ(w->equipGrid()->cellCount(), 18);
    equipTab(w);
    const size_t before = server_->requests().size();
    engine::test::dragBetween(engine::test::centreOf(w->armor()->slot(1)), Vec2(1150, 500), 6);
    harness_.stepFrames(2);
    ASSERT_TRUE(waitForRequest(20188, before));
    ASSERT_TRUE(stepUntil([&] { return !w->isOffRequested(); }));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(w->unwornCount(), 19);
    EXPECT_EQ(w->equipGrid()->cellCount(), 21);
    // The last piece can be scrolled to and is drawn.
    w->equipGrid()->SetContentOffset(Vec2(0, 0), false);
    harness_.stepFrames(2);
    engine::Layer* last = gridCell(w, 18);
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last->getChildByTag(18), nullptr);
}

TEST_F(PetInfoTest, TheEquipmentTabIsClosedBelowItsLevel) {
    ASSERT_TRUE(logIn(scenario()));
    userLocalData.level = 1;
    PetInfoLayer* w = openInfo();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(engine::test::tap(w->tabs()->cards()[1].card));
    harness_.stepFrames(2);
    const tagOpenLevelData* open = dataDispatcher.getOpenLevel(OPENLEVEL_92);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(toastOn(w), FormatText(text(15030), open->Level));
    EXPECT_EQ(w->tabs()->selectedIndex(), 0);
    EXPECT_FALSE(w->armor()->slot(1)->isVisible());
}

TEST_F(PetInfoTest, APlayerWithoutPetsGetsANeutralFigure) {
    ASSERT_TRUE(logIn(scenario()));
    userLocalData.vUserPet.clear();
    PetInfoLayer* w = openInfo();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->selectedIndex(), -1);
    EXPECT_EQ(w->armor()->figure(), nullptr);
    equipTab(w);
    const size_t before = server_->requests().size();
    engine::test::dragBetween(engine::test::centreOf(w->armor()->slot(1)), Vec2(1150, 500), 6);
    harness_.stepFrames(2);
    ASSERT_TRUE(fence(before));
    EXPECT_TRUE(requestsOf(20188, before).empty());
}

}  // namespace

namespace {

TEST_F(PetInfoTest, TheFigureFindsSlotsSwapsLettersAndReplacesItsArmature) {
    ASSERT_TRUE(logIn(scenario()));
    PetArmor* armor = open(PetArmor::create());
    ASSERT_NE(armor, nullptr);
    armor->setPosition(194, 0);
    harness_.stepFrames(1);
    // Slots by their centres; a point between them is no slot.
    for (int k = 1; k <= PetArmor::kSlotCount; ++k) EXPECT_EQ(armor->ContainPoint(engine::test::centreOf(armor->slot(k))), k);
    EXPECT_EQ(armor->ContainPoint(armor->convertToWorldSpace(Vec2(270, 470))), 0);
    // Resetting with nothing highlighted plays nothing.
    armor->resetEquip(true);
    EXPECT_EQ(armor->wearEffectSprite(), nullptr);
    armor->equipScale(1.1f, 3);
    EXPECT_EQ(armor->highlightedSlot(), 3);
    armor->resetEquip(true);
    EXPECT_EQ(armor->highlightedSlot(), 0);
    EXPECT_NE(armor->wearEffectSprite(), nullptr);
    harness_.advance(1.2);   // 15 frames of 0.06 s
    EXPECT_EQ(armor->wearEffectSprite(), nullptr);
    // Grades outside 1..6 keep the letter.
    armor->setQuality(2);
    EXPECT_EQ(armor->gradePicture(), res::ui2_general_GC_png.str());
    armor->setQuality(9);
    EXPECT_EQ(armor->gradePicture(), res::ui2_general_GC_png.str());
    // A second pet's figure frees the first one's armature before loading its own.
    const tagModelData* m1 = dataDispatcher.GetModelData(1001);
    const tagModelData* m2 = dataDispatcher.GetModelData(1002);
    ASSERT_TRUE(m1 && m2);
    armor->setExtSprite("pet/", m1->donghuawenjian, m1->zhanlidian);
    ASSERT_NE(armor->figure(), nullptr);
    EXPECT_TRUE(engine::ArmatureDataManager::instance().hasArmature(m1->donghuawenjian));
    armor->setExtSprite("pet/", m2->donghuawenjian, m2->zhanlidian);
    EXPECT_EQ(armor->figureName(), m2->donghuawenjian);
    EXPECT_FALSE(engine::ArmatureDataManager::instance().hasArmature(m1->donghuawenjian));
    EXPECT_TRUE(engine::ArmatureDataManager::instance().hasArmature(m2->donghuawenjian));
    armor->removeFromParentAndCleanup(true);
}

}  // namespace
