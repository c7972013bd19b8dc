#pragma once
// Headless fixture for the knapsack, the equipment screen and the reward bag: the design size of
// a wide phone on the manual clock, the sample tables and resources of the build, a player built
// record by record, and when a test asks, the local game server with a scenario of its own,
// reached through the real link.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/ArmatureDataManager.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Legibility.h"
#include "engine/testing/TestSupport.h"
#include "net/NetDispatcher.h"
#include "scenes/economy/TreasureBag.h"
#include "scenes/pets/ChoosePet.h"
#include "scenes/pets/ChooseProp.h"
#include "scenes/pets/PropSwallowedList.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/pets/StrengthenLayer.h"
#include "support/GameServerProcess.h"
#include "ui/ItemLayer.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/TextureManager2.h"

namespace bagtest {

using engine::Vec2;
using testing_support::GameServerProcess;

inline StretchButton* buttonIn(engine::Node* root, int tag) {
    std::vector<StretchButton*> all;
    engine::test::findAllByType(root, all);
    for (StretchButton* b : all)
        if (b->getButtonTag() == tag && b->isRunning()) return b;
    return nullptr;
}

// Every visible label's text under root, in drawing order.
inline std::vector<std::string> textsIn(engine::Node* root) {
    std::vector<engine::Label*> all;
    engine::test::findAllByType(root, all);
    std::vector<std::string> out;
    for (engine::Label* l : all) {
        bool shown = true;
        for (const engine::Node* n = l; n && shown; n = n->getParent()) shown = n->isVisible();
        if (shown) out.push_back(l->getString());
    }
    return out;
}

inline bool contains(const std::vector<std::string>& texts, const std::string& s) {
    for (const auto& t : texts)
        if (t == s) return true;
    return false;
}

// Little-endian fields of a request frame (offsets count from the frame's first byte).
inline int le16(const std::vector<uint8_t>& b, size_t off) {
    return off + 2 <= b.size() ? static_cast<int16_t>(b[off] | (b[off + 1] << 8)) : 0;
}
inline int le32(const std::vector<uint8_t>& b, size_t off) {
    return off + 4 <= b.size() ? static_cast<int32_t>(b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) |
                                                      (uint32_t(b[off + 3]) << 24))
                               : 0;
}

// The text of the toast on show on a node, or "" when none.
inline std::string toastOn(engine::Node* node) {
    if (!node) return "";
    engine::Node* back = node->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag);
    if (!back) return "";
    std::vector<engine::Label*> labels;
    engine::test::findAllByType(back, labels);
    return labels.empty() ? "" : labels.front()->getString();
}

inline std::string text(int id) { return dataDispatcher.GetStringData(id); }

class BagTest : public ::testing::Test {
protected:
    virtual engine::Size screenSize() const { return engine::Size(1706, 960); }

    void SetUp() override {
        harness_ = std::make_unique<engine::test::Harness>(screenSize(), screenSize());
        auto& files = engine::FileUtils::instance();
        savedPaths_ = files.searchPaths();
        files.setSearchPaths({std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"});
        dataDispatcher.LoadGameData();
        netDispatcher.setReplyClock(nullptr);
        netDispatcher.initData();   // (empties the player's state too)
        resetPlayer();
        scene_ = harness_->run(engine::Scene::create());
        harness_->stepFrames(1);
    }

    void TearDown() override {
        harness_->stepFrames(1);
        engine::Director::instance().reset();
        if (server_) {
            netDispatcher.closeSocket();
            for (int i = 0; i < 200 && netDispatcher.linkState() != -1; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            netDispatcher.initData();
            server_.reset();
        }
        netDispatcher.collectGains = 0;
        harness_.reset();
        resetPlayer();
        dataDispatcher.releaseEngineResources();
        engine::ArmatureDataManager::instance().removeAll();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        engine::FileUtils::instance().setSearchPaths(savedPaths_);
    }

    // A returning player of level 18 and VIP 2 with 12500 gold, 340 diamonds and 100 cells of
    // bag room (120 with the VIP's 20), owning nothing yet; the screens' kept choices forgotten.
    static void resetPlayer() {
        userLocalData.initData();
        userLocalData.level = 18;
        userLocalData.vip = 2;
        userLocalData.gold = 12500;
        userLocalData.diamond = 340;
        userLocalData.bagCapacity = 100;
        userLocalData.mapBagItem.clear();
        userLocalData.mapBagEquip.clear();
        userLocalData.mapBagPet.clear();
        ChoosePet::petIndex = 0;
        ChooseProp::beStrengthenPropId = 0;
        PropSwallowedList::vectorChosenEquip.clear();
        PropSwallowedList::vectorChosen.clear();
        PropSwallowedList::vecIndex.clear();
        PropSwallowedList::allBeSwalllowedExp = 0;
        StrengthenLayer::isChooseBlueProp = false;
        StrengthenLayer::percent1 = 0;
        StrengthenLayer::strengthen_level_max = false;
        g_gold = 0;
        canSellectCheck = false;
        canSwallow = false;
        beSwallowedMaxStrengthenLevel = 0;
    }

    static tagUserItem& addItem(int uid, int itemId, int amount = 1, int wornBy = 0, int plus = 0,
                                unsigned experience = 0) {
        tagUserItem item;
        item.id = uid;
        item.itemId = itemId;
        item.amount = amount;
        item.petUid = wornBy;
        item.plusLevel = plus;
        item.experience = experience;
        userLocalData.vUserItem.push_back(item);
        userLocalData.vUserEquip = userLocalData.GetUserEquip(1, false);
        return userLocalData.vUserItem.back();
    }
    static void addPet(int uid, int petId, int level = 10) {
        tagUserPet pet;
        pet.id = uid;
        pet.petId = petId;
        pet.level = level;
        userLocalData.vUserPet.push_back(pet);
    }

    // Adds a window as the hub would (z 10000) and lets its opening run.
    template <class T>
    T* open(T* window) {
        if (window) scene_->addChild(window, 10000);
        harness_->advance(0.4);
        return window;
    }

    void advance(double seconds) { harness_->advance(seconds); }
    bool tap(const engine::Node* node) {
        const bool ok = engine::test::tap(node);
        harness_->stepFrames(1);
        return ok;
    }
    // Types into a number field and presses its return key.
    void type(engine::EditBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        box->openKeyboard();
        box->setText("");
        box->insertText(text);
        box->pressReturn();
        harness_->stepFrames(1);
    }
    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }

    // ---- the local game server

    // A scenario of the replies given (request type -> frames), with the default player.
    static std::string scenario(const nlohmann::json& replies) {
        nlohmann::json s;
        s["player"] = {{"level", 18}, {"gold", 12500}, {"diamond", 340}};
        s["replies"] = replies;
        return s.dump();
    }

    void startServer(const std::string& scenarioJson) {
        GameServerProcess::Options o;
        o.scenarioJson = scenarioJson;
        server_ = std::make_unique<GameServerProcess>(o);
        ASSERT_TRUE(server_->started());
        netDispatcher.ConnectTo("127.0.0.1", server_->portText());
        ASSERT_TRUE(pumpUntil([] { return netDispatcher.linkState() == 2; })) << "no link to the local server";
    }

    // Frames with the link pumped until done() holds; bounded in real time.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            netDispatcher.RunDispatcher();
            harness_->stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits for the end of the reply to the n-th request (counting from 1) and runs its handlers.
    bool answered(size_t requests) {
        if (!server_ || !server_->waitForRequests(requests)) return false;
        return pumpUntil([] { return !netDispatcher.isReplyAwaited(); });
    }

    std::vector<GameServerProcess::Request> requestsOf(int type) const {
        std::vector<GameServerProcess::Request> out;
        if (server_)
            for (const auto& r : server_->requests())
                if (r.type == type) out.push_back(r);
        return out;
    }

    std::unique_ptr<engine::test::Harness> harness_;
    engine::Scene* scene_ = nullptr;
    std::unique_ptr<GameServerProcess> server_;

private:
    std::vector<std::string> savedPaths_;
};

}  // namespace bagtest
