#pragma once
// The tip of a pet: class, growth, element, description and its three innate skills.
#include "data/UserRecords.h"
#include "ui/BaseTips.h"

class PetBaseTips : public BaseTips {
public:
    static PetBaseTips* CreateWidthPetData(tagPetData* pet);   // null for no row
    static PetBaseTips* CreateWidthPet(tagUserPet* pet);        // null for no record
    using BaseTips::init;
    virtual bool init(tagUserPet* pet);
    virtual bool init(tagPetData* pet);
    const char* typeName() const override { return "PetBaseTips"; }

    void changePetIcon(tagPetData* pet);
    engine::Label* elementValue() const { return elementValue_; }
    engine::Label* skillName(int k) const { return (k >= 0 && k < 3) ? skills_[k].name : nullptr; }

private:
    struct Skill {
        engine::Label* heading = nullptr;
        engine::Label* name = nullptr;
        engine::Label* caption = nullptr;
    };
    engine::Label* career_ = nullptr;
    engine::Label* growth_ = nullptr;
    engine::Label* element_ = nullptr;
    engine::Label* elementValue_ = nullptr;
    engine::Label* description_ = nullptr;
    Skill skills_[3];
};
