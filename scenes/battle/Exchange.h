#pragma once
// The star-reward exchange of one big chapter: up to six tiers, each an item the player takes
// once, when the stars earned in the big chapter reach the tier's threshold. Opened by the
// stage panel as its own child; rebuilt from the player's state after each exchange.
#include <string>
#include <vector>

#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

namespace engine {
class Label;
class ProgressTimer;
}  // namespace engine
class ItemLayer;
class StretchButton;

// One tier as shown.
struct exchangItem {
    int starNum = 0;       // stars needed
    std::string icon;      // the item's Icon
    std::string name;      // the item's Name
    int itemId = 0;
    int itemType = 0;      // the item's Type (4: a pet)
    int tier = 0;          // 1..6: the column of the big chapter's row and of the taken flags
};

class Exchange : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    static constexpr int kCloseTag = 10;
    static constexpr int kTipTag = 4141;
    static constexpr float kRowWidth = 618, kRowHeight = 144;

    static Exchange* createExchange(int bigChapterId);
    using TouchDispatcherLayer::init;
    bool initData(int bigChapterId);
    const char* typeName() const override { return "Exchange"; }

    // The tiers of a big chapter that have a threshold, in tier order.
    static std::vector<exchangItem> getData(int bigChapterId);

    void onEnter() override;
    void onExit() override;
    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void Exchange_Result(const engine::Payload& payload);

    // Inspection (tests, the scripted player).
    int bigChapterId() const { return bigChapterId_; }
    const std::vector<exchangItem>& tiers() const { return items_; }
    StretchButton* takeButton(int index) const;   // null for a taken tier
    bool isTaken(int index) const;
    int stars() const { return stars_; }
    engine::ProgressTimer* starBar() const { return bar_; }
    engine::Label* starLabel() const { return starLabel_; }
    const std::vector<ItemLayer*>& icons() const { return icons_; }
    engine::Node* frame() const { return frame_; }

private:
    void build();

    int bigChapterId_ = 0;
    std::vector<exchangItem> items_;
    std::vector<ItemLayer*> icons_;
    int count_ = 0;
    StretchButton* buttons_[6] = {};
    int taken_[6] = {};
    int stars_ = 0;

    engine::Node* frame_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    engine::Label* starLabel_ = nullptr;
};
