/*
 * Puts together the pieces that account dialogs share: one helper makes the layer cover the window
 * and returns the panel for the caller to fill, the other returns a configured input box that
 * reports to the caller's delegate.
 */
#include "scenes/town/AccountDialog.h"

#include "engine/Director.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

namespace accountdialog {

engine::Node* addShadeAndPanel(TouchDispatcherLayer* layer, const engine::Size& panelSize) {
    const engine::Size win = engine::Director::instance().getWinSize();
    // With the layer as large as the window, half the window is also the layer's middle, and
    // callers can centre children by its getContentSize().
    layer->setContentSize(win);
    kit::addShade(layer);
    engine::Node* panel = kit::nineSlice(res::ui2_general_GColorPopupFrame_png, panelSize);
    panel->setPosition(win.width / 2, win.height / 2);
    layer->addChild(panel);
    return panel;
}

engine::EditBox* addBox(engine::Node* parent, const engine::Size& size, float fontSize, const engine::Vec2& at,
                        engine::EditBoxDelegate* delegate, engine::EditBoxInputMode mode, int tag) {
    engine::EditBox* box = engine::EditBox::create(size);
    box->setFont(kit::kFont1, fontSize);
    box->setInputMode(mode);
    box->setReturnType(engine::KeyboardReturnType::Done);
    box->setTouchPriority(0);
    box->setDelegate(delegate);
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    box->setPosition(at);
    parent->addChild(box, 1, tag);
    return box;
}

}  // namespace accountdialog
