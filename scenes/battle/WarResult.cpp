/*
 * Plays the end of a battle as a chain of timed steps, each started by the callback of the one
 * before. A loss flies in its title and then shows a band of advice buttons. A win slides in a
 * panel; after a stage, star and playStar lead to startRows, where revealRow places the rewards
 * while rollTick rolls their amounts, and finishRows shows the buttons. After an arena fight
 * resultWithPvP places all rows at once and the end of the roll shows the buttons. rows_, labels_
 * and rollIndex_ are shared by the reveal and the roll.
 */
#include "scenes/battle/WarResult.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "scenes/battle/BattleNotifications.h"
#include "scenes/battle/BattlePictures.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/WarScene.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/PetCallLayer.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;
using kit::LayoutRow;

namespace {

// The seven amounts of a drop, in the order the drop holds them.
struct CurrencyRow {
    const res::Path* icon;
    int textId;
};
// Read with the same index as drop.reward, so the entries must stay in the drop's order.
constexpr CurrencyRow kCurrencies[7] = {
    {&res::icon_itemicon_gold_png, 951},     {&res::icon_itemicon_diamond_png, 930},
    {&res::icon_itemicon_playerExp_png, 947}, {&res::icon_itemicon_petExp_png, 948},
    {&res::icon_itemicon_prestige_png, 950}, {&res::icon_itemicon_ceshi_png, 949},
    {&res::icon_itemicon_honor_png, 931},
};
constexpr int kItemAmountText = 6214;
constexpr int kOpensAtLevelText = 15030;

// The loss layout: a band of the window's width, 419 high, with what the player might do.
constexpr LayoutRow kLossRows[] = {
    LayoutRow::picture(res::ui2_WarResult_colourBar2_png, {0, WarResult::kLossHeight + 18}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_character_chrWhat2DoAfterFailed_png, {0, WarResult::kLossHeight - 40}).from(0.5f, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-348, 32}, WarResult::kReplayTag)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrReplay_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {348, 32}, WarResult::kOkTag)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrOK_png),
    LayoutRow::button(res::ui2_WarResult_equipmentStrengthen_png, {-367, 168}, WarResult::kEquipmentTag)
        .from(0.5f, 0).anchor(0.55f, 0.22f),
    LayoutRow::button(res::ui2_WarResult_petStrengthen_png, {-120, 166}, WarResult::kPetTag)
        .from(0.5f, 0).anchor(0.529f, 0.192f),
    LayoutRow::button(res::ui2_WarResult_spriteSummon_png, {124, 166}, WarResult::kSummonTag)
        .from(0.5f, 0).anchor(0.495f, 0.215f),
    LayoutRow::button(res::ui2_WarResult_changeFormation_png, {370, 166}, WarResult::kFormationTag)
        .from(0.5f, 0).anchor(0.537f, 0.195f),
};
// Positions in kLossRows, counting the two pictures ahead of the buttons; a row inserted before
// them shifts both numbers.
enum LossRow { kReplayRow = 2, kOkRow = 3 };

// The win panel's two buttons, moved out by half their width once they are built.
constexpr LayoutRow kWinRows[] = {
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-169.5f, 38}, WarResult::kReplayTag)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrReplay_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {169.5f, 38}, WarResult::kOkTag)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrOK_png),
};
enum WinRow { kWinReplayRow, kWinOkRow };

constexpr int kStarFrames = 15;
// 15 frames of 0.015 s make one star last 0.225 s.
constexpr float kStarFrameTime = 0.015f;
constexpr float kRowStep = 0.1f;
constexpr float kRollTick = 0.01f;
// An amount rolls for 0.3 s while a new row appears every 0.1 s, so on a stage the roll lags
// behind the reveal.
constexpr float kRollStep = 0.3f, kRollStepPvP = 0.18f;

bool guideUnfinished() { return userLocalData.guideNode != WarScene::kGuideFinishedStep; }

void postExplain(int step) {
    // Steps are posted only while the guide is unfinished, so callers need not ask first.
    if (guideUnfinished()) NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN, Payload::integer(step));
}

// A row's icon, never null: a row keeps its place even when its picture is missing.
Sprite* iconOf(const std::string& name) {
    if (Sprite* s = battlepics::picture(name)) return s;
    Sprite* none = Sprite::create();
    none->setVisible(false);
    return none;
}

}  // namespace

// ---------------------------------------------------------------- rows of a drop

std::vector<integrationData> WarResult::getWinData(const tagDropResult& drop) {
    // Amounts come first and items after them, and rollTick relies on that order: it ends at the
    // first row whose value is "-1", the mark of an item. A drop of 500 gold and two known items
    // gives the values "500", "-1", "-1".
    std::vector<integrationData> rows;
    for (int i = 0; i < 7; ++i) {
        // Kinds the drop did not bring get no row, so a row's index says nothing about its
        // currency.
        if (drop.reward[i] == 0) continue;
        integrationData row;
        row.value = FormatText("%d", drop.reward[i]);
        row.icon = kCurrencies[i].icon->str();
        row.label = dataDispatcher.GetStringData(kCurrencies[i].textId);
        rows.push_back(row);
    }
    for (const tagDropItemUnit& unit : drop.items) {
        const tagItemData* item = dataDispatcher.GetItems(unit.itemId);
        if (!item) continue;   // an item the tables do not know cannot be shown
        integrationData row;
        row.value = "-1";
        row.icon = item->Icon;
        row.label = item->Name + FormatText(dataDispatcher.GetStringData(kItemAmountText), unit.amount);
        row.itemType = item->Type;
        rows.push_back(row);
    }
    return rows;
}

// ---------------------------------------------------------------- building

WarResult* WarResult::createWithDrop(tagDropResult drop, bool win) {
    return engine::createWithInit<WarResult>([&](WarResult* w) { return w->initWithWarData(drop, win); });
}

bool WarResult::initWithWarData(const tagDropResult& drop, bool win) {
    // Seeds the random digits rollTick shows while an amount rolls.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    win_ = win;
    arena_ = userLocalData.isArenaFight;
    winSize_ = Director::instance().getWinSize();
    // The stars the stage-update reply gave the stage just fought.
    const tagUserChapter& fought = userLocalData.unlockedChapter;
    // The record counts only if it is for the chapter just fought; otherwise the count is 0 and
    // star goes straight to the rewards. The clamp keeps the indices into stars_ below kMaxStars.
    starCount_ = fought.chapterId == netDispatcher.currentChapter ? std::clamp(fought.stars, 0, kMaxStars) : 0;
    if (win_) buildWin(drop);
    else buildLoss();
    return true;
}

void WarResult::buildLoss() {
    rowCount_ = kMaxRows;
    const float W = winSize_.width, H = winSize_.height;
    panelSize_ = Size(W, kLossHeight);

    lossLayer_ = Node::create();
    lossLayer_->setContentSize(panelSize_);
    lossLayer_->setAnchorPoint(Vec2(0.5f, 0.5f));
    lossLayer_->setPosition(W / 2, H / 2);
    // Carries the layer's opacity over to its children; without it they would not fade in with the
    // layer.
    lossLayer_->setCascadeOpacityEnabled(true);
    lossLayer_->setVisible(false);
    addChild(lossLayer_, 1);
    const std::vector<Node*> nodes = kit::buildLayout(lossLayer_, kLossRows, this);
    replay_ = dynamic_cast<StretchButton*>(nodes[kReplayRow]);
    ok_ = dynamic_cast<StretchButton*>(nodes[kOkRow]);

    panel_ = kit::nineSlice(res::ui2_general_GLayerBg_png, winSize_);
    panel_->setPosition(W / 2, H / 2);
    addChild(panel_, 0);
    // The background starts at window size and is squeezed vertically only: with a band of 419 in
    // a window 838 high the scale ends at 0.5.
    panel_->runAction(ScaleTo::create(0.5f, 1, kLossHeight / H));

    // The two halves of the title fly in, shaking, and the band fades in behind them.
    const res::Path* halves[2] = {&res::ui2_WarResult_fail1_png, &res::ui2_WarResult_fail2_png};
    for (int i = 0; i < 2; ++i) {
        Sprite* picture = kit::picture(*halves[i]);
        const float w = picture->getContentSize().width;
        const float side = i == 0 ? -1.0f : 1.0f;
        // Two nodes are needed because both the flight and the shake work on a position and would
        // disturb each other on one.
        Node* holder = Node::create();   // moves and scales; the picture inside it shakes
        holder->setPosition(W / 2 + side * w, H / 2);
        holder->setScale(2);
        holder->addChild(picture);
        addChild(holder, 2);
        picture->runAction(Shake::create(1.0f, 5));
        // Each half starts its full width from the middle and lands half its width away, so the
        // inner edges meet: at a width of 300 the left centre goes from W/2 - 300 to W/2 - 150.
        FiniteTimeAction* fly = Spawn::create(MoveTo::create(1.0f, Vec2(W / 2 + side * w / 2, H - 230)), ScaleTo::create(1.0f, 1));
        // Both flights take 1 s, so the callback hangs on the second half alone and the layer is
        // shown once.
        if (i == 1) {
            holder->runAction(Sequence::create(fly, CallFunc::create([this] {
                                                   lossLayer_->setVisible(true);
                                                   lossLayer_->setOpacity(0);
                                                   lossLayer_->runAction(engine::FadeIn::create(1.0f));
                                                   settled_ = true;
                                               })));
        } else {
            holder->runAction(fly);
        }
    }
}

void WarResult::buildWin(const tagDropResult& drop) {
    rows_ = getWinData(drop);
    // Only the first kMaxRows rows are shown; rows_ may be longer, so later steps must count with
    // rowCount_.
    rowCount_ = std::min<int>(kMaxRows, static_cast<int>(rows_.size()));
    const float W = winSize_.width, H = winSize_.height;
    panelSize_ = Size(W, arena_ ? kArenaHeight : kWinHeight);

    panel_ = kit::nineSlice(res::ui2_general_GLayerBg_png, panelSize_);
    // Starts one window width to the right, out of sight.
    panel_->setPosition(W / 2 + W, H / 2 - 50);
    addChild(panel_, 1);
    const std::vector<Node*> nodes = kit::buildLayout(panel_, kWinRows, this);
    replay_ = dynamic_cast<StretchButton*>(nodes[kWinReplayRow]);
    ok_ = dynamic_cast<StretchButton*>(nodes[kWinOkRow]);
    for (StretchButton* b : {replay_, ok_}) {
        if (!b) continue;
        const float half = b->getContentSize().width / 2;
        b->setPositionX(b->getPositionX() + (b == replay_ ? -half : half));
        // Hidden until showButtons, so the window cannot be left by them while the rewards are
        // still being laid out.
        b->setVisible(false);
    }
    // Everything after the slide hangs on this callback, since stars and rows are placed on the
    // panel at rest.
    panel_->runAction(Sequence::create(MoveTo::create(0.1f, Vec2(W / 2, H / 2 - 50)),
                                       CallFunc::create([this] { panelArrived(); })));

    Sprite* title = kit::picture(res::ui2_WarResult_win_png);
    title->setPosition(W / 2, H / 2);
    title->setScale(2.5f);
    title->setOpacity(0);
    addChild(title, 2);
    // The title appears large in the middle, then shrinks as it rises. The panel's centre is 50
    // below the window's, so the title ends 30 above the panel's upper edge.
    title->runAction(Sequence::create(
        engine::FadeIn::create(0.3f),
        Spawn::create(EaseSineIn::create(MoveTo::create(0.15f, Vec2(W / 2, H / 2 + panelSize_.height / 2 - 20))),
                      EaseSineIn::create(ScaleTo::create(0.15f, 1)))));

    auto& frames = SpriteFrameCache::instance();
    // Both sheets are loaded before any step needs them: the first holds the star frames, the
    // second the glow that addRow looks up.
    frames.addSpriteFramesWithFile(res::effect_uiEffect_warResult0_plist);
    frames.addSpriteFramesWithFile(res::effect_uiEffect_winResult0_plist);
    // A frame that is not found is skipped, so the list may be short or empty; star and playStar
    // handle the empty case.
    for (int i = 1; i <= kStarFrames; ++i)
        if (SpriteFrame* f = frames.spriteFrameByName(FormatText(res::format_warResult_png.str(), i))) starFrames_.emplace_back(f);
}

void WarResult::panelArrived() {
    const float W = winSize_.width, H = winSize_.height;
    Sprite* bar = kit::picture(res::ui2_WarResult_colourBar_png);
    bar->setPosition(W / 2, H / 2 + panelSize_.height / 2);
    bar->setScale(0.5f);
    bar->setOpacity(0);
    addChild(bar, 2);
    bar->runAction(Sequence::create(DelayTime::create(0.25f),
                                    Spawn::create(engine::FadeIn::create(0.2f), ScaleTo::create(0.2f, 1)),
                                    CallFunc::create([this] {
                                        // The ways part here: a stage goes on to its stars, an
                                        // arena fight to its rows, and an arena fight without rows
                                        // straight to the buttons.
                                        if (!arena_) star();
                                        else if (rowCount_ > 0) resultWithPvP();
                                        else showButtons();
                                    })));
}

// ---------------------------------------------------------------- stars

void WarResult::star() {
    // A stage won without stars goes straight on to its rewards.
    if (starCount_ < 1) {
        startRows();
        return;
    }
    for (int i = 0; i < starCount_; ++i) {
        // Without frames the win picture stands in, so the sequence still has something to show.
        Sprite* s = starFrames_.empty() ? kit::picture(res::ui2_WarResult_win_png)
                                        : Sprite::createWithSpriteFrame(starFrames_.front().get());
        if (!s) continue;
        // Stars stand 106 apart and centred: three lie at -106, 0 and +106 from the panel's
        // middle, two at -53 and +53.
        s->setPosition(panelSize_.width / 2 - starCount_ * 53 + i * 106 + 53, panelSize_.height - 113);
        s->setVisible(false);
        panel_->addChild(s, 2);
        stars_[i] = s;
    }
    starIndex_ = 0;
    playStar(0);
}

void WarResult::playStar(int index) {
    starIndex_ = index;
    // Runs when this star is done and either starts the next or, after the last, moves on to the
    // rewards. Each path below must run it exactly once, or the chain would stall or double.
    auto next = CallFunc::create([this, index] {
        if (index + 1 < starCount_) {
            playStar(index + 1);
            return;
        }
        postExplain(kExplainStars);
        startRows();
    });
    Sprite* s = stars_[index];
    // A star that could not be made is passed over, but its step still runs.
    if (!s) {
        runAction(next);
        return;
    }
    std::vector<SpriteFrame*> frames;
    for (const auto& f : starFrames_) frames.push_back(f.get());
    s->setVisible(true);
    // With no frames the wait equals the length of the animation, so the pace stays the same.
    if (frames.empty()) s->runAction(Sequence::create(DelayTime::create(kStarFrames * kStarFrameTime), next));
    else s->runAction(Sequence::create(Animate::create(Animation::createWithSpriteFrames(frames, kStarFrameTime)), next));
}

// ---------------------------------------------------------------- rows

void WarResult::addRow(int i, const Vec2& iconAt, bool popIn) {
    const integrationData& row = rows_[i];
    Sprite* icon = iconOf(row.icon);
    icon->setPosition(iconAt);
    panel_->addChild(icon, 3);
    if (popIn) {
        // Drops from double size to half in 0.1 s, then springs back to full size in 0.05 s.
        icon->setScale(2);
        icon->runAction(Sequence::create(EaseSineIn::create(ScaleTo::create(0.1f, 0.5f)),
                                         EaseSineOut::create(ScaleTo::create(0.05f, 1))));
    }
    // Only item types 1 and 4 glow, and the first row does not glow whatever it holds.
    if (i > 0 && (row.itemType == 1 || row.itemType == 4)) {
        std::vector<SpriteFrame*> frames;
        for (int n = 1; n <= 10; ++n)
            if (SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(FormatText(res::format_winResult_png.str(), n)))
                frames.push_back(f);
        if (!frames.empty()) {
            Sprite* glow = Sprite::createWithSpriteFrame(frames.front());
            glow->setPosition(iconAt);
            glow->setScale(2);
            glow->setOpacity(0);
            // Placed at z 2, below the icon at z 3, so the glow shows around it.
            panel_->addChild(glow, 2);
            glow->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, 0.03f))));
            glow->runAction(engine::FadeIn::create(1.0f));
        }
    }
}

void WarResult::startRows() {
    revealIndex_ = 0;
    // With no rows there is no reveal to call finishRows, so it is called here.
    if (rowCount_ == 0) {
        finishRows();
        return;
    }
    rolling_ = true;
    rollIndex_ = 0;
    rollTime_ = 0;
    // The roll and the reveal run side by side from here; rollTick waits whenever it reaches a row
    // that has no label yet.
    schedule(&WarResult::actionNumber, kRollTick);
    revealRow();
}

void WarResult::revealRow() {
    const int i = revealIndex_;
    const int n = rowCount_;
    const float W = winSize_.width;
    // Rows are 188 apart: two of them stand at W/2 - 109 and W/2 + 79.
    float x = W / 2 - n * 94 + i * 188 + 79;
    // The fifth row makes room when the two before it carry long names.
    if (i == 4) {
        // Adds the name lengths of the fourth and fifth rows, in bytes rather than characters. A
        // total of 30 shifts the fifth row by 20 + 5 = 25; up to 25 it stays put.
        const size_t lengths = rows_[3].label.size() + rows_[4].label.size();
        if (lengths > 25) x += 20 + static_cast<float>(lengths - 25);
    }
    addRow(i, Vec2(x, 270), true);
    const integrationData& row = rows_[i];
    Label* label = Label::create(row.value == "-1" ? row.label : row.value, kit::kFont1, kRowLabelFontSize);
    if (label) {
        label->setPosition(x, 170);
        label->setVisible(row.value == "-1");   // amounts are revealed by the roll
        panel_->addChild(label, 3);
    }
    // Storing the label is what lets rollTick go on to this row.
    labels_[i] = label;
    ++revealIndex_;
    if (i == 0) postExplain(kExplainFirstRow);
    // The buttons come with the last row and do not wait for the roll: of five amounts the last
    // appears after about 0.4 s, while rolling all five takes about 1.5 s.
    if (revealIndex_ >= std::min(kMaxRows, n)) {
        finishRows();
        return;
    }
    runAction(Sequence::create(DelayTime::create(kRowStep), CallFunc::create([this] { revealRow(); })));
}

void WarResult::rollTick(float dt, float step) {
    // Ends after the last row or at the first item, as items have no amount to roll. Both timers
    // are stopped because the method serves either one. On a stage finishRows shows the buttons,
    // so only the arena does it here.
    if (rollIndex_ >= rowCount_ || rows_[rollIndex_].value == "-1") {
        rolling_ = false;
        unschedule(&WarResult::actionNumber);
        unschedule(&WarResult::actionNumberPvP);
        if (arena_) showButtons();
        return;
    }
    Label* label = labels_[rollIndex_];
    if (!label) return;   // the row is not shown yet
    const std::string& final = rows_[rollIndex_].value;
    const size_t n = final.size();
    // Keeps the random number to about the width of the real one: 1234 has four digits and rolls
    // through 0 to 9999, while 85 rolls through 0 to 999.
    const int bound = n == 4 ? 10000 : n == 5 ? 100000 : n == 6 ? 1000000 : 1000;
    label->setVisible(true);
    label->setString(FormatText("%d", std::rand() % bound));
    rollTime_ += dt;
    // The real amount replaces the random digits in the same tick, and the clock restarts for the
    // next row.
    if (rollTime_ >= step) {
        label->setString(final);
        rollTime_ = 0;
        ++rollIndex_;
    }
}

void WarResult::actionNumber(float dt) { rollTick(dt, kRollStep); }
// A method of its own, so that the arena's faster roll can be scheduled and unscheduled by name.
void WarResult::actionNumberPvP(float dt) { rollTick(dt, kRollStepPvP); }

void WarResult::resultWithPvP() {
    const int n = rowCount_;
    const float W = winSize_.width;
    for (int i = 0; i < n; ++i) {
        // Where the icon comes to rest: 158 apart and centred, so two icons end at W/2 - 79 and
        // W/2 + 79.
        const float xi = W / 2 - n * 79 + i * 158 + 79;
        const float start = W / 2 - n * 94 + i * 188 + 79 + 300;
        const integrationData& row = rows_[i];
        Sprite* icon = iconOf(row.icon);
        icon->setPosition(start, 270);
        icon->setOpacity(0);
        panel_->addChild(icon, 3);
        // Each icon starts 0.1 s after the one before. It overshoots by 50 to the left, swings 50
        // to the right and settles; the three moves take 0.1 + 0.06 + 0.03 = 0.19 s, the length of
        // the fade.
        icon->runAction(Sequence::create(
            DelayTime::create(i * kRowStep),
            Spawn::create(Sequence::create(EaseSineIn::create(MoveTo::create(0.1f, Vec2(xi - 50, 270))),
                                           EaseSineOut::create(MoveTo::create(0.06f, Vec2(xi + 50, 270))),
                                           EaseSineIn::create(MoveTo::create(0.03f, Vec2(xi, 270)))),
                          engine::FadeIn::create(0.19f))));
        Label* label = Label::create(row.value == "-1" ? row.label : row.value, kit::kFont1, kRowLabelFontSize);
        if (label) {
            label->setPosition(W / 2 - n * 94 + i * 188 + 79, 170);
            label->setVisible(row.value == "-1");
            panel_->addChild(label, 3);
        }
        // All labels are stored before the timer starts, so the roll need not wait for a reveal.
        labels_[i] = label;
    }
    revealIndex_ = n;
    rolling_ = true;
    rollIndex_ = 0;
    rollTime_ = 0;
    schedule(&WarResult::actionNumberPvP, kRollTick);
}

void WarResult::showButtons() {
    if (replay_) replay_->setVisible(true);
    if (ok_) ok_->setVisible(true);
    settled_ = true;
}

void WarResult::finishRows() {
    showButtons();
    WarScene* scene = battle();
    // battle() may be null, hence the first test. The level-up window is held back while
    // NGLayer::InNG() is true, and the mark then stays set.
    if (scene && scene->isLevelChanged() && !NGLayer::InNG()) {
        // Cleared before the popup opens, so one level change is announced once.
        scene->clearLevelChanged();
        if (UpGradeLayer* popup = UpGradeLayer::createUpGrade(0)) scene->addChild(popup, kWindowZ);
        UpGradeLayer::m_tagSence = 1;
    }
    postExplain(kExplainButtons);
}

// ---------------------------------------------------------------- on stage

void WarResult::onEnter() {
    TouchDispatcherLayer::onEnter();
    if (win_) SoundManager::PlayBackSound(res::music_Music_5_mp3.str(), false);
}

void WarResult::onExit() {
    // The window can be left while amounts are still rolling, so whichever timer is running must
    // end here.
    unschedule(&WarResult::actionNumber);
    unschedule(&WarResult::actionNumberPvP);
    SoundManager::StopBackSound();
    TouchDispatcherLayer::onExit();
}

// Null unless this window is a direct child of a WarScene, so callers test the result.
WarScene* WarResult::battle() const { return dynamic_cast<WarScene*>(getParent()); }

// ---------------------------------------------------------------- buttons

void WarResult::closedFeatureToast(int feature) {
    const tagOpenLevelData* row = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(feature));
    // Without a table row the toast names level 0.
    SShowWarning(this, FormatText(dataDispatcher.GetStringData(kOpensAtLevelText), row ? row->Level : 0), 50, kit::kFont,
                 40, Vec2(winSize_.width / 2, winSize_.height / 2), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void WarResult::openOver(Node* window) {
    // The window opens as a child of this one, so it closes along with it and the result is still
    // there when it is closed.
    if (window) addChild(window, kWindowZ);
}

void WarResult::StrectButtonTouchEnded(int tag, Node*) {
    // Replay and OK set this flag, so a second press cannot start another exit, for instance
    // during the fade to the map.
    if (leaving_) return;
    switch (tag) {
    case kReplayTag: {
        leaving_ = true;
        if (WarScene* scene = battle())
            if (userLocalData.guideNode != WarScene::kGuideButtonsHiddenStep) scene->showButtons(true);
        // Removal may drop the last reference to this object while its own method is still
        // running; keep holds it until the block ends.
        RefPtr<WarResult> keep(this);
        NotificationCenter::instance().post(BattleNotification::kWarReplay);
        removeFromParentAndCleanup(true);
        break;
    }
    case kOkTag: {
        leaving_ = true;
        if (arena_) {
            PrimaryCity::isPVP = true;
            TextureManager2* loader = TextureManager2::SharedTextureManager();
            // The loader is told where the player comes from and goes to before the loading scene
            // is created.
            loader->setFromScene("PrimaryCity");
            loader->SetScene(JUMPSCENE_PRIMARYCITY);
            Director::instance().replaceScene(LoadScene::scene(0, true));
            break;
        }
        // The chapter map's pictures are loaded before it opens, whichever way it opens.
        LoadList list;
        userLocalData.getLevelSceneRes(list, sceneres::kWarSceneKey);
        const int current = netDispatcher.currentChapter;
        const int next = userLocalData.GetNextChapterId(current);
        // After a win the map opens at the next chapter if it can be fought; after a loss, or with
        // no such chapter, it opens at the one just played.
        if (win_ && next > 0 && userLocalData.CanFight(next)) {
            const tagChapterData* n = dataDispatcher.GetChapterData(next);
            // The table counts groups from 1 and the map from 0, so group 3 is passed as 2.
            // Without a row the map opens with its defaults.
            Scene* map = n ? LevelScene::scene(n->BigMapID, n->ChapterGroup - 1, n->DifficultyType) : LevelScene::scene();
            Director::instance().replaceSceneWithFade(map, 0.3f);
            if (NGLayer::InNG()) {
                NGLayer::ChangeNode();
                if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ResetSubID();
                NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, Payload::integer(kFullCoverStep));
            }
        } else {
            const tagChapterData* c = dataDispatcher.GetChapterData(current);
            Scene* map = c ? LevelScene::scene(c->BigMapID, c->ChapterGroup - 1, c->DifficultyType) : LevelScene::scene();
            Director::instance().replaceSceneWithFade(map, 0.5f);
        }
        break;
    }
    case kEquipmentTag:
        // The three strengthening windows open by player level and otherwise name the level
        // needed; the formation window below has no such condition. None of them sets leaving_, so
        // the result stays usable.
        if (dataDispatcher.isOpen(OPENLEVEL_150, userLocalData.level))
            openOver(StrengthenEquipmentLayer::CreateToStrengthenEquipment(0));
        else closedFeatureToast(OPENLEVEL_150);
        break;
    case kPetTag:
        if (dataDispatcher.isOpen(OPENLEVEL_160, userLocalData.level)) openOver(PetHouseLayer::createWithIdx(0));
        else closedFeatureToast(OPENLEVEL_160);
        break;
    case kSummonTag:
        if (dataDispatcher.isOpen(OPENLEVEL_80, userLocalData.level)) openOver(PetCallLayer::create());
        else closedFeatureToast(OPENLEVEL_80);
        break;
    case kFormationTag: openOver(FormationLayer::create()); break;
    default: break;
    }
}
