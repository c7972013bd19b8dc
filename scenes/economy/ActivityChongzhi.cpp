/*
 * Extends the tier panel with a box that lists the items of userLocalData.lastGiftBag by name.
 * InitWithID builds the box and the table, paints the box once from the data at hand and then asks
 * the server for the last gift bag. Entering the scene starts listening for the kLastGiftBag
 * notification, which repaints the box from the same shared data; a successful claim sends the
 * request again.
 */
#include "scenes/economy/ActivityChongzhi.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"
#include "net/messages/ActivityNotifications.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

std::map<int, Color3B> ActivityChongzhi::ms_mapColor;

namespace {
constexpr int kFirstLine = 18029, kSecondLine = 18030;
constexpr Size kGiftBox(732, 174);
const Color3B kBrown(90, 50, 20);
}  // namespace

ActivityChongzhi* ActivityChongzhi::create() { return engine::createWith<ActivityChongzhi>(); }

bool ActivityChongzhi::InitWithID(unsigned id) {
    if (!ActivityContent::InitWithID(id)) return false;
    // Shared by all instances and filled again on every init; it is empty until the first panel is
    // set up.
    ms_mapColor = {{1, Color3B(0, 255, 0)},    {2, Color3B(0, 0, 255)}, {3, Color3B(153, 50, 205)},
                   {4, Color3B(255, 127, 0)}, {5, Color3B(255, 0, 0)}};
    giftBox_ = kit::nineSlice(res::ui2_general_frameAttr_png, kGiftBox);
    giftBox_->setAnchorPoint(Vec2(0.5f, 1));
    giftBox_->setPosition(kWidth / 2, kHeight - 22);
    addChild(giftBox_);
    buildTable(res::ui2_character_chrTopupCumulateTitle_png);
    callFuncForShowGift(Payload());
    netDispatcher.GetLastGiftBag();
    return true;
}

void ActivityChongzhi::onEnter() {
    ActivityContent::onEnter();
    // The base class's onExit removes this observer too.
    NotificationCenter::instance().addObserver(this, ActivityNotification::kLastGiftBag,
                                               &ActivityChongzhi::callFuncForShowGift);
}

void ActivityChongzhi::callFuncForGetResult(const Payload& status) {
    ActivityContent::callFuncForGetResult(status);
    if (status.asStatus(-1) == 0) netDispatcher.GetLastGiftBag();
}

void ActivityChongzhi::callFuncForShowGift(const Payload&) {
    if (!giftBox_) return;
    Node* layer = giftBox_->getChildByTag(kGiftLayerTag);
    if (!layer) {
        layer = Layer::create();
        layer->setContentSize(kGiftBox);
        giftBox_->addChild(layer, 1, kGiftLayerTag);
    }
    // The layer is kept and found again by its tag, so clearing it stops a repaint from stacking
    // new labels on old ones.
    layer->removeAllChildren();
    // The heading, the names of the three items in their quality's colour, the closing line.
    const float top = kGiftBox.height - 30, middle = kGiftBox.height / 2, bottom = 30;
    const struct { int id; float y; } lines[2] = {{kFirstLine, top}, {kSecondLine, bottom}};
    for (const auto& l : lines) {
        Label* head = Label::create(dataDispatcher.GetStringData(l.id), kit::kFont1, 32);
        if (!head) continue;
        head->setColor(kBrown);
        head->setAnchorPoint(Vec2(0, 0.5f));
        head->setPosition(45, l.y);
        layer->addChild(head);
    }
    float x = 75;
    for (const LastGiftBagEntry& e : userLocalData.lastGiftBag) {
        const tagItemData* item = e.itemId ? dataDispatcher.GetItems(e.itemId) : nullptr;
        Label* name = Label::create(item ? item->Name : std::string(), kit::kFont1, 32);
        if (!name) continue;
        // No item, or a quality outside 1 to 5, ends at end() and gives brown.
        auto colour = item ? ms_mapColor.find(item->Quality) : ms_mapColor.end();
        name->setColor(colour != ms_mapColor.end() ? colour->second : kBrown);
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(x, middle);
        layer->addChild(name, 1);
        // The quality colours run from dark blue to bright green: each name gets a plate it reads on.
        const Color3B c = name->getColor();
        // Weighted brightness scaled by 1000, the sum of the weights. Green gives 587 * 255 =
        // 149685, above 128000, so bright; blue gives 114 * 255 = 29070, so dark.
        const bool bright = 299 * c.r + 587 * c.g + 114 * c.b > 128 * 1000;
        const Size ns = name->getContentSize();
        Node* plate = kit::nineSlice(bright ? res::ui2_general_frameChrPopup_png : res::ui2_general_colorPopupFrame_png,
                                     Size(ns.width + 16, ns.height + 8));
        plate->setPosition(x + ns.width / 2, middle);
        layer->addChild(plate, 0);
        // A name 100 wide at x 75 puts the next at 205; the plates reach 8 past each end, leaving
        // 14 between them.
        x += ns.width + 30;
    }
}
