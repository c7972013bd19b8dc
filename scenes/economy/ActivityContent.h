#pragma once
// The reward tiers of an accumulating activity (1: recharge, 2: spending): the server adds up
// an amount while the activity runs, and each tier pays its item once for every requirement
// reached, up to its limit. The bare object reckons what can be claimed (the centre's badges
// and the hub's glow); its two panels list the tiers with their claim buttons.
#include <map>

#include "data/ConfigRecords.h"
#include "data/UserRecords.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"

class ActivityContent : public engine::Layer,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate,
                        public StretchButtonDelgate {
public:
    static constexpr float kWidth = 765, kHeight = 754;
    static constexpr float kRowWidth = 705, kRowHeight = 160, kRowExtra = 10;

    static ActivityContent* create();
    const char* typeName() const override { return "ActivityContent"; }
    void onEnter() override;
    void onExit() override;

    // Sets the size and loads the data; the panels build their screens after it.
    virtual bool InitWithID(unsigned id);
    void InitData(unsigned id);
    bool CanWithdraw() const;
    // min(amount / requirement, limit) of the tier at that index; 0 for a requirement of 0 or
    // an index without a tier.
    unsigned CanGetCount(unsigned amount, unsigned index) const;
    // The times the tier at that index was taken.
    unsigned TakenCount(unsigned index) const;

    engine::Size tableCellSizeForIndex(engine::TableView* table, unsigned idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // Inspection (tests, the scripted player).
    const tagActivityData& activity() const { return activity_; }
    unsigned amount() const { return amount_; }
    unsigned accumulatedId() const { return accumulatedId_; }
    const std::map<unsigned, tagActivityParamData>& tiers() const { return tiers_; }
    engine::TableView* tierTable() const { return table_; }

protected:
    // The panels' header line of a tier ("recharged" or "spent").
    virtual int requirementTextId() const { return 0; }
    // The tier table in a frame, the header's title with the amount above it.
    void buildTable(const std::string& titlePicture);
    virtual void callFuncForGetResult(const engine::Payload& status);

    tagActivityData activity_;
    unsigned accumulatedId_ = 0;
    unsigned amount_ = 0;
    std::map<unsigned, tagActivityParamData> tiers_;
    std::map<unsigned, tagUserActivity> taken_;
    engine::TableView* table_ = nullptr;
    bool observing_ = false;
};
