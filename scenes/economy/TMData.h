#pragma once
// What the shop's classes share: the two shops' offers, the refresh figures, and the names of
// the shop's own notifications.
#include <vector>

#include "data/ConfigRecords.h"

class TMData {
public:
    TMData() = delete;

    enum ShopType { kPropsShop = 1, kHonorShop = 2 };
    // The offers of each shop: rows of store.csv, in store-ID order.
    static std::vector<tagStoreData*> ms_vecStoreProp;
    static std::vector<tagStoreData*> ms_vecStoreHonor;

    // Object: the store ID of the card whose buy button was touched.
    static constexpr const char* TMD_NOTIFICATION_SHOWBUYUI = "TMD_NOTIFICATION_SHOWBUYUI";
    // Object: 0 diamonds short, 1 gold short, 2 honour short.
    static constexpr const char* TMD_NOTIFICATION_POPUPWINDOW = "TMD_NOTIFICATION_POPUPWINDOW";
    static constexpr const char* TMD_NOTIFICATION_DIAMONDUPDATE = "TMD_NOTIFICATION_DIAMONDUPDATE";
    static constexpr const char* TMD_NOTIFICATION_VIPLVUPDATE = "TMD_NOTIFICATION_VIPLVUPDATE";

    // Rebuilds both offer lists from the shop records of the player state.
    static void InitStoreData();
    static const std::vector<tagStoreData*>& offers(int shopType);
    // Paid refreshes left in the props shop (never below 0).
    static int GetRefurbishCount();
    static unsigned GetRefurbishDiamond();
    static unsigned GetRefurbishHonor();
};
