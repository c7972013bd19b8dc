#pragma once
// The busy indicator: a dimmed screen with one of four element pictures, a bar that fills
// from the bottom in about 2 s with a short animation at each full bar, and a text with one
// to three trailing dots. Hidden after creation and after every setType; setType shows it
// 2 s later unless its actions are stopped first.
#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"

class LoadEffect : public engine::Layer {
public:
    static constexpr int kTextId = 1013;
    static constexpr int kDotTextId = 1014;
    static constexpr float kShowDelay = 2.0f;
    static constexpr float kPercentInterval = 0.02f;
    static constexpr float kTextInterval = 0.5f;

    static LoadEffect* Create(int style);
    virtual bool init(int style);
    const char* typeName() const override { return "LoadEffect"; }

    void onEnter() override;
    void onExit() override;

    void setType(int style);
    void show();
    void hideEffect();
    void changeType(int style);
    static std::string getEffectName(int style);  // the picture base name; style 1's outside 1..4
    void createAnim(const std::string& framePicture, const std::string& frameList, const std::string& frameFormat,
                    int frames, float delay);
    void setPercent(float dt);
    void setLabelText(float dt);

    int getStyle() const { return style_; }
    int getPercentValue() const { return percent_; }
    int getDots() const { return dots_; }
    const std::string& getText() const { return text_; }
    engine::ProgressTimer* getBar() const { return bar_; }
    engine::Sprite* getPanel() const { return panel_; }
    engine::Sprite* getAnimSprite() const { return anim_; }
    engine::Label* getLabel() const { return label_; }

private:
    using engine::Layer::init;
    engine::ProgressTimer* bar_ = nullptr;
    int percent_ = 0;
    int style_ = 0;
    engine::Sprite* anim_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::Label* label_ = nullptr;
    std::string text_;
    int dots_ = 0;
    bool built_ = false;
};
