/*
 * Builds a row with a name, a value and a button whose face is either a picture or a countdown.
 * The cooldown is worked out from the cat's stored time and the current timestamp, so no counter
 * has to be kept in step. init lays the parts out, calls show() once and starts a tick if seconds
 * are left. Each tick calls show() again, and the tick ends itself at zero or when the row leaves
 * the stage.
 */
#include "scenes/economy/TableViewLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kValueText = 17003;
const Color3B kBrown(90, 50, 20);
}  // namespace

TableViewLayer* TableViewLayer::create(int id, std::string name, int value) {
    auto* row = new TableViewLayer();
    if (row->init(id, name, value)) {
        // The row is handed to the autorelease pool after init succeeds; a failed row has no other
        // owner and is deleted directly.
        row->autorelease();
        return row;
    }
    delete row;
    return nullptr;
}

// With a cat time of 1000, now 1005 gives 13 and now 1018 gives 0. A cat time ahead of now, such
// as 1000 against 999, gives 19, which is over the limit and also counts as 0.
int TableViewLayer::RemainingSeconds(int64_t catTime, int64_t now) {
    const int64_t left = catTime + kCooldownSeconds - now;
    return left >= 1 && left <= kCooldownSeconds ? static_cast<int>(left) : 0;
}

bool TableViewLayer::init(int id, const std::string& name, int value) {
    // A row inside the lucky cat's table: it takes no touch of its own.
    if (!TouchDispatcherLayer::Init(false, false, 0)) return false;
    id_ = id;
    setContentSize(Size(kWidth, kHeight));
    // Two units shorter than the row and centred, which leaves a gap of one unit above and below.
    frame_ = kit::nineSlice(res::ui2_general_frameAttr_png, Size(kWidth, kHeight - 2));
    frame_->setPosition(kWidth / 2, kHeight / 2);
    addChild(frame_);
    if (Label* l = Label::create(name, kit::kFont1, 35)) {
        l->setColor(kBrown);
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(10, kHeight - 40);
        addChild(l, 1);
    }
    if (Label* l = Label::create(FormatText("%s%d", dataDispatcher.GetStringData(kValueText), value), kit::kFont1, 30)) {
        l->setColor(kBrown);
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(10, kHeight - 85);
        addChild(l, 1);
    }
    care_ = StretchButton::create();
    care_->initWithBackground(res::ui2_general_btnGExecute2_png, res::ui2_general_btnGExecute2_png, 0);
    care_->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    care_->SetDelegate(this);
    care_->setPosition(414, kHeight / 2);
    addChild(care_, 1);
    carePicture_ = kit::picture(res::ui2_FortuneCat_care_png);
    care_->AddBackgroundCenter(carePicture_);
    countdown_ = Label::create("", kit::kFont1, 30);
    if (countdown_) {
        countdown_->setPosition(care_->getContentSize().width / 2, care_->getContentSize().height / 2);
        care_->AddBackground(countdown_);
        countdown_->setPosition(care_->getContentSize().width / 2, care_->getContentSize().height / 2);
    }
    show();
    if (remaining_ > 0) {
        ticking_ = true;
        schedule(&TableViewLayer::updateTableView, kTickSeconds);
    }
    return true;
}

// One rule for the row as built and for every tick.
void TableViewLayer::show() {
    // find() is used because operator[] would add an empty cat entry for a friend who has none.
    auto cat = userLocalData.mapUserLuckyCat.find(static_cast<unsigned>(id_));
    remaining_ = cat == userLocalData.mapUserLuckyCat.end() ? 0
                                                            : RemainingSeconds(cat->second.time, userLocalData.getTimestamp());
    const bool cooling = remaining_ > 0;
    if (countdown_) {
        countdown_->setVisible(cooling);
        countdown_->setString(cooling ? FormatText("%d:%02d", remaining_ / 60, remaining_ % 60) : std::string());
    }
    if (carePicture_) carePicture_->setVisible(!cooling);
    if (care_) care_->SetGray(cooling);
}

void TableViewLayer::updateTableView(float) {
    // show() has to run first: it refreshes remaining_, which decides whether the tick stops.
    show();
    if (remaining_ == 0 && ticking_) {
        ticking_ = false;
        unschedule(&TableViewLayer::updateTableView);
    }
}

void TableViewLayer::onExit() {
    if (ticking_) {
        ticking_ = false;
        unschedule(&TableViewLayer::updateTableView);
    }
    TouchDispatcherLayer::onExit();
}
