/*
 * A selectable row that shows an icon and a label handed in by the caller, on the frame pictures
 * of its base class. A row can also be told beforehand to select itself: SetSelfConscious stores
 * the request, and the next onEnter carries it out.
 */
#include "ui/MailChooseItem.h"

#include "engine/Label.h"
#include "util/ResourcePaths.h"

using namespace engine;

MailChooseItem* MailChooseItem::createWithStateAndRecver(Sprite* icon, Label* label, int group) {
    return engine::createWithInit<MailChooseItem>(
        [&](MailChooseItem* row) { return row->initWithStateAndRecver(icon, label, group); });
}

bool MailChooseItem::initWithStateAndRecver(Sprite* icon, Label* label, int group) {
    if (!initWithFiles(res::ui2_general_GCellFrame_png, res::ui2_general_GCellFrame2_png, group)) return false;
    icon_ = icon;
    label_ = label;
    // Icon and label may each be null; the row then goes without that part and the position
    // setters do nothing for it.
    if (icon_) {
        icon_->setPosition(Vec2(65, 55));
        addChild(icon_);
    }
    if (label_) {
        label_->setAnchorPoint(Vec2(0, 0.5f));
        label_->setPosition(Vec2(120, getContentSize().height / 2));
        addChild(label_);
    }
    // Initialising drops a stored request, so SetSelfConscious has to come after creation.
    selfConscious_ = false;
    return true;
}

void MailChooseItem::SetSpritePosition(const Vec2& p) {
    if (icon_) icon_->setPosition(p);
}

void MailChooseItem::SetLabelPosition(const Vec2& p) {
    if (label_) label_->setPosition(p);
}

void MailChooseItem::SetSelfConscious(bool on, unsigned short kind) {
    selfConscious_ = on;
    consciousType_ = kind;
}

void MailChooseItem::onEnter() {
    ChooseItem::onEnter();
    if (selfConscious_) {
        // Cleared before selecting, so the request works once and a later entry does not select
        // the row again.
        selfConscious_ = false;
        SetSelected(consciousType_);
    }
}
