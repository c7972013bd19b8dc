/*
 * Compares equipment by rank values looked up in the item table at each comparison, so the table
 * must not change during a sort.
 */
#include "scenes/pets/EquipOrderings.h"

#include <tuple>

#include "data/DataDispatcher.h"

namespace {
struct Rank {
    int quality = 0;
    int level = 0;
};
Rank rankOf(const tagUserItem& item) {
    Rank r;
    if (const tagItemData* row = dataDispatcher.GetItems(item.itemId)) {
        r.quality = row->Quality;
        r.level = row->Level;
    }
    return r;
}
}  // namespace

bool compEquipList(const tagUserItem& a, const tagUserItem& b) {
    const bool wornA = a.petUid != 0, wornB = b.petUid != 0;
    // Where just one of the two is worn, a goes first if it is the unworn one.
    if (wornA != wornB) return !wornA;
    // Negating turns the tuple's ascending order into a descending one; widening to int64_t first
    // keeps that from overflowing.
    const Rank ra = rankOf(a), rb = rankOf(b);
    // Descending on the three, ascending on the id.
    return std::make_tuple(-int64_t(ra.quality), -int64_t(ra.level), -int64_t(a.plusLevel), int64_t(a.id)) <
           std::make_tuple(-int64_t(rb.quality), -int64_t(rb.level), -int64_t(b.plusLevel), int64_t(b.id));
}

bool compEquipChooed(const tagUserItem* a, const tagUserItem* b) {
    // A null pointer sorts after an item, and two nulls count as equal.
    if (!a || !b) return a && !b;
    const Rank ra = rankOf(*a), rb = rankOf(*b);
    if (ra.quality != rb.quality) return ra.quality > rb.quality;
    return ra.level > rb.level;
}
