#pragma once
// The compose page of the mail window: a recipient's nickname and a text of at most 50
// characters, checked in order before the mail is sent; the server's answer is a toast.
#include <string>

#include "engine/CharMapLabel.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"

class MailLayer;
class StretchButton;

class MailWriteLayer : public engine::Layer, public StretchButtonDelgate, public engine::EditBoxDelegate {
public:
    enum Tag { kSend = 3000, kRecipientControl = 3001, kContentControl = 3002 };
    static constexpr int kMaxCharacters = 50;          // of a mail's text
    static constexpr int kRecipientBoxLimit = 18;      // what the boxes take in
    static constexpr int kContentBoxLimit = 75;

    static MailWriteLayer* create(MailLayer* mailLayer);
    bool init(MailLayer* mailLayer);
    const char* typeName() const override { return "MailWriteLayer"; }

    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxReturn(engine::EditBox* box) override;

    // Addresses the page to name and empties the text.
    void setRecipient(const std::string& name);
    // Runs the checks and sends; what a tap on the send button does.
    void send();

    engine::EditBox* recipientBox() const { return recipientBox_; }
    engine::EditBox* contentBox() const { return contentBox_; }
    engine::Label* recipientLabel() const { return recipientLabel_; }
    engine::Label* contentLabel() const { return contentLabel_; }
    engine::CharMapLabel* counter() const { return counter_; }
    StretchButton* sendButton() const { return send_; }
    int characterCount() const { return characters_; }
    bool counterIsRed() const;

private:
    void onResult(const engine::Payload&);
    void redrawCounter();
    void finishEditing(engine::EditBox* box);
    int controlAt(const engine::Vec2& world) const;
    void failWith(const std::string& text);

    MailLayer* mailLayer_ = nullptr;
    int characters_ = 0;
    int touchedControl_ = 0;
    StretchButton* send_ = nullptr;
    engine::EditBox* recipientBox_ = nullptr;
    engine::EditBox* contentBox_ = nullptr;
    engine::Label* recipientLabel_ = nullptr;
    engine::Label* contentLabel_ = nullptr;
    engine::Node* recipientArea_ = nullptr;
    engine::Node* contentArea_ = nullptr;
    engine::CharMapLabel* counter_ = nullptr;
};
