#pragma once
// The square icon of an item, a piece of equipment, a pet or a portrait: back frame, picture,
// border and optional badges, all frames of one icon sheet drawn through one batch node.
#include <string>

#include "engine/CharMapLabel.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"

class GraySprite;

// Number of the back frame picture (screens pass 1, portraits 3).
enum ITEMBACKGROUND : int { ItemBackgroundNormal = 1, ItemBackgroundPortrait = 3 };
// Number of the border picture (1, 2 or 4; an item's quality with type 4).
enum ITEMBORDERTYPE : int { ItemBorder1 = 1, ItemBorder2 = 2, ItemBorder4 = 4 };
// Only 4 changes the drawing: the border is a quality frame under the picture.
enum ItemType : int { ItemTypePlain = 0, ItemTypeQualityBorder = 4 };
enum ITEMSELECTEDTYPE : int { ItemSelectedItem = 0, ItemSelectedPet = 1 };
// item.csv Quality.
enum QualityType : int { QualityGreen = 1, QualityBlue, QualityPurple, QualityOrange, QualityRed };

class ItemLayer : public engine::Layer {
public:
    static ItemLayer* Create(std::string icon, ITEMBACKGROUND bg, ITEMBORDERTYPE border);
    static ItemLayer* Create(std::string icon, ItemType type, ITEMBACKGROUND bg, ITEMBORDERTYPE border);

    bool init() override { return true; }
    bool init(std::string icon, ITEMBACKGROUND bg, ITEMBORDERTYPE border);
    bool init(std::string icon, ItemType type, ITEMBACKGROUND bg, ITEMBORDERTYPE border);
    bool initData(std::string icon, ITEMBACKGROUND bg, ITEMBORDERTYPE border);
    const char* typeName() const override { return "ItemLayer"; }

    void setFrontBg(std::string icon);
    void setLevel(int level);
    void setNum(int count);
    void setSelected(bool on, ITEMSELECTEDTYPE type);
    void setQuality(QualityType q);
    void showQuality(bool show);
    void setAttribute(int element);
    void setFrontOpacity(int opacity);
    void setAllOpacity(int opacity);

    // The icon sheet that lists the icon (the first sheet in key order when none does);
    // empty when no sheet is known at all.
    static std::string getTextureName(std::string icon);
    static std::string getIconName(std::string prefix, std::string icon);

    // Parts, for screens and tests (null when not built).
    const std::string& prefix() const { return prefix_; }
    engine::SpriteBatchNode* batch() const { return batch_; }
    GraySprite* picture() const { return icon_; }
    engine::Sprite* backFrame() const { return back_; }
    engine::Sprite* border() const { return border_; }
    engine::Sprite* qualityFrame() const { return quality_; }
    engine::Sprite* elementIcon() const { return element_; }
    engine::Sprite* attackIcon() const { return attack_; }
    engine::Sprite* selectionGlow() const { return glow_; }
    engine::Sprite* levelBadge() const { return levelBadge_; }
    engine::CharMapLabel* levelLabel() const { return levelLabel_; }
    engine::Sprite* countBadge() const { return countBadge_; }
    engine::CharMapLabel* countLabel() const { return countLabel_; }
    engine::Sprite* countUnitSign() const { return countUnit_; }

private:
    engine::Sprite* back_ = nullptr;
    engine::Sprite* border_ = nullptr;
    ITEMBACKGROUND bg_ = ItemBackgroundNormal;
    ITEMBORDERTYPE borderType_ = ItemBorder1;
    ItemType type_ = ItemTypePlain;
    engine::SpriteBatchNode* batch_ = nullptr;
    std::string prefix_;
    engine::Sprite* quality_ = nullptr;
    engine::Sprite* selectBg_ = nullptr;
    GraySprite* icon_ = nullptr;
    engine::Sprite* element_ = nullptr;
    engine::Sprite* attack_ = nullptr;
    engine::Sprite* glow_ = nullptr;
    engine::CharMapLabel* levelLabel_ = nullptr;
    engine::Sprite* levelBadge_ = nullptr;
    engine::Sprite* countBadge_ = nullptr;
    engine::CharMapLabel* countLabel_ = nullptr;
    engine::Sprite* levelUnit_ = nullptr;
    engine::Sprite* countUnit_ = nullptr;   // the ten-thousand sign, when shown
    float countLabelX_ = 0;
};
