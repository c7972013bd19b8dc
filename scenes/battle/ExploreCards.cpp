// The stage panel's cards: one per chapter group, the selected one with its difficulties, and
// the unlock animation of a group a fight has just opened.
#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/ExploreParts.h"
#include "ui/ChoiceBorder.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;
using namespace explore;

namespace {
constexpr int kStarLineText = 6214, kOpensAtText = 6208, kNoLimitText = 18034, kNoPetText = 6200;
// Dims the card: the texts and the picture under it still read, as a locked card does.
constexpr uint8_t kLockShade = 127;
// The selected cell is drawn over its neighbours because its difficulty row reaches past its own
// card. On the frame the lock cover lies above the boss or elite badge.
constexpr int kSelectedZ = 10, kBorderZ = 4, kBadgeZ = 3, kSelectionZ = 10, kLockZ = 5;
constexpr float kButtonGap = 190;
constexpr const char* kLockArmature = "lock2";
constexpr const char* kUnlockEvent = "unlockFinish";
constexpr Size kCardBack(196, 330);
constexpr Size kCardFrame(212, 350);
constexpr Vec2 kCardCentre(ExploreLayer::kCardWidth / 2, 305);   // above the difficulty row

bool isInside(const Node* node, const Node* root) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == root) return true;
    return false;
}

// A text that yields no label is replaced by an empty one, so the rest of the card is still built.
Label* label(const std::string& text, float size) {
    Label* l = Label::create(text, kit::kFont1, size);
    return l ? l : Label::create("", kit::kFont1, size);
}
}  // namespace

// ---------------------------------------------------------------- table

ExploreTableView* ExploreTableView::create(TableViewDataSource* source, const Size& viewSize) {
    return createWithInit<ExploreTableView>([&](ExploreTableView* t) {
        if (!t->initWithViewSize(viewSize, nullptr)) return false;
        t->setDataSource(source);
        t->setDirection(ScrollDirection::Horizontal);
        t->setCellTouchTest([](TableViewCell* cell, const Vec2& local) {
            return countsAsCardTouch(cell->getContentSize(), local);
        });
        return true;
    });
}

// y runs upwards from the cell's bottom, so a touch below kRowHeight is in the difficulty row and
// is left to the buttons there. The edges count as inside.
bool ExploreTableView::countsAsCardTouch(const Size& cell, const Vec2& local) {
    return local.x >= 0 && local.x <= cell.width && local.y >= kRowHeight && local.y <= cell.height;
}

// While an unlock is waiting the flag is false, as in init(), which takes the last entry of that
// list as the group just opened. reset() clears unlockChapter_ and so switches this to the other
// list.
std::vector<tagChapter> ExploreLayer::entries() const {
    return userLocalData.GetChapterDataById(bigMapId_, unlockChapter_ == 0);
}

Size ExploreLayer::cellSizeForTable(TableView*) { return Size(kCardWidth, kCardHeight); }

// Reads the list anew, so a reload draws cards from fresh data. setTableViewOffset() calls this
// too and replaces groups_ as well; don't hold on to a reference into it across either call.
unsigned ExploreLayer::numberOfCellsInTableView(TableView*) {
    groups_ = entries();
    return static_cast<unsigned>(groups_.size());
}

// Cells are reused, and this one may still hold the lock or the difficulty row of an earlier card.
// The members that point into it are cleared before removeAllChildren(), or playUnlock() and
// difficultyButton() would reach for removed nodes.
TableViewCell* ExploreLayer::tableCellAtIndex(TableView* table, unsigned idx) {
    loadPanelResources();
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    if (lock_ && isInside(lock_, cell)) {
        lock_ = nullptr;
        lockLabels_[0] = lockLabels_[1] = nullptr;
    }
    if (selectedRow_ && isInside(selectedRow_, cell)) {
        selectedRow_ = nullptr;
        fightHighlight_ = nullptr;
    }
    cell->removeAllChildren();
    cell->setContentSize(Size(kCardWidth, kCardHeight));
    if (idx < groups_.size()) fillCard(cell, idx);
    return cell;
}

// Builds a card in stages and leaves early: an entry without a row gets a bare frame, a locked or
// unlocking one ends with its cover, an unselected one ends with its cost. Just the selected open
// card goes on to the records, the glow and the difficulties.
void ExploreLayer::fillCard(TableViewCell* cell, unsigned idx) {
    const tagChapter& entry = groups_[idx];
    const tagChapterData* row = entry.chapter;
    const bool selected = static_cast<int>(idx) == selected_;
    const bool unlocking = row && unlockChapter_ != 0 && row->ID == unlockChapter_;
    cell->setZOrder(selected ? kSelectedZ : 0);

    Node* back = kit::nineSlice(res::ui_exploreCell_png, kCardBack);
    back->setPosition(kCardCentre);
    cell->addChild(back);
    Node* frame = kit::nineSlice(res::ui_exploreChapterCell_png, kCardFrame);
    frame->setPosition(kCardCentre);
    cell->addChild(frame, 1, kCardFrameTag);
    if (!row) return;

    Sprite* picture = kit::picture(row->ChapterPicture);
    picture->setPosition(kCardFrame.width / 2, 215);
    frame->addChild(picture);
    Sprite* banner = kit::picture(res::ui_exploreCellTop_png);
    banner->setPosition(kCardFrame.width / 2, kCardFrame.height - 30);
    frame->addChild(banner, 1);
    Label* name = label(row->Name, 26);
    name->setPosition(banner->getContentSize().width / 2, banner->getContentSize().height / 2);
    banner->addChild(name);

    // The group's stars, "x%d" beside a star, as the vitality cost below it.
    const int groupStars = userLocalData.GetUserStarCount(row->BigMapID, row->ChapterGroup);
    Sprite* star = kit::picture(res::ui2_general_GIconStar3_png);
    star->setScale(0.6f);
    star->setPosition(kCardFrame.width / 2 - 40, 100);
    frame->addChild(star, 1);
    Label* stars = label(FormatText(dataDispatcher.GetStringData(kStarLineText).c_str(), groupStars), 26);
    stars->setAnchorPoint(Vec2(0, 0.5f));
    stars->setPosition(kCardFrame.width / 2 - 15, 100);
    frame->addChild(stars, 1);

    if (row->ChapterClass == 1 || row->ChapterClass == 2) {
        Sprite* badge = kit::picture(row->ChapterClass == 1 ? res::ui2_explore_boss_png : res::ui2_explore_elite_png);
        badge->setAnchorPoint(Vec2(1, 1));
        badge->setPosition(kCardFrame.width, kCardFrame.height);
        frame->addChild(badge, kBadgeZ);
    }

    if (entry.locked || unlocking) {
        addLockCover(frame, entry, unlocking);
        return;
    }
    Sprite* power = kit::picture(res::ui2_explore_power_png);
    power->setScale(0.6f);
    power->setPosition(kCardFrame.width / 2 - 40, 64);
    frame->addChild(power, 1);
    Label* cost = label(FormatText("x%d", row->ConsumeVitality), 26);
    cost->setAnchorPoint(Vec2(0, 0.5f));
    cost->setPosition(kCardFrame.width / 2 - 15, 64);
    frame->addChild(cost, 1);
    // toAddExtraStrFun() places its line at this height, so it has to be set before
    // addDifficultyRow() calls it.
    challengeLineY_ = 30;

    if (!selected) return;
    initBloods(entry);
    Sprite* glow = Sprite::create();
    glow->setPosition(kCardCentre);
    cell->addChild(glow, kSelectionZ);
    playFrames(glow, "chapterSelected%d.png", 15);
    addDifficultyRow(cell, frame, entry);
    // Comes last because addDifficultyRow() is what sets fightChapter_, whose drops are shown.
    ShowDropIcon();
}

void ExploreLayer::addLockCover(Node* frame, const tagChapter& entry, bool unlocking) {
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, kLockShade), kCardFrame.width, kCardFrame.height);
    frame->addChild(shade, kLockZ);
    Armature* lock = Armature::create(kLockArmature);
    if (lock) {
        lock->setAnchorPoint(Vec2(0.5f, 0.5f));
        lock->setPosition(kCardFrame.width / 2, kCardFrame.height / 2 + 20);
        lock->setCascadeOpacityEnabled(true);
        frame->addChild(lock, kLockZ + 1);
    }
    Label* opens = label(FormatText(dataDispatcher.GetStringData(kOpensAtText).c_str(), entry.chapter->Level), 46);
    opens->setPosition(kCardFrame.width / 2, 60);
    frame->addChild(opens, kLockZ + 1);
    if (!unlocking) return;
    // Kept for the unlocking card alone: playUnlock() starts lock_, and the labels fade with it.
    // If the armature couldn't be made, lock_ is null and playUnlock() does nothing.
    lock_ = lock;
    lockLabels_[0] = opens;
    lockLabels_[1] = nullptr;
    if (lock)
        lock->setFrameEventListener([this](Bone*, const std::string& event, int, int) {
            if (event == kUnlockEvent) fadeOut();
        });
}

// The selected group's difficulties on a frame below its card; the furthest open one is the
// chapter the fight and sweep buttons act on.
void ExploreLayer::addDifficultyRow(TableViewCell* cell, Node* frame, const tagChapter& entry) {
    const std::vector<tagChapter> chapters = userLocalData.GetChapterDataGroup(bigMapId_, entry.chapter->ChapterGroup);
    const int cards = static_cast<int>(groups_.size());
    // With five or more cards the last two open their row to the left, where there is still room:
    // of 6 cards those are indexes 4 and 5.
    const bool towardsLeft = cards >= 5 && selected_ >= cards - 2;
    ChoiceBorder* border = towardsLeft ? ChoiceBorder::Create(430, 60) : ChoiceBorder::Create(60, 430);
    if (!border) return;
    const Vec2 framePos = frame->getPosition() - Vec2(kCardFrame.width / 2, kCardFrame.height / 2);
    border->setPosition(framePos + (towardsLeft ? Vec2(-360, -100) : Vec2(0, -100)));
    cell->addChild(border, kBorderZ);
    selectedRow_ = border;

    // m is the last open chapter, or -1 with none open. The ones up to m are enabled and later
    // ones aren't: open, open, locked gives m = 1 and a disabled third button.
    int m = -1;
    for (int i = 0; i < static_cast<int>(chapters.size()); ++i)
        if (!chapters[i].locked) m = i;
    const float rowY = border->getContentSize().height / 2;
    for (int i = 0; i < static_cast<int>(chapters.size()); ++i) {
        const tagChapter& c = chapters[i];
        if (!c.chapter) continue;
        const bool enabled = m != -1 && i <= m;
        StretchButton* button = createFightBtn(c, enabled);
        // The holder carries the chapter: a tap reads it from there.
        Node* holder = Node::create();
        holder->setPosition(95 + kButtonGap * i, rowY);
        border->addChild(holder, 1, c.chapter->ID);
        holder->addChild(button);
        if (i != m) continue;
        fightHighlight_ = Sprite::create();
        fightHighlight_->setPosition(holder->getPosition() - Vec2(14, 20));
        border->addChild(fightHighlight_, 2);
        playFrames(fightHighlight_, "fightSelected%d.png", 15);
        // The furthest open chapter becomes the fight chapter as soon as the card is drawn; the
        // challenge line and the sweep button set next read fightChapter_, so they follow.
        fightChapter_ = c.chapter->ID;
        toAddExtraStrFun(frame);
        if (sweepButton_) sweepButton_->setVisible(userLocalData.CanSweep(fightChapter_));
    }
}

StretchButton* ExploreLayer::createFightBtn(const tagChapter& entry, bool enabled) {
    // The tag has to land in the difficulty range that StrectButtonTouchEnded() accepts; which
    // chapter was tapped comes from the holder's tag instead.
    const int difficulty = difficulty_ != -1 ? difficulty_ : entry.chapter->DifficultyType;
    StretchButton* button = StretchButton::create();
    const res::Path& back = enabled ? res::ui2_explore_btnSele_png : res::ui2_explore_lockBg_png;
    button->initWithBackground(back, back, kDifficulty0 + difficulty);
    button->SetDelegate(this);
    const int type = entry.chapter->DifficultyType;
    Sprite* caption = kit::picture(type == DIFFICULTY_NORMAL ? res::ui2_character_chrEasy_png
                                   : type == DIFFICULTY_HARD ? res::ui2_character_chrHard_png
                                                             : res::ui2_character_chrNightmare_png);
    button->AddBackgroundCenter(caption);
    caption->setPositionY(caption->getPositionY() + 12);
    Node* captions = button->getCaptionContainer();
    for (int j = 0; j < 3 && captions; ++j) {
        Sprite* star = kit::picture(j < entry.stars ? res::ui2_general_GIconStar_png : res::ui2_explore_starBg_png);
        star->setScale(0.7f);
        // The sums come to 38 * (j - 1): the stars sit at -38, 0 and +38 from the caption's
        // middle.
        star->setPosition(caption->getPositionX() - 38 + 10 + 38 * j - 10, caption->getPositionY() - 38);
        captions->addChild(star);
    }
    if (!enabled) button->SetEnabled(false);
    return button;
}

// Today's challenges of the fight chapter on the card: count over limit, or "no limit".
void ExploreLayer::toAddExtraStrFun(Node* frame) {
    if (!frame) return;
    if (Node* old = frame->getChildByTag(kChallengeLineTag)) old->removeFromParentAndCleanup(true);
    const int limit = userLocalData.GetChapterMaxChallengeTime(fightChapter_);
    const std::string text = limit == kNoLimit
                                 ? dataDispatcher.GetStringData(kNoLimitText)
                                 : FormatText("%d/%d", userLocalData.GetChapterChallengeTime(fightChapter_), limit);
    Label* line = label(text, 26);
    line->setPosition(kCardFrame.width / 2, challengeLineY_);
    frame->addChild(line, 2, kChallengeLineTag);
}

// Finds the holder by the chapter ID in its tag, and gives null when no difficulty row is shown or
// it has no such chapter.
StretchButton* ExploreLayer::difficultyButton(int chapterId) const {
    if (!selectedRow_) return nullptr;
    Node* holder = selectedRow_->getChildByTag(chapterId);
    if (!holder || holder->getChildren().empty()) return nullptr;
    return dynamic_cast<StretchButton*>(holder->getChildren().front());
}

// Makes the tapped difficulty the fight chapter. Without a seated pet it just warns and the choice
// stays as it was. Tapping the current difficulty again skips the drops and the sweep button but
// still renews the challenge line.
void ExploreLayer::LevelBtnChooseCallBack(StretchButton* button, int chapterId) {
    if (!userLocalData.hasSeatPet()) {
        const Size f = frame_->getContentSize();
        ShowWarning(frame_, dataDispatcher.GetStringData(kNoPetText), 100, kit::kFont1, 40, Vec2(f.width / 2, f.height / 2),
                    Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        return;
    }
    Node* holder = button->getParent();
    if (fightHighlight_ && holder) fightHighlight_->setPosition(holder->getPosition() - Vec2(14, 20));
    if (chapterId != fightChapter_) {
        fightChapter_ = chapterId;
        ShowDropIcon();
        if (sweepButton_) sweepButton_->setVisible(userLocalData.CanSweep(fightChapter_));
    }
    // The card's frame is the sibling of the row in the selected cell.
    Node* cell = selectedRow_ ? selectedRow_->getParent() : nullptr;
    toAddExtraStrFun(cell ? cell->getChildByTag(kCardFrameTag) : nullptr);
}

// Without a record the lines are blanked, so the texts of the group selected before don't linger.
void ExploreLayer::initBloods(const tagChapter& entry) {
    auto it = userLocalData.mapUserChapter.find(static_cast<unsigned>(entry.chapter->ID));
    const tagUserChapter* record = it == userLocalData.mapUserChapter.end() ? nullptr : &it->second;
    const std::string* lines[3] = {record ? &record->firstClear1 : nullptr, record ? &record->firstClear2 : nullptr,
                                   record ? &record->firstClear3 : nullptr};
    for (int i = 0; i < 3; ++i)
        if (records_[i]) records_[i]->setString(lines[i] ? *lines[i] : std::string());
}

void ExploreLayer::tableCellTouched(TableView* table, TableViewCell* cell) {
    if (!cell || cell->getIdx() < 0) return;
    // Copied out first, because the reload below may hand this cell to another card.
    const int idx = cell->getIdx();
    // A tap during the unlock cuts it short: input is given back and reset() clears the state.
    // reset() also selects the waiting group, so selected_ must be set after it.
    if (unlockChapter_ != 0) {
        releaseUnlockLock();
        reset();
    }
    difficulty_ = -1;
    selected_ = idx;
    table->reloadData(true);
    // After the reload, because drawing the selected card may change fightChapter_, which decides
    // whose limits are asked for.
    setChapterCaption();
}

// ---------------------------------------------------------------- unlock

void ExploreLayer::playUnlock() {
    // The timer and the hero's level-up can both get here; unlockLocked_ makes the second call do
    // nothing while the first is running.
    if (!lock_ || unlockLocked_ || unlockChapter_ == 0 || !justUnlockedHere(bigMapId_)) return;
    unlockLocked_ = true;
    netDispatcher.NotifyCanNotTouch(0);
    lock_->playByIndex(0, -1, 0);
}

// The lock's sequence, not the labels', carries the callback, so unlockCallBack() runs when the
// lock's fade is over.
void ExploreLayer::fadeOut() {
    for (Label* l : lockLabels_)
        if (l) l->runAction(FadeOut::create(kUnlockFadeSeconds));
    if (!lock_) return;
    lock_->runAction(Sequence::create(FadeOut::create(kUnlockFadeSeconds), CallFunc::create([this] { unlockCallBack(); })));
}

// reset() goes first: the reload reads the list through entries(), which depends on
// unlockChapter_. Input is released last, when the cards are in place.
void ExploreLayer::unlockCallBack() {
    reset();
    table_->reloadData(true);
    setTableViewOffset(selected_);
    setChapterCaption();
    releaseUnlockLock();
}

// Ends the unlock state. unlockChapter_ has to be 0 before entries() is called, and the group that
// init() put aside in pendingGroup_ becomes the selected one; -1 there leaves the selection alone.
void ExploreLayer::reset() {
    unlockChapter_ = 0;
    netDispatcher.unlockedChapterId = 0;
    lock_ = nullptr;
    lockLabels_[0] = lockLabels_[1] = nullptr;
    groups_ = entries();
    if (pendingGroup_ != -1) {
        selected_ = pendingGroup_;
        pendingGroup_ = -1;
    }
}
