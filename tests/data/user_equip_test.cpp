/*
 * Checks how a player's equipment records are filtered, sorted and counted. A record holds a
 * unique id, an item id and a wearer; type, seat, level and quality come from the item table, so
 * addItem has to fill that first. GetUserEquip builds its list from vUserItem, while sortEquip and
 * the counts work on vUserEquip, which the tests fill themselves.
 */
#include "user_fixture.h"

using namespace usertest;

namespace {
tagUserItem equip(int uid, int itemId, int petUid = 0) {
    tagUserItem i{uid, itemId};
    i.petUid = petUid;
    return i;
}

std::vector<int> uids(const std::vector<tagUserItem>& list) {
    std::vector<int> out;
    for (const auto& i : list) out.push_back(i.id);
    return out;
}
}  // namespace

TEST_F(UserStateTest, EquipmentOrderingAndTies) {
    // The rows pull against the sort order: item 3 has a higher level and quality than item 1 but
    // a lower seat, and item 4 a higher quality but a lower level. A sort that took quality first
    // would fail.
    addItem(1, 1, /*seat*/ 2, /*level*/ 5, /*quality*/ 3);
    addItem(2, 1, 2, 5, 1);
    addItem(3, 1, 1, 9, 5);
    addItem(4, 1, 2, 4, 5);
    addItem(5, 5, 1, 1, 1);  // Type 5
    addItem(6, 2, 1, 1, 1);  // not equipment

    struct Case { const char* what; std::vector<tagUserItem> items; std::vector<int> lessmarkOrder, itemCompareOrder; };
    // The wearer outranks the item's keys: uid 11 is unworn and comes first although its seat 2 is
    // behind the others' seat 1, then wearer 2 precedes 8. A wearer of -1 compares as 4294967295,
    // so it follows 5.
    const Case cases[] = {
        {"same seat and level: by quality", {equip(10, 1), equip(11, 2)}, {11, 10}, {11, 10}},
        {"seat before level", {equip(10, 1), equip(11, 3)}, {11, 10}, {11, 10}},
        {"level before quality", {equip(10, 1), equip(11, 4)}, {11, 10}, {11, 10}},
        {"unworn first, then by wearer", {equip(10, 3, 8), equip(11, 1, 0), equip(12, 3, 2)}, {11, 12, 10}, {11, 12, 10}},
        {"a negative wearer counts as unsigned", {equip(10, 1, -1), equip(11, 1, 5)}, {11, 10}, {11, 10}},
        {"exact ties: lessmark keeps input order, ItemCompare orders by id",
         {equip(30, 1), equip(12, 1), equip(21, 1)}, {30, 12, 21}, {12, 21, 30}},
    };
    for (const auto& c : cases) {
        UserLocalData u;
        u.vUserItem = c.items;
        EXPECT_EQ(uids(u.GetUserEquip(1, false)), c.lessmarkOrder) << c.what;
        u.vUserEquip = c.items;
        u.sortEquip();
        EXPECT_EQ(uids(u.vUserEquip), c.itemCompareOrder) << c.what;
    }
}

TEST_F(UserStateTest, EquipmentListsAndCounts) {
    addItem(1, 1, 1, 1, 4);
    addItem(5, 5, 1, 1, 4);
    addItem(6, 2);
    user.vUserItem = {equip(1, 1), equip(2, 5), equip(3, 6), equip(4, 1, 9), equip(5, 404)};
    EXPECT_EQ(uids(user.GetUserEquip(1, false)), (std::vector<int>{1, 4}));
    // The flag lets type 5 in beside type 1; type 2 and item 404, which has no row, stay out
    // either way.
    EXPECT_EQ(uids(user.GetUserEquip(1, true)), (std::vector<int>{1, 2, 4}));
    user.vUserEquip = user.GetUserEquip(1, false);
    EXPECT_EQ(user.GetNoPetEquipCount(), 1);
    EXPECT_EQ(user.GetEquipCountByQuality(4), 2);
    ASSERT_NE(user.GetUserEquipById(4), nullptr);
    EXPECT_EQ(user.GetUserEquipById(4)->ID, 1);
    EXPECT_EQ(user.GetUserEquipById(3), nullptr) << "not equipment";

    std::map<int, tagUserItem> worn;
    auto rows = user.GetPetEquip(9, worn);
    ASSERT_EQ(rows.size(), 1u);
    // The map is keyed by the record's unique id 4, not by its item id 1.
    EXPECT_EQ(rows.begin()->first, 4);
    EXPECT_EQ(worn.at(4).petUid, 9);
    // The screens' form fills only the rows, replacing what the map held.
    std::map<int, tagItemData> onlyRows{{77, tagItemData()}};
    user.GetPetEquip(9, onlyRows);
    ASSERT_EQ(onlyRows.size(), 1u);
    EXPECT_EQ(onlyRows.begin()->first, 4);
}
