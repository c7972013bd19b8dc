/*
 * Shows userLocalData.vServerInfo as a grid and writes a touched server's name, address and port
 * to userLocalData at once, before any confirmation. chosen_ is an index into that list, found by
 * name at set-up and moved by a touch. ActiveAtIndex reads it to mark the right cell, so
 * Init_Selet_server has to run before the grid is loaded. where_ decides how the layer ends: with
 * 1, confirming fades to the loading scene and closing posts a notification; otherwise both just
 * remove the layer.
 */
#include "scenes/entry/ChangeServer.h"

#include <cstdio>

#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/HttpClient.h"
#include "scenes/entry/EntryNotifications.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/entry/ServerListItem.h"
#include "ui/KitParts.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

constexpr const char* kFont = "DroidSansFallback1.ttf";
constexpr float kFadeSeconds = 0.5f;
constexpr Size kOuter(1000, 587);

// On the titled frame; the index of a row is the index of its node.
enum Row { kCurrentServerRow = 1 };
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_character_chrCurServer_png, {-200, -115}).from(0.5f, 1),
    LayoutRow::picture(res::ui2_BindingEmail_accountTextShow_png, {120, -115}).from(0.5f, 1),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, ChangeServer::kClose).from(1, 1).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 30}, ChangeServer::kConfirm)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrOK_png).z(2),
};
}  // namespace

ChangeServer* ChangeServer::createWithWhere(int where) { return engine::createWith<ChangeServer>(where); }

bool ChangeServer::init(int where) {
    where_ = where;
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    const Vec2 centre(win.width / 2, win.height / 2);

    engine::Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setPosition(centre);
    addChild(shade);
    setBackdrop(shade);
    engine::Node* popup = kit::nineSlice(res::ui2_general_GColorPopupFrame_png, Size(992, 579));
    popup->setPosition(centre);
    addChild(popup);
    engine::Node* outer = kit::titledFrame(kOuter, Size(946, 483), res::ui2_character_chrChangeServer_png);
    outer->setPosition(centre);
    addChild(outer);

    engine::Node* current = kit::buildLayout(outer, kRows, this)[kCurrentServerRow];
    serverLabel_ = engine::Label::create(userLocalData.serverName, kFont, 40);
    serverLabel_->setPosition(current->getContentSize().width / 2, current->getContentSize().height / 2);
    current->addChild(serverLabel_);

    Init_Selet_server();
    const int count = int(userLocalData.vServerInfo.size());
    grid_ = GridView::create();
    grid_->SetDelegate(this);
    // The row count is rounded up: 5 servers give (5 + 1) / 2 = 3 rows. The sixth cell then has no
    // server, and the bounds check in ActiveAtIndex leaves it empty.
    grid_->SetGrid(Size(kColumns, (count + kColumns - 1) / kColumns), 15, Size(460, 60), Size(950, 305),
                   engine::ScrollDirection::Vertical);
    grid_->SetIsDrag(true);
    grid_->setAnchorPoint(Vec2(0, 0));
    grid_->setPosition(25, 120);
    outer->addChild(grid_);
    grid_->ReloadData();
    return true;
}

void ChangeServer::Init_Selet_server() {
    // Index 0 also stands for "no match" and for an empty list, so code using chosen_ must still
    // check bounds or a null cell. Of two servers with the same name, the first wins.
    chosen_ = 0;
    const auto& list = userLocalData.vServerInfo;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == userLocalData.serverName) {
            chosen_ = uint32_t(i);
            return;
        }
}

void ChangeServer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    engine::NotificationCenter::instance().addObserver(this, kNotifyHttpGetServer, &ChangeServer::onGetServer);
}

void ChangeServer::onExit() {
    TouchDispatcherLayer::onExit();
    engine::NotificationCenter::instance().removeAllObservers(this);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

ServerListItem* ChangeServer::itemAt(int index) const {
    if (!grid_ || index < 0) return nullptr;
    // Cells are numbered row by row: index 5 is column 1, row 2.
    engine::Layer* cell = grid_->GetCellLayer(Vec2(float(index % kColumns), float(index / kColumns)));
    return cell ? dynamic_cast<ServerListItem*>(cell->getChildByTag(kCellItem)) : nullptr;
}

void ChangeServer::ActiveAtIndex(void*, engine::Layer* cell, int index) {
    const auto& list = userLocalData.vServerInfo;
    if (!cell || index < 0 || size_t(index) >= list.size()) return;
    // Comparing with chosen_ here restores the mark when a cell is built again after scrolling.
    if (ServerListItem* item = ServerListItem::Create(kItemTag, list[size_t(index)], uint32_t(index) == chosen_)) {
        item->setPosition(0, 0);
        cell->addChild(item, 0, kCellItem);
    }
}

void ChangeServer::TouchAtIndex(void*, engine::Layer* cell, int index) {
    const auto& list = userLocalData.vServerInfo;
    if (index < 0 || size_t(index) >= list.size()) return;
    // The old choice's cell may have been dropped by scrolling: look it up, never keep it.
    if (ServerListItem* old = itemAt(int(chosen_))) old->setSelected(false);
    // Moved only after the old cell has been unmarked, since that lookup needs the previous index.
    // Touching the chosen server again unmarks it and marks it once more below.
    chosen_ = uint32_t(index);

    const tagServerInfo& s = list[size_t(index)];
    userLocalData.serverName = s.name.c_str();
    userLocalData.serverAddress = s.ip.c_str();
    char port[16];
    std::snprintf(port, sizeof port, "%d", s.port);
    userLocalData.serverPort = port;

    if (serverLabel_) serverLabel_->setString(userLocalData.serverName);
    ServerListItem* touched = cell ? dynamic_cast<ServerListItem*>(cell->getChildByTag(kCellItem)) : nullptr;
    // The cell passed in may be null or hold no item; the grid is asked for it then.
    if (!touched) touched = itemAt(index);
    if (touched) touched->setSelected(true);
}

void ChangeServer::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kConfirm:
        if (where_ == 1) {
            // A second tap during the half-second fade would otherwise build another loading
            // scene. The arguments 0 and false below mean no chapter to jump to and no login yet,
            // so that scene begins by connecting.
            if (leaving_) return;
            leaving_ = true;
            engine::Director::instance().replaceSceneWithFade(LoadScene::scene(0, false), kFadeSeconds);
        } else {
            RemoveUI(true);
        }
        break;
    case kClose:
        // Closing takes nothing back: a server touched before stays the player's chosen one.
        RemoveUI(true);
        if (where_ == 1) engine::NotificationCenter::instance().post(EntryNotification::kCloseServerUi);
        break;
    default: break;
    }
}
