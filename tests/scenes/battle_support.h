#pragma once
// Headless fixture for the battle: a returning player logs in through the loading scene
// against the local game server (a scenario the test may change), then fights a stage the way
// the stage list starts one: the stage stored in the link, its load list, the transition scene
// and the battle scene. Everything runs on the manual clock; a watch samples the field every
// frame and keeps what changed, with the time, so tests read the replay as a player sees it.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "loadscene_support.h"

#include "data/SceneResourceLists.h"
#include "engine/Armature.h"
#include "engine/CharMapLabel.h"
#include "engine/Menu.h"
#include "engine/TextureCache.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/battle/WarResult.h"
#include "scenes/battle/WarScene.h"
#include "scenes/battle/WarTopBar.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/entry/BlackScreenScene.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/HealthBar.h"
#include "ui/TouchDispatcherLayerTop.h"
#include "ui/MessageLayer.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

namespace battletest {

using engine::Vec2;
using testing_support::GameServerProcess;

// One change on the field.
struct Event {
    double time;
    std::string what;   // "attack own 0", "health enemy 1 39", "dead enemy 3", "number 420", "result", ...
};

// Samples the running battle once a frame.
class BattleWatch {
public:
    void sample(WarScene* scene, double now);
    const std::vector<Event>& events() const { return events_; }
    // The first event whose text starts with the prefix; -1 when none.
    double firstTime(const std::string& prefix) const;
    size_t indexOf(const std::string& prefix) const;   // events().size() when none
    std::vector<std::string> numbers() const;           // the texts of the damage and heal numbers, in order
    std::vector<double> numberTimes(const std::string& text) const;
    // Times of every event with exactly this text.
    std::vector<double> times(const std::string& what) const;
    void clear() { events_.clear(); seen_.clear(); last_.clear(); }

private:
    void note(double now, const std::string& key, const std::string& value);
    std::vector<Event> events_;
    std::map<std::string, std::string> last_;
    std::vector<engine::RefPtr<engine::Node>> seen_;   // kept, so a new label never takes an old one's address
};

inline const char* sideName(TrendType side) { return side == TrendTypeOwn ? "own" : "enemy"; }

inline void BattleWatch::note(double now, const std::string& key, const std::string& value) {
    auto it = last_.find(key);
    if (it != last_.end() && it->second == value) return;
    last_[key] = value;
    events_.push_back({now, key + (value.empty() ? "" : " " + value)});
}

inline void BattleWatch::sample(WarScene* scene, double now) {
    if (!scene) return;
    for (TrendType side : {TrendTypeOwn, TrendTypeEnemy}) {
        for (const auto& [seat, unit] : scene->units(side)) {
            const std::string who = std::string(sideName(side)) + " " + std::to_string(seat);
            if (unit->healthBar() && unit->healthBar()->top())
                note(now, "health " + who, std::to_string(static_cast<int>(unit->healthBar()->top()->getPercentage() + 0.5f)));
            if (unit->isDead()) note(now, "dead " + who, "");
            else last_.erase("dead " + who);   // noted again when a replay's unit falls
            const engine::Armature* body = unit->body();
            const bool attacking = body && body->currentMovement() == "gongji" && body->isPlaying();
            note(now, "attack " + who, attacking ? "on" : "off");
            note(now, "icons " + who, std::to_string(unit->buffIcons().size()));
        }
    }
    // Numbers: every damage or heal label seen for the first time.
    std::vector<engine::CharMapLabel*> labels;
    engine::test::findAllByType<engine::CharMapLabel>(scene->battleLayer(), labels);
    for (engine::CharMapLabel* l : labels) {
        if (std::any_of(seen_.begin(), seen_.end(), [l](const auto& s) { return s.get() == l; })) continue;
        seen_.emplace_back(l);
        // The flying number is drawn at 0.7; the running sum beside it at full size.
        const bool flying = l->getScale() < 0.8f;
        events_.push_back({now, std::string(flying ? "number " : "sum ") + l->getString()});
    }
    // The critical mark: a sprite drawn from the mark's sheet.
    bool mark = false;
    engine::Texture2D* markSheet = engine::TextureCache::instance().textureForKey("baoji0.png");
    std::vector<engine::Sprite*> sprites;
    engine::test::findAllByType<engine::Sprite>(scene->battleLayer(), sprites);
    for (engine::Sprite* sp : sprites) mark = mark || (markSheet && sp->isVisible() && sp->getTexture() == markSheet);
    note(now, "mark", mark ? "on" : "off");
    if (scene->entrancesExpected() > 0 && scene->entrancesDone() == scene->entrancesExpected()) note(now, "replay", "");
    if (scene->topBar()) {
        auto* n = scene->topBar()->numberLabel();
        if (n) note(now, "turn", n->getString());
    }
    if (engine::test::findByType<WarResult>(scene)) note(now, "result", "");
    else last_.erase("result");
}

inline double BattleWatch::firstTime(const std::string& prefix) const {
    for (const Event& e : events_)
        if (e.what.compare(0, prefix.size(), prefix) == 0) return e.time;
    return -1;
}

inline size_t BattleWatch::indexOf(const std::string& prefix) const {
    for (size_t i = 0; i < events_.size(); ++i)
        if (events_[i].what.compare(0, prefix.size(), prefix) == 0) return i;
    return events_.size();
}

inline std::vector<std::string> BattleWatch::numbers() const {
    std::vector<std::string> out;
    for (const Event& e : events_)
        if (e.what.compare(0, 7, "number ") == 0) out.push_back(e.what.substr(7));
    return out;
}

inline std::vector<double> BattleWatch::times(const std::string& what) const {
    std::vector<double> out;
    for (const Event& e : events_)
        if (e.what == what) out.push_back(e.time);
    return out;
}

inline std::vector<double> BattleWatch::numberTimes(const std::string& text) const {
    std::vector<double> out;
    for (const Event& e : events_)
        if (e.what == "number " + text) out.push_back(e.time);
    return out;
}

class BattleTest : public loadtest::LoadSceneTest {
protected:
    void SetUp() override {
        LoadSceneTest::SetUp();
        PrimaryCity::isPVP = false;
        userLocalData.battleSpeed = 0;
        userLocalData.isArenaFight = false;
    }
    void TearDown() override {
        endSession(server_);
        userLocalData.battleSpeed = 0;
        userLocalData.isArenaFight = false;
        LoadSceneTest::TearDown();
    }

    // Logs in with the scenario; true once the hub runs and the link is quiet.
    bool logIn(const nlohmann::json& scenario) {   // a loaded machine may take long over the chain
        server_ = startServer(scenario);
        if (!server_->started()) return false;
        harness_.run(LoadScene::scene(0, false));
        if (!stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 90)) {
            ADD_FAILURE() << "no hub\n" << engine::test::dumpTree(running());
            return false;
        }
        return stepUntil([&] { return !netDispatcher.isReplyAwaited(); }, 10);
    }
    bool logIn() { return logIn(loadtest::scenarioJson("default.json")); }

    // Claims the finished main-line tasks whose popups the hub opened on arrival, as a player
    // would; true once none is left and the link is quiet.
    bool claimFinishedTasks() {
        for (int claimed = 0; claimed < 4; ++claimed) {
            TaskLayer* popup = find<TaskLayer>();
            if (!popup || !popup->isAuto()) break;
            const unsigned task = popup->taskId();
            harness_.advance(0.3);
            if (!engine::test::tap(popup->popupCommit()) || !stepUntil([&] {
                    TaskLayer* now = find<TaskLayer>();
                    return !now || now->taskId() != task;
                }, 10))
                return false;
        }
        return stepUntil([&] { return !netDispatcher.isReplyAwaited(); }, 10);
    }

    // The stage's fight as the stage list starts it: the transition scene loads the battle's
    // monsters, seat pets and their effects, then the battle opens and asks for the records.
    WarScene* fight(int chapterId) {
        netDispatcher.currentChapter = chapterId;
        userLocalData.isArenaFight = false;
        userLocalData.dropResult = tagDropResult();
        LoadList list;
        std::vector<int> pets = userLocalData.GetSeatPet();
        // The guide battle's roster comes with it, as the stage list loads it.
        if (chapterId == 0) pets.insert(pets.end(), {2, 3, 7, 38, WarScene::kGuidePetId});
        const std::vector<int> monsters = userLocalData.GetChapterMonster(chapterId);
        std::map<std::string, std::string> effects;
        userLocalData.GetPetEffect(effects, pets, false);
        userLocalData.GetPetEffect(effects, monsters, true);
        userLocalData.addPetEffect(effects, list);
        userLocalData.addPetBone(userLocalData.GetPetAnimtion(pets), list);
        userLocalData.addPetBone(userLocalData.GetMonsterAnimtion(monsters), list);
        harness_.run(BlackScreenScene::scene(sceneres::kWarSceneKey, list, chapterId));
        if (!stepUntil([&] { return showing<WarScene>() && !showing<BlackScreenScene>(); })) return nullptr;
        return find<WarScene>();
    }

    // Steps frames, sampling the field, until done() or the bound (seconds of the game's clock).
    bool play(const std::function<bool()>& done, double gameSeconds = 60) {
        const double end = harness_.now() + gameSeconds;
        while (!done()) {
            if (harness_.now() >= end) return false;
            harness_.stepFrames(1);
            // The loading scene's pictures are decoded on worker threads.
            if (showing<LoadScene>()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            watch_.sample(find<WarScene>(), harness_.now());
            netDispatcher.RunDispatcher();
        }
        return true;
    }
    bool playToResult(double gameSeconds = 60) {
        return play([&] { return find<WarResult>() != nullptr; }, gameSeconds);
    }
    // The records are in and the balls have opened: the replay has begun.
    bool playToStart(double gameSeconds = 10) {
        return play([&] {
            WarScene* w = find<WarScene>();
            return w && w->entrancesExpected() > 0 && w->entrancesDone() == w->entrancesExpected();
        }, gameSeconds);
    }

    // A scenario whose battle reply is the given battle, then the default drop and rewards.
    static nlohmann::json withBattle(const nlohmann::json& battle) {
        nlohmann::json s = loadtest::scenarioJson("default.json");
        nlohmann::json& reply = s["replies"]["20160"];
        for (auto& spec : reply)
            if (spec.contains("battle")) spec["battle"] = battle;
        return s;
    }
    static nlohmann::json withBattleReply(const nlohmann::json& frames) {
        nlohmann::json s = loadtest::scenarioJson("default.json");
        s["replies"]["20160"] = frames;
        return s;
    }

    static std::string toastOn(engine::Node* parent) {
        engine::Node* back = parent ? parent->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag) : nullptr;
        if (!back) return "";
        auto* label = engine::test::findByType<engine::Label>(back);
        return label ? label->getString() : "";
    }
    static std::string text(int id) { return dataDispatcher.GetStringData(id); }

    std::unique_ptr<GameServerProcess> server_;
    BattleWatch watch_;
};

}  // namespace battletest
