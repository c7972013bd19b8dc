/*
 * Runs one tab: a table of tasks whose chosen row fills a panel with text, rewards and two
 * buttons. rebuildRows takes the rows from the derived tab and reloads the table; a tap on a row
 * comes back through ItemTouchEnded, which moves the choice and has the description built anew.
 * The buttons, hints and icons belong to the content node, so the member pointers to them hold
 * only until clearDescription removes it. Hint frames come from sheets counted across their
 * holders, which must be held before a hint is made.
 */
#include "scenes/economy/TaskTab.h"

#include <cstdlib>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "scenes/economy/TaskGo.h"
#include "ui/EquipBaseTips.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/PetBaseTips.h"
#include "ui/StretchButton.h"
#include "ui/TaskChooseItem.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Size kTabSize(1221, 816);
constexpr Size kTableSize(354, 768);
constexpr float kListX = 23.5f, kListY = 24, kListWidth = 327, kPanelGap = 37.5f;
constexpr float kRewardX = 44, kRewardStep = 140, kRewardY = 33;
constexpr float kTextX = 44, kTextWidth = 688;
constexpr float kHintDelay = 0.03f;
constexpr int kHintFirst = 1, kHintLast = 10;
constexpr int kTipZ = 100;
constexpr Vec2 kTipAt(30, 173);
const Color3B kProgressColour(255, 255, 0);

// The list's back and the description panel; the table and the description are built in code.
enum Row { kPanelRow = 1 };
// The order matters: kPanelRow is the index of the second entry. The panel's left edge comes to
// 23.5 + 327 + 37.5 = 388.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorBg2_png, {kListX, kListY}, {kListWidth, 768}).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {kListX + kListWidth + kPanelGap, kListY}, {834, 768})
        .anchor(0, 0),
};

// Both tabs and the finished-task popup use the two sheets; the last to go unloads them.
int g_sheetUsers = 0;

StretchButton* makeButton(const res::Path& caption, int tag, StretchButtonDelgate* delegate) {
    StretchButton* b = StretchButton::create();
    b->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, tag);
    Sprite* c = kit::picture(caption);
    b->AddBackgroundCenter(c);
    b->SetDelegate(delegate);
    return b;
}

// As a child of the button the hint moves with it and goes away with it.
void putHint(StretchButton* button, Sprite* hint) {
    const Size s = button->getContentSize();
    hint->setPosition(s.width / 2, s.height / 2);
    button->addChild(hint, -1);
}
}  // namespace

// ---------------------------------------------------------------- shared pieces

void TaskTab::Sheets::hold() {
    // Holding twice counts once. initTab and the first onEnter both call this, while onExit
    // releases a single time.
    if (held_) return;
    held_ = true;
    // Only the step from 0 to 1 loads the sheets; a second holder finds them in the cache.
    if (g_sheetUsers++ > 0) return;
    auto& cache = SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(res::effect_uiEffect_prompt0_plist, res::effect_uiEffect_prompt0_png);
    cache.addSpriteFramesWithFile(res::effect_uiEffect_taskDone0_plist, res::effect_uiEffect_taskDone0_png);
}

void TaskTab::Sheets::release() {
    // The destructor releases too, often after onExit has done so. Without this check the count
    // would drop twice and unload frames another holder still uses.
    if (!held_) return;
    held_ = false;
    if (--g_sheetUsers > 0) return;
    auto& cache = SpriteFrameCache::instance();
    cache.removeSpriteFramesFromFile(res::effect_uiEffect_prompt0_plist);
    cache.removeSpriteFramesFromFile(res::effect_uiEffect_taskDone0_plist);
}

Sprite* TaskTab::hintAnimation() {
    auto& cache = SpriteFrameCache::instance();
    std::vector<SpriteFrame*> frames;
    for (int i = kHintFirst; i <= kHintLast; ++i)
        if (SpriteFrame* f = cache.spriteFrameByName(FormatText("prompt%d.png", i))) frames.push_back(f);
    Sprite* hint = frames.empty() ? Sprite::create() : Sprite::createWithSpriteFrame(frames.front());
    if (!frames.empty())
        hint->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kHintDelay))));
    return hint;
}

// ---------------------------------------------------------------- building

bool TaskTab::initTab(const Style& style) {
    if (!Layer::init()) return false;
    // Stored before the table exists, because the cell size and the cells are read from it.
    style_ = style;
    setContentSize(kTabSize);
    panel_ = kit::buildLayout(this, kRows)[kPanelRow];

    table_ = TableView::create(this, kTableSize);
    table_->setDirection(ScrollDirection::Vertical);
    table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    table_->setPosition(25, kListY);
    addChild(table_, 1);

    // Held already here and not just in onEnter, so that a description built before the tab comes
    // on stage finds its hint frames.
    sheets_.hold();
    // This reaches readRows, which is pure virtual in this class, so initTab cannot be called from
    // the base constructor.
    rebuildRows();
    return true;
}

void TaskTab::onEnter() {
    // Takes the sheets back when the tab returns after an onExit. The hold comes before
    // Layer::onEnter and the release after Layer::onExit, so the children are on stage only while
    // the frames are held.
    sheets_.hold();
    Layer::onEnter();
    Director::instance().touchDispatcher().addTargetedDelegate(this, 0, false);
    touchRegistered_ = true;
}

void TaskTab::onExit() {
    // The flag pairs the removal with the registration in onEnter, so an exit without an entry
    // removes nothing.
    if (touchRegistered_) Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    touchRegistered_ = false;
    Layer::onExit();
    sheets_.release();
}

void TaskTab::rebuildRows() {
    // All three lists are replaced from one reading of the task map and so agree with each other.
    // The chosen index and the open description are not touched.
    TaskRowGroups g = readRows();
    rows_ = std::move(g.rows);
    finished_ = std::move(g.finished);
    unfinished_ = std::move(g.unfinished);
    if (!table_) return;
    // Touches wait while the list is rebuilt.
    table_->setTouchEnabled(false);
    table_->reloadData();
    table_->setTouchEnabled(true);
}

void TaskTab::popBadges() {
    // Cleared first, so that cells built from now on show their badge at once; the loop below
    // deals with those already hidden.
    hideBadges_ = false;
    for (int i = 0; i < kBadgePopRows && i < rowCount(); ++i) {
        Node* badge = finishedBadge(static_cast<unsigned>(i));
        if (!badge) continue;
        // A repeated call starts the pop afresh instead of running two sequences on one badge.
        badge->stopAllActions();
        badge->setVisible(false);
        badge->setScale(2.0f);
        // Row 0 appears after 0.35 s and row 5 after 0.35 + 0.15 * 5 = 1.1 s. Each badge shows at
        // double size, shrinks to half in 0.1 s and settles at full size in 0.05 s.
        badge->runAction(Sequence::create(DelayTime::create(0.35f + 0.15f * i), Show::create(),
                                          EaseSineIn::create(ScaleTo::create(0.1f, 0.5f)),
                                          EaseSineOut::create(ScaleTo::create(0.05f, 1.0f))));
    }
}

// ---------------------------------------------------------------- list

Node* TaskTab::finishedBadge(unsigned idx) const {
    // A row without a cell at the moment has no badge node either, so callers must expect null
    // even for a finished task.
    TableViewCell* cell = table_ ? table_->cellAtIndex(idx) : nullptr;
    if (!cell) return nullptr;
    // The row and the badge share their tag: the badge is the one that is not the row.
    for (Node* child : cell->getChildren())
        if (child->getTag() == kFinishedBadgeTag && !dynamic_cast<ChooseItem*>(child)) return child;
    return nullptr;
}

Size TaskTab::tableCellSizeForIndex(TableView*, unsigned) { return Size(kRowWidth, style_.cellHeight); }

unsigned TaskTab::numberOfCellsInTableView(TableView*) { return static_cast<unsigned>(rows_.size()); }

TableViewCell* TaskTab::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still carries the parts of the row it showed before.
    cell->removeAllChildren(true);
    // An index past the rows gets an empty cell, not null.
    if (idx >= rows_.size() || !rows_[idx].data) return cell;
    const task& row = rows_[idx];

    Sprite* icon = kit::picture(typeIcon(*row.data));
    Label* name = Label::create(row.data->Name, kit::kFont1, 30, Size(style_.nameWidth, 0), TextHAlignment::Center);
    TaskChooseItem* item = TaskChooseItem::createWithTypeAndName(icon, name, style_.group);
    if (item) {
        item->SetLabelPosition(Vec2(108, item->getContentSize().height / 2));
        item->setAnchorPoint(Vec2(0, 0));
        item->setPosition(style_.rowAt);
        item->SetDelegate(this);
        // The chosen row shows itself chosen when it comes on stage, without a delegate call.
        if (static_cast<int>(idx) == chosen_) item->SetSelfConscious(true, 0);
        cell->addChild(item, 0, kRowTag);
    }
    if (row.finished) {
        Sprite* badge = kit::picture(res::ui2_task_finish_png);
        // Daily rows sit lower in their cell: the badge goes to the plate's corner, off the name.
        badge->setPosition(style_.daily ? Vec2(284, 84) : Vec2(275, 40));
        // Until popBadges runs, rows 0 to 5 keep their badge hidden; row 6 and later show it
        // straight away.
        badge->setVisible(!(hideBadges_ && idx < static_cast<unsigned>(kBadgePopRows)));
        cell->addChild(badge, 1, kFinishedBadgeTag);
    }
    return cell;
}

void TaskTab::ItemTouchEnded(ChooseItem* item) {
    // The tapped item does not know its row, so the walk goes up to the cell that holds it and
    // takes the index from there.
    for (Node* n = item; n; n = n->getParent()) {
        auto* cell = dynamic_cast<TableViewCell*>(n);
        if (!cell) continue;
        const int idx = cell->getIdx();
        // A tap on the row already chosen keeps the description as it is.
        if (idx < 0 || idx >= rowCount() || idx == chosen_) return;
        chosen_ = idx;
        // setTaskDescription clears only after it has found its row; clearing here keeps the
        // former task's text from staying if it returns early.
        clearDescription();
        setTaskDescription(rows_[static_cast<size_t>(idx)].taskId);
        return;
    }
}

// ---------------------------------------------------------------- description

Node* TaskTab::content() const { return panel_ ? panel_->getChildByTag(kContentTag) : nullptr; }

void TaskTab::clearDescription() {
    if (Node* c = content()) c->removeFromParentAndCleanup(true);
    // The nodes went with the content, so each pointer to them is dropped in the same step. The
    // empty lists also leave touchEnded nothing to hit.
    go_ = commit_ = nullptr;
    goHint_ = commitHint_ = nullptr;
    icons_.clear();
    rewards_.clear();
}

void TaskTab::setTaskDescription(unsigned taskId) {
    const task* row = nullptr;
    for (const task& r : rows_)
        if (r.taskId == taskId) row = &r;
    // Returns before anything is cleared, so an unknown id leaves the present description
    // standing.
    if (!row || !row->data || !panel_) return;
    clearDescription();
    const tagTaskData& data = *row->data;
    // Progress is read from the live task map and may be newer than the row, whose target and
    // finished flag date from the last rebuild. A task no longer in the map shows 0.
    unsigned progress = 0;
    auto it = userLocalData.mapUserTask.find(taskId);
    if (it != userLocalData.mapUserTask.end()) progress = static_cast<uint32_t>(it->second.progress);

    const Size ps = panel_->getContentSize();
    Node* content = Node::create();
    content->setContentSize(ps);
    panel_->addChild(content, 1, kContentTag);
    const float w = ps.width, h = ps.height;

    if (Label* title = Label::create(data.Name, kit::kFont1, 50)) {
        // Heights count up from the panel's bottom: with a panel 768 high and titleDown at 60, the
        // title sits at 708.
        title->setPosition(w / 2, h - style_.titleDown);
        content->addChild(title);
    }
    describeMore(content, data);
    const std::string progressText = FormatText("%s(%u/%u)", data.CompleteDescription, progress, row->target);
    if (Label* p = Label::create(progressText, kit::kFont1, 40, Size(kTextWidth, 0), TextHAlignment::Left)) {
        p->setAnchorPoint(Vec2(0, 1));
        p->setPosition(kTextX, h - style_.progressDown);
        p->setColor(kProgressColour);
        content->addChild(p);
    }
    if (Label* d = Label::create(getLineString(data.TaskDescription), kit::kFont1, 30, Size(kTextWidth, 0),
                                 TextHAlignment::Left)) {
        d->setAnchorPoint(Vec2(0, 1));
        d->setPosition(kTextX, h - style_.textDown);
        content->addChild(d);
    }

    go_ = makeButton(res::ui2_character_chrGoto_png, kGoTag, this);
    go_->setAnchorPoint(Vec2(1, 1));
    go_->setPosition(810, h - style_.goDown);
    // The id itself is stored in the pointer's bits, so nothing is allocated or freed.
    // StrectButtonTouchEnded reads it back the same way.
    go_->setUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(taskId)));
    goHint_ = hintAnimation();
    putHint(go_, goHint_);
    content->addChild(go_, 2);

    commit_ = makeButton(res::ui2_character_chrGetBonus_png, kCommitTag, this);
    commit_->setAnchorPoint(Vec2(1, 0));
    commit_->setPosition(820, 10);
    commit_->setUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(taskId)));
    commit_->SetGray(true);
    content->addChild(commit_, 2);

    rewards_ = rewardsOf(data);
    // At most four icons are made, at x 44, 184, 324 and 464, though rewards_ may hold more
    // entries.
    for (size_t i = 0; i < rewards_.size() && i < static_cast<size_t>(kMaxRewardIcons); ++i) {
        ItemLayer* icon = ItemLayer::Create(rewards_[i].icon, ItemBackgroundNormal, ItemBorder1);
        if (!icon) continue;
        icon->setPosition(kRewardX + kRewardStep * static_cast<float>(i), kRewardY);
        // The amount comes as text. taskrows caps what it writes at the int maximum, so large
        // amounts read back intact; an amount of 0 puts no number on the icon.
        const int amount = std::atoi(rewards_[i].amount.c_str());
        if (amount != 0) icon->setNum(amount);
        content->addChild(icon, 1);
        icons_.push_back(icon);
    }

    // Finishing moves the hint from go to commit. For an unfinished task commitHint_ stays null.
    if (row->finished) {
        commit_->SetGray(false);
        go_->SetGray(true);
        goHint_->setVisible(false);
        commitHint_ = hintAnimation();
        putHint(commit_, commitHint_);
    }
    // Tasks done outside any screen, and the first recharge once its reward is taken, have
    // nowhere to go.
    const bool nowhere = data.TaskClass == 2 || data.TaskClass == 5 ||
                         (data.TaskClass == 4 && userLocalData.firstPayState == 2);
    if (nowhere) {
        go_->SetGray(true);
        goHint_->stopAllActions();
        goHint_->setVisible(false);
    }
    if (style_.daily) {
        // The daily task whose id equals the Level of this table row gets no go button. Without
        // the row the button stays visible.
        const tagOpenLevelData* sweep = dataDispatcher.getOpenLevel(OPENLEVEL_241);
        go_->setVisible(!(sweep && static_cast<unsigned>(sweep->Level) == taskId));
    }
}

// ---------------------------------------------------------------- buttons and tips

void TaskTab::StrectButtonTouchEnded(int tag, Node* button) {
    // A null button gives task id 0.
    const auto taskId = static_cast<unsigned>(reinterpret_cast<uintptr_t>(button ? button->getUserData() : nullptr));
    switch (tag) {
    case kGoTag:
        if (const tagTaskData* row = dataDispatcher.GetTaskData(static_cast<int>(taskId)))
            taskgo::go(*row, taskId, style_.daily);
        break;
    case kCommitTag:
        // afterCommit follows as soon as the call returns and is handed no result; neither the
        // rows nor the description change here.
        netDispatcher.CommitTask(taskId);
        afterCommit();
        break;
    default: break;
    }
}

bool TaskTab::onShow() const {
    if (!isRunning()) return false;
    // A node's own flag says nothing about its parents, so a tab inside a hidden window is found
    // only by walking up to the root.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Takes a touch anywhere while the tab is on show; where it landed is tested when it ends.
bool TaskTab::touchBegan(Touch*) { return onShow(); }

void TaskTab::touchEnded(Touch* touch) {
    // Asked again because the tab may have been hidden, or its list emptied, since the touch
    // began.
    if (!onShow() || rows_.empty() || !panel_) return;
    Node* c = content();
    if (!c) return;
    // The icons' boxes are in the content node's coordinates, so the touch is brought there first.
    const Vec2 at = c->convertToNodeSpace(touch->getLocation());
    for (size_t i = 0; i < icons_.size() && i < rewards_.size(); ++i) {
        if (!icons_[i]->boundingBox().containsPoint(at)) continue;
        // A currency has no tip, but the hit still ends the search.
        if (rewards_[i].kind != -1) openRewardTip(i);
        return;
    }
}

void TaskTab::openRewardTip(size_t index) {
    tagItemData* item = dataDispatcher.GetItems(rewards_[index].itemId);
    if (!item || !panel_) return;
    Node* tip = nullptr;
    // Equipment and pets have tips of their own, and the pet's is built from the pet row the item
    // names. All other types share the plain item tip.
    switch (item->Type) {
    case 1: tip = EquipBaseTips::CreateWidthEquip(item); break;
    case 4: tip = PetBaseTips::CreateWidthPetData(dataDispatcher.GetPetData(item->PetID)); break;
    default: tip = ItemBaseTips::CreateWidthItemData(item); break;
    }
    if (!tip) return;
    tip->setPosition(kTipAt);
    // The tip hangs on the panel above the content, which has z 1, so clearDescription does not
    // remove it.
    panel_->addChild(tip, kTipZ);
}
