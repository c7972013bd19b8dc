#pragma once
// The attribute tab of the pet detail: page 1 a scrolling summary (career, health, attack,
// defense, element, the three passive skills with their star locks), page 2 every computed
// attribute with the growth values, the element, the skills and the pet's description. The
// page button switches between them.
#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ScrollView.h"
#include "net/PetAttributes.h"
#include "ui/Delegates.h"
#include "util/ResourcePaths.h"

class AttributeLabel;
class StretchButton;
struct tagPetData;
struct tagUserPet;

class AttributeContainer : public engine::LayerColor, public engine::ScrollViewDelegate, public StretchButtonDelgate {
public:
    enum Tag { kPage1Tag = 1, kPage2Tag = 2, kPageButtonTag = 3 };
    enum Row { kCareerRow = 1, kHealthRow, kAttackRow, kDefenseRow, kSplitRow, kElementRow, kTalent1Row, kTalent2Row, kTalent3Row };
    static constexpr float kPageWidth = 450, kPageHeight = 830;
    static constexpr int kCaptionLabel = 28;
    static constexpr int kLabelCount = 29;   // page 2: tags 0..28

    static AttributeContainer* Create();
    bool init() override;
    const char* typeName() const override { return "AttributeContainer"; }

    void setLayer1Info(const tagPetData& pet, const tagBattlePetAttribute& block, int star, const tagUserPet& owned);
    void setLayer2Info(const tagPetData& pet, const tagBattlePetAttribute& block, const tagUserPet& owned);
    void setLayer1Display(bool shown);
    void setLayer1LabelText(int tag, const std::string& text);
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // Claimed and left alone, so the window under it does not take the panel's touches.
    bool touchBegan(engine::Touch*) override { return true; }

    // Page 2's number texts: rates times 100 with two decimals, trailing zeros cut, then "%".
    static std::string rateText(const std::string& title, float rate);
    static std::string growthText(const std::string& title, float growth);

    engine::ScrollView* page1() const { return scroll_; }
    engine::Node* page1Rows() const { return rows_; }
    engine::Node* page2() const { return page2_; }
    engine::Label* page2Label(int tag) const;
    engine::Label* nameLabel() const { return name_; }
    StretchButton* pageButton() const { return button_; }
    bool isPage2Shown() const { return page2Shown_; }
    const std::string& buttonPicture() const { return buttonPicture_; }

private:
    void rangerLabel();
    void clearRows();

    engine::ScrollView* scroll_ = nullptr;
    engine::Node* rows_ = nullptr;
    engine::Node* page2_ = nullptr;
    engine::Label* name_ = nullptr;
    engine::Node* cut1_ = nullptr;
    engine::Node* cut2_ = nullptr;
    StretchButton* button_ = nullptr;
    bool page2Shown_ = false;
    std::string buttonPicture_ = res::ui2_PetInfo_info_png.str();
};
