#pragma once
// The rolling-notice marquee: one label runs right to left through a clipped strip and,
// after the notice's number of passes, "NotificationRollingNoticeScrollFinish" is posted
// with the notice's id.
#include <cstdint>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

class ScrollText : public engine::Layer {
public:
    static constexpr const char* kFinishNotification = "NotificationRollingNoticeScrollFinish";
    static constexpr float kStepPerFrame = 0.5f;

    static ScrollText* create();   // null when there is no notice or no mask picture
    bool init() override;
    void update(float dt) override;
    const char* typeName() const override { return "ScrollText"; }
    ~ScrollText() override;

    bool initWithDatas(engine::Sprite*& mask, engine::Label*& label);
    bool initClipper(engine::Sprite*& mask, engine::Label*& label);
    void setAutoScroll(bool on, bool byWidth);

    engine::Label* label() const { return label_; }
    bool isAutoScroll() const { return autoScroll_; }
    uint8_t passes() const { return passes_; }
    void addExtraNode(engine::Node* node) { if (node) extras_.push_back(node); }

private:
    engine::Label* label_ = nullptr;
    std::vector<engine::Node*> extras_;
    bool autoScroll_ = false;
    uint8_t passes_ = 0;
    int8_t noticeIndex_ = 0;
    int8_t maxPasses_ = 0;
    engine::Sprite* stencil_ = nullptr;   // retained for the marquee's lifetime
};
