/*
 * Draws one package card from a uRechargeInfo whose texts the caller has already made.
 * InitWithData throws away the old contents and builds everything anew, so a card can be filled
 * again with other data. Picture, description and active mark are optional, and their pointers
 * stay null when they are absent.
 */
#include "scenes/economy/RechargeSingleLayer.h"

#include "engine/FileUtils.h"
#include "ui/KitParts.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr float kNameSize = 38, kPriceSize = 38, kDescriptionSize = 30;
// Text starts at 190 and wraps at 370, so it ends at 560 on a card 579 wide.
constexpr float kTextX = 190, kDescriptionWidth = 370;
// On the card's blue panel.
const Color3B kNameColour(255, 255, 255);
const Color3B kPriceColour(255, 238, 34);
const Color3B kDescriptionColour(200, 255, 200);
// Centred in the column of 190 to the left of the text, at half the card's height.
constexpr Vec2 kPictureAt(95, RechargeSingleLayer::kHeight / 2);

// A package's own picture, in the recharge folder, when the record names one that exists.
std::string packagePicture(const std::string& name) {
    // The record has to give a bare file name. One with a slash or two dots could lead out of the
    // recharge folder, so it counts as no picture, just like an empty name or a file that does not
    // exist.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return {};
    const std::string path = GlobalEntity::MergePath(res::ui2_recharge_active_png.dir(), "recharge/" + name);
    return FileUtils::instance().isFileExist(path) ? path : std::string();
}

Label* addLabel(Node* parent, const std::string& text, float size, const Color3B& colour, const Vec2& at) {
    Label* l = Label::create(text, kit::kFont1, size);
    if (!l) return nullptr;
    l->setColor(colour);
    // Anchored at the left edge and half height, so lines of different length start at the same x.
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setPosition(at);
    parent->addChild(l, 2);
    return l;
}
}  // namespace

RechargeSingleLayer* RechargeSingleLayer::create() { return engine::createWith<RechargeSingleLayer>(); }

bool RechargeSingleLayer::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(kWidth, kHeight));
    return true;
}

void RechargeSingleLayer::InitWithData(const uRechargeInfo& info) {
    removeAllChildren(true);
    // The old children are gone after the call above, so the pointers to them are cleared before
    // anything is rebuilt.
    name_ = price_ = description_ = nullptr;
    active_ = picture_ = nullptr;
    // Eight less in each direction leaves a gap of 4 on every side between neighbouring cards.
    Node* back = kit::nineSlice(res::ui2_general_GColorBg2_png, Size(kWidth - 8, kHeight - 8));
    back->setPosition(kWidth / 2, kHeight / 2);
    addChild(back);
    const std::string picture = packagePicture(info.info.caption);
    if (!picture.empty()) {
        Sprite* p = kit::picture(picture);
        p->setPosition(kPictureAt);
        addChild(p, 1);
        picture_ = p;
    }
    const bool hasDescription = !info.description.empty();
    // With a description, name and price move up to 128 and 84 to make room for the text that
    // hangs down from 62. Without one they sit at 112 and 60.
    name_ = addLabel(this, info.info.name, kNameSize, kNameColour, Vec2(kTextX, hasDescription ? 128 : 112));
    price_ = addLabel(this, info.priceText, kPriceSize, kPriceColour, Vec2(kTextX, hasDescription ? 84 : 60));
    if (hasDescription) {
        description_ = Label::create(info.description, kit::kFont1, kDescriptionSize, Size(kDescriptionWidth, 0),
                                     TextHAlignment::Left);
        if (description_) {
            description_->setColor(kDescriptionColour);
            description_->setAnchorPoint(Vec2(0, 1));
            description_->setPosition(kTextX, 62);
            addChild(description_, 2);
        }
    }
    if (info.active) {
        Sprite* mark = kit::picture(res::ui2_recharge_active_png);
        // The anchor is the mark's top right corner, which lands 10 inside the card's own, at 569,
        // 161.
        mark->setAnchorPoint(Vec2(1, 1));
        mark->setPosition(kWidth - 10, kHeight - 10);
        addChild(mark, 3);
        active_ = mark;
    }
}
