/*
 * Runs a list row that acts as a radio button. A touch or a call to SetSelected posts a
 * notification carrying the chosen row, and callFuncForSetSelected, run by the observing rows,
 * switches selected_ and the pictures. Rows observe only between onEnter and onExit. touchRect_
 * and armed_ carry the state of one touch from touchBegan to touchEnded.
 */
#include "ui/ChooseItem.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"

using namespace engine;

namespace {
constexpr float kRestScale = 0.9f;
}

bool ChooseItem::initWithFiles(const std::string& normalFile, const std::string& selectedFile, int group) {
    if (!Layer::init()) return false;
    normal_ = Sprite::create(normalFile);
    if (!normal_) return false;
    const Size size = normal_->getContentSize();
    setContentSize(size);
    ignoreAnchorPointForPosition(false);
    const Vec2 centre(size.width / 2, size.height / 2);
    normal_->setPosition(centre);
    normal_->setScale(kRestScale);
    addChild(normal_);
    selectedPic_ = Sprite::create(selectedFile);
    // An empty sprite takes the place of a selected picture that cannot be loaded, so the pointer
    // can be used below.
    if (!selectedPic_) selectedPic_ = Sprite::create();
    selectedPic_->setPosition(centre);
    selectedPic_->setVisible(false);
    addChild(selectedPic_);
    selected_ = false;
    delegate_ = nullptr;
    group_ = group;
    touchRect_ = Rect();
    armed_ = true;
    return true;
}

void ChooseItem::onEnter() {
    Director::instance().touchDispatcher().addTargetedDelegate(this, 0, false);
    NotificationCenter::instance().addObserver(this, CI_NOTIFICAITONSETITEMSELECTED, &ChooseItem::callFuncForSetSelected);
    Layer::onEnter();
}

void ChooseItem::onExit() {
    Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    NotificationCenter::instance().removeAllObservers(this);
    Layer::onExit();
}

bool ChooseItem::insideNormal(const Vec2& world) const {
    return normal_ && normal_->containsWorldPoint(world);
}

bool ChooseItem::touchBegan(Touch* touch) {
    if (!normal_) return false;
    // The normal picture's box in world coordinates, kept for the whole touch.
    const Rect box = normal_->boundingBox();
    const Vec2 a = convertToWorldSpace(Vec2(box.minX(), box.minY()));
    const Vec2 b = convertToWorldSpace(Vec2(box.maxX(), box.maxY()));
    // The minimum and the absolute differences give a proper rectangle even if a parent mirrors
    // the row. It is taken before the picture is scaled below, so that growth does not widen it.
    touchRect_ = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    if (!touchRect_.containsPoint(touch->getLocation())) {
        touchRect_ = Rect();
        return false;
    }
    const Size n = normal_->getContentSize(), s = selectedPic_ ? selectedPic_->getContentSize() : n;
    if (n.width > 0 && n.height > 0) {
        // Stretches the normal picture to the selected one's size: 200 wide against 220 gives a
        // scale of 1.1. The test above avoids a division by zero.
        normal_->setScaleX(s.width / n.width);
        normal_->setScaleY(s.height / n.height);
    }
    if (delegate_) delegate_->ItemTouchBegan(this);
    return true;
}

void ChooseItem::touchMoved(Touch* touch) {
    if (!touchRect_.containsPoint(touch->getLocation())) {
        // Leaving the box cancels the choice for this touch, even if the finger comes back;
        // touchEnded then only arms the row again.
        armed_ = false;
        if (delegate_) delegate_->ItemTouchMoved(this);
    }
}

void ChooseItem::touchEnded(Touch* touch) {
    touchRect_ = Rect();
    if (!armed_) {
        armed_ = true;
        return;
    }
    if (selected_) return;
    if (insideNormal(touch->getLocation())) {
        // The delegate hears of the choice before the notification is posted, so isSelected() is
        // still false for this row during the call.
        if (delegate_) delegate_->ItemTouchEnded(this);
        NotificationCenter::instance().post(CI_NOTIFICAITONSETITEMSELECTED, this);
    }
}

void ChooseItem::SetSelected(unsigned short kind) {
    if (delegate_) {
        switch (kind) {
        case 1: delegate_->ItemTouchEnded(this); break;
        case 2:
            delegate_->ItemTouchBegan(this);
            delegate_->ItemTouchEnded(this);
            break;
        case 3:
            delegate_->ItemTouchBegan(this);
            delegate_->ItemTouchMoved(this);
            delegate_->ItemTouchEnded(this);
            break;
        default: break;
        }
    }
    // Posted for any kind, with or without a delegate; this row reacts only while it is on stage
    // and observing.
    NotificationCenter::instance().post(CI_NOTIFICAITONSETITEMSELECTED, this);
}

void ChooseItem::callFuncForSetSelected(const Payload& p) {
    auto* row = p.as<ChooseItem>();
    // Every observing row gets the post, so those of other groups drop out here. If A is selected
    // and B is touched, A takes the second branch and B the first, in whichever order they are
    // called.
    if (!row || row->group_ != group_) return;
    if (row == this) {
        if (selected_) return;
        selected_ = true;
        if (normal_) {
            normal_->setVisible(false);
            // Undoes the touch scaling while the picture is hidden, so it is back at its resting
            // size when the row is unselected.
            normal_->setScale(kRestScale);
        }
        if (selectedPic_) selectedPic_->setVisible(true);
    } else if (selected_) {
        selected_ = false;
        if (normal_) normal_->setVisible(true);
        if (selectedPic_) selectedPic_->setVisible(false);
    }
}
