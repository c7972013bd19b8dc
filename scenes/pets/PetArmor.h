#pragma once
// The middle column of the pet detail: the chosen pet's animated figure on its base plate, its
// grade letter, name, in-battle mark, level, stars and experience bar, and the six equipment
// slots around it. The detail window drives it, asks it which slot lies under a touch, and
// lets it play the enlarge and wear effects of equipping.
#include <string>

#include "engine/Layer.h"
#include "engine/Sprite.h"

class ItemLayer;
class PetSprite;

class PetArmor : public engine::LayerColor {
public:
    enum Tag { kExpTag = 7, kNamePlateTag = 8, kGradeTag = 9, kFightTag = 10, kNameLabelTag = 1 };
    static constexpr int kSlotCount = 6;
    static constexpr float kWidth = 540, kHeight = 960;
    static constexpr float kFigureScale = 1.6f;
    static constexpr int kWearFrames = 15;
    static constexpr float kWearFrameTime = 0.06f;
    static constexpr const char* kUiKey = "PetInfoLayer";
    static constexpr const char* kLoadKey = "ExtSprite";

    static PetArmor* create();
    bool init() override;
    const char* typeName() const override { return "PetArmor"; }

    void setQuality(int grade);
    void setFight(bool shown);
    void setName(const std::string& name);
    void setStar(int star);
    void setLevel(int level);
    void setPercent(int percent);
    void ShowEquips(bool shown);
    void setEquip(int petUid);
    void setEquip(int slot, const std::string& icon, int quality, int level);
    void clearEquip(int slot);
    void clearEquip();
    // The first slot 1..6 whose box holds the world point; 0 for none.
    int ContainPoint(const engine::Vec2& world) const;
    void equipScale(float scale, int slot);
    void resetEquip(bool withEffect);
    void wearEffect(engine::Node* slotIcon);
    void removeWearEffect();
    void setExtSprite(const std::string& directory, const std::string& name, const engine::Vec2& standPoint);

    ItemLayer* slot(int k) const;            // 1..6, null outside
    PetSprite* figure() const { return figure_; }
    engine::Sprite* wearEffectSprite() const { return effect_; }
    int highlightedSlot() const { return highlighted_; }
    engine::Node* basePlate() const { return plate_; }
    const std::string& gradePicture() const { return grade_; }
    const std::string& figureName() const { return figureName_; }

private:
    PetSprite* figure_ = nullptr;
    engine::Sprite* effect_ = nullptr;
    engine::Node* plate_ = nullptr;
    int highlighted_ = 0;
    std::string grade_;
    std::string figureName_;
    engine::Vec2 anchor_;
};
