#pragma once
// One recharge package as the recharge window's grid shows it: its picture, name, price, the
// bonus it brings and a mark on the package already running.
#include <string>

#include "data/UserRecords.h"
#include "engine/Label.h"
#include "engine/Layer.h"

// One package as shown: the server's record, its state, and the texts made from them.
struct uRechargeInfo {
    tagUserRechargeInfo info;
    int32_t state = 0;     // from the player's package states
    bool active = false;
    std::string priceText;
    std::string description;
};

class RechargeSingleLayer : public engine::Layer {
public:
    static constexpr float kWidth = 579;
    static constexpr float kHeight = 171;

    static RechargeSingleLayer* create();
    bool init() override;
    const char* typeName() const override { return "RechargeSingleLayer"; }

    void InitWithData(const uRechargeInfo& info);

    engine::Label* nameLabel() const { return name_; }
    engine::Label* priceLabel() const { return price_; }
    engine::Label* descriptionLabel() const { return description_; }
    engine::Node* activeMark() const { return active_; }
    engine::Node* picture() const { return picture_; }

private:
    engine::Label* name_ = nullptr;
    engine::Label* price_ = nullptr;
    engine::Label* description_ = nullptr;
    engine::Node* active_ = nullptr;
    engine::Node* picture_ = nullptr;
};
