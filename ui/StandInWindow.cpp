/*
 * Lays out a dim shade, a centred panel with a name and a close button, then runs the opening
 * animation when the window enters the scene. The close button, a touch ending off the panel and
 * the back key all lead to close, which starts the removal. initStandIn must succeed before the
 * window is shown, as it creates the nodes the handlers use.
 */
#include "ui/StandInWindow.h"

#include "util/ResourcePaths.h"
#include "engine/Director.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"

using engine::Size;
using engine::Vec2;

namespace {
const Size kPanel(640, 320);
}

bool StandInWindow::initStandIn(const std::string& name) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    const Vec2 centre(win.width / 2, win.height / 2);

    engine::Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setPosition(centre);
    addChild(shade);
    setBackdrop(shade);
    panel_ = kit::nineSlice(res::ui2_general_bgPopupFrame_png, kPanel);
    panel_->setPosition(centre);
    addChild(panel_);

    name_ = engine::Label::create(name, kit::kFont1, 40);
    if (name_) {
        name_->setColor(engine::Color3B(70, 40, 20));
        name_->setPosition(kPanel.width / 2, kPanel.height / 2);
        panel_->addChild(name_);
    }
    close_ = StretchButton::create();
    if (close_ && close_->initWithBackground(res::ui2_general_btnClose_png, res::ui2_general_btnClose_png, kCloseTag)) {
        // Panel coordinates start at its lower left, so this is (634, 314), just inside the upper
        // right corner.
        close_->setPosition(kPanel.width - 6, kPanel.height - 6);
        close_->SetDelegate(this);
        panel_->addChild(close_, 2);
    }
    setKeypadEnabled(true);
    return true;
}

void StandInWindow::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

void StandInWindow::onExit() { TouchDispatcherLayer::onExit(); }

void StandInWindow::close() {
    // Further taps or back presses can arrive while the closing animation runs; the flag is never
    // reset, so RemoveUI is called once.
    if (closing_) return;
    closing_ = true;
    RemoveUI(true);
}

void StandInWindow::touchEnded(engine::Touch* touch) {
    if (!panel_ || !panel_->getParent()) return;
    // The panel's box is in its parent's space, so the touch is converted to match.
    const Vec2 at = panel_->getParent()->convertToNodeSpace(touch->getLocation());
    if (!panel_->boundingBox().containsPoint(at)) close();
}

void StandInWindow::keyBackClicked() { close(); }

void StandInWindow::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag == kCloseTag) close();
}
