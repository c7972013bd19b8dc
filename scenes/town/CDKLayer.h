#pragma once
// The gift code of the player-info panel: up to nine characters sent to the game server. The
// reward bag it holds shows what a redeemed code brings.
#include <string>

#include "engine/EditBox.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class CDKLayer : public TouchDispatcherLayer, public StretchButtonDelgate, public engine::EditBoxDelegate {
public:
    enum Tag { kRedeem = 0, kClose = 1 };
    static constexpr int kMaxCharacters = 9;

    static CDKLayer* create();
    static engine::Scene* scene();
    bool init() override;
    const char* typeName() const override { return "CDKLayer"; }
    void onEnter() override;
    void onExit() override;

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void ResponseCDKGiftInfo(const engine::Payload& p);

    engine::EditBox* codeBox() const { return box_; }
    engine::Node* panel() const { return panel_; }

protected:
    void _RemoveAndClean() override;

private:
    void redeem();
    void close();

    engine::Node* panel_ = nullptr;
    engine::EditBox* box_ = nullptr;
    bool redeemed_ = false;   // the bag shows what the code brought: it stays when the dialog goes
    bool closing_ = false;
};
