#pragma once
// The two new-server funds: their prices, what they pay back on which day after the purchase,
// the item each card shows and its return rate. Fixed in the client; the payouts themselves are
// the server's business.
#include <cstdint>
#include <map>

enum tagFundType : uint32_t { FundTypeFirst = 1, FundTypeSecond = 2 };

struct tagFundData {
    tagFundType type = FundTypeFirst;
    uint32_t price = 0;          // diamonds
    uint32_t priceShown = 0;
    uint32_t totalReturnShown = 0;
    std::map<uint32_t, uint32_t> payouts;   // payout day -> diamonds
    uint32_t rewardItemId = 0;   // item.csv id shown on the card
    float returnRate = 0;
};

class FundDataGenerator {
public:
    // Fills the cards' fund table and picture names (FundItemLayer's statics).
    FundDataGenerator();
    // The two funds as the table gives them.
    static std::map<tagFundType, tagFundData> funds();
};
