#pragma once
// The battle scene. The server computes every battle; this scene replays the battle records
// that the link keeps (a campaign battle asks for them when it comes on stage, an arena battle
// has them already, the scripted guide battle writes its own), with the player's war seats
// on the left and the stage's monsters or the arena rival's pets on the right, each skill
// record acted out as one timeline of engine actions. At the end the result panel opens over
// the scene (the guide battle goes back to the hub instead).
//
// The replay driver plays the record at the current index; a record with the chain flag, or
// one that gives nothing to show, lets the next one start at once; a record with skill
// timelines moves the index on when they have all ended. The speed factor (1 or 0.5) scales
// every duration and delay once, and the armatures' speed scale by its inverse.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrame.h"
#include "net/BattleRecords.h"
#include "scenes/battle/PetSprite.h"
#include "ui/BaseLayer.h"

namespace engine {
class LayerColor;
class Menu;
class MenuItemSprite;
}  // namespace engine
class WarBottomBar;
class WarGrid;
class WarTopBar;

// Eight points of one cell in screen coordinates (y grows downwards from the top edge).
struct tagGridInfo {
    engine::Vec2 centre;
    engine::Vec2 leftMiddle;
    engine::Vec2 rightMiddle;
    engine::Vec2 bottomMiddle;
    engine::Vec2 bottomLeft;
    engine::Vec2 bottomRight;
    engine::Vec2 topLeft;
    engine::Vec2 topRight;
};

class WarScene : public BaseLayer {
public:
    // Layout.
    static constexpr float kGridColumns = 5, kGridRows = 3;
    static constexpr float kCellWidth = 236, kCellHeight = 180;
    static constexpr float kMiddleRowShift = 70;
    static constexpr int kGridZ = 2, kBarZ = 10000, kMenuZ = 10000, kResultZ = 10000;
    static constexpr int kBackgroundZ = 1, kUnitZ = 500, kEffectZ = 1000, kNumberZ = 10000;
    static constexpr int kMeleeZ = 10000, kCloseUpZ = 100000, kCloseUpNameZ = 100001, kUnitEffectZ = 100;
    static constexpr int kOwnUnitTag = 10, kEnemyUnitTag = 20;
    static constexpr int kFailedBoxTag = 1010;

    // Times in seconds, always multiplied by the speed factor where they are used.
    static constexpr float kFrameTime = 1.0f / 24;
    static constexpr float kMeleeMove = 0.15f;
    static constexpr float kHitStep = 2.0f / 24;
    static constexpr float kMoveBack = 0.1f;
    static constexpr float kPauseAfterAction = 0.4f;
    static constexpr float kDeathDelay = 0.3f;
    static constexpr float kDeathFade = 1.0f;
    static constexpr float kStagger = 3.0f / 24;
    static constexpr float kEffectScale = 2.0f;
    // Not scaled.
    static constexpr float kRecordPoll = 1.0f;
    static constexpr float kDispatchInterval = 0.1f;
    static constexpr float kBallSeatDelay = 0.1f;
    static constexpr float kGuideEndWait = 0.8f;

    // Guide steps and feature ids.
    static constexpr int kGuideBattleStep = 2;
    static constexpr int kGuideButtonsHiddenStep = 4;
    static constexpr int kGuideFinishedStep = 10;
    static constexpr int kGuidePetId = 219;

    // Texts.
    static constexpr int kOpensAtLevelText = 15030;
    static constexpr int kNeedsVipText = 18020;
    static constexpr int kBattleFailedText = 10130;

    static engine::Scene* scene();
    static WarScene* create();
    bool init() override;
    const char* typeName() const override { return "WarScene"; }
    void onEnter() override;
    void onExit() override;
    void Confirm(engine::Sprite* messageBox) override;

    // ---- link and records
    void Dispatcher(float dt);
    void StartChapterWar(float dt);
    void NotificationGetChapterWarResult(const engine::Payload& p);
    void NotificationGetChapterWarResultError(const engine::Payload& p);
    void NotificationWarReplay(const engine::Payload& p);
    void setUpLevelTag(const engine::Payload& p);

    // ---- the field
    static engine::Vec2 GetTrendType(int seat, TrendType side);   // the cell, (-1, -1) for no seat
    tagGridInfo GetCoordinateToScreen(const engine::Vec2& cell) const;
    engine::Vec2 toLayer(const engine::Vec2& screen) const;        // screen coordinates to the layer's
    void InitWar();
    void AddBattlePet(int petId, int seat, TrendType side, bool fromBall);
    void BallEffect(PetSprite* unit);
    void CallFuncForActionBall(PetSprite* unit, engine::Node* ball);
    PetSprite* GetBattlePet(int seat, TrendType side) const;
    std::vector<PetSprite*> GetBattleSkillTargets(const tagBattleSkillRecord* record, bool unused = false) const;

    // ---- the replay driver
    void PlayChapterWar();
    // The number of skill timelines the record started.
    int PlayResultRecord(tagBattleResultRecord* record);
    bool PlayBattleSkillRecord(tagBattleSkillRecord* record, std::function<void()> onEnd);
    void PlayBattleSkillRecordBuff(tagBattleSkillRecord* record);
    void ShowDrop();
    void AllLost(TrendType side);
    void CallFuncForNewPlayerEnd();

    // ---- buttons
    void FastButtonClick(engine::Node* sender);
    void SkipButtonClick(engine::Node* sender);

    // ---- unit animation
    void ActionAwait(PetSprite* unit);
    void Await(int seat, TrendType side);
    void ResetAwait();
    float ActionAttack(float delay, PetSprite* unit);
    float ActionMove(float delay, PetSprite* attacker, PetSprite* target);
    float ActionBack(float delay, PetSprite* attacker);
    void ActionEnd(float delay, PetSprite* attacker, std::function<void()> onEnd);

    // ---- skill effects
    float AttackEffect(float t, PetSprite* attacker, const std::string& effect);
    float AttackReleaseEffect(float t, PetSprite* attacker, const std::string& effect);
    float UnderAttackEffect(float t, PetSprite* target, const std::string& effect);
    void AddPetBuffEffect(PetSprite* unit, const std::string& effect);
    void AddAndPlayReflectDamageEffect(PetSprite* unit);
    // Flying and area effects: (impact time, time the effect still runs after it).
    using EffectTimes = std::pair<float, float>;
    EffectTimes PlayFlyEffect(float h, PetSprite* attacker, const std::vector<PetSprite*>& targets,
                              const tagSkillData& skill);
    EffectTimes AttackEffectLinear(float h, PetSprite* target, const std::string& effect);
    EffectTimes AttackEffectFall(float h, PetSprite* attacker, const std::vector<PetSprite*>& targets,
                                 const tagSkillData& skill);
    EffectTimes AttackEffectFly(float h, PetSprite* attacker, PetSprite* target, const std::string& effect);
    EffectTimes AttackEffectNormal(float h, PetSprite* attacker, const std::string& effect);
    EffectTimes AttackEffectRows(float h, PetSprite* target, const std::string& effect);
    EffectTimes AttackEffectFullRange(float h, PetSprite* target, const tagSkillData& skill);
    EffectTimes AttackEffectFullRandom(float h, PetSprite* target, const std::string& effect);
    EffectTimes AttackEffectAttackUnderAttack(float h, PetSprite* attacker, const std::vector<PetSprite*>& targets,
                                              const tagSkillData& skill);
    EffectTimes AttackEffectRight(float h, PetSprite* attacker, const std::vector<PetSprite*>& targets,
                                  const tagSkillData& skill);
    EffectTimes AttackEffectPsychokinesis(float h, PetSprite* attacker, const std::vector<PetSprite*>& targets,
                                          const std::string& effect);
    float AttackBigReleaseEffect(float t, PetSprite* attacker, const tagSkillData& skill);
    void PlaySkillName(float t, PetSprite* attacker, const tagSkillData& skill);

    // ---- function results
    void PlayBattleSkillFunctionResult(float time, PetSprite* attacker, const std::string& underAttackEffect,
                                       TrendType attackerSide, const tagBattleSkillFunctionResult& result,
                                       const tagSkillData* skill);
    void PlayUnderAttack(float time, PetSprite* unit, int hits);
    float UnderAttack(float delay, PetSprite* unit);
    void PlayChangeHealthAction(float time, PetSprite* unit, int hits, float fraction, float value, int hitKind,
                                int heal, bool dies, bool reflected);
    struct HealthChange {
        float fraction = 0;
        int amount = 0;     // this hit, signed
        int sum = 0;        // so far in this skill on this target, signed
        bool dies = false;
        int hitKind = 0;
        int heal = 0;
        bool reflected = false;
        bool flash = false;
    };
    void ChangeHealthAction(float delay, PetSprite* unit, const HealthChange& change);
    void CallFuncForChangeHealth(PetSprite* unit, const HealthChange& change);
    void ChangeHealthCharacterAction(PetSprite* unit, int amount, int sum);
    void PlayNormalNumber(float delay, const engine::Vec2& at, int sum);
    void TreatmentHealthCharacterAction(PetSprite* unit, int amount);
    void ChangeHealthCharacterMissAction(PetSprite* unit);
    void PlayMiss(float delay, const engine::Vec2& at);
    void PlayCritDodge(float start, float span, const engine::Vec2& at);
    void PlayFlash();
    void LostAction(PetSprite* unit);
    void AddPetBuffIcon(PetSprite* unit, const tagSkillFunctionData& function, int turns);
    void ReplacePetBuffIcon(PetSprite* unit, const tagSkillFunctionData& function, int turns);
    void RemovePetBuffIcon(PetSprite* unit, int functionClass);

    // ---- model points
    static engine::Vec2 ConvertInSpritePoint(const engine::Vec2& modelPoint, bool flipped);
    static engine::Vec2 ConvertAnchorPoint(const engine::Vec2& point, const engine::Size& size);
    // A model point of the unit in the battle layer's coordinates.
    static engine::Vec2 GetPointOfPosition(const PetSprite* unit, const engine::Vec2& modelPoint);
    static engine::Vec2 GetCentreOfPosition(const PetSprite* unit);
    static float GetPointOfPositionX(const PetSprite* target);

    // The side of a record's attacker (1 the player's, anything else the opponent's) and the other one.
    static TrendType AttackerSide(int storedSide) { return storedSide == 1 ? TrendTypeOwn : TrendTypeEnemy; }
    static TrendType OtherSide(TrendType side) { return side == TrendTypeOwn ? TrendTypeEnemy : TrendTypeOwn; }

    // ---- cosmetic randomness
    static void Srand();
    static int Random(int a, int b);

    // ---- state, for the result panel and tests
    bool isLevelChanged() const { return levelChanged_; }
    void clearLevelChanged() { levelChanged_ = false; }
    bool isStopped() const { return stop_; }
    bool isGuideBattle() const { return guide_; }
    bool isArenaBattle() const { return arena_; }
    float speedFactor() const { return speed_; }
    int recordIndex() const { return recordIndex_; }
    int entrancesDone() const { return entrancesDone_; }
    int entrancesExpected() const { return entrancesExpected_; }
    bool recordsReady() const { return recordsReady_; }
    bool battleFailed() const { return failed_; }
    const std::map<int, PetSprite*>& units(TrendType side) const { return side == TrendTypeOwn ? own_ : enemy_; }
    engine::Layer* battleLayer() const { return battle_; }
    engine::LayerColor* flashLayer() const { return flash_; }
    WarGrid* grid() const { return grid_; }
    WarTopBar* topBar() const { return topBar_; }
    WarBottomBar* bottomBar() const { return bottomBar_; }
    engine::MenuItemSprite* speedButton() const { return speedButton_; }
    engine::MenuItemSprite* skipButton() const { return skipButton_; }
    engine::Sprite* speedLabel() const { return speedLabel_; }
    engine::Sprite* background() const { return background_; }
    int vipForSpeed() const { return vipSpeed_; }
    int vipForSkip() const { return vipSkip_; }
    // The result panel shows the buttons again on a replay (unless the guide hides them).
    void showButtons(bool shown);

private:
    struct FrameEffect {
        std::vector<engine::RefPtr<engine::SpriteFrame>> frames;
        int count = 0;   // as the sheet lists them: the effect's length in frames
    };
    // The frames "<name><n>.png" of the sheet; the length counts what the sheet lists.
    const FrameEffect& frameEffect(const std::string& name, const std::string& sheet);
    const FrameEffect& skillEffect(const std::string& name);
    float effectDuration(const FrameEffect& effect) const;
    // A sprite of the effect's first frame, hidden; null when the effect has no frames.
    engine::Sprite* effectSprite(const FrameEffect& effect) const;
    // Shows the sprite at `start`, plays the frames `loops` times, then takes it away.
    void playOnce(engine::Sprite* sprite, const FrameEffect& effect, float start, unsigned loops = 1) const;
    // A frame effect on a unit at one of its model points.
    float unitEffect(float t, PetSprite* unit, const std::string& effect, const engine::Vec2& modelPoint);
    engine::Sprite* layerEffect(const FrameEffect& effect, float scale = kEffectScale);
    // Targets of the per-target kinds, with their stagger.
    std::vector<std::pair<PetSprite*, float>> staggeredTargets(PetSprite* attacker,
                                                               const std::vector<PetSprite*>& targets,
                                                               const tagSkillData& skill, float& total) const;
    void rechooseBuffEffect(PetSprite* unit);
    void applyFunctionToTarget(float time, PetSprite* unit, const tagSkillFunctionData& function,
                               const tagBattleSkillFunctionResult& result, size_t i, int hits, bool reflected,
                               bool buffPhase);
    // Runs fn after delay on the node; it goes with the node.
    static void after(engine::Node* node, float delay, std::function<void()> fn);
    // Ends a battle that cannot be shown: a message, then back to the chapter map.
    void failBattle();
    void leaveToChapterMap();
    void buildButtons();
    void clearField();
    const void* replyWatcher() const { return &replyWatcher_; }
    void onEndOfReply(const engine::Payload& p);

    bool levelChanged_ = false;
    float gridColumns_ = kGridColumns, gridRows_ = kGridRows;
    bool stop_ = false;
    WarGrid* grid_ = nullptr;
    bool recordsReady_ = false;
    int entrancesDone_ = 0;
    int entrancesExpected_ = 0;
    int ownCount_ = 0;
    std::map<int, PetSprite*> own_;
    std::map<int, PetSprite*> enemy_;
    int recordIndex_ = 0;
    int savedZ_ = 0;
    float speed_ = 1.0f;
    int ownPets_[6] = {};
    tagChapterData stage_;
    bool hasStage_ = false;
    engine::LayerColor* flash_ = nullptr;
    engine::Layer* battle_ = nullptr;
    engine::Sprite* background_ = nullptr;
    engine::Sprite* speedLabel_ = nullptr;
    bool guide_ = false;
    bool arena_ = false;
    WarTopBar* topBar_ = nullptr;
    WarBottomBar* bottomBar_ = nullptr;
    int vipSkip_ = 0;
    int vipSpeed_ = 0;
    engine::Menu* menu_ = nullptr;
    engine::MenuItemSprite* speedButton_ = nullptr;
    engine::MenuItemSprite* skipButton_ = nullptr;
    // The battle request: sent, answered in part, refused.
    bool requested_ = false;
    bool requestError_ = false;
    bool failed_ = false;
    char replyWatcher_ = 0;
    std::map<std::string, FrameEffect> effects_;
};
