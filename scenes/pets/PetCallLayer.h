#pragma once
// The summoning screen: summon with gold, with diamonds (free once a day) or ten times with
// diamonds. Ten balls sit in a trapezoid box; after a summon's flight they bounce around it for
// two seconds in a zero-gravity world, then the results are revealed one by one.
#include <memory>
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class b2World;
class b2Body;
class InfoLayer;
struct tagModelData;
namespace engine {
class Label;
}

class PetCallLayer : public TouchDispatcherLayer, public StretchButtonDelgate, public PopupWindowDelegate {
public:
    static constexpr const char* PETCALL_NOTIFICATIONNOPET = "PETCALL_NOTIFICATIONNOPET";
    enum Button { kClose = 0, kRules = 1, kGold = 2, kDiamond = 3, kTen = 4, kOK = 5 };
    enum Mode { kSingle = 1, kTenTimes = 11 };
    enum Kind { kGoldKind = 1, kDiamondKind = 2, kTenKind = 3 };
    static constexpr float PTM_RATIO = 32;   // screen units per metre
    static constexpr int kBallCount = 10;
    static constexpr int kSlotCount = 27;
    static constexpr float kBallRadius = 50;
    static constexpr float kBounceSeconds = 2;
    static constexpr int64_t kFreeSeconds = 86400;
    // The trapezoid's corners on the panel: bottom left, bottom right, top left, top right.
    static const engine::Vec2 kCorners[4];
    static const engine::Vec2 kSlots[kSlotCount];
    static const engine::Size kPanelSize;

    static PetCallLayer* create();
    bool init() override;
    const char* typeName() const override { return "PetCallLayer"; }
    ~PetCallLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    // The back key closes the window as its close button does.
    void keyBackClicked() override;
    void OnTouchOutOfWindow(PopupWindow*) override {}

    // Where result i of a ten summon is shown in a window of that size.
    static engine::Vec2 resultPosition(int index, const engine::Size& win);
    // Ten distinct slots out of 27, drawn with the random generator.
    static std::vector<int> drawSlots();

    void updatePetCallData();
    void showDiamondFreeTips();
    void showDiamondFreeTimes(float);
    void callFuncPetSummonRequest(const engine::Payload& reply);
    void openPetBall(int mode);
    void openBall(engine::Node* ball);
    void callFuncPetBoneAsynAddRequest(const engine::Payload&);
    void callFuncNoPet(const engine::Payload&);

    // For tests and the scripted player.
    b2World* world() const { return world_.get(); }
    bool physicsRunning() const { return physicsRunning_; }
    const std::vector<engine::Sprite*>& balls() const { return balls_; }
    engine::Node* panel() const { return panel_; }
    engine::Node* overlay() const { return overlay_; }
    int resultIndex() const { return index_; }
    const std::vector<tagDropItemUnit>& summoned() const { return items_; }
    engine::Label* goldPriceLabel() const { return goldPrice_; }
    engine::Label* diamondPriceLabel() const { return diamondPrice_; }
    engine::Label* tenPriceLabel() const { return tenPrice_; }
    engine::Label* freeTextLabel() const { return freeText_; }
    engine::Label* freeTimeLabel() const { return freeTime_; }
    bool revealShowing() const { return okButton_ != nullptr; }
    // Where each result of the current reveal was put, in order.
    const std::vector<engine::Vec2>& revealedAt() const { return revealedAt_; }
    // What the result at each place showed: a pet figure or an item icon.
    const std::vector<engine::Node*>& revealedNodes() const { return revealedNodes_; }
    InfoLayer* rules() const { return rules_; }

private:
    bool holdsTicket(int itemId) const;
    bool freeDiamondRunning(int64_t now) const;
    void createSprite(int ballIndex, int slot);
    void createGrayLayer();
    void starAction(engine::Sprite* ball);
    void starAction10Times(const std::vector<engine::Sprite*>& balls);
    void bagMove();
    void endAction(engine::Node* ball);
    void petBallStartMove();
    void runTimeUpdate(float);
    engine::Vec2 currentPosition() const;
    void placeResultBall();
    void revealPet(const tagDropItemUnit& item);
    void continueReveal(bool afterItem);
    void showOkButton();
    void endReveal();
    void removeOverlay();
    engine::Label* replaceLabel(engine::Label* old, const std::string& text, const engine::Vec2& at,
                                const engine::Vec2& anchor, engine::Node* parent);

    engine::Size win_;
    std::unique_ptr<b2World> world_;
    engine::Node* panel_ = nullptr;
    bool physicsRunning_ = false;
    int arrived_ = 0;
    int mode_ = kSingle;
    TouchDispatcherLayer* overlay_ = nullptr;
    int kind_ = kGoldKind;
    std::vector<tagDropItemUnit> items_;
    int index_ = 0;
    engine::Sprite* resultBall_ = nullptr;
    const tagModelData* shownModel_ = nullptr;
    InfoLayer* rules_ = nullptr;
    std::vector<engine::Sprite*> balls_;
    engine::Node* diamondHolder_ = nullptr;
    engine::Node* goldHolder_ = nullptr;
    engine::Label* diamondLabel_ = nullptr;
    engine::Label* goldLabel_ = nullptr;
    engine::Label* goldPrice_ = nullptr;
    engine::Label* diamondPrice_ = nullptr;
    engine::Label* tenPrice_ = nullptr;
    engine::Label* freeText_ = nullptr;
    engine::Label* freeTime_ = nullptr;
    engine::Sprite* bag_ = nullptr;
    bool bagMoved_ = false;
    int extra1_ = 0, extra2_ = 0;
    engine::Node* okButton_ = nullptr;
    // The armature a pet reveal waits for; empty while none is awaited.
    std::string awaitedArmature_;
    std::vector<std::string> loadKeys_;
    std::vector<engine::Vec2> revealedAt_;
    std::vector<engine::Node*> revealedNodes_;
    bool closing_ = false;
};
