#pragma once
// Headless fixture for the kit's widgets: manual clock, the sample resources of the build and
// the sample tables loaded into the global table store; caches emptied afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/TestSupport.h"

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = engine::FileUtils::instance().searchPaths();
        engine::FileUtils::instance().setSearchPaths(
            {std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"});
        dataDispatcher.LoadGameData();
        scene_ = harness_.run(engine::Scene::create());
        harness_.stepFrames(1);
    }
    void TearDown() override {
        harness_.stepFrames(1);
        userLocalData.acquireQueue.clear();
        userLocalData.acquireQueue2.clear();
        userLocalData.vRollingNoticeRcvList.clear();
        dataDispatcher.releaseEngineResources();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        engine::FileUtils::instance().setSearchPaths(saved_);
    }

    // Adds the node to the running scene and lets one frame pass so it is on stage.
    template <class T>
    T* show(T* node, int z = 0) {
        if (node) scene_->addChild(node, z);
        harness_.stepFrames(1);
        return node;
    }

    engine::test::Harness harness_;
    engine::Scene* scene_ = nullptr;

private:
    std::vector<std::string> saved_;
};
