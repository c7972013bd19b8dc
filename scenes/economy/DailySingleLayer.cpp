/*
 * Draws one day of the sign-in grid from the record it is given, replacing all its children on
 * each InitWithData call. It reads no player state itself: whoever fills it has already decided
 * whether the day is open, missed or signed.
 */
#include "scenes/economy/DailySingleLayer.h"

#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kDigitWidth = 31, kDigitHeight = 31;
constexpr char kDigitFirst = '0';
}  // namespace

DailySingleLayer* DailySingleLayer::create() { return engine::createWith<DailySingleLayer>(); }

bool DailySingleLayer::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(kWidth, kHeight));
    return true;
}

void DailySingleLayer::InitWithData(const uDailyShowInfo& info) {
    removeAllChildren(true);
    // The old mark and number went with the children, and an open day sets no new mark, so the
    // pointers must not survive.
    mark_ = nullptr;
    number_ = nullptr;
    info_ = info;

    const Vec2 centre(kWidth / 2, kHeight / 2);
    Sprite* back = kit::picture(res::ui2_sign_icon_everyday_bg_png);
    back->setPosition(centre);
    addChild(back);
    const float right = centre.x + back->getContentSize().width / 2;

    // Any state other than missed or signed gives no picture and leaves mark_ null.
    const res::Path* markPicture = info.state == uDailyShowInfo::kMissed   ? &res::ui2_sign_sign_icon_wrong_png
                                   : info.state == uDailyShowInfo::kSigned ? &res::ui2_sign_sign_icon_right_png
                                                                           : nullptr;
    if (markPicture) {
        Sprite* mark = kit::picture(*markPicture);
        mark->setAnchorPoint(Vec2(0, 0.5f));
        // Puts the mark's right edge on the plate's. A plate 120 wide ends at 71 + 60 = 131, so a
        // mark 30 wide starts at 101.
        mark->setPosition(right - mark->getContentSize().width, centre.y);
        addChild(mark, 1);
        mark_ = mark;
    }
    number_ = CharMapLabel::create(FormatText("%u", static_cast<unsigned>(info.day)), res::ui2_character_nub_sign_png,
                                   kDigitWidth, kDigitHeight, kDigitFirst);
    if (number_) {
        number_->setAnchorPoint(Vec2(0.5f, 0.5f));
        number_->setPosition(centre);
        addChild(number_, 2);
    }
}
