#include "scenes/town/FunctionalGuide.h"

FunctionalGuide* FunctionalGuide::instance_ = nullptr;

FunctionalGuide* FunctionalGuide::getInstance() {
    if (!instance_) {
        // Kept alive by whoever adds it; until then the frame's pool holds it.
        instance_ = engine::createWith<FunctionalGuide>();
    }
    return instance_;
}

void FunctionalGuide::DataParse() {}

void FunctionalGuide::FunctionGuideDrive() {
    if (instance_) instance_->SwitchToNext();
}

void FunctionalGuide::initWithInfo(int feature) {
    feature_ = feature;
    order_ = 1;
}

FunctionalGuide::~FunctionalGuide() {
    if (instance_ == this) instance_ = nullptr;
}
