/*
 * Works out what each shop currently offers by matching the store table against the player's shop
 * records. InitStoreData fills two shared lists that offers() hands out, so it has to run again
 * after the records change, while the refresh figures are read live on each call.
 */
#include "scenes/economy/TMData.h"

#include <algorithm>
#include <cstdint>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"

std::vector<tagStoreData*> TMData::ms_vecStoreProp;
std::vector<tagStoreData*> TMData::ms_vecStoreHonor;

namespace {
const tagUserShopData* shopRecord(int type) {
    auto it = userLocalData.mapUserShopData.find(static_cast<unsigned>(type));
    return it == userLocalData.mapUserShopData.end() ? nullptr : &it->second;
}

// A missing shop record counts as offering nothing, which leaves that shop's list empty.
bool isOffered(const tagUserShopData* shop, int storeId) {
    if (!shop) return false;
    for (const tagShopOffer& o : shop->offer)
        if (o.storeId == static_cast<uint32_t>(storeId)) return true;
    return false;
}
}  // namespace

void TMData::InitStoreData() {
    ms_vecStoreProp.clear();
    ms_vecStoreHonor.clear();
    const tagUserShopData* props = shopRecord(kPropsShop);
    const tagUserShopData* honor = shopRecord(kHonorShop);
    // The row is bound by reference because the lists keep its address; they point into the table
    // and own nothing.
    for (auto& [id, row] : dataDispatcher.storeTable) {
        if (row.CommodityType == kPropsShop && isOffered(props, id)) ms_vecStoreProp.push_back(&row);
        else if (row.CommodityType == kHonorShop && isOffered(honor, id)) ms_vecStoreHonor.push_back(&row);
    }
}

const std::vector<tagStoreData*>& TMData::offers(int shopType) {
    return shopType == kHonorShop ? ms_vecStoreHonor : ms_vecStoreProp;
}

int TMData::GetRefurbishCount() {
    const tagUserShopData* shop = shopRecord(kPropsShop);
    if (!shop) return 0;
    // Widened to 64 bits so that overuse goes negative instead of wrapping: a maximum of 3 with 5
    // used gives -2, clamped to 0.
    const int64_t left = static_cast<int64_t>(shop->refreshMax) - static_cast<int64_t>(shop->refreshUsed);
    return static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

unsigned TMData::GetRefurbishDiamond() {
    const tagUserShopData* shop = shopRecord(kPropsShop);
    return shop ? shop->refreshPrice : 0;
}

unsigned TMData::GetRefurbishHonor() {
    const tagUserShopData* shop = shopRecord(kHonorShop);
    return shop ? shop->refreshPrice : 0;
}
