/*
 * Builds a window of reward rows for one big chapter and keeps it in step with the player's state.
 * getData() turns the table row into a list of tiers, and build() draws that list with the taken
 * flags and star count read from userLocalData. A tap on a take button sends a request; the rows
 * don't change until Exchange_Result() hears of a success, throws the drawn nodes away and calls
 * build() again. A row's index in the list and its tier number can differ, so code that touches
 * the flags or the request goes through exchangItem::tier.
 */
#include "scenes/battle/Exchange.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "net/NetDispatcher.h"
#include "net/ResultObjects.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/ExploreParts.h"
#include "scenes/town/NGLayer.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/PetBaseTips.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr int kNeedsText = 10316;
constexpr int kGuideFullCover = 1250501;
constexpr int kGuideFullCoverAuto = 125050051;
constexpr int kPetItemType = 4;
// Six rows fit the 1010 high frame: the last one starts at 67.5 + 5 * 156 = 847.5 and ends 144
// higher, at 991.5.
constexpr float kRowStep = 156, kRowBottom = 67.5f, kRowLeft = 287;
constexpr Size kFrame(950, 1010);   // six rows and the margins; scaled down to the window's height

// On the frame: the star column at the left, the close button at the corner.
enum Row { kStarIconRow = 1, kBarBackRow = 3 };
// Row names positions in this table, and build() uses them to pick nodes out of buildLayout()'s
// result, so inserting or moving a row means changing the enum too.
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_character_chrConvert_png, {143, -60}).from(0, 1),
    LayoutRow::picture(res::ui2_Exchange_exchangeStar_png, {143, -150}).from(0, 1),
    LayoutRow::button(res::ui2_general_btnClose_png, {-50, -50}, Exchange::kCloseTag).from(1, 1).z(5),
    LayoutRow::picture(res::ui2_Exchange_progressBarBk_png, {143, 420}),
};

void postGuide(const char* name, int value) { NotificationCenter::instance().post(name, Payload::integer(value)); }
}  // namespace

// A tier with threshold 0 is left out, which makes list positions and tier numbers drift apart:
// thresholds 10, 0, 20 and then zeroes give two entries, with tiers 1 and 3. An unknown big
// chapter gives an empty list.
std::vector<exchangItem> Exchange::getData(int bigChapterId) {
    std::vector<exchangItem> out;
    const tagBigChapterData* row = dataDispatcher.GetBigChapterData(bigChapterId);
    if (!row) return out;
    for (int tier = 1; tier <= 6; ++tier) {
        const int stars = explore::tierStars(*row, tier);
        if (stars == 0) continue;
        exchangItem e;
        e.starNum = stars;
        e.itemId = explore::tierItem(*row, tier);
        e.tier = tier;
        if (const tagItemData* item = dataDispatcher.GetItems(e.itemId)) {
            e.icon = item->Icon;
            e.name = item->Name;
            e.itemType = item->Type;
        }
        out.push_back(e);
    }
    return out;
}

Exchange* Exchange::createExchange(int bigChapterId) {
    return createWithInit<Exchange>([&](Exchange* e) { return e->initData(bigChapterId); });
}

bool Exchange::initData(int bigChapterId) {
    bigChapterId_ = bigChapterId;
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    setContentSize(Director::instance().getWinSize());
    build();
    return true;
}

// Runs at creation and again after a successful exchange, so it first resets the members that
// describe the rows; the icon and button pointers would otherwise outlive the nodes they point to.
void Exchange::build() {
    explore::loadIconSheets();
    items_ = getData(bigChapterId_);
    icons_.clear();
    count_ = static_cast<int>(items_.size());
    std::fill(std::begin(buttons_), std::end(buttons_), nullptr);
    std::fill(std::begin(taken_), std::end(taken_), 0);
    // Without a record for this big chapter the zeroes stay, and the tiers all count as untaken.
    auto record = userLocalData.mapUserBigChapter.find(static_cast<unsigned>(bigChapterId_));
    if (record != userLocalData.mapUserBigChapter.end())
        std::copy(std::begin(record->second.chestTaken), std::end(record->second.chestTaken), std::begin(taken_));
    stars_ = userLocalData.GetUserStarCount(bigChapterId_);

    const Size win = Director::instance().getWinSize();
    kit::addShade(this);
    frame_ = kit::nineSlice(res::ui2_general_GColorPopupFrame_png, kFrame);
    frame_->setPosition(win.width / 2, win.height / 2);
    // Shrinks but doesn't enlarge: a window 720 high gives 704 / 1010, about 0.7, and one of 1026
    // or more gives 1.
    frame_->setScale(std::min(1.0f, (win.height - 16) / kFrame.height));
    addChild(frame_);
    Node* outer = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    outer->setAnchorPoint(Vec2(0, 0));
    frame_->addChild(outer);
    const std::vector<Node*> nodes = kit::buildLayout(frame_, kRows, this);

    // Rows stack upwards, so the first tier is at the bottom, beside a bar that also fills from
    // the bottom.
    for (int i = 0; i < count_ && i < 6; ++i) {
        const exchangItem& tier = items_[i];
        Node* row = kit::nineSlice(res::ui2_general_frameChrPopup_png, Size(kRowWidth, kRowHeight));
        row->setAnchorPoint(Vec2(0, 0));
        row->setPosition(kRowLeft, kRowStep * i + kRowBottom);
        frame_->addChild(row, 1);

        ItemLayer* icon = ItemLayer::Create(tier.icon, ItemBackgroundNormal, ItemBorder2);
        if (icon) {
            icon->setNum(1);
            icon->setPosition(14, (kRowHeight - icon->getContentSize().height) / 2);
            row->addChild(icon, 1);
            icons_.push_back(icon);
        }
        Sprite* star = kit::picture(res::ui2_Exchange_exchangeStar_png);
        star->setScale(0.6f);
        star->setPosition(150, 116);
        row->addChild(star, 1);
        if (Label* needs = Label::create(FormatText("%s%d", dataDispatcher.GetStringData(kNeedsText), tier.starNum),
                                         kit::kFont1, 40)) {
            needs->setAnchorPoint(Vec2(0, 0.5f));
            needs->setPosition(180, 116);
            row->addChild(needs, 1);
        }
        Node* plate = kit::nineSlice(res::ui2_general_GResNameBk_png, Size(220, 50));
        plate->setAnchorPoint(Vec2(0, 0.5f));
        plate->setPosition(130, 42);
        row->addChild(plate, 1);
        if (Label* name = Label::create(tier.name, kit::kFont1, 35)) {
            name->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
            plate->addChild(name);
        }

        // The flags follow the tiers' own numbers, as the request does.
        if (taken_[tier.tier - 1] != 0) {
            Sprite* stamp = kit::picture(res::ui2_Exchange_HaveToTeceive_png);
            stamp->setPosition(515, 50);
            row->addChild(stamp, 2);
            continue;
        }
        StretchButton* take = StretchButton::create();
        // The tag is the row's index, 0 to 5, which StrectButtonTouchEnded() uses to look the tier
        // up; kCloseTag is 10 and can't collide.
        take->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, i);
        take->AddBackgroundCenter(kit::picture(res::ui2_character_chrTake_png));
        take->SetDelegate(this);
        take->setAnchorPoint(Vec2(0.5f, 0));
        take->setPosition(483, 32);
        take->setScale(0.8f);   // under the stars it needs, which run to the row's right half
        row->addChild(take, 2);
        if (stars_ < tier.starNum) {
            take->SetGray(true);
            take->SetEnabled(false);
        }
        buttons_[i] = take;
    }

    // The star bar: the big chapter's stars over all it has.
    const int total = dataDispatcher.getBigChapterStarCount(bigChapterId_);
    Node* barBack = nodes[kBarBackRow];
    Sprite* fill = Sprite::create(res::ui2_Exchange_progressBar_png);
    bar_ = ProgressTimer::create(fill ? fill : Sprite::create());
    bar_->setType(ProgressTimer::Type::Bar);
    // Midpoint at the bottom and change along y alone make the bar grow upwards.
    bar_->setMidpoint(Vec2(0.5f, 0));
    bar_->setBarChangeRate(Vec2(0, 1));
    // 45 stars of 60 give 75; a count above the total is held at 100, and a total of 0 gives an
    // empty bar instead of a division by zero.
    bar_->setPercentage(total > 0 ? std::min(100.0f, stars_ * 100.0f / total) : 0);
    bar_->setPosition(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2);
    barBack->addChild(bar_);
    starLabel_ = Label::create(FormatText("%d/%d", stars_, total), kit::kFont1, 60);
    if (starLabel_) {
        const Vec2 icon = nodes[kStarIconRow]->getPosition();
        starLabel_->setPosition(icon.x, icon.y - 90);
        frame_->addChild(starLabel_, 2);
    }
}

StretchButton* Exchange::takeButton(int index) const {
    return index >= 0 && index < 6 ? buttons_[index] : nullptr;
}

// Goes from the row index to the tier's flag: with thresholds 10, 0, 20, index 1 is tier 3 and
// reads taken_[2].
bool Exchange::isTaken(int index) const {
    if (index < 0 || index >= count_) return false;
    return taken_[items_[index].tier - 1] != 0;
}

// The observer's callback holds a bare this, so it's registered just for the time on stage and
// onExit() must remove it under the same name.
void Exchange::onEnter() {
    TouchDispatcherLayer::onEnter();
    NotificationCenter::instance().addObserver(this, TaskShopNotification::kExchangeResult,
                                               [this](const Payload& p) { Exchange_Result(p); });
}

void Exchange::onExit() {
    NotificationCenter::instance().removeObserver(this, TaskShopNotification::kExchangeResult);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void Exchange::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == kCloseTag) {
        // Removal from the parent may drop the last reference, and this method still has steps to
        // run after it.
        RefPtr<Exchange> keep(this);
        // Must come before the removal, which clears getParent(). The panel's highlight is worked
        // out again because a tier may have been taken here.
        if (auto* panel = dynamic_cast<ExploreLayer*>(getParent())) panel->checkConvertEffect();
        removeFromParentAndCleanup(true);
        if (NGLayer::InNG()) {
            if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ChangeSubID();
            postGuide(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, kGuideFullCoverAuto);
        }
        return;
    }
    if (tag < 0 || tag >= count_) return;
    // The request counts tiers from 0, so tier 3 goes out as 2, whatever row it's shown in.
    netDispatcher.exchangeItem(bigChapterId_, items_[tag].tier - 1);
    if (NGLayer::InNG()) {
        if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ChangeSubID();
        postGuide(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, kGuideFullCover);
    }
}

// Failures and payloads of another type leave the window as it is. On success build() reads the
// flags again from userLocalData, so the player's record has to be updated before this
// notification is posted. The loop walks a copy of the child list because removeChild() changes
// the real one.
void Exchange::Exchange_Result(const Payload& payload) {
    const auto* result = dynamic_cast<const ExchangeResult*>(payload.asObject());
    if (!result || result->result != 0) return;
    SoundManager::PlayEffect(res::music_sound_18_mp3.str());
    // The child blocker stays: the window keeps swallowing what its new rows leave.
    for (Node* child : std::vector<Node*>(getChildren()))
        if (child != child_) removeChild(child, true);
    setBackdrop(nullptr);
    build();
    if (NGLayer::InNG()) postGuide(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, kGuideFullCoverAuto);
}

void Exchange::touchEnded(Touch* touch) {
    if (getChildByTag(kTipTag)) return;
    const size_t shown = std::min<size_t>(icons_.size(), 6);
    for (size_t i = 0; i < shown && i < items_.size(); ++i) {
        ItemLayer* icon = icons_[i];
        // Measured in the icon's own space, so the frame's scale needs no handling here.
        const Vec2 local = icon->convertToNodeSpace(touch->getLocation());
        const Size s = icon->getContentSize();
        if (local.x < 0 || local.y < 0 || local.x > s.width || local.y > s.height) continue;
        tagItemData* item = dataDispatcher.GetItems(items_[i].itemId);
        if (!item) return;
        Node* tip = nullptr;
        if (item->Type == kPetItemType) tip = PetBaseTips::CreateWidthPetData(dataDispatcher.GetPetData(item->PetID));
        else tip = ItemBaseTips::CreateWidthItemData(item);
        if (!tip) return;
        const Size win = Director::instance().getWinSize();
        tip->setPosition(win.width / 2, win.height / 2);
        addChild(tip, 10, kTipTag);
        return;
    }
}
