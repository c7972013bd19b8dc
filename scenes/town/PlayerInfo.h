#pragma once
// The player-info panel of the hub's portrait: who the player is, where and as whom they play,
// six figures, and the account functions (switch account, password, e-mail, help, sound
// switches, about, gift code, notices).
#include <string>
#include <vector>

#include "data/UserLocalData.h"
#include "engine/Sprite.h"
#include "net/HttpClient.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class PlayerInfo : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum Tag {
        kClose = 0, kChangeAccount, kChangeServer, kBindEmail, kChangePassword, kHelp,
        kEffectSwitch, kMusicSwitch, kAbout, kGiftCode, kNotices,
    };
    static constexpr int kDialogZ = 10000;
    static constexpr int kNoticeZ = 1000;
    static constexpr int kGiftCodeSwitch = 1;   // the server's activity switch of the gift code
    static constexpr int kFigureRows = 6;

    static PlayerInfo* create();
    static engine::Scene* scene();
    bool init() override;
    const char* typeName() const override { return "PlayerInfo"; }
    void onEnter() override;
    void onExit() override;

    // Gold, diamonds, honour, atlas entries, rank and fighting power, as "%u".
    void setUserData();
    void getPlayerAttributs();
    void setCurrentServer(const std::string& s) { currentServer_ = s; }
    const std::string& getCurrentServer() const { return currentServer_; }
    void setCurrentAccount(const std::string& s) { currentAccount_ = s; }
    const std::string& getCurrentAccount() const { return currentAccount_; }

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // The six figure rows as shown, top to bottom.
    const std::vector<std::string>& rowTexts() const { return rowTexts_; }
    StretchButton* button(int tag) const;
    engine::Sprite* musicOffMark() const { return musicOff_; }
    engine::Sprite* effectOffMark() const { return effectOff_; }
    engine::Node* frame() const { return frame_; }

private:
    void buildIdentity();
    void buildFigures();
    void buildButtons();
    void refreshMarks();
    void open(TouchDispatcherLayer* window, int z);

    std::string gold_, diamond_, honor_, atlas_, rank_, melee_;
    std::string currentServer_, currentAccount_;
    engine::Sprite* musicOff_ = nullptr;
    engine::Sprite* effectOff_ = nullptr;
    engine::Node* attributeFrame_ = nullptr;
    engine::Node* frame_ = nullptr;
    std::vector<std::string> rowTexts_;
    PlayerRecordBlock attributes_;
    HttpClient http_;
    bool closing_ = false;
};
