/*
 * Shows the packages as a two-column grid below the VIP level and its bar. InitData turns the
 * server's records into display entries in packages_, and the grid fetches its cells through
 * ActiveAtIndex, which makes a card from the entry of the same index. While the window is up a
 * timer runs checkRefresh, which polls a flag on netDispatcher and rebuilds entries, grid and
 * figures when it is set. The order matters: entries first, then the row count, then Reload.
 */
#include "scenes/economy/RechargeLayer.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "net/NetDispatcher.h"
#include "scenes/economy/PrivilegeLayer.h"
#include "scenes/economy/RewardParts.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(1260, 900);
constexpr Size kFrame(1210, 840);
constexpr Size kGridView(1180, 560);
// Two cells of 579 take 1158 of the view's 1180 in width, and three rows of 171 take 513 of its
// 560 in height; further rows are reached by scrolling.
constexpr Size kCell(RechargeSingleLayer::kWidth, RechargeSingleLayer::kHeight);
constexpr int kColumns = 2;
constexpr Vec2 kGridAt(15, 20);
// Ids of texts fetched through text(). Most serve as formats for FormatText, so their placeholders
// have to fit the arguments given where they are used.
constexpr int kPriceText = 18012, kMonthCardText = 18019, kFirstBonusText = 18014, kBonusText = 18015,
              kExtraText = 18016, kNextLevelText = 18033;
constexpr float kNextLevelSize = 36, kNextLevelWidth = 590;
const Color3B kNextLevelColour(90, 50, 20);
constexpr size_t kSkippedRecord = 1;   // the record the server keeps for itself

enum PanelRow { kCloseRow = 0 };
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-40, -40}, RechargeLayer::kClose).from(1, 1).z(5),
};
// Positions in kFrameRows, counted from 0 with the two title pictures first; they must be kept in
// step with the table.
enum FrameRow { kVipRow = 2, kPrivilegesRow = 3, kBarBackRow = 4 };
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -4}).from(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_character_chrRecharge_png, {0, 2}).from(0.5f, 1).z(2),
    LayoutRow::picture(res::ui2_tmall_tmallVip_png, {100, -150}).from(0, 1).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-140, -150}, RechargeLayer::kPrivileges)
        .from(1, 1).caption(res::ui2_character_chrVipPrivilege_png).z(2),
    LayoutRow::picture(res::ui2_tmall_tmallProgressFloor_png, {0, -150}).from(0.5f, 1).z(2),
};

std::string text(int id) { return dataDispatcher.GetStringData(id); }
}  // namespace

RechargeLayer* RechargeLayer::create() { return engine::createWith<RechargeLayer>(); }

// Each out pointer may be null when the caller has no use for that figure.
float RechargeLayer::GetVipProgressByExp(unsigned exp, unsigned* shown, unsigned* needed, unsigned* level) {
    const tagVipProgress p = dataDispatcher.GetVipProgressByExp(exp);
    if (shown) *shown = p.have;
    if (needed) *needed = p.need;
    if (level) *level = p.level;
    return p.percent;
}

bool RechargeLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    const rewardparts::Popup popup = rewardparts::addPopup(this, kPanel, kFrame);
    Node* panel = popup.panel;
    Node* frame = popup.frame;
    content_ = frame;
    close_ = dynamic_cast<StretchButton*>(kit::buildLayout(panel, kPanelRows, this)[kCloseRow]);
    const std::vector<Node*> nodes = kit::buildLayout(frame, kFrameRows, this);
    privileges_ = dynamic_cast<StretchButton*>(nodes[kPrivilegesRow]);

    Node* vipPlate = nodes[kVipRow];
    vipLabel_ = CharMapLabel::create("0", res::ui2_character_digits3_png, 114, 107, '/');
    if (vipLabel_) {
        vipLabel_->setAnchorPoint(Vec2(0.5f, 0.5f));
        vipLabel_->setScale(0.5f);
        vipLabel_->setPosition(vipPlate->getContentSize().width + 40, vipPlate->getContentSize().height / 2);
        vipPlate->addChild(vipLabel_);
    }
    Node* barBack = nodes[kBarBackRow];
    bar_ = ProgressTimer::create(kit::picture(res::ui2_tmall_tmallProgress_png));
    if (bar_) {
        bar_->setType(ProgressTimer::Type::Bar);
        bar_->setMidpoint(Vec2(0, 0.5f));
        bar_->setBarChangeRate(Vec2(1, 0));
        bar_->setPosition(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2);
        barBack->addChild(bar_, 1);
    }
    barLabel_ = CharMapLabel::create("0/0", res::ui2_character_digits1_png, 20, 30, '/');
    if (barLabel_) {
        barLabel_->setAnchorPoint(Vec2(0.5f, 0.5f));
        barLabel_->setPosition(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2);
        barBack->addChild(barLabel_, 2);
    }
    nextLevel_ = Label::create("", kit::kFont1, kNextLevelSize, Size(kNextLevelWidth, 0), TextHAlignment::Center);
    if (nextLevel_) {
        nextLevel_->setColor(kNextLevelColour);
        nextLevel_->setAnchorPoint(Vec2(0.5f, 1));
        nextLevel_->setPosition(barBack->getPositionX(), barBack->getPositionY() - barBack->getContentSize().height / 2 - 6);
        frame->addChild(nextLevel_, 2);
    }
    // Runs after the labels and the bar exist. It skips null widgets, so an earlier call would
    // leave the starting texts in place without any sign of it.
    UpdateGoldProgressData();

    // Fills packages_, from which the row count below is taken.
    InitData();
    grid_ = GridView::create();
    // The delegate goes in before Reload, since the cells get their cards from it.
    grid_->SetDelegate(this);
    // Rounds up to whole rows: 5 packages give (5 + 1) / 2 = 3. With no packages one row is kept,
    // and its cells stay empty because ActiveAtIndex turns down their indexes.
    const int rows = std::max<int>(1, int((packages_.size() + kColumns - 1) / kColumns));
    grid_->SetGrid(Size(kColumns, float(rows)), 0, kCell, kGridView, ScrollDirection::Vertical);
    grid_->setAnchorPoint(Vec2(0, 0));
    grid_->setPosition(kGridAt);
    frame->addChild(grid_, 1);
    grid_->Reload();
    setKeypadEnabled(true);
    return true;
}

void RechargeLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    // Drops a refresh that was signalled before the window came up, as init has already read the
    // current records. Only later arrivals should cause a redraw.
    netDispatcher.rechargeRefresh = 0;
    schedule(&RechargeLayer::checkRefresh, kRefreshSeconds);
    ShowUI(true);
}

void RechargeLayer::onExit() {
    // Ends the timer that onEnter starts, so the two stay paired each time the window enters and
    // leaves.
    unschedule(&RechargeLayer::checkRefresh);
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
    engine::log("recharge: %zu textures cached", TextureCache::instance().keys().size());
}

void RechargeLayer::InitData() {
    packages_.clear();
    const auto& records = userLocalData.vUserRechargeInfo;
    for (size_t i = 0; i < records.size(); ++i) {
        // Leaving out a record moves the later ones up: records 0, 2 and 3 become packages 0, 1
        // and 2. Grid indexes count packages, not records.
        if (i == kSkippedRecord) continue;
        uRechargeInfo p;
        p.info = records[i];
        packages_.push_back(p);
    }
    // States 0 and 2..7 of the player record, in that order. Packages past the seventh have no
    // state of their own and stay at 0, whatever the number of records.
    constexpr size_t kStateIndex[kStateCount] = {0, 2, 3, 4, 5, 6, 7};
    for (size_t i = 0; i < packages_.size(); ++i) {
        uRechargeInfo& p = packages_[i];
        // The table makes up for the left-out record: package 1 is record 2 and reads flag 2,
        // package 6 is record 7 and reads flag 7. The range test keeps package 7 and later from
        // reading past the table.
        p.state = i < kStateCount ? userLocalData.spareFlags[kStateIndex[i]] : 0;
        const tagUserRechargeInfo& r = p.info;
        // The price is formatted as unsigned, so a negative value is raised to 0 first and does
        // not show as a huge number.
        p.priceText = FormatText(text(kPriceText), static_cast<unsigned>(std::max(0, r.value1)));
        // The second test wins over the first: package 0 shows the month-card text only while its
        // value3 is 0, otherwise the first-bonus text replaces it.
        if (p.state == 0) {
            if (i == 0) p.description = text(kMonthCardText);
            if (r.value3 != 0) p.description = FormatText(text(kFirstBonusText), r.value3);
        } else {
            // With a state other than 0, package 0 gets the active mark and no description. The
            // others show value4, and value5 is only added behind it, so a record with value4 at 0
            // has no description whatever its value5.
            if (i == 0) p.active = true;
            else if (r.value4 != 0) {
                p.description = FormatText(text(kBonusText), r.value4);
                if (r.value5 > 0) p.description += FormatText(text(kExtraText), r.value5);
            }
        }
    }
}

void RechargeLayer::UpdateGoldProgressData() {
    unsigned shown = 0, needed = 0, level = 0;
    const float percent = GetVipProgressByExp(static_cast<unsigned>(std::max(0, userLocalData.vipExperience)), &shown,
                                              &needed, &level);
    if (vipLabel_) vipLabel_->setString(FormatText("%u", level));
    if (bar_) bar_->setPercentage(percent);
    if (barLabel_) barLabel_->setString(FormatText("%u/%u", shown, needed));
    if (nextLevel_) {
        // The comparison also guards the unsigned subtraction, which would wrap if shown were
        // larger. With 30 of 100 at level 2 the text gets 70 and 3; once shown reaches needed the
        // line is empty.
        nextLevel_->setString(shown < needed ? FormatText(text(kNextLevelText), int(needed - shown), int(level + 1))
                                             : std::string());
    }
}

void RechargeLayer::checkRefresh(float) {
    if (!netDispatcher.rechargeRefresh) return;
    // Cleared before the rebuild. Several arrivals between two ticks give a single redraw and a
    // single sound.
    netDispatcher.rechargeRefresh = 0;
    InitData();
    if (grid_) {
        // The number of packages may have changed, so the grid is resized before it is reloaded:
        // going from 4 to 5 packages takes it from 2 rows to 3.
        const int rows = std::max<int>(1, int((packages_.size() + kColumns - 1) / kColumns));
        grid_->ResizeGrid(Size(kColumns, float(rows)));
        grid_->Reload();
    }
    UpdateGoldProgressData();
    SoundManager::PlayEffect(res::music_sound_9_mp3.str());
}

void RechargeLayer::ActiveAtIndex(void*, Layer* cell, int index) {
    // The grid can have more cells than there are packages. With 5 packages in 3 rows, index 5 has
    // no entry and its cell stays empty.
    if (!cell || index < 0 || static_cast<size_t>(index) >= packages_.size()) return;
    RechargeSingleLayer* card = RechargeSingleLayer::create();
    card->InitWithData(packages_[static_cast<size_t>(index)]);
    cell->addChild(card, 0, 1);
}

void RechargeLayer::TouchAtIndex(void*, Layer*, int index) {
    // The platform's purchase is the host's business; the window remembers the package asked for.
    if (index < 0 || static_cast<size_t>(index) >= packages_.size()) return;
    // An index into packages_ as it stands at the moment of the tap; -1 until the first one.
    touched_ = index;
}

void RechargeLayer::close() {
    // Lets through one request only, whether it comes from the button, the back key or after a
    // swap.
    if (closing_) return;
    closing_ = true;
    RemoveUI(true);
}

void RechargeLayer::keyBackClicked() { close(); }

void RechargeLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kClose: close(); break;
    case kPrivileges: {
        // The counterpart of the swap in PrivilegeLayer. The parent, z order and tag are all read
        // before this window is removed, and the removal stays last because it can destroy the
        // object.
        Node* parent = getParent();
        if (closing_ || !parent) break;
        closing_ = true;
        // In this window's place: over the hub that is z 10000, above its own z-7 parts (the
        // rolling notice among them), and under the tag the hub closes windows by.
        if (PrivilegeLayer* privileges = PrivilegeLayer::create()) parent->addChild(privileges, getZOrder(), getTag());
        removeFromParentAndCleanup(true);
        break;
    }
    default: break;
    }
}
