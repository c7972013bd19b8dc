/*
 * Fills a tip card from one item row. The description is created first because its height sets the
 * card's height H, and the rows, separator and description are then placed by distances down from
 * H.
 */
#include "ui/ItemBaseTips.h"

#include "util/FormatText.h"

using namespace engine;

namespace {
enum TextId { kKindLabel = 13036, kLevelLabel = 13037, kPriceLabel = 13038, kKindNames = 10653 };
}

ItemBaseTips* ItemBaseTips::CreateWidthItemData(tagItemData* item) {
    if (!item) return nullptr;
    return engine::createWith<ItemBaseTips>(item);
}

bool ItemBaseTips::init(tagUserItem*) { return BaseTips::init(); }

bool ItemBaseTips::init(tagItemData* item) {
    if (!item || !BaseTips::init()) return false;
    if (title_) {
        title_->setString(item->Name);
        title_->setColor(Color3B(0, 0, 0));
    }
    setIcon(item->Icon);

    // The height follows the description, so measure it before placing anything.
    description_ = addText(item->Caption, 560, 40, 0);
    // A description 100 high gives H = 460: rows at 340, 300 and 260, the separator at 200 and the
    // description at 180.
    const float H = (description_ ? description_->getContentSize().height : 0) + 360;
    layoutCard(H);
    // The names of the kinds have consecutive text ids, so Type 2 reads 10655.
    kind_ = addRow(text(kKindLabel), text(kKindNames + item->Type), H - 120);
    level_ = addRow(text(kLevelLabel), FormatText("%u", static_cast<unsigned>(item->Level)), H - 160);
    price_ = addRow(text(kPriceLabel), FormatText("%u", static_cast<unsigned>(item->SellingPrice)), H - 200);
    const float separatorY = H - 200 - 60;
    addSeparator(separatorY);
    if (description_) description_->setPosition(Vec2(40, separatorY - 20));
    return true;
}
