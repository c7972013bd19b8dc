#pragma once
// The clear layer over the continuous-login bar that takes touches on its chests: a chest that
// can be claimed is claimed, any other shows its rewards in a tip on the window.
#include <vector>

#include "engine/Layer.h"

class DailyContinusSingleLayer;

class RewardsDailyItemLayer : public engine::Layer {
public:
    static RewardsDailyItemLayer* create();
    bool init() override;
    const char* typeName() const override { return "RewardsDailyItemLayer"; }

    // The chests it answers for (only the first five take part) and the window a tip opens on.
    void setRewardsDailyItem(const std::vector<DailyContinusSingleLayer*>& chests);
    void setWindow(engine::Node* window) { window_ = window; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch) override;   // claims (and swallows) a touch on a chest only
    void touchMoved(engine::Touch*) override {}
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch*) override { touched_ = -1; }

    int touchedIndex() const { return touched_; }

private:
    std::vector<DailyContinusSingleLayer*> chests_;
    engine::Node* window_ = nullptr;
    int touched_ = -1;
};
