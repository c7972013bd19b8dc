#pragma once
// One day of the sign-in grid: its plate, the missed or signed mark and the day's number.
#include <cstdint>

#include "engine/CharMapLabel.h"
#include "engine/Layer.h"

// One day as the grid shows it.
struct uDailyShowInfo {
    enum State : uint8_t { kOpen = 0, kMissed = 1, kSigned = 2 };
    uint8_t day = 0;     // 1..31
    uint8_t state = kOpen;
};

class DailySingleLayer : public engine::Layer {
public:
    static constexpr float kWidth = 142;
    static constexpr float kHeight = 85;

    static DailySingleLayer* create();
    bool init() override;
    const char* typeName() const override { return "DailySingleLayer"; }

    void InitWithData(const uDailyShowInfo& info);

    const uDailyShowInfo& info() const { return info_; }
    engine::Node* mark() const { return mark_; }   // null for an open day
    engine::CharMapLabel* number() const { return number_; }

private:
    uDailyShowInfo info_;
    engine::Node* mark_ = nullptr;
    engine::CharMapLabel* number_ = nullptr;
};
