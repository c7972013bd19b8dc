/*
 * Builds a full-screen touch layer whose panel scales from nothing to full size in half a second;
 * touchBegan claims only touches outside the panel, so touchEnded can start the reverse scaling
 * and remove the layer when that ends.
 */
#include "scenes/pets/InfoLayer.h"

#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Touch.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr Size kPanel(750, 460);
}

InfoLayer* InfoLayer::create() { return engine::createWith<InfoLayer>(); }

bool InfoLayer::init() {
    // The blocker keeps a tap outside the panel from reaching the summon buttons below.
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    panel_ = kit::nineSlice(res::ui2_PetCall_rulesPanel_png, kPanel);
    // Scaling works from this top left anchor, so the corner stays put while the panel grows right
    // and down.
    panel_->setAnchorPoint(Vec2(0, 1));
    panel_->setPosition(70, win.height - 70);
    panel_->setScale(0);
    addChild(panel_, 1);
    for (int i = 0; i < kLineCount; ++i) {
        Label* line = Label::create(dataDispatcher.GetStringData(kFirstLine + i), kit::kFont1, 30);
        if (!line) continue;
        line->setColor(Color3B(0, 0, 0));
        line->setAnchorPoint(Vec2(0, 0));
        // The first line sits at 390 and the eighth at 390 - 350 = 40.
        line->setPosition(40, 390 - 50.0f * i);
        panel_->addChild(line);
    }
    panel_->runAction(ScaleTo::create(0.5f, 1));
    return true;
}

bool InfoLayer::touchBegan(Touch* touch) {
    if (closing_ || !panel_) return false;
    const Vec2 at = convertToNodeSpace(touch->getLocation());
    return !panel_->boundingBox().containsPoint(at);
}

void InfoLayer::touchEnded(Touch*) {
    if (closing_) return;
    // Set before the shrink starts, so a second touch cannot queue another removal.
    closing_ = true;
    panel_->runAction(Sequence::create(ScaleTo::create(0.5f, 0), CallFunc::create([this] { removeFromParent(); })));
}
