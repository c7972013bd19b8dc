#pragma once
// Stand-in for the functional guide until it is built: the singleton the hub starts for a
// newly opened feature and the guided windows move on. It shows nothing and takes no touch.
#include "engine/Layer.h"

class FunctionalGuide : public engine::Layer {
public:
    static FunctionalGuide* getInstance();   // made on first use
    static bool InstanceExist() { return instance_ != nullptr; }
    // Reads the steps table once per process; the stand-in shows no steps, so it reads none.
    static void DataParse();
    // Moves the running guide to its next step; nothing when none runs.
    static void FunctionGuideDrive();

    void initWithInfo(int feature);
    void SwitchToNext() { ++order_; }
    const char* typeName() const override { return "FunctionalGuide"; }
    ~FunctionalGuide() override;

    int feature() const { return feature_; }
    int order() const { return order_; }

private:
    static FunctionalGuide* instance_;
    int feature_ = 0;
    int order_ = 0;
};
