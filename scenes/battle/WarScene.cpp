// The battle scene: building both sides, waiting for the records, the entrances, the replay
// driver, the end of a battle, the replay and the two buttons. Skill timelines are in
// WarSceneSkill.cpp, function results and numbers in WarSceneResults.cpp.
#include "scenes/battle/WarScene.h"

#include <algorithm>
#include <cmath>
#include <sys/time.h>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/NetNotifications.h"
#include "net/messages/BattleChapterNotifications.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "scenes/battle/BattleNotifications.h"
#include "scenes/battle/GuideBattle.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/WarBottomBar.h"
#include "scenes/battle/WarGrid.h"
#include "scenes/battle/WarResult.h"
#include "scenes/battle/WarTopBar.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/town/NGLayer.h"
#include "ui/KitNotifications.h"
#include "ui/KitParts.h"
#include "ui/MessageLayer.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {

// onEndOfReply looks for this number in the link's reply register. While it is still listed there,
// the battle's own reply has not ended.
constexpr int kBattleRequest = 20160;

// The battle notifications, observed outside the guide battle only.
struct Observation {
    const char* name;
    void (WarScene::*handler)(const Payload&);
};
// onEnter walks this table to register the handlers and onExit walks it again to remove them, so
// an entry added here is covered at both ends.
const Observation kBattleObserved[] = {
    {BattleChapterNotification::kGetChapterWarResult, &WarScene::NotificationGetChapterWarResult},
    {BattleChapterNotification::kGetChapterWarResultError, &WarScene::NotificationGetChapterWarResultError},
    {BattleNotification::kWarReplay, &WarScene::NotificationWarReplay},
};

// Seat index -> cell (column, row) of side 1; side 2 mirrors the columns.
struct SeatCell {
    int column, row;
};
// Seats 0 to 2 stand in column 1, the one nearer to the enemy, and seats 3 to 5 behind them in
// column 0. GetTrendType uses the seat as an index and checks its range first.
constexpr SeatCell kOwnCells[6] = {{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}};

// Gathers the stage's six separate seat fields into one lookup. An index outside 0 to 5 gives 0,
// which AddBattlePet takes as an empty seat.
int monsterOnSeat(const tagChapterData& stage, int seat) {
    const int seats[6] = {stage.SeatFrist, stage.SeatSecond, stage.SeatThird,
                          stage.SeatFourth, stage.SeatFifth, stage.SeatSixth};
    return seat >= 0 && seat < 6 ? seats[seat] : 0;
}

}  // namespace

// ---------------------------------------------------------------- building

Scene* WarScene::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    // The scene is returned even when the layer could not be made, so a caller gets null only when
    // the scene itself failed.
    if (WarScene* layer = create()) s->addChild(layer);
    return s;
}

WarScene* WarScene::create() { return engine::createWith<WarScene>(); }

// Builds everything that does not depend on the battle's records: layers, bars, background, the
// player's six seats and the stage. The units come later, from InitWar, once StartChapterWar finds
// that the battle may begin.
bool WarScene::init() {
    if (!BaseLayer::init()) return false;
    levelChanged_ = false;
    stop_ = false;
    recordsReady_ = false;
    gridColumns_ = kGridColumns;
    gridRows_ = kGridRows;
    // A factor for durations, not a rate: 0.5 halves the waits and so plays at double speed. Times
    // are multiplied by it, while ActionAwait divides the armature speed by it.
    speed_ = userLocalData.battleSpeed ? 0.5f : 1.0f;

    const Size win = Director::instance().getWinSize();
    // Holds the background and all that belongs to one run. clearField empties this layer, so
    // whatever must survive a replay, such as the bars, the menu and the flash, is added to the
    // scene layer instead.
    battle_ = Layer::create();
    battle_->setPosition(0, 0);
    addChild(battle_, 0);
    flash_ = LayerColor::create(Color4B(255, 255, 255, 0), win.width, win.height);
    flash_->setPosition(0, 0);
    flash_->setVisible(false);   // shown only while it flashes: a clear full-window layer costs a fill
    addChild(flash_, 1);
    grid_ = WarGrid::create(Size(gridColumns_, gridRows_), Size(kCellWidth, kCellHeight));
    if (grid_) {
        grid_->setPosition(win.width / 2, win.height / 2);
        addChild(grid_, kGridZ);
    }

    // Both flags are settled before anything below reads them. The guide step wins over a pending
    // arena fight, so the two are never true together.
    guide_ = userLocalData.guideNode == kGuideBattleStep;
    arena_ = !guide_ && userLocalData.isArenaFight;
    // The guide battle gets neither bars nor buttons, so their pointers have to be tested before
    // use, as showButtons and PlayChapterWar do.
    if (!guide_) {
        topBar_ = WarTopBar::create();
        if (topBar_) {
            topBar_->setAnchorPoint(Vec2(0.5f, 1));
            topBar_->setPosition(win.width / 2, win.height);
            addChild(topBar_, kBarZ);
        }
        bottomBar_ = WarBottomBar::create();
        if (bottomBar_) {
            bottomBar_->setAnchorPoint(Vec2(0.5f, 0));
            bottomBar_->setPosition(win.width / 2, 0);
            addChild(bottomBar_, kBarZ);
        }
        buildButtons();
    }

    // The background: the guide's, the arena's, or one of the stage's big chapter maps.
    std::string picture;
    if (guide_) {
        picture = res::map_war_jianzhu3_jpg;
    } else if (arena_) {
        picture = res::map_war_jjc_jpg;
    } else if (const tagChapterData* c = dataDispatcher.GetChapterData(netDispatcher.currentChapter)) {
        if (const tagBigChapterData* big = dataDispatcher.GetBigChapterData(c->BigMapID)) {
            // Only 2 and 3 pick another map; every other index falls back to the first one.
            const int n = userLocalData.battleMapIndex;
            picture = n == 2 ? big->ChapterMap2 : n == 3 ? big->ChapterMap3 : big->ChapterMap1;
        }
    }
    // The path stays empty when the chapter or its big chapter has no row. The battle then runs
    // without a background.
    if (!picture.empty()) {
        background_ = Sprite::create(picture);
        if (background_) {
            background_->setPosition(win.width / 2, win.height / 2);
            battle_->addChild(background_, kBackgroundZ);
        }
    }

    // Both sides' pets.
    ownCount_ = 0;
    // From here on ownPets_ holds ids of the pet table, not the ids of the player's own pet
    // records, with 0 for an empty seat. InitWar reads it again for each replay.
    std::fill(std::begin(ownPets_), std::end(ownPets_), 0);
    if (guide_) {
        // The player's pet is the one on war seat 2; without one, the first pet on any seat.
        const tagUserPet* mine = userLocalData.GetUserPetById(userLocalData.warSeat.seat[1]);
        for (int i = 0; i < 6 && !mine; ++i) mine = userLocalData.GetUserPetById(userLocalData.warSeat.seat[i]);
        const tagPetData* row = mine ? dataDispatcher.GetPetData(mine->petId) : nullptr;
        // Both guide seats are fixed, wherever the player's pet stands in the real formation,
        // because the scripted records name their units by seat.
        ownPets_[guidebattle::kGuidePetSeat] = kGuidePetId;
        if (row) ownPets_[guidebattle::kPlayerPetSeat] = row->ID;
        ownCount_ = row ? 2 : 1;
        stage_ = guidebattle::stage();
        hasStage_ = true;
        // The records are appended to what the link holds, which should be nothing.
        if (!netDispatcher.battleRecords.empty())
            log("WarScene: the guide battle found %zu records left; they are dropped",
                netDispatcher.battleRecords.size());
        // The scripted battle is put where a served one would be, so PlayChapterWar and ShowDrop
        // need no branch of their own for reading it. A player without a usable pet passes attack
        // skill 0.
        netDispatcher.battleRecords = guidebattle::records(row ? row->AttackSkill : 0);
        netDispatcher.battleRecordCount = guidebattle::kTurnCount;
        netDispatcher.battleOutcome = guidebattle::kOutcome;
    } else {
        for (int i = 0; i < 6; ++i) {
            const tagUserPet* pet = userLocalData.GetUserPetById(userLocalData.warSeat.seat[i]);
            // A war seat holds the id of one of the player's pets; the lookup turns it into the
            // table id that AddBattlePet needs. A seat whose pet is not found counts as empty.
            ownPets_[i] = pet ? pet->petId : 0;
            if (ownPets_[i]) ++ownCount_;
        }
        // An arena fight has no stage, so hasStage_ is not set here and the enemies come from
        // arenaSeat. hasStage_ also decides in leaveToChapterMap whether the map can open at the
        // stage's place.
        if (!arena_) {
            if (const tagChapterData* c = dataDispatcher.GetChapterData(netDispatcher.currentChapter)) {
                stage_ = *c;
                hasStage_ = true;
            }
        }
    }

    // The start is polled, so the field is built from a scheduler tick rather than from within the
    // notification that brings the records. The second timer runs the link, which has to go on
    // being served during the battle.
    schedule(&WarScene::StartChapterWar, kRecordPoll);
    schedule(&WarScene::Dispatcher, kDispatchInterval);

    // The lowest VIP levels that grant double speed and skipping.
    vipSpeed_ = vipSkip_ = 0;
    bool speedFound = false, skipFound = false;
    for (const auto& [key, vip] : dataDispatcher.vipTable) {
        if (!speedFound && vip.SpeedFight != 0) {
            vipSpeed_ = vip.VIP;
            speedFound = true;
        }
        if (!skipFound && vip.SkillFight != 0) {
            vipSkip_ = vip.VIP;
            skipFound = true;
        }
    }
    return true;
}

void WarScene::buildButtons() {
    const Size win = Director::instance().getWinSize();
    auto makeButton = [](MenuCallback cb) {
        Sprite* normal = kit::picture(res::X1Button_png);
        Sprite* pressed = kit::picture(res::X1Button_png);
        return MenuItemSprite::create(normal, pressed, std::move(cb));
    };
    speedButton_ = makeButton([this](Node* sender) { FastButtonClick(sender); });
    // Anchored by its lower right corner, the button sits exactly in that corner of the window.
    speedButton_->setAnchorPoint(Vec2(1, 0));
    speedButton_->setPosition(win.width, 0);
    speedLabel_ = kit::picture(userLocalData.battleSpeed ? res::X2_png : res::X1_png);
    const Size s = speedButton_->getContentSize();
    speedLabel_->setPosition(s.width / 2, s.height / 2);
    speedButton_->addChild(speedLabel_, 1);

    // The same picture mirrored covers the bottom-left corner; its label is mirrored back.
    skipButton_ = makeButton([this](Node* sender) { SkipButtonClick(sender); });
    skipButton_->setScaleX(-1);
    skipButton_->setAnchorPoint(Vec2(0, 0));
    // Scaling by -1 about the left edge draws the button to the left of its position, so it is
    // moved right by its own width. A button 120 wide stands at x = 120 and covers 0 to 120.
    skipButton_->setPosition(skipButton_->getContentSize().width, 0);
    Sprite* skipLabel = kit::picture(res::ui2_character_warSkip_png);
    skipLabel->setScaleX(-1);
    const Size k = skipButton_->getContentSize();
    skipLabel->setPosition(k.width / 2, k.height / 2);
    skipButton_->addChild(skipLabel, 1);
    // Nothing can be skipped while the balls are still opening. PlayChapterWar enables the button
    // once the replay begins.
    skipButton_->setEnabled(false);

    menu_ = Menu::create({speedButton_, skipButton_}, 0);
    menu_->setPosition(0, 0);
    addChild(menu_, kMenuZ);
    if (userLocalData.guideNode == kGuideButtonsHiddenStep) showButtons(false);
}

void WarScene::showButtons(bool shown) {
    if (speedButton_) speedButton_->setVisible(shown);
    if (skipButton_) skipButton_->setVisible(shown);
}

// The observers are registered before the battle is requested at the end, so no answer can be
// posted before somebody listens for it.
void WarScene::onEnter() {
    BaseLayer::onEnter();
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, LoginPlayerNotification::kLevelChanged, &WarScene::setUpLevelTag);
    if (!guide_) {
        for (const Observation& o : kBattleObserved) {
            auto handler = o.handler;
            nc.addObserver(this, o.name, [this, handler](const Payload& p) { (this->*handler)(p); });
        }
        // The base layer keeps the end of a reply for this object; the battle watches it apart.
        nc.addObserver(replyWatcher(), NetNotification::kCanTouch, [this](const Payload& p) { onEndOfReply(p); });
    }
    nc.post(KitNotification::kShowGuide);
    nc.post(KitNotification::kShowHeroLevelUp, Payload::integer(1));
    SoundManager::PlayBackSound(res::music_Music_3_mp3.str(), true);
    if (NGLayer* guideLayer = NGLayer::sharedNGLayerEx()) addChild(guideLayer, NGLayer::kZOrder);
    // The guide battle already has its records from init, and an arena battle is not requested
    // here: StartChapterWar lets both begin without waiting. requested_ becomes true only when the
    // send reports 1, and without it onEndOfReply does nothing.
    if (!guide_ && !arena_) {
        // A failed send ends in the base layer's disconnect box.
        requested_ = netDispatcher.ChapterBattle(netDispatcher.currentChapter) == 1;
    }
}

void WarScene::onExit() {
    auto& nc = NotificationCenter::instance();
    nc.removeAllObservers(replyWatcher());
    nc.removeObserver(this, LoginPlayerNotification::kLevelChanged);
    for (const Observation& o : kBattleObserved) nc.removeObserver(this, o.name);
    SoundManager::StopBackSound();
    BaseLayer::onExit();
}

// ---------------------------------------------------------------- link and records

void WarScene::Dispatcher(float) { netDispatcher.RunDispatcher(); }

// Only raises a flag; the next tick of StartChapterWar acts on it.
void WarScene::NotificationGetChapterWarResult(const Payload&) { recordsReady_ = true; }

// Records out of order are still taken in; whether the battle can be shown is decided when
// the reply ends.
void WarScene::NotificationGetChapterWarResultError(const Payload&) { requestError_ = true; }

// The battle's reply has ended. Its records complete the battle before this; without them
// there is nothing to replay, and the player is taken back instead of waiting for ever.
void WarScene::onEndOfReply(const Payload&) {
    // Only an open request that has brought no records may end in failure. A battle that has
    // already failed, or a scene that is being left, must not raise a second box.
    if (!requested_ || recordsReady_ || failed_ || isLeaving() || isKicked()) return;
    if (netDispatcher.replyRegister().count(kBattleRequest)) return;   // another request's end
    requested_ = false;
    log("WarScene: the battle of chapter %d came without its records%s", netDispatcher.currentChapter,
        requestError_ ? " (out of order)" : "");
    failBattle();
}

void WarScene::setUpLevelTag(const Payload&) { levelChanged_ = true; }

// Polled until the battle may begin. Guide and arena battles pass on the first tick, a chapter
// battle only after its records have come, and a failed one never.
void WarScene::StartChapterWar(float) {
    if (failed_) return;
    if (!recordsReady_ && !guide_ && !arena_) return;
    // The poll ends here, so the field is built once for the first run. A replay calls InitWar
    // directly.
    unschedule(&WarScene::StartChapterWar);
    // With the request closed, later ends of replies are ignored by onEndOfReply.
    requested_ = false;
    InitWar();
}

// ---------------------------------------------------------------- the field

Vec2 WarScene::GetTrendType(int seat, TrendType side) {
    // A wrong seat or side gives (-1, -1), and AddBattlePet recognises it by the negative x.
    if (seat < 0 || seat > 5 || (side != TrendTypeOwn && side != TrendTypeEnemy)) return Vec2(-1, -1);
    const SeatCell c = kOwnCells[seat];
    // The enemy column is counted from the right edge. On a grid of five columns, seat 4 is cell
    // (0, 1) for the player's side and (4, 1) for the enemy.
    const int column = side == TrendTypeOwn ? c.column : static_cast<int>(kGridColumns) - 1 - c.column;
    return Vec2(static_cast<float>(column), static_cast<float>(c.row));
}

// Finds the corners and edge middles of a cell in screen coordinates, where y grows downwards from
// the grid's top left. That is why the bottom points add the height. A node cannot be placed with
// them directly; they have to go through toLayer first. Without a grid the struct is returned as
// it was constructed.
tagGridInfo WarScene::GetCoordinateToScreen(const Vec2& cell) const {
    tagGridInfo g;
    if (!grid_) return g;
    const int column = static_cast<int>(cell.x), row = static_cast<int>(cell.y);
    // The middle row of each side stands nearer to the centre.
    float shift = 0;
    if (row == 1 && (column == 0 || column == 1)) shift = kMiddleRowShift;
    if (row == 1 && (column == 3 || column == 4)) shift = -kMiddleRowShift;
    const Size cs = grid_->cellSize();
    // The column offset is cut to a whole number before the shift is added: column 3 of cells
    // 150.5 wide starts at 451, not 451.5.
    const float x0 = grid_->topLeft().x + static_cast<float>(static_cast<int>(column * cs.width)) + shift;
    const float y0 = grid_->topLeft().y + static_cast<float>(static_cast<int>(row * cs.height));
    const float w = cs.width, h = cs.height;
    g.centre = Vec2(x0 + w / 2, y0 + h / 2);
    g.leftMiddle = Vec2(x0, y0 + h / 2);
    g.rightMiddle = Vec2(x0 + w, y0 + h / 2);
    g.bottomMiddle = Vec2(x0 + w / 2, y0 + h);
    g.bottomLeft = Vec2(x0, y0 + h);
    g.bottomRight = Vec2(x0 + w, y0 + h);
    g.topLeft = Vec2(x0, y0);
    g.topRight = Vec2(x0 + w, y0);
    return g;
}

// Turns a y measured from the top into one measured from the bottom. In a window 640 high, y = 200
// becomes 440.
Vec2 WarScene::toLayer(const Vec2& screen) const {
    return Vec2(screen.x, Director::instance().getWinSize().height - screen.y);
}

// Everything of the last run goes: units, balls, effects and numbers; the background stays.
void WarScene::clearField() {
    // The seat maps are emptied before the nodes are removed, so GetBattlePet cannot hand out a
    // unit that is on its way out.
    own_.clear();
    enemy_.clear();
    // The children are collected first because removing them changes the very list being walked.
    std::vector<Node*> old;
    for (Node* child : battle_->getChildren())
        if (child != background_) old.push_back(child);
    for (Node* child : old) battle_->removeChild(child, true);
}

// Sets up one run from the start, for the first showing as well as for each replay. The records
// are only read through recordIndex_, so setting it back to 0 shows the same battle again.
void WarScene::InitWar() {
    if (topBar_) topBar_->setNumber(1);
    // Both counters must be zero before the units are added, as AddBattlePet counts up the
    // expected entrances and CallFuncForActionBall the finished ones.
    entrancesDone_ = 0;
    entrancesExpected_ = 0;
    clearField();
    recordIndex_ = 0;
    for (int i = 0; i < 6; ++i) AddBattlePet(ownPets_[i], i, TrendTypeOwn, true);
    for (int i = 0; i < 6; ++i) {
        // Arena opponents are pets and come out of balls like the player's own; a stage's monsters
        // stand on the field from the beginning.
        if (arena_) AddBattlePet(userLocalData.arenaSeat[i], i, TrendTypeEnemy, true);
        else if (hasStage_) AddBattlePet(monsterOnSeat(stage_, i), i, TrendTypeEnemy, false);
    }
    // The replay starts when the last ball has opened; with none to wait for, at once.
    if (entrancesExpected_ == 0) PlayChapterWar();
}

// Puts one unit on its seat. fromBall decides two things at once: whether the id is looked up
// among pets or monsters, and whether the unit makes an entrance that the start of the replay
// waits for.
void WarScene::AddBattlePet(int petId, int seat, TrendType side, bool fromBall) {
    if (petId < 1) return;
    const tagPetData* pet = fromBall ? dataDispatcher.GetPetData(petId) : dataDispatcher.GetMonsterData(petId);
    const tagModelData* model = pet ? dataDispatcher.GetModelData(pet->ModelID) : nullptr;
    const Vec2 cell = GetTrendType(seat, side);
    // A unit without its table row or model is left out and not counted as an entrance, so the
    // battle still starts. Its seat has no entry, and GetBattlePet returns null for it.
    if (!pet || !model || cell.x < 0) {
        log("WarScene: no %s %d with a model for seat %d", fromBall ? "pet" : "monster", petId, seat);
        return;
    }
    const tagGridInfo place = GetCoordinateToScreen(cell);
    const bool flipped = side == TrendTypeEnemy;

    PetSprite* unit = PetSprite::create();
    if (!unit) return;
    Armature* body = Armature::create(model->donghuawenjian);
    unit->setPlace(seat, cell, side, pet, model);
    unit->AddPetBody(body, ConvertInSpritePoint(model->xuetiaodian, flipped));
    Sprite* shadow = kit::picture(res::shadow_png);
    shadow->setPosition(ConvertInSpritePoint(model->yinyingdian, flipped));
    unit->AddShadow(shadow);
    unit->SetFlipX(flipped);
    if (const tagElementData* element = dataDispatcher.GetElementData(pet->ElementID))
        unit->SetElement(static_cast<ElementType>(element->ElementType));

    Vec2 stand = model->zhanlidian;
    // Flipping the picture moves the feet as well, so the stand point is mirrored across the box.
    // In a box 300 wide, x = 100 becomes 200.
    if (flipped) stand.x = PetSprite::kBoxSize - stand.x;
    unit->setStand(unit->ConvertAnchorPoint(stand), toLayer(place.bottomMiddle));
    // Within a side, lower rows are drawn in front: on the player's side row 0 gets 0 or 1 above
    // kUnitZ, row 1 gets 3 or 4, and row 2 gets 6 or 7. The tag is the side's base plus the seat.
    battle_->addChild(unit, kUnitZ + 3 * static_cast<int>(cell.y) + static_cast<int>(cell.x),
                      (side == TrendTypeOwn ? kOwnUnitTag : kEnemyUnitTag) + seat);
    (side == TrendTypeOwn ? own_ : enemy_)[seat] = unit;

    // All visible parts stay hidden until CallFuncForActionBall shows them again. The entrance is
    // counted before its ball is started, so that the ball's end finds it in the total.
    if (fromBall) {
        unit->SetOut();
        if (unit->body()) unit->body()->setVisible(false);
        if (unit->shadow()) unit->shadow()->setVisible(false);
        if (unit->buffEffect()) unit->buffEffect()->setVisible(false);
        unit->HiddenHealthBarAndIcon();
        ++entrancesExpected_;
        BallEffect(unit);
    }
    Await(seat, side);
}

// Plays the opening ball over the unit's cell and arranges the unit's appearance to follow it. The
// durations are worked out with the speed of this moment, so a later press of the speed button
// does not change an entrance under way.
void WarScene::BallEffect(PetSprite* unit) {
    const FrameEffect& ball = skillEffect(res::effect_Kaichangdonghua);
    const tagGridInfo place = GetCoordinateToScreen(unit->cell());
    // The balls open one after another by seat: seat 0 at once, seat 3 after three delays. The
    // same seat on both sides opens together.
    const float start = static_cast<float>(unit->seat()) * kBallSeatDelay;   // not scaled
    // The ball stays on its last frame until the unit has come out of it.
    RefPtr<Node> kept;
    if (Sprite* sprite = effectSprite(ball)) {
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        sprite->setPosition(toLayer(place.centre) + Vec2(0, 10));
        sprite->setFlipX(unit->isFlipped());
        battle_->addChild(sprite, kEffectZ);
        std::vector<SpriteFrame*> frames;
        for (const auto& f : ball.frames) frames.push_back(f.get());
        sprite->runAction(Sequence::create(DelayTime::create(start), Show::create(),
                                           Animate::create(Animation::createWithSpriteFrames(frames, kFrameTime * speed_))));
        // The callback below keeps this reference, so the pointer it passes on stays valid even if
        // the sprite has already been taken off the field.
        kept.reset(sprite);
    }
    // The seat's wait plus the length of the ball. The unit fades in from this point, and the
    // callback comes when the fade is over, hence the same 0.2 * speed_ in both lines.
    const float d = effectDuration(ball) + start;
    unit->FadeIn(d, 0.2f * speed_);
    after(unit, d + 0.2f * speed_, [this, unit, kept] { CallFuncForActionBall(unit, kept.get()); });
}

void WarScene::CallFuncForActionBall(PetSprite* unit, Node* ball) {
    if (unit->body()) unit->body()->setVisible(true);
    if (unit->shadow()) unit->shadow()->setVisible(true);
    if (unit->buffEffect()) unit->buffEffect()->setVisible(true);
    // The reference held by the callback keeps the sprite alive but not attached, so its parent is
    // checked before it is removed.
    if (ball && ball->getParent()) ball->removeFromParentAndCleanup(true);
    unit->ShowHealthBarAndIcon();
    // The last entrance to finish starts the replay. This comparison relies on InitWar having
    // counted all entrances before the first one ends.
    if (++entrancesDone_ == entrancesExpected_) PlayChapterWar();
}

// Returns null for a seat that was empty or whose unit could not be built, so the result has to be
// tested.
PetSprite* WarScene::GetBattlePet(int seat, TrendType side) const {
    const auto& units = side == TrendTypeOwn ? own_ : enemy_;
    auto it = units.find(seat);
    return it == units.end() ? nullptr : it->second;
}

// Collects the units a skill touches, each once and in the order in which the functions first name
// them. Seats without a unit are passed over.
std::vector<PetSprite*> WarScene::GetBattleSkillTargets(const tagBattleSkillRecord* record, bool) const {
    std::vector<PetSprite*> out;
    if (!record) return out;
    const TrendType attacker = AttackerSide(record->attackerSide);
    for (const tagBattleSkillFunctionResult& f : record->functions) {
        if (f.functionId == 0) continue;   // reflected damage is nobody's target
        // Sides in a record are relative to the attacker: 1 means the attacker's own side,
        // anything else the opposite one. A function with targetSide 1 in an enemy's record
        // therefore lands on the enemy side.
        const TrendType side = f.targetSide == 1 ? attacker : OtherSide(attacker);
        for (uint16_t seat : f.targetPositions) {
            PetSprite* unit = GetBattlePet(seat, side);
            if (unit && std::find(out.begin(), out.end(), unit) == out.end()) out.push_back(unit);
        }
    }
    return out;
}

// ---------------------------------------------------------------- the replay driver

void WarScene::PlayChapterWar() {
    // Entered from InitWar, from the last ball, and from the end of a record's last timeline. It
    // starts the record at recordIndex_ and returns while that one plays; the loop passes over
    // records that need no waiting without calling itself again.
    std::vector<tagBattleResultRecord>& records = netDispatcher.battleRecords;
    for (;;) {
        if (skipButton_) skipButton_->setEnabled(true);
        // Skipping or a failure sets stop_ while timelines may still be running. Their ends come
        // back here and must not start another record or open the result a second time.
        if (stop_) return;
        if (recordIndex_ >= static_cast<int>(records.size())) {
            stop_ = true;
            if (guide_) after(this, kGuideEndWait, [this] { CallFuncForNewPlayerEnd(); });
            else ShowDrop();
            return;
        }
        // The timelines get pointers to the skills inside this record, so the list must not be
        // changed while one of them is playing.
        tagBattleResultRecord& record = records[recordIndex_];
        const int timelines = PlayResultRecord(&record);
        if (topBar_) topBar_->setNumber(record.topBarNumber);
        // A chained record lets the next one start alongside it; one with nothing to show
        // would otherwise hold the replay for ever.
        if (record.chainFlag == 1 || timelines == 0) {
            ++recordIndex_;
            continue;
        }
        return;
    }
}

// Starts the timelines of all the record's skills side by side and returns how many were started.
// With two timelines, the first to end brings the shared count from 2 to 1 and does nothing more;
// the second brings it to 0 and moves the replay on.
int WarScene::PlayResultRecord(tagBattleResultRecord* record) {
    // The record moves the replay on once, when the last of its timelines has ended.
    auto remaining = std::make_shared<int>(0);
    auto onEnd = [this, remaining] {
        if (--*remaining > 0) return;
        ++recordIndex_;
        PlayChapterWar();
    };
    for (tagBattleSkillRecord& skill : record->skills) {
        // Skill id 0 marks buff results. They are shown without a timeline, so they add nothing to
        // the count and the replay does not wait for them.
        if (skill.skillId == 0) {
            PlayBattleSkillRecordBuff(&skill);
            continue;
        }
        const tagSkillData* row = dataDispatcher.GetSkillData(skill.skillId);
        if (!row) {
            log("WarScene: skill %d has no row; passed over", skill.skillId);
            continue;
        }
        if (row->SkillType == 2 || row->SkillType == 5) continue;   // never shown
        // Counted before the call and taken back when it reports that nothing was started;
        // otherwise the record would wait for an end that never comes.
        ++*remaining;
        if (!PlayBattleSkillRecord(&skill, onEnd)) --*remaining;
    }
    return *remaining;
}

// Reached when the records run out or the player skips. The outcome comes with the battle and is
// not worked out from the units left standing, so both ways lead to the same result.
void WarScene::ShowDrop() {
    showButtons(false);
    stop_ = true;
    const int outcome = netDispatcher.battleOutcome;
    // Only 0 and 1 can be shown, as a loss and a win. Any other value takes the way of a failed
    // battle.
    if (outcome != 0 && outcome != 1) {
        log("WarScene: a battle with outcome %d has no result", outcome);
        failBattle();
        return;
    }
    if (WarResult* panel = WarResult::createWithDrop(userLocalData.dropResult, outcome == 1))
        addChild(panel, kResultZ);
}

// Units that are already dead are passed over, so their defeat is not played twice.
void WarScene::AllLost(TrendType side) {
    for (const auto& [seat, unit] : units(side))
        if (unit && !unit->isDead()) LostAction(unit);
}

void WarScene::CallFuncForNewPlayerEnd() {
    NGLayer::ChangeNode();
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    loader->setFromScene(sceneres::kWarSceneKey);
    loader->SetScene(JUMPSCENE_PRIMARYCITY);
    // Marks the scene as being left before the swap, so that leaveToChapterMap and onEndOfReply do
    // nothing from then on.
    setLeaving();
    Director::instance().replaceScene(LoadScene::scene(0, true));
}

void WarScene::NotificationWarReplay(const Payload&) {
    userLocalData.reloadWarRes(arena_ ? 0 : netDispatcher.currentChapter);
    // Has to be cleared before InitWar: the end of the last run left stop_ set, and PlayChapterWar
    // would return at once.
    stop_ = false;
    InitWar();
}

// ---------------------------------------------------------------- a battle that cannot be shown

void WarScene::failBattle() {
    // The first failure wins. The flag also keeps StartChapterWar from building the field behind
    // the box.
    if (failed_) return;
    failed_ = true;
    stop_ = true;
    showButtons(false);
    unschedule(&WarScene::StartChapterWar);
    MessageLayer* box = MessageLayer::create();
    if (!box) {
        // Without a box there is nothing to confirm, so the player is taken back directly.
        leaveToChapterMap();
        return;
    }
    // Confirm receives every box that has this scene as its delegate, and tells this one from the
    // base layer's by its tag.
    box->setTag(kFailedBoxTag);
    box->SetString(dataDispatcher.GetStringData(kBattleFailedText));
    box->SetDelegate(this);
    const Size win = Director::instance().getWinSize();
    box->setPosition(win.width / 2, win.height / 2);
    addChild(box, kMessageBoxZ);
}

// Only the box of failBattle leads back to the map. Everything else, null included, is handed to
// the base layer.
void WarScene::Confirm(Sprite* messageBox) {
    if (!messageBox || messageBox->getTag() != kFailedBoxTag) {
        BaseLayer::Confirm(messageBox);
        return;
    }
    messageBox->removeFromParentAndCleanup(true);
    leaveToChapterMap();
}

// Back to the map at the stage's place, its resources loaded first.
void WarScene::leaveToChapterMap() {
    // Keeps a second call from replacing the scene again while the first change is under way.
    if (isLeaving()) return;
    setLeaving();
    LoadList list;
    userLocalData.getLevelSceneRes(list, sceneres::kWarSceneKey);
    // ChapterGroup is lowered by one for the level scene, so group 3 is passed as 2. The guide
    // battle's scripted stage is no place on the map, so it opens the default view, as a battle
    // without a stage does.
    Scene* next = hasStage_ && !guide_ ? LevelScene::scene(stage_.BigMapID, stage_.ChapterGroup - 1, stage_.DifficultyType)
                                       : LevelScene::scene();
    Director::instance().replaceSceneWithFade(next, 0.5f);
}

// ---------------------------------------------------------------- buttons

void WarScene::FastButtonClick(Node*) {
    // Either the player's level or the VIP level is enough for double speed, unlike skipping,
    // which looks at the VIP level alone.
    const bool allowed = dataDispatcher.isOpen(OPENLEVEL_230, userLocalData.level) || userLocalData.vip >= vipSpeed_;
    if (!allowed) {
        const tagOpenLevelData* row = dataDispatcher.getOpenLevel(OPENLEVEL_230);
        const Size win = Director::instance().getWinSize();
        TouchDispatcherLayer::SShowWarning(this,
                                           FormatText(dataDispatcher.GetStringData(kOpensAtLevelText), row ? row->Level : 0),
                                           50, kit::kFont, 40, Vec2(win.width / 2, win.height / 2),
                                           Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
    } else {
        // The exact comparison works because init and this method assign only 1 or 0.5, and both
        // are exact as floats.
        const bool toDouble = speed_ == 1.0f;
        speed_ = toDouble ? 0.5f : 1.0f;
        // Kept outside the scene, so that the next battle's init starts at the chosen speed.
        userLocalData.battleSpeed = toDouble ? 1 : 0;
        if (speedLabel_) {
            // The new label is made first, and the old one goes only if that worked. The old one
            // also supplies the position and the parent, so it has to be removed last.
            if (Sprite* label = Sprite::create(toDouble ? res::X2_png : res::X1_png)) {
                label->setPosition(speedLabel_->getPosition());
                speedLabel_->getParent()->addChild(label, 1);
                speedLabel_->removeFromParentAndCleanup(true);
                speedLabel_ = label;
            }
        }
    }
    // An armature keeps the speed scale it was given, so standing units take on the new speed only
    // when ActionAwait sets it again.
    ResetAwait();
}

void WarScene::SkipButtonClick(Node*) {
    if (userLocalData.vip < vipSkip_) {
        const Size win = Director::instance().getWinSize();
        TouchDispatcherLayer::SShowWarning(this, FormatText(dataDispatcher.GetStringData(kNeedsVipText), vipSkip_), 50,
                                           kit::kFont, 40, Vec2(win.width / 2, win.height / 2),
                                           Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        return;
    }
    // When the battle has already ended or failed, a press must not add a second result panel.
    if (stop_) return;
    stop_ = true;
    // The losing side falls at once: the enemies for outcome 1, otherwise the player's units.
    AllLost(netDispatcher.battleOutcome == 1 ? TrendTypeEnemy : TrendTypeOwn);
    ShowDrop();
}

// ---------------------------------------------------------------- unit animation

void WarScene::ActionAwait(PetSprite* unit) {
    // Seats without a unit arrive here as null from Await, and a unit may lack a body; both are
    // passed over.
    if (!unit || !unit->body()) return;
    // Division turns the duration factor into a rate: with a base scale of 1, speed_ 0.5 gives 2,
    // twice as fast.
    unit->body()->setSpeedScale(GlobalEntity::GetSpeedScale() / speed_);
    unit->body()->playByIndex(0);
}

void WarScene::Await(int seat, TrendType side) { ActionAwait(GetBattlePet(seat, side)); }

void WarScene::ResetAwait() {
    for (int seat = 0; seat < 6; ++seat) {
        Await(seat, TrendTypeOwn);
        Await(seat, TrendTypeEnemy);
    }
}

// Runs fn as an action of the node, so the wait belongs to that node and not to the scene. A
// negative delay counts as 0. With a null node fn is dropped and never called, so nothing that the
// replay waits for may depend on it then.
void WarScene::after(Node* node, float delay, std::function<void()> fn) {
    if (!node) return;
    node->runAction(Sequence::create(DelayTime::create(std::max(0.0f, delay)), CallFunc::create(std::move(fn))));
}

// ---------------------------------------------------------------- model points

Vec2 WarScene::ConvertInSpritePoint(const Vec2& p, bool flipped) {
    // Model points count y from the top of the box, nodes from the bottom, so y is turned over in
    // both cases and x only for a flipped unit. In a box of 300, (100, 50) becomes (100, 250), or
    // (200, 250) when flipped.
    const float box = PetSprite::kBoxSize;
    return flipped ? Vec2(box - p.x, box - p.y) : Vec2(p.x, box - p.y);
}

Vec2 WarScene::ConvertAnchorPoint(const Vec2& point, const Size& size) {
    // An empty size would divide by zero, so the anchor falls back to the centre. Otherwise the
    // point (50, 20) in a size of 100 by 80 gives (0.5, 0.75).
    if (size.width <= 0 || size.height <= 0) return Vec2(0.5f, 0.5f);
    return Vec2(point.x / size.width, 1 - point.y / size.height);
}

// Finds where a model point stands in the coordinates of the unit's parent. Position minus scaled
// anchor is the lower left corner, and the scaled point is added to it. At (400, 300) with scale
// 0.5, anchor (100, 0) and size 200 by 200, the point (100, 50) lands at (400, 375).
Vec2 WarScene::GetPointOfPosition(const PetSprite* unit, const Vec2& m) {
    const Vec2 p = unit->getPosition();
    const Vec2 a = unit->getAnchorPointInPoints();
    const float k = unit->getScale();
    const Size s = unit->getContentSize();
    const float mx = unit->isFlipped() ? s.width - m.x : m.x;
    return Vec2(p.x - k * a.x + k * mx, p.y - k * a.y + k * (s.height - m.y));
}

// The middle of the content is its own mirror image, so the result does not depend on the flip.
Vec2 WarScene::GetCentreOfPosition(const PetSprite* unit) {
    const Size s = unit->getContentSize();
    return GetPointOfPosition(unit, Vec2(s.width / 2, s.height / 2));
}

// The target's front edge: where its attack point stands.
float WarScene::GetPointOfPositionX(const PetSprite* target) {
    const tagModelData* model = target->model();
    const float k = target->getScale();
    const float point = model ? model->gongjidian.x : 0;
    // For a flipped target the point is mirrored to the other side. At x = 700, scale 1, width 200
    // and anchor 100, an attack point of 150 becomes 50 and the result is 650, left of the
    // target's position.
    const float x = target->isFlipped() ? target->getContentSize().width - point : point;
    return target->getPositionX() + k * (x - target->getAnchorPointInPoints().x);
}

// ---------------------------------------------------------------- randomness

void WarScene::Srand() {
    // Seeds the generator behind Random with the clock in milliseconds. That generator is shared
    // by the whole process, and two calls within one millisecond start the same sequence.
    timeval now{};
    gettimeofday(&now, nullptr);
    srand48(static_cast<long>(now.tv_sec) * 1000 + now.tv_usec / 1000);
}

int WarScene::Random(int a, int b) {
    // The bounds may come in either order, and both can be drawn: Random(5, 3) becomes 3 plus a
    // remainder of 0 to 2. Equal bounds give that number, as the divisor is then 1.
    if (b < a) std::swap(a, b);
    return a + static_cast<int>(lrand48() % (static_cast<long>(b) - a + 1));
}
