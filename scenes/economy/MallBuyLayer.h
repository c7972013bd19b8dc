#pragma once
// The buy dialog the shop opens over itself for one offer: the item, its description, a count
// the player types and the total it costs. It checks the player's money (and, for pets, room
// for them) and sends the purchase; the shop handles the answer.
#include <cstdint>
#include <string>

#include "data/ConfigRecords.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class MallBuyLayer : public TouchDispatcherLayer, public StretchButtonDelgate, public engine::EditBoxDelegate {
public:
    enum Tag { kCloseTag = 3000, kBuyTag = 3001, kCancelTag = 3002, kLessTag = 3003, kMoreTag = 3004 };
    static constexpr unsigned kMaxCount = 10000;
    static constexpr int kCountDigits = 4;
    // Store IDs 99957 and the 75 after it sell pets; a player holds at most 50 of them.
    static constexpr int kFirstPetGoods = 99957, kPetGoodsCount = 76;
    static constexpr int kMaxPets = 50;

    static MallBuyLayer* create();
    bool init() override;
    bool InitWithData(tagStoreData& row);
    void onEnter() override;
    const char* typeName() const override { return "MallBuyLayer"; }

    // The total: count times the price, never wrapping.
    void UpdateTotalCost();
    // One more or one fewer, within 1 and the largest count.
    void AddCount(bool up);
    // The first backslash-n of a description becomes a line end.
    static void ParseItemDescString(std::string& text);
    static bool isPetGoods(int storeId);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void editBoxReturn(engine::EditBox* box) override;

    unsigned count() const { return count_; }
    unsigned largestCount() const { return largest_; }
    uint64_t cost() const;
    const tagStoreData* row() const { return row_; }
    engine::EditBox* countBox() const { return countBox_; }
    engine::Label* totalLabel() const { return total_; }
    StretchButton* button(int tag) const;

private:
    // Takes what the box shows as the count, within 1 and the largest count, and shows it back.
    void readCountBox();
    void buy();
    void toastPetsFull();

    engine::EditBox* countBox_ = nullptr;
    engine::Label* total_ = nullptr;
    tagStoreData* row_ = nullptr;
    unsigned largest_ = kMaxCount;
    unsigned count_ = 1;
    engine::Node* frame_ = nullptr;
    StretchButton* buy_ = nullptr;
    StretchButton* cancel_ = nullptr;
    StretchButton* close_ = nullptr;
    bool closing_ = false;
};
