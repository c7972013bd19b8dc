#pragma once
// Stand-in for the reward bag until it is built: the invisible layer that the screens whose
// replies bring gains hold as their child (z and tag 2014). It shows nothing yet; the gains stay
// in the player's maps.
#include "engine/Layer.h"

class TreasureBag : public engine::Layer {
public:
    static constexpr int kTag = 2014;
    static constexpr int kZ = 2014;

    // The one bag, made on first use; it lives as long as a screen holds it.
    static TreasureBag* getInstance();
    static TreasureBag* create();
    ~TreasureBag() override;
    const char* typeName() const override { return "TreasureBag"; }

private:
    static TreasureBag* instance_;
};
