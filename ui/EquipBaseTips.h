#pragma once
// The tip of a piece of equipment: slot, level, quality, experience and its attributes.
#include <cstddef>
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "ui/BaseTips.h"
#include "ui/ItemLayer.h"

// The kind of an item attribute: 1, 2, 3, 4 and 27 are absolute numbers, the others rates.
// The ids are shared by skill functions, equipment attributes and the attribute texts
// (text 13001 + id).
enum FunctionValue : int {
    FunctionValueAttack = 1,
    FunctionValueDefense = 2,
    FunctionValueMaxHealth = 3,
    FunctionValueHealth = 4,
    FunctionValueHitRate = 5,
    FunctionValueDodgeRate = 6,
    FunctionValueCritRate = 7,
    FunctionValueGrassResistance = 8,
    FunctionValueThunderResistance = 9,
    FunctionValueWindResistance = 10,
    FunctionValueWaterResistance = 11,
    FunctionValueFireResistance = 12,
    FunctionValueAllResistance = 13,
    FunctionValueBeCured = 14,
    FunctionValueCure = 15,
    FunctionValueDamageReduction = 16,
    FunctionValueDamageDeepen = 17,
    FunctionValueGrassBoost = 21,
    FunctionValueThunderBoost = 22,
    FunctionValueWindBoost = 23,
    FunctionValueWaterBoost = 24,
    FunctionValueFireBoost = 25,
    FunctionValueAllBoost = 26,
    FunctionValueBoost27 = 27,
    FunctionValueDamageRatio = 28,
};

class EquipBaseTips : public BaseTips {
public:
    static EquipBaseTips* CreateWidthEquip(tagItemData* item);   // null for no row
    static EquipBaseTips* CreateWidthEquip(tagUserItem* equip);  // null for no record
    using BaseTips::init;
    virtual bool init(tagUserItem* equip);
    virtual bool init(tagItemData* item);
    const char* typeName() const override { return "EquipBaseTips"; }

    void SetTitleColor(QualityType q);
    // "%d" of the truncated value for absolute kinds, "%.2f%%" of value x 100 for rates.
    static std::string getAttributeString(float value, FunctionValue kind);
    // The same into a caller's buffer of outSize bytes, always terminated and never overrun.
    static void getAttributeString(float value, FunctionValue kind, char* out, size_t outSize);
    static std::vector<std::string> getAddtionalValue(tagUserItem* equip);

    engine::Label* mainAttribute() const { return main_; }
    const std::vector<engine::Label*>& additional() const { return extra_; }
    engine::Label* experienceValue() const;

private:
    bool build(const tagItemData* row, const std::string& title, const std::string& experience,
               const std::string& mainText, const std::vector<std::string>& extra, float height);

    engine::Label* slot_ = nullptr;
    engine::Label* level_ = nullptr;
    engine::Label* quality_ = nullptr;
    engine::Label* experience_ = nullptr;
    engine::Label* main_ = nullptr;
    std::vector<engine::Label*> extra_;
};
