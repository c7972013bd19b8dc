/*
 * Builds one row of a server list: a background picture carrying a check box, a check mark, the
 * server name and a state picture as its children. Create runs init, which copies the server
 * record and picks the state picture once. After that setSelected changes only the mark's
 * visibility, and that visibility is the selection state isSelected reads back.
 */
#include "scenes/entry/ServerListItem.h"

#include "engine/Label.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using engine::Size;
using engine::Vec2;

ServerListItem* ServerListItem::Create(int tag, const tagServerInfo& info, bool selected) {
    return engine::createWith<ServerListItem>(tag, info, selected);
}

std::string ServerListItem::statePicture(const tagServerInfo& info) {
    // The status text outranks the state character: a "new" server whose state is 'r' still shows
    // the new picture.
    const std::string status = info.status.c_str();
    if (status == "new") return res::ui2_BindingEmail_new_png;
    if (status == "full") return res::ui2_BindingEmail_full_png;
    switch (info.state) {
    case 'r': return res::ui2_BindingEmail_crowd_png;
    case 'g': return res::ui2_BindingEmail_smooth_png;
    default: return res::ui2_BindingEmail_general_png;
    }
}

bool ServerListItem::init(int tag, const tagServerInfo& info, bool selected) {
    if (!Layer::init()) return false;
    setTag(tag);
    info_ = info;
    setContentSize(Size(kWidth, kHeight));

    engine::Sprite* bg = kit::picture(res::ui2_BindingEmail_accountTextShow_png);
    bg->setPosition(kWidth / 2, kHeight / 2);
    addChild(bg);
    const Size b = bg->getContentSize();

    engine::Sprite* box = kit::picture(res::ui2_Sweep_check1_png);
    // Anchored at its right edge, so a negative x places it wholly left of the background; the
    // mark ends 7 units further left, over the box.
    box->setAnchorPoint(Vec2(1, 0.5f));
    box->setPosition(-5, b.height / 2);
    bg->addChild(box);
    mark_ = kit::picture(res::ui2_Sweep_check2_png);
    mark_->setAnchorPoint(Vec2(1, 0.5f));
    mark_->setPosition(-12, b.height / 2);
    mark_->setVisible(selected);
    bg->addChild(mark_);

    engine::Label* name = engine::Label::create(info.name.c_str(), "DroidSansFallback1.ttf", 30);
    name->setPosition(b.width / 2, b.height / 2);
    bg->addChild(name);

    state_ = kit::picture(statePicture(info));
    state_->setPosition(b.width, b.height / 2 + 5);
    bg->addChild(state_);
    return true;
}

void ServerListItem::setSelected(bool selected) {
    if (mark_) mark_->setVisible(selected);
}

bool ServerListItem::isSelected() const { return mark_ && mark_->isVisible(); }
