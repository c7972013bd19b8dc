/*
 * Moves a label leftwards through a strip clipped to the mask's shape and counts its passes. Both
 * init routes go through initClipper, which sizes the strip and builds the clipped tree, and then
 * schedule update. Each update moves the label one step or, once it is past the left edge, puts it
 * back on the right and counts a pass. When the count reaches the limit, the finish notification
 * is posted.
 */
#include "ui/ScrollText.h"

#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "util/ResourcePaths.h"

using namespace engine;

ScrollText* ScrollText::create() {
    return engine::createWith<ScrollText>();
}

ScrollText::~ScrollText() {
    if (stencil_) stencil_->release();
}

bool ScrollText::init() {
    if (!Node::init()) return false;
    passes_ = 0;
    noticeIndex_ = 0;
    const auto& notices = userLocalData.vRollingNoticeRcvList;
    if (notices.empty()) return false;   // nothing to run
    Sprite* mask = Sprite::create(res::ui2_general_GNoInputChrFrame_2_png);
    Label* label = Label::create(notices[0].context, "DroidSansFallback1.ttf", 40);
    maxPasses_ = static_cast<int8_t>(notices[0]._mMaxScrollTime);
    if (!label || !initClipper(mask, label)) return false;
    label_ = label;
    scheduleUpdate();
    setAutoScroll(true, false);
    return true;
}

// Leaves scrolling off; the caller turns it on with setAutoScroll, otherwise update holds the
// label at the left edge.
bool ScrollText::initWithDatas(Sprite*& mask, Label*& label) {
    if (!Node::init() || !mask) return false;
    label_ = label;
    if (label_) label_->setAnchorPoint(Vec2(0, 0.5f));
    if (!initClipper(mask, label)) return false;
    scheduleUpdate();
    return true;
}

bool ScrollText::initClipper(Sprite*& mask, Label*& label) {
    ClippingNode* clipper = ClippingNode::create();
    if (!clipper || !mask || !label) return false;
    setContentSize(mask->getContentSize());
    Texture2D* texture = mask->getTexture();
    if (!texture) return false;

    if (Sprite* frame = Sprite::createWithTexture(texture)) {
        frame->setAnchorPoint(Vec2(0.5f, 0.5f));
        frame->setPosition(Vec2(0, 0));
        clipper->addChild(frame);
    }
    mask->setAnchorPoint(Vec2(0.5f, 0.5f));
    mask->setPosition(Vec2(0, 0));
    // A repeated call gives back the reference to the old stencil before taking a new one, which
    // the destructor releases.
    if (stencil_) stencil_->release();
    stencil_ = Sprite::createWithTexture(texture);
    if (!stencil_) return false;
    stencil_->retain();
    stencil_->setPosition(Vec2(0, 0));
    clipper->setStencil(stencil_);
    clipper->setAlphaThreshold(0.1f);

    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The children are laid out around the clipper's origin, so the strip runs from minus half its
    // width to plus half. The label starts beyond the left end, which makes the first update wrap
    // it to the right.
    label->setPosition(Vec2(-(getContentSize().width / 2) - label->getContentSize().width, 0));
    clipper->addChild(label, 1);
    addChild(clipper);
    // Extra nodes have to be registered before this point; later ones are not attached.
    for (Node* extra : extras_) {
        if (!extra) return false;
        clipper->addChild(extra);
    }
    return true;
}

// With byWidth the first argument is ignored and only a label wider than the strip scrolls: 500 in
// a strip of 400 does, 300 does not.
void ScrollText::setAutoScroll(bool on, bool byWidth) {
    if (byWidth)
        autoScroll_ = label_ && label_->getContentSize().width > getContentSize().width;
    else
        autoScroll_ = on;
}

void ScrollText::update(float) {
    if (!label_) return;
    const float half = getContentSize().width / 2;
    if (!autoScroll_) {
        label_->setPositionX(-half);
        return;
    }
    // The step is per update, not per second. In a strip 600 wide the label goes from 300 to
    // -300.5 in 1201 updates and wraps on the next.
    if (label_->getPositionX() >= -half) {
        label_->setPositionX(label_->getPositionX() - kStepPerFrame);
        return;
    }
    label_->setPositionX(half);
    ++passes_;
    // The limit is stored signed, and the cast restores values above 127: 200 is held as -56 and
    // compares as 200 again.
    if (passes_ < static_cast<uint8_t>(maxPasses_)) return;
    const auto& notices = userLocalData.vRollingNoticeRcvList;
    if (noticeIndex_ >= 0 && static_cast<size_t>(noticeIndex_) < notices.size()) {
        // The hub finds the notice that ran by its id, and may remove this text while told:
        // nothing of it is touched after the post.
        passes_ = 0;
        NotificationCenter::instance().post(kFinishNotification, Payload::integer(notices[noticeIndex_].noticeId));
    }
}
