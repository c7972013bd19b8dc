#pragma once
// What the account dialogs of the player-info panel (password, e-mail, gift code, about) stand
// on alike: the dimmed screen with the popup panel in its middle, and their one-line boxes.
#include "engine/EditBox.h"
#include "engine/Node.h"
#include "ui/TouchDispatcherLayer.h"

namespace accountdialog {

// Dims the whole screen behind `layer` (its backdrop) and centres the popup panel on it.
engine::Node* addShadeAndPanel(TouchDispatcherLayer* layer, const engine::Size& panelSize);

// A one-line box in the dialogs' font that ends on the done key, centred at `at` in `parent`
// and touched before the window's own buttons.
engine::EditBox* addBox(engine::Node* parent, const engine::Size& size, float fontSize, const engine::Vec2& at,
                        engine::EditBoxDelegate* delegate, engine::EditBoxInputMode mode, int tag = -1);

}  // namespace accountdialog
