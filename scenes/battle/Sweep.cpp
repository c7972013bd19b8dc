/*
 * Drives a loop of sweeps in which a timer and the server take turns. startRun clears the list and
 * starts ShowMessage, which ticks once a second; on the third tick it stops itself, checks the
 * chapter's conditions and sends the request. The reply comes back through the notification centre
 * to SweepFinish, which has getData turn the drop into text, reloads the list and then either ends
 * the run or starts the countdown again. sweeping_ marks a run and idle_ frees the options;
 * startRun and endRun switch the two together.
 */
#include "scenes/battle/Sweep.h"

#include <climits>

#include "data/DataDispatcher.h"
#include "data/DataNotifications.h"
#include "data/UserLocalData.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"
#include "net/messages/BattleChapterNotifications.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "scenes/battle/ExploreLayer.h"
#include "ui/ItemChrShow.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr int kSweepNumberText = 6201, kExperienceText = 6202, kPetExperienceText = 6203, kGoldText = 6204,
              kItemsText = 6205, kCountdownText = 6206, kVipText = 6207, kNoItemsText = 6215, kTimesText = 242;
constexpr int kVitalityText = 6210;   // 6210..6213 for the conditions 1..4
constexpr int kNoChallengesText = 18045, kNoResetsText = 18049, kResetQuestionText = 18051, kResetDoneText = 18052;
// Indexed by option_. The first entry does not act as a limit: startRun sets countStop_ to -1 with
// it, and SweepFinish then leaves done_ and planned_ uncompared.
constexpr int kPlannedTimes[Sweep::kOptionCount] = {Sweep::kUntilVitalityRunsOut, 4, 10};
constexpr Size kFrame(1270, 900);
constexpr Size kPanel(1222, 805);
constexpr Size kLeftPanel(670, 754), kRightPanel(473, 754), kOptionsBox(438, 325);
// The view is exactly two cells high (2 x 275 = 550), which is why SweepFinish starts to scroll at
// the third result.
constexpr Size kCell(634, 275), kListView(634, 550);

// On the frame (anchored at its centre in the window).
enum FrameRow { kPanelRow = 0 };
// The nodes built from this table are picked by position: kPanelRow is 0 and initData takes index
// 1 as the title plate, so new rows belong at the end.
const LayoutRow kFrameRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {0, 32}, kPanel).from(0.5f, 0).anchor(0.5f, 0),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -40}).from(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {9, 9}, Sweep::kClose).from(1, 1).anchor(1, 1).z(3),
};
// On the big panel.
enum PanelRow { kLeftRow = 0, kRightRow };
const LayoutRow kPanelRows[] = {
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {25, 0}, kLeftPanel).from(0, 0.5f).anchor(0, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {721, 0}, kRightPanel).from(0, 0.5f).anchor(0, 0.5f),
};
// On the right panel.
enum RightRow { kOptionsRow = 0, kVitalityRow, kStartRow };
// RightRow indexes this table, so rows and enum must keep the same order; buildRight casts the
// node at kStartRow to a button.
const LayoutRow kRightRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GCellFrame_png, {0, -114}, kOptionsBox).from(0.5f, 1).anchor(0.5f, 1),
    LayoutRow::picture(res::ui2_Sweep_currentVIT_png, {174, 230}),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 88}, Sweep::kStartStop).from(0.5f, 0).z(2),
};

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// The label picture of an option: the first stops only when vitality runs out, whatever the
// cost; the other two say how many sweeps and what they cost.
const res::Path& optionPicture(int option, int difficulty, int cost) {
    // Difficulty is decided first because other chapters offer a single option. Only the costs 5
    // and 8 have pictures of their own: for option 1 a cost of 5 gives select2, 8 gives select4
    // and any other cost select6.
    if (difficulty != DIFFICULTY_NORMAL) return res::ui2_Sweep_select8_png;
    if (option == 0) return res::ui2_Sweep_select1_png;
    const bool first = option == 1;
    if (cost == 5) return first ? res::ui2_Sweep_select2_png : res::ui2_Sweep_select3_png;
    if (cost == 8) return first ? res::ui2_Sweep_select4_png : res::ui2_Sweep_select5_png;
    return first ? res::ui2_Sweep_select6_png : res::ui2_Sweep_select7_png;
}
}  // namespace

// Takes the first row with a nonzero SweepUnseal, so the result is the least level only while
// vipTable is walked in ascending order of VIP.
int Sweep::findVipNeeded() {
    for (const auto& [vip, row] : dataDispatcher.vipTable)
        if (row.SweepUnseal != 0) return row.VIP;
    return INT_MAX;   // no VIP level opens sweeping
}

Sweep* Sweep::createSweep(int chapterId) {
    return createWithInit<Sweep>([&](Sweep* s) { return s->initData(chapterId); });
}

bool Sweep::initData(int chapterId) {
    tick_ = done_ = planned_ = 0;
    idle_ = keepResults_ = true;
    sweeping_ = false;
    countStop_ = 0;
    chapterId_ = chapterId;
    const tagChapterData* row = dataDispatcher.GetChapterData(chapterId);
    // Unknown chapters fail here, before anything is built; buildLeft and buildRight fetch the
    // same row again and use it unchecked on the strength of this test.
    if (!row) return false;
    // Must be set before buildRight, which reads it to choose the number of options and their
    // pictures.
    difficulty_ = row->DifficultyType;
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);

    kit::addShade(this);
    Node* frame = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame);
    const std::vector<Node*> frameNodes = kit::buildLayout(frame, kFrameRows, this);
    Node* title = frameNodes[1];
    Sprite* titleText = kit::picture(res::ui2_character_chrMopup_png);
    titleText->setPosition(title->getContentSize().width / 2, title->getContentSize().height / 2);
    title->addChild(titleText);

    const std::vector<Node*> panels = kit::buildLayout(frameNodes[kPanelRow], kPanelRows);
    buildLeft(panels[kLeftRow]);
    right_ = panels[kRightRow];
    buildRight();
    vipNeeded_ = findVipNeeded();
    return true;
}

void Sweep::buildLeft(Node* left) {
    const tagChapterData* row = dataDispatcher.GetChapterData(chapterId_);
    Node* plate = kit::nineSlice(res::ui2_general_GResNameBk_png, Size(439, 97));
    plate->setAnchorPoint(Vec2(0.5f, 1));
    plate->setPosition(kLeftPanel.width / 2, kLeftPanel.height - 10);
    left->addChild(plate, 1);
    if (Label* name = Label::create(row->Name + "-" + row->Memo, kit::kFont1, 40)) {
        name->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        plate->addChild(name);
    }
    list_ = GridView::create();
    list_->SetDelegate(this);
    // One column and no rows yet; SweepFinish gives the grid a row for each finished sweep.
    list_->SetGrid(Size(1, 0), 0, kCell, kListView, ScrollDirection::Vertical);
    list_->SetIsDrag(false);
    list_->setAnchorPoint(Vec2(0, 0));
    list_->setPosition((kLeftPanel.width - kListView.width) / 2, 50);
    left->addChild(list_, 1);
    countdown_ = Label::create("", kit::kFont1, 40);
    if (countdown_) {
        countdown_->setAnchorPoint(Vec2(0, 0.5f));
        countdown_->setPosition(18, 40);
        countdown_->setVisible(false);
        left->addChild(countdown_, 2);
    }
}

void Sweep::buildRight() {
    const tagChapterData* row = dataDispatcher.GetChapterData(chapterId_);
    const std::vector<Node*> nodes = kit::buildLayout(right_, kRightRows, this);
    optionsBox_ = nodes[kOptionsRow];
    const Size box = optionsBox_->getContentSize();
    // Options beyond this count stay null in options_, so code that walks the array has to test
    // each entry.
    const int shown = difficulty_ == DIFFICULTY_NORMAL ? kOptionCount : 1;
    for (int i = 0; i < shown; ++i) {
        // An option's box: the radio and its label across the options box.
        Node* option = Node::create();
        option->setContentSize(Size(box.width, box.height / 4));
        option->setAnchorPoint(Vec2(0, 0.5f));
        // The anchor is at half height, so this is the middle of the option. In a box 325 high the
        // options are 81.25 high and centred at 243.75, 162.5 and 81.25 from the bottom.
        option->setPosition(0, box.height * (3 - i) / 4);
        optionsBox_->addChild(option);
        Sprite* radio = kit::picture(res::ui2_Sweep_check1_png);
        radio->setPosition(47, option->getContentSize().height / 2);
        option->addChild(radio);
        Sprite* label = kit::picture(optionPicture(i, difficulty_, row->ConsumeVitality));
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(85, option->getContentSize().height / 2);
        option->addChild(label);
        options_[i] = option;
    }
    // The marker belongs to the options box, not to an option. Options start at x 0 there, so 47
    // puts it over the radio and touchEnded can use an option's own y.
    marker_ = kit::picture(res::ui2_Sweep_check2_png);
    optionsBox_->addChild(marker_, 2);
    option_ = 0;
    marker_->setPosition(47, box.height * 3 / 4);

    Node* vit = nodes[kVitalityRow];
    vitality_ = CharMapLabel::create(FormatText("%d", userLocalData.vitality), res::ui2_Sweep_sweepNumber_png, 45, 47,
                                     '0');
    if (vitality_) {
        vitality_->setAnchorPoint(Vec2(0, 0.5f));
        vitality_->setPosition(vit->getPositionX() + vit->getContentSize().width / 2 + 12, vit->getPositionY());
        right_->addChild(vitality_, 1);
    }
    startButton_ = dynamic_cast<StretchButton*>(nodes[kStartRow]);
    if (startButton_) {
        caption_ = kit::picture(res::ui2_Sweep_sweep_png);
        startButton_->AddBackgroundCenter(caption_);
    }
}

Node* Sweep::optionBox(int option) const {
    return option >= 0 && option < kOptionCount ? options_[option] : nullptr;
}

// Also false between a request and its reply, because ShowMessage unschedules itself before
// sending.
bool Sweep::isCounting() const { return isScheduled(&Sweep::ShowMessage); }

// ---------------------------------------------------------------- stage

void Sweep::onEnter() {
    TouchDispatcherLayer::onEnter();
    auto& center = NotificationCenter::instance();
    // The observers capture this, so onExit must remove each of them; a name added here has to be
    // added to the list there.
    center.addObserver(this, LoginPlayerNotification::kLevelChanged, [this](const Payload& p) { closeSweep(p); });
    center.addObserver(this, BattleChapterNotification::kSweepResult, [this](const Payload& p) { SweepFinish(p); });
    center.addObserver(this, DataNotification::kVitalityChanged, [this](const Payload& p) { setPlayerVIT(p); });
    center.addObserver(this, BattleChapterNotification::kResetChapterToFightResult,
                       [this](const Payload& p) { callReSetChapter(p); });
    ShowUI(true);
    // Gains of a sweep are listed here, not announced one by one.
    ItemChrShow::ms_bShowThis = false;
}

void Sweep::onExit() {
    ItemChrShow::InitQueueWithClean();
    // The flag is static, so the false set in onEnter would outlast the window.
    ItemChrShow::ms_bShowThis = true;
    auto& center = NotificationCenter::instance();
    for (const char* name : {LoginPlayerNotification::kLevelChanged, BattleChapterNotification::kSweepResult,
                             DataNotification::kVitalityChanged, BattleChapterNotification::kResetChapterToFightResult})
        center.removeObserver(this, name);
    unschedule(&Sweep::ShowMessage);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// ---------------------------------------------------------------- options and buttons

void Sweep::touchEnded(Touch* touch) {
    // The choice is frozen during a run, so the marker keeps showing the option the run was
    // started with.
    if (!idle_ || !optionsBox_) return;
    if (difficulty_ != DIFFICULTY_NORMAL) {
        option_ = 0;
    } else {
        int chosen = -1;
        for (int i = 0; i < kOptionCount; ++i) {
            Node* option = options_[i];
            if (!option) continue;
            const Vec2 local = option->convertToNodeSpace(touch->getLocation());
            const Size s = option->getContentSize();
            // Both edges count, so neighbouring options share a border: a touch at a height of
            // exactly 203.125 lies in options 0 and 1, and the later one, 1, wins.
            if (local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height) chosen = i;
        }
        if (chosen < 0) return;
        option_ = chosen;
    }
    marker_->setPosition(47, options_[option_]->getPositionY());
}

// The start button's meaning is settled in a fixed order: refuse a low VIP level, stop a run,
// start one while challenges are left, or offer a reset on an elite chapter. Each step returns, so
// a later one can count on the earlier ones not applying.
void Sweep::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == kClose) {
        unschedule(&Sweep::ShowMessage);
        const tagChapterData* row = dataDispatcher.GetChapterData(chapterId_);
        // Fetched while the window is still in the tree, since the stage panel is added to this
        // parent after RemoveUI.
        Node* parent = getParent();
        RemoveUI(true);
        if (row && parent)
            if (ExploreLayer* panel = ExploreLayer::createWithChapterID(row->BigMapID, row->ChapterGroup - 1, -1))
                parent->addChild(panel, kPanelZ);
        return;
    }
    if (tag != kStartStop) return;
    if (userLocalData.vip < vipNeeded_) {
        panelToast(kVipText);
        return;
    }
    if (sweeping_) {
        endRun();
        return;
    }
    if (userLocalData.GetChapterChallengeTime(chapterId_) < userLocalData.GetChapterMaxChallengeTime(chapterId_)) {
        // A nonzero code names the condition that failed. ShowMessage repeats the check before
        // each request, because the state behind it can change during a run.
        if (const int code = userLocalData.checkChapterCondition(chapterId_)) {
            conditionToast(code, true);
            return;
        }
        startRun();
        return;
    }
    if (difficulty_ != DIFFICULTY_ELITE) {
        panelToast(kNoChallengesText);
        return;
    }
    auto it = userLocalData.mapUserChapter.find(static_cast<unsigned>(chapterId_));
    // A chapter without a record counts as having no resets left, as does one with 2 of 2 used.
    if (it == userLocalData.mapUserChapter.end() || it->second.resetCount >= it->second.resetMax) {
        panelToast(kNoResetsText);
        return;
    }
    PopupWindow* popup = PopupWindow::create();
    if (!popup) return;
    popup->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrYes_png, res::ui2_character_chrNo_png);
    popup->SetString(FormatText(text(kResetQuestionText).c_str(), it->second.resetPrice));
    popup->SetDelegate(this);
    addChild(popup, 10, kResetPopupTag);
}

void Sweep::OnPopupYesClicked(PopupWindow* window) {
    // The tag is read while the popup still exists. Success is reported later, when the reply
    // reaches callReSetChapter.
    if (window && window->getTag() == kResetPopupTag) netDispatcher.ReSetChapters(chapterId_);
    if (window) window->removeFromParentAndCleanup(true);
}

// Only reports the reset; no run starts here, so the player has to press the start button again.
void Sweep::callReSetChapter(const Payload&) { panelToast(kResetDoneText); }

void Sweep::startRun() {
    setCaption(true);
    sweeping_ = true;
    done_ = 0;
    idle_ = false;
    keepResults_ = false;
    if (difficulty_ != DIFFICULTY_NORMAL) {
        // Plans all the challenges left: with a maximum of 3 and 1 used, planned_ is 2. The caller
        // has checked that the used count is below the maximum, so at least one sweep is planned.
        planned_ = userLocalData.GetChapterMaxChallengeTime(chapterId_) - userLocalData.GetChapterChallengeTime(chapterId_);
        countStop_ = 0;
    } else {
        planned_ = kPlannedTimes[option_];
        // 0 makes planned_ a limit and -1 lifts it. Option 1 plans 4 and ends at the fourth reply;
        // option 0 goes on until vitality, a failed condition or the player ends it.
        countStop_ = option_ == 0 ? -1 : 0;
    }
    // Emptied before Reload, since ActiveAtIndex fills the cells from it.
    results_.clear();
    list_->ResizeGrid(Size(1, 0));
    list_->SetContentOffset(Vec2(0, 0), true);
    list_->Reload();
    tick_ = 0;
    schedule(&Sweep::ShowMessage, kTickSeconds);
}

// Back to idle: start caption, no countdown, options free again.
void Sweep::endRun() {
    // results_ is left alone, so the texts of the run can still be read until startRun clears
    // them.
    setCaption(false);
    idle_ = true;
    stopCountdown();
    sweeping_ = false;
    done_ = 0;
    keepResults_ = false;
}

void Sweep::stopCountdown() {
    unschedule(&Sweep::ShowMessage);
    if (countdown_) countdown_->setVisible(false);
}

void Sweep::setCaption(bool sweeping) {
    if (!startButton_ || !caption_) return;
    // The old picture comes off first, or both captions would lie on top of each other.
    caption_->removeFromParentAndCleanup(true);
    caption_ = kit::picture(sweeping ? res::ui2_character_chrSweepStop_png : res::ui2_Sweep_sweep_png);
    startButton_->AddBackgroundCenter(caption_);
}

void Sweep::panelToast(int textId) {
    ShowWarning(right_, text(textId), 40, kit::kFont1, 40, Vec2(right_->getContentSize().width, 120),
                Color3B(255, 255, 255), Vec2(1, 0.5f));
}

void Sweep::conditionToast(int code, bool onPanel) {
    // Codes 1 to 4 pick texts 6210 to 6213. Code 0, no failed condition, shows nothing, so
    // ShowMessage can pass its code on without a test.
    if (code < 1 || code > 4) return;
    if (onPanel) {
        panelToast(kVitalityText + code - 1);
        return;
    }
    const Size win = Director::instance().getWinSize();
    ShowWarning(this, text(kVitalityText + code - 1), 40, kit::kFont1, 40, Vec2(win.width / 2, win.height / 2),
                Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

// ---------------------------------------------------------------- the run

void Sweep::ShowMessage(float) {
    ++tick_;
    // Tick 1 shows (2) and tick 2 shows (1); tick 3 leaves no remainder and goes on to the request
    // below.
    const int left = kTicksPerSweep - tick_ % kTicksPerSweep;
    if (tick_ % kTicksPerSweep != 0) {
        if (countdown_) {
            countdown_->setString(text(kCountdownText) + FormatText("(%d)", left));
            countdown_->setVisible(true);
        }
        return;
    }
    tick_ = 0;
    if (countdown_) {
        countdown_->setString(text(kCountdownText) + "(0)");
        countdown_->setVisible(false);
    }
    // The timer stops before the request goes out, so a slow reply cannot lead to a second
    // request; SweepFinish starts it again.
    unschedule(&Sweep::ShowMessage);
    const int code = userLocalData.checkChapterCondition(chapterId_);
    if (sweeping_ && code == 0) {
        netDispatcher.SweepFight(chapterId_);
        return;
    }
    conditionToast(code, false);
    endRun();
}

void Sweep::SweepFinish(const Payload&) {
    // getData has to run first: it raises done_, which sizes the grid on the next line, and Reload
    // then finds a text for the new row.
    results_.push_back(getData());
    list_->ResizeGrid(Size(1, static_cast<float>(done_)));
    list_->Reload();
    if (results_.size() > 2) list_->SetContentOffset(Vec2(0, 0), true);

    const tagChapterData* row = dataDispatcher.GetChapterData(chapterId_);
    const int cost = row ? row->ConsumeVitality : 0;
    // Vitality is checked for every option, so a run planned for 10 may end early. With a cost of
    // 5 the run goes on at a vitality of 5 and ends at 4.
    if (userLocalData.vitality < cost || (countStop_ == 0 && done_ == planned_)) {
        endRun();
        return;
    }
    // ShowMessage left tick_ at 0, so this countdown runs its full three seconds. The label shows
    // (3) until the first tick.
    schedule(&Sweep::ShowMessage, kTickSeconds);
    if (countdown_) {
        countdown_->setString(text(kCountdownText) + "(3)");
        countdown_->setVisible(true);
    }
}

std::string Sweep::getData() {
    // Raised before use, so the first sweep of a run is number 1.
    ++done_;
    tagDropResult& drop = userLocalData.dropResult;
    line1_ = text(kSweepNumberText) + std::to_string(done_) + text(kExperienceText) + std::to_string(drop.reward[2]) +
             "\n";
    line2_ = text(kPetExperienceText) + std::to_string(drop.reward[3]) + "\n";
    line3_ = text(kGoldText) + std::to_string(drop.reward[0]) + "\n";
    std::string items;
    for (const tagDropItemUnit& unit : drop.items) {
        const tagItemData* item = dataDispatcher.GetItems(unit.itemId);
        if (!items.empty()) items += ",";
        // An item the tables do not know is listed by its id, so nothing the server gave goes
        // missing from the text.
        items += FormatText("[%s]%s%d", item ? item->Name : std::to_string(unit.itemId), text(kTimesText), unit.amount);
    }
    itemLine_ = text(kItemsText) + (items.empty() ? text(kNoItemsText) : items) + "\n";
    text_ = line1_ + line2_ + line3_ + itemLine_;
    // Emptied once it has become text, so the same drop cannot be listed again with the next
    // reply.
    drop = tagDropResult();
    return text_;
}

void Sweep::ActiveAtIndex(void*, Layer* cell, int index) {
    // A cell without a text yet stays empty.
    if (!cell || index < 0 || index >= static_cast<int>(results_.size())) return;
    Label* label = Label::create(results_[index] + "\n", kit::kFont1, 35, kCell, TextHAlignment::Left,
                                 TextVAlignment::Top);
    if (!label) return;
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(18, 0);
    cell->addChild(label);
}

// ---------------------------------------------------------------- events

void Sweep::setPlayerVIT(const Payload&) {
    if (vitality_) vitality_->setString(FormatText("%d", userLocalData.vitality));
}

// A level change ends the run but leaves the window open.
void Sweep::closeSweep(const Payload&) { endRun(); }
