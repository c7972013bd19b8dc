#pragma once
// One cell of the server choice: the server's name, its state picture and the selection mark.
#include <string>

#include "data/UserRecords.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

class ServerListItem : public engine::Layer {
public:
    static constexpr float kWidth = 450, kHeight = 60;

    static ServerListItem* Create(int tag, const tagServerInfo& info, bool selected);
    bool init(int tag, const tagServerInfo& info, bool selected);
    const char* typeName() const override { return "ServerListItem"; }

    void setSelected(bool selected);
    bool isSelected() const;
    const tagServerInfo& info() const { return info_; }
    engine::Sprite* getMark() const { return mark_; }
    engine::Sprite* getStatePicture() const { return state_; }

    // The state picture of a server: "new" and "full" by the status text, else by the state character.
    static std::string statePicture(const tagServerInfo& info);

private:
    tagServerInfo info_;
    engine::Sprite* mark_ = nullptr;
    engine::Sprite* state_ = nullptr;
};
