#pragma once
// The star-up tab's pet column: the fusion tab's column, choosing the pet whose star rises.
#include "scenes/pets/PetChooseRegion.h"

class PetChooseRegionEx : public PetChooseRegion {
public:
    static PetChooseRegionEx* create();
    const char* typeName() const override { return "PetChooseRegionEx"; }

protected:
    void choose(int row, bool tapped) override;
    int& serial() override;
    bool sortsPerRow() const override { return true; }
};
