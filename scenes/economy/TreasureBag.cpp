#include "scenes/economy/TreasureBag.h"

TreasureBag* TreasureBag::instance_ = nullptr;

TreasureBag* TreasureBag::create() { return engine::createWith<TreasureBag>(); }

TreasureBag* TreasureBag::getInstance() {
    if (!instance_) instance_ = create();
    return instance_;
}

TreasureBag::~TreasureBag() {
    if (instance_ == this) instance_ = nullptr;
}
