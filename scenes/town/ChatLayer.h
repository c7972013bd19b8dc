#pragma once
// The chat window: the world and system channels as rich text in two tabs, a line to send to
// the world channel (one every 10 s), and the shield that hides the world channel here and in
// the hub's chat preview. Opened by the hub at z 10000.
#include <string>
#include <vector>

#include "data/ChatQueue.h"
#include "engine/EditBox.h"
#include "engine/NotificationCenter.h"
#include "engine/RichLabel.h"
#include "engine/ScrollView.h"
#include "ui/Delegates.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class ChatLayer : public TouchDispatcherLayer,
                  public StretchButtonDelgate,
                  public TableControlDelgate,
                  public engine::EditBoxDelegate,
                  public engine::ScrollViewDelegate,
                  public PopupWindowDelegate {
public:
    enum Tag { kClose = 0, kSend = 1, kShield = 3 };
    enum Tab { kWorldTab = 0, kSystemTab = 1 };
    static constexpr int kFaces = 20;
    static constexpr int kReady = 10;           // the cooldown counter of a window that may send
    static constexpr int kMaxCharacters = 25;   // of a line typed here
    static constexpr float kViewHeight = 620;   // of the scroll view the lines show in

    // While set, world lines are shown neither here nor in the hub's chat preview.
    static bool isShield;

    static ChatLayer* create();
    bool init() override;
    const char* typeName() const override { return "ChatLayer"; }

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void SelectCardChange(int card, engine::Node* content) override;

    // For the hub's tests and the scripted player.
    engine::RichLabel* richLabel() const { return label_; }
    engine::ScrollView* scrollView() const { return scroll_; }
    engine::EditBox* editBox() const { return edit_; }
    TableControl* tabs() const { return tabs_; }
    StretchButton* sendButton() const { return send_; }
    StretchButton* closeButton() const { return close_; }
    StretchButton* shieldButton() const { return shield_; }
    StretchButton* unshieldButton() const { return unshield_; }
    int cooldown() const { return counter_; }
    bool coolingDown() const { return cooling_; }
    int selectedTab() const { return selected_; }
    int linesShown() const { return linesShown_; }
    const std::vector<tagChatReceiveInfo>& lines() const { return lines_; }

    // The markup of one line, with the face of that line (the sender and text escaped).
    static std::string lineMarkup(const tagChatReceive& line, const std::string& face, bool first);

private:
    void onNewChat(const engine::Payload&);
    void onSendReply(const engine::Payload&) {}
    void send();
    void tick(float);
    void toggleShield();
    void showTab(int tab);
    void appendLine(const tagChatReceive& line);
    void scrollToEnd();
    void keepNewest();

    std::vector<tagChatReceiveInfo> lines_;
    int fontCounter_ = 0;
    int linesShown_ = 0;
    int selected_ = kWorldTab;
    int counter_ = kReady;
    bool cooling_ = false;
    bool closing_ = false;
    engine::EditBox* edit_ = nullptr;
    TableControl* tabs_ = nullptr;
    engine::RichLabel* label_ = nullptr;
    engine::ScrollView* scroll_ = nullptr;
    engine::Node* frame_ = nullptr;
    StretchButton* close_ = nullptr;
    StretchButton* send_ = nullptr;
    StretchButton* shield_ = nullptr;
    StretchButton* unshield_ = nullptr;
};
