/*
 * Stacks two pictures for one card and shows one at a time, swapped by SetSelected. init makes an
 * empty touchable layer; initWithBackground then gives it pictures and size. A press selects the
 * card first and tells the delegate last, and nothing here unselects it on release, so that is
 * left to the owner.
 */
#include "ui/PopUpButton.h"

#include "engine/Director.h"

using namespace engine;

PopUpButton* PopUpButton::create() { return createWith<PopUpButton>(); }

bool PopUpButton::init() {
    if (!Layer::init()) return false;
    enabled_ = true;
    selected_ = false;
    tag_ = 0;
    delegate_ = nullptr;
    ignoreAnchorPointForPosition(false);
    setContentSize(Size());
    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

bool PopUpButton::initWithBackground(const std::string& normalFile, const std::string& selectedFile, int tag) {
    tag_ = tag;
    normal_ = Sprite::create(normalFile);
    selectedPicture_ = Sprite::create(selectedFile);
    // Both pictures or none: with the pointers cleared, SetSelected only records the flag and the
    // card keeps its zero size.
    if (!normal_ || !selectedPicture_) {
        normal_ = selectedPicture_ = nullptr;
        return false;
    }
    const Size size = normal_->getContentSize();
    setContentSize(size);
    normal_->setPosition(size.width / 2, size.height / 2);
    selectedPicture_->setPosition(size.width / 2, size.height / 2);
    selectedPicture_->setVisible(false);
    addChild(normal_);
    addChild(selectedPicture_);
    return true;
}

void PopUpButton::SetSelected(bool selected) {
    selected_ = selected;
    if (selectedPicture_) selectedPicture_->setVisible(selected);
    if (normal_) normal_->setVisible(!selected);
}

void PopUpButton::registerWithTouchDispatcher() {
    Director::instance().touchDispatcher().addTargetedDelegate(this, 0, false);
}

bool PopUpButton::touchBegan(Touch* touch) {
    if (!isVisible()) return false;
    Node* parent = getParent();
    if (!parent || !boundingBox().containsPoint(parent->convertToNodeSpace(touch->getLocation()))) return true;
    // A disabled card keeps its look, yet its delegate still hears of the press.
    if (enabled_) SetSelected(true);
    if (delegate_) delegate_->SelectChange(tag_, false);
    return true;
}
