#pragma once
// The cumulative recharge panel: the last gift bag's three items over the tier list.
#include <map>

#include "engine/Types.h"
#include "scenes/economy/ActivityContent.h"

class ActivityChongzhi : public ActivityContent {
public:
    static constexpr int kGiftLayerTag = 3000;
    // Item quality -> the colour of its name.
    static std::map<int, engine::Color3B> ms_mapColor;

    static ActivityChongzhi* create();
    const char* typeName() const override { return "ActivityChongzhi"; }
    bool InitWithID(unsigned id) override;
    void onEnter() override;

    void callFuncForShowGift(const engine::Payload&);
    engine::Node* giftBox() const { return giftBox_; }

protected:
    int requirementTextId() const override { return 11006; }
    void callFuncForGetResult(const engine::Payload& status) override;

private:
    engine::Node* giftBox_ = nullptr;
};
