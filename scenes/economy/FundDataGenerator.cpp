/*
 * Builds the two fund records from constants; constructing a FundDataGenerator copies them, with
 * the title and rate picture names, into FundItemLayer's static maps, replacing what was there.
 */
#include "scenes/economy/FundDataGenerator.h"

#include "scenes/economy/FundItemLayer.h"
#include "util/ResourcePaths.h"

namespace {
constexpr uint32_t kFirstPrice = 888, kFirstReturn = 1416, kFirstItem = 2204;
constexpr uint32_t kSecondPrice = 5000, kSecondReturn = 10500, kSecondItem = 33031;
constexpr float kFirstRate = 1.6f, kSecondRate = 2.1f;
}  // namespace

std::map<tagFundType, tagFundData> FundDataGenerator::funds() {
    tagFundData first;
    first.type = FundTypeFirst;
    first.price = first.priceShown = kFirstPrice;
    first.totalReturnShown = kFirstReturn;
    // Six payouts of 88 make 528; with the price of 888 that gives the 1416 shown as the total
    // return, about 1.6 times the price.
    for (uint32_t day = 2; day <= 7; ++day) first.payouts[day] = 88;
    first.rewardItemId = kFirstItem;
    first.returnRate = kFirstRate;

    tagFundData second;
    second.type = FundTypeSecond;
    second.price = second.priceShown = kSecondPrice;
    second.totalReturnShown = kSecondReturn;
    // Three payouts of 1000 and the 2500 on day 28 make 5500; with the price of 5000 that is the
    // 10500 shown, 2.1 times the price.
    for (uint32_t day : {7u, 14u, 21u}) second.payouts[day] = 1000;
    second.payouts[28] = 2500;
    second.rewardItemId = kSecondItem;
    second.returnRate = kSecondRate;
    return {{FundTypeFirst, first}, {FundTypeSecond, second}};
}

FundDataGenerator::FundDataGenerator() {
    FundItemLayer::ms_mapFundData = funds();
    FundItemLayer::ms_mapFundNameRes = {{FundTypeFirst, res::ui2_character_chrFundSevenTitle_png.str()},
                                        {FundTypeSecond, res::ui2_character_chrFundThirtyTitle_png.str()}};
    FundItemLayer::ms_mapFundRateRes = {{FundTypeFirst, res::ui2_fund_fundRate1_png.str()},
                                        {FundTypeSecond, res::ui2_fund_fundRate2_png.str()}};
}
