// The windows of screens not built yet: each opens over a scene, names itself, sends nothing,
// never locks touches, and closes on its close button, a touch outside it and the back key.
#include <functional>

#include "engine/Label.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/battle/RankLayer.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/StretchButton.h"
#include "../ui/scene_kit_support.h"

using namespace uitest;

namespace {

struct Factory {
    const char* name;
    std::function<StandInWindow*()> make;
};

const Factory kFactories[] = {
    {"PKLayer", [] { return PKLayer::create(); }},
    {"RankLayer", [] { return RankLayer::create(); }},
};

enum class Close { Button, Outside, BackKey };

class StandIns : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        harness_.run(PlainScene::scene(&scene_));
        harness_.stepFrames(1);
    }
    void settle() { harness_.advance(0.3); }
    PlainScene* scene_ = nullptr;
};

}  // namespace

TEST_F(StandIns, EachNamesItselfAndClosesEveryWay) {
    for (const Factory& f : kFactories) {
        for (Close how : {Close::Button, Close::Outside, Close::BackKey}) {
            SCOPED_TRACE(testing::Message() << f.name << " closed by " << int(how));
            engine::test::NotificationRecorder rec;
            StandInWindow* w = f.make();
            ASSERT_NE(w, nullptr);
            EXPECT_STREQ(w->typeName(), f.name);
            scene_->addChild(w, 10000);
            settle();
            ASSERT_NE(w->nameLabel(), nullptr);
            EXPECT_EQ(w->nameLabel()->getString(), f.name);
            // A touch inside the frame keeps it, and reaches nothing below.
            engine::test::tap(w->panel());
            settle();
            ASSERT_EQ(w->getParent(), scene_);
            switch (how) {
            case Close::Button: ASSERT_TRUE(engine::test::tap(w->closeButton())); break;
            case Close::Outside: engine::test::tapAt(engine::Vec2(3, 3)); break;
            case Close::BackKey: engine::Director::instance().keypadDispatcher().dispatchBack(); break;
            }
            settle();
            EXPECT_EQ(scene_->getChildByTag(0) == w, false);
            EXPECT_EQ(engine::test::findByTypeName(scene_, f.name), nullptr);
            EXPECT_EQ(rec.count("NOTIFICATIONCANNOTTOUCH"), 0u);
            EXPECT_FALSE(scene_->getBlocker()->isBlocking());
        }
    }
}

TEST_F(StandIns, TheLevelUpPopupStartsWithNoFeatureAnnounced) {
    UpGradeLayer::m_tagBuild = 161;
    UpGradeLayer* popup = UpGradeLayer::createUpGrade(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->kind(), 1);
    EXPECT_EQ(UpGradeLayer::m_tagBuild, 0);
}
