/*
 * Fills an equipment tip card for either an owned item (tagUserItem) or a bare item row
 * (tagItemData). Both init overloads turn their record into plain strings and a card height, then
 * pass them to build, which places the labels. Positions are counted down from that height, so it
 * must already include room for the extra attribute lines. Texts come from dataDispatcher,
 * addressed as a base id plus a slot, quality or attribute number.
 */
#include "ui/EquipBaseTips.h"

#include <cstdio>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "util/FormatText.h"

using namespace engine;

namespace {
enum TextId {
    kAttributeNames = 13001, kSlotLabel = 13031, kLevelLabel = 13032, kQualityLabel = 13033, kExpLabel = 13034,
    kUnownedMain = 13035, kSlotNames = 13049, kQualityNames = 13059, kUnknownExtra = 10671,
};
const Color3B kGreen(0, 255, 0);

bool isAbsolute(int kind) { return (kind >= 1 && kind <= 4) || kind == 27; }

// The value label is taken to be the first child of the row's label; a missing row, a row without
// children or a child of another type gives null.
Label* valueOf(Label* row) {
    return (row && !row->getChildren().empty()) ? dynamic_cast<Label*>(row->getChildren()[0]) : nullptr;
}
}  // namespace

EquipBaseTips* EquipBaseTips::CreateWidthEquip(tagItemData* item) {
    return item ? createWith<EquipBaseTips>(item) : nullptr;
}

EquipBaseTips* EquipBaseTips::CreateWidthEquip(tagUserItem* equip) {
    return equip ? createWith<EquipBaseTips>(equip) : nullptr;
}

std::string EquipBaseTips::getAttributeString(float value, FunctionValue kind) {
    char buf[64];
    getAttributeString(value, kind, buf, sizeof buf);
    return buf;
}

void EquipBaseTips::getAttributeString(float value, FunctionValue kind, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    // An absolute 12.9 prints as "12", cut and not rounded; a rate of 0.125 prints as "12.50%".
    if (isAbsolute(static_cast<int>(kind)))
        std::snprintf(out, outSize, "%d", static_cast<int>(value));
    else
        std::snprintf(out, outSize, "%.2f%%", static_cast<double>(value) * 100);
}

std::vector<std::string> EquipBaseTips::getAddtionalValue(tagUserItem* equip) {
    std::vector<std::string> out;
    if (!equip) return out;
    for (int i = 0; i < tagUserItem::kAttributeCount; ++i) {
        const int kind = equip->attributeKind(i);
        // Kind 0 marks an unused attribute, so the list can be shorter than kAttributeCount.
        if (kind == 0) continue;
        out.push_back(dataDispatcher.GetStringData(kAttributeNames + kind) + " + " +
                      getAttributeString(equip->attributeValue(i), static_cast<FunctionValue>(kind)));
    }
    return out;
}

void EquipBaseTips::SetTitleColor(QualityType q) {
    static const Color3B kColours[] = {Color3B(0, 255, 0), Color3B(0, 0, 255), Color3B(255, 0, 255),
                                       Color3B(255, 127, 0), Color3B(255, 0, 0)};
    // Qualities 1 to 5 map to entries 0 to 4, so 4 gives orange. Other values keep the current
    // colour, which in build is the black set just before.
    const int i = static_cast<int>(q);
    if (title_ && i >= 1 && i <= 5) title_->setColor(kColours[i - 1]);
}

Label* EquipBaseTips::experienceValue() const { return valueOf(experience_); }

bool EquipBaseTips::build(const tagItemData* row, const std::string& title, const std::string& experience,
                          const std::string& mainText, const std::vector<std::string>& extra, float H) {
    if (!BaseTips::init()) return false;
    const tagItemData none;
    const tagItemData& item = row ? *row : none;   // a missing row shows empty texts
    if (title_) {
        title_->setString(title);
        title_->setColor(Color3B(0, 0, 0));
    }
    SetTitleColor(static_cast<QualityType>(item.Quality));
    layoutCard(H);
    slot_ = addRow(text(kSlotLabel), text(kSlotNames + item.Seat), H - 120);
    level_ = addRow(text(kLevelLabel), FormatText("%u", static_cast<unsigned>(item.Level)), H - 160);
    quality_ = addRow(text(kQualityLabel), text(kQualityNames + item.Quality), H - 200);
    experience_ = addRow(text(kExpLabel), experience, H - 240);
    const float separatorY = H - 240 - 40;
    Node* separator = addSeparator(separatorY);
    // With H = 540 the separator sits at 260; the main line starts below it by its height, and
    // extra line i follows 40 * (i + 1) lower.
    const float mainY = separatorY - (separator ? separator->getContentSize().height : 0);
    main_ = addText(mainText, 0, 40, mainY);
    for (size_t i = 0; i < extra.size(); ++i)
        if (Label* l = addText(extra[i], 0, 40, mainY - 40.0f * static_cast<float>(i + 1), kGreen)) extra_.push_back(l);
    setIcon(item.Icon);
    return true;
}

bool EquipBaseTips::init(tagUserItem* equip) {
    if (!equip) return false;
    const tagItemData* row = dataDispatcher.GetItems(equip->itemId);
    tagItemAttributeValue level;
    userLocalData.getItemLevel(equip->experience, equip->id, level, row ? row->MaxStrengthenLevel : 0);
    const std::string name = row ? row->Name : std::string();
    std::string main;
    if (row)
        main = text(kAttributeNames + row->AttributeType1) +
               getAttributeString(row->AttributeValue1, static_cast<FunctionValue>(row->AttributeType1));
    const std::vector<std::string> extra = getAddtionalValue(equip);
    // Without extra lines the card is 380 high and each line adds 40, so four lines give 540, the
    // fixed height the unowned tip uses for its four placeholders.
    return build(row, FormatText("%s +%u", name, static_cast<unsigned>(equip->plusLevel)),
                 FormatText("%lld / %lld", static_cast<long long>(level.levelExp), static_cast<long long>(level.levelSpan)),
                 main, extra, 380 + 40.0f * static_cast<float>(extra.size()));
}

bool EquipBaseTips::init(tagItemData* item) {
    if (!item) return false;
    // The format itself comes from the text table and must take its arguments in this order:
    // attribute name, value cut to an int, value as a double.
    const std::string main = FormatText(text(kUnownedMain), text(kAttributeNames + item->AttributeType1),
                                        static_cast<int>(item->AttributeValue1),
                                        static_cast<double>(item->AttributeValue1));
    const std::vector<std::string> extra(4, text(kUnknownExtra));
    return build(item, item->Name, "0", main, extra, 540);
}
