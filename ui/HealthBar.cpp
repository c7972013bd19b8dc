/*
 * Stacks a background picture, two right-anchored progress bars and an optional icon as children
 * at z 0 to 3. A health change goes to both bars: the upper takes the value at once, while the
 * lower runs an action towards it from wherever it stands. Pictures can fail to load, so the
 * members are tested before use.
 */
#include "ui/HealthBar.h"

using namespace engine;

namespace {
// Plain file names: the battle's pictures sit at the top of the resource folder.
const char* kBackground = "healthbarbackound.png";
const char* kMiddle = "healthbarmiddle.png";
const char* kTop = "healthbartop.png";

struct ElementIcon { const char* file; float x, y; };
constexpr ElementIcon kElementIcons[] = {
    {"grass.png", -20, -5}, {"thunder.png", -17, -10}, {"wind.png", -23, -10}, {"water.png", -20, 0}, {"fire.png", -14, -2},
};

// The change rate (1, 0) ties only the width to the percentage, and midpoint x 0 keeps the left
// end fixed, so the bar shrinks towards the left. The anchor sets its right end on the
// background's right edge.
ProgressTimer* makeBar(const char* file, const Size& size) {
    Sprite* picture = Sprite::create(file);
    if (!picture) return nullptr;
    ProgressTimer* bar = ProgressTimer::create(picture);
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::Bar);
    bar->setAnchorPoint(Vec2(1, 0.5f));
    bar->setPosition(Vec2(size.width, size.height * 0.5f));
    bar->setMidpoint(Vec2(0, 1));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(100);
    return bar;
}
}  // namespace

HealthBar* HealthBar::create() {
    return engine::createWith<HealthBar>();
}

bool HealthBar::init() {
    if (!Sprite::init()) return false;
    if (Sprite* back = Sprite::create(kBackground)) {
        backSize_ = back->getContentSize();
        setContentSize(backSize_);
        back->setPosition(Vec2(backSize_.width * 0.5f, backSize_.height * 0.5f));
        addChild(back, 0);
    }
    middle_ = makeBar(kMiddle, backSize_);
    if (middle_) addChild(middle_, 1);
    top_ = makeBar(kTop, backSize_);
    if (top_) addChild(top_, 2);
    return true;
}

void HealthBar::SetPercentage(float percent) {
    if (middle_) {
        // A trail still moving from an earlier hit has to stop, or two actions would set the same
        // percentage. Caught at 80 on its way to 60, a trail sent to 30 runs from 80 to 30.
        middle_->stopAllActions();
        middle_->runAction(ProgressFromTo::create(kTrailSeconds, middle_->getPercentage(), percent));
    }
    if (top_) top_->setPercentage(percent);
}

void HealthBar::SetElement(ElementType element) {
    if (element_) {
        element_->removeFromParentAndCleanup(true);
        element_ = nullptr;
    }
    const int e = static_cast<int>(element);
    if (e < 1 || e > 5) return;
    // Elements count from 1 and the table from 0: ElementFire, 5, takes entry 4. ElementNone has
    // returned by now, with the old icon removed.
    const ElementIcon& icon = kElementIcons[e - 1];
    element_ = Sprite::create(icon.file);
    if (!element_) return;
    element_->setAnchorPoint(Vec2(0, 0));
    element_->setPosition(Vec2(icon.x, icon.y));
    addChild(element_, 3);
}
