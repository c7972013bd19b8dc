#pragma once
// The cumulative spending panel: three lines on the activity over the tier list.
#include "scenes/economy/ActivityContent.h"

class ActivityConsume : public ActivityContent {
public:
    static ActivityConsume* create();
    const char* typeName() const override { return "ActivityConsume"; }
    bool InitWithID(unsigned id) override;

protected:
    int requirementTextId() const override { return 11007; }
};
