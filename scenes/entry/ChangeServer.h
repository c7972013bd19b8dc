#pragma once
// The server choice: the server list as a two-column grid; a touched server becomes the
// player's chosen one at once. Opened from the title scene, its confirmation starts the
// loading scene.
#include <cstdint>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TouchDispatcherLayer.h"

class ServerListItem;

class ChangeServer : public TouchDispatcherLayer, public GridViewDelgate, public StretchButtonDelgate {
public:
    enum Tag { kConfirm = 0, kClose = 10, kItemTag = 10, kCellItem = 999 };
    static constexpr int kColumns = 2;

    // where: 1 from the title scene or the account switch, 0 from the registration layer.
    static ChangeServer* createWithWhere(int where);
    bool init(int where);
    const char* typeName() const override { return "ChangeServer"; }
    void onEnter() override;
    void onExit() override;

    void Init_Selet_server();
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;
    void DragAtIndex(void* grid, engine::Layer* cell, int index) override {}
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void onGetServer(const engine::Payload&) {}   // a later list does not change the open grid

    int getWhere() const { return where_; }
    uint32_t getChosenIndex() const { return chosen_; }
    engine::Label* getServerLabel() const { return serverLabel_; }
    GridView* getGrid() const { return grid_; }
    // The built cell of a server, or null when the grid has not built (or has dropped) it.
    ServerListItem* itemAt(int index) const;

private:
    int where_ = 0;
    uint32_t chosen_ = 0;
    engine::Label* serverLabel_ = nullptr;
    GridView* grid_ = nullptr;
    bool leaving_ = false;   // the confirmation's fade has started
};
