#pragma once
// The tip of an item row: kind, level, price and its description.
#include "data/UserRecords.h"
#include "ui/BaseTips.h"

class ItemBaseTips : public BaseTips {
public:
    static ItemBaseTips* CreateWidthItemData(tagItemData* item);   // null for no row
    using BaseTips::init;
    virtual bool init(tagUserItem* item);   // the empty card only
    virtual bool init(tagItemData* item);
    const char* typeName() const override { return "ItemBaseTips"; }

    engine::Label* description() const { return description_; }

private:
    engine::Label* kind_ = nullptr;
    engine::Label* level_ = nullptr;
    engine::Label* price_ = nullptr;
    engine::Label* description_ = nullptr;
};
