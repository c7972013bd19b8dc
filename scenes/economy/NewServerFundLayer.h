#pragma once
// The new-server funds: two investment packages sold for diamonds during the first days after
// the game server opened, each paying diamonds back on given days. The window shows both cards,
// the sale's period and its rules; the hub asks its statics whether to show the fund button.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class FundItemLayer;
class StretchButton;

class NewServerFundLayer : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum Tag { kClose = 1000, kRules = 1001 };
    static constexpr int kRulesZ = 10;

    // The end of the sale, recomputed on each query.
    static int64_t ms_llActivityEndTime;
    // A purchase could not be made (object 0: diamonds short, 1: refused).
    static const char* const NSF_NOTIFICATION_SHOWBUYFAILED;

    static NewServerFundLayer* create();
    bool init() override;
    const char* typeName() const override { return "NewServerFundLayer"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    // Local midnight at the start of the seventh day after the server's opening day: the sale
    // covers the opening day and the six days after it.
    static int64_t GetActivityEndTime();
    static bool IsActivityEnded();
    static bool IsBothFundBought();
    static bool CanBuy();
    // "<10900>m<10901>d<10902>-m<10901>d<10902>": the opening day and the sale's last day.
    static std::string salePeriodText(int64_t serverOpenTime);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void onBuyFailed(const engine::Payload& reason);

    // Inspection (tests, the scripted player).
    const std::vector<FundItemLayer*>& cards() const { return cards_; }
    engine::Label* periodLabel() const { return period_; }
    StretchButton* closeButton() const { return close_; }
    StretchButton* rulesButton() const { return rules_; }

private:
    void close();

    std::vector<FundItemLayer*> cards_;
    engine::Label* period_ = nullptr;
    StretchButton* close_ = nullptr;
    StretchButton* rules_ = nullptr;
    bool closing_ = false;
};
