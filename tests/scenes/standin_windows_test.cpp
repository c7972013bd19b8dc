// A level-up popup made away from any hub starts with no feature announced.
#include <functional>

#include "engine/Label.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/StretchButton.h"
#include "../ui/scene_kit_support.h"

using namespace uitest;

namespace {

class StandIns : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        harness_.run(PlainScene::scene(&scene_));
        harness_.stepFrames(1);
    }
    PlainScene* scene_ = nullptr;
};

}  // namespace

TEST_F(StandIns, TheLevelUpPopupStartsWithNoFeatureAnnounced) {
    UpGradeLayer::m_tagBuild = 161;
    UpGradeLayer* popup = UpGradeLayer::createUpGrade(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->kind(), 1);
    EXPECT_EQ(UpGradeLayer::m_tagBuild, 0);
}
