// The desktop host's notice panel against the page frame the notice windows draw,
// at several window sizes with the game's design size (height 960, width by aspect).
#include "login_support.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "scenes/entry/NoticePopLayer.h"
#include "scenes/entry/NoticeWebLayer.h"
#include "util/GlobalEntity.h"

using namespace logintest;
using engine::Rect;
using engine::Size;

namespace {

// The desktop host, with every rectangle the game hands it kept for the test.
class WatchedDesktopHost : public engine::Host {
public:
    bool hasMethod(const std::string& name) const override { return inner.hasMethod(name); }
    engine::HostValue call(const std::string& name, const engine::HostArgs& args) override {
        if (name == "FunShowNoticeUrlInfo" && args.size() >= 4)
            sent.push_back({int(args[0].asInt()), int(args[1].asInt()), int(args[2].asInt()), int(args[3].asInt())});
        return inner.call(name, args);
    }
    DesktopHost inner{PageFetcher()};   // no page fetch
    std::vector<noticepage::HostRect> sent;
};

Rect worldRect(const engine::Node* n) {
    const Vec2 a = n->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = n->convertToWorldSpace(Vec2(n->getContentSize().width, n->getContentSize().height));
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

std::string text(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f x %.1f)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return buf;
}

struct Window {
    int w, h;
};
const Window kWindows[] = {{1280, 720}, {1706, 960}, {1024, 768}, {1280, 960}, {854, 480}, {1920, 1080}};

class NoticePanel : public LoginTest {
protected:
    // The game's view set-up for a window of w x h pixels, and a running scene for the panel.
    engine::Scene* openWindow(const Window& win) {
        engine::Director::instance().view().setFrameSize(float(win.w), float(win.h));
        GlobalEntity::SetDisplayLeftRight();
        engine::Scene* scene = harness_.run(engine::Scene::create());
        harness_.stepFrames(1);
        return scene;
    }

    // The panel placed for the rectangle the window sent, and the page frame, both in design units.
    void check(const Window& win, engine::Scene* scene, engine::Node* pageFrame) {
        SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h));
        harness_.advance(0.5);   // the scale-in is over
        ASSERT_FALSE(desktop_->sent.empty());
        const noticepage::HostRect px = desktop_->sent.back();
        engine::Node* panel = scene->getChildByTag(DesktopHost::kNoticeTag);
        ASSERT_NE(panel, nullptr);
        const Rect got = worldRect(panel), frame = worldRect(pageFrame);
        SCOPED_TRACE("panel " + text(got) + ", frame " + text(frame));

        // Window pixels with the lower-left corner counted from the window's lower-left; one
        // design unit is h / 960 pixels, the whole window shows.
        const float k = float(win.h) / 960;
        EXPECT_NEAR(got.origin.x, px.x / k, 0.01);
        EXPECT_NEAR(got.origin.y, px.y / k, 0.01);
        EXPECT_NEAR(got.size.width, px.w / k, 0.01);
        EXPECT_NEAR(got.size.height, px.h / k, 0.01);

        // Up to the design height the page keeps 50 pixels of the frame free on each side
        // (the rectangle's sizes are truncated to whole pixels).
        if (win.h <= 960) {
            EXPECT_NEAR(got.size.width, frame.size.width - 100 / k, 1 / k);
            EXPECT_NEAR(got.size.height, frame.size.height - 100 / k, 1 / k);
        }
        // The page stands on the frame, not below or above it.
        EXPECT_GE(got.origin.y, frame.origin.y);
        EXPECT_LE(got.origin.y + got.size.height, frame.origin.y + frame.size.height);
    }

    void SetUp() override {
        LoginTest::SetUp();
        auto host = std::make_unique<WatchedDesktopHost>();
        desktop_ = host.get();
        engine::HostBridge::instance().setHost(std::move(host));
    }

    WatchedDesktopHost* desktop_ = nullptr;   // in place of the fixture's fake host
};

TEST_F(NoticePanel, MainPageAtEachWindowSize) {
    for (const Window& win : kWindows) {
        engine::Scene* scene = openWindow(win);
        NoticeWebLayer* notice = NoticeWebLayer::create();
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(notice->getPageFrame(), nullptr);
        scene->addChild(notice);
        check(win, scene, notice->getPageFrame());
    }
}

TEST_F(NoticePanel, ListedNoticeAtEachWindowSize) {
    tagNoticeReceive n;
    n.title = "Notice";
    n.page = "/notice/n0.php";
    userLocalData.vNoticeReceive.push_back(n);
    for (const Window& win : kWindows) {
        engine::Scene* scene = openWindow(win);
        NoticePopLayer* list = NoticePopLayer::create();
        ASSERT_NE(list, nullptr);
        engine::Node* holder = list->detailBackground()->getChildByTag(NoticePopLayer::kShownNoticeTag);
        ASSERT_NE(holder, nullptr);
        ASSERT_FALSE(holder->getChildren().empty());
        scene->addChild(list);
        check(win, scene, holder->getChildren().front());
    }
}

TEST_F(NoticePanel, ClosingTakesThePanelAway) {
    engine::Scene* scene = openWindow({1280, 720});
    NoticeWebLayer* notice = NoticeWebLayer::create();
    ASSERT_NE(notice, nullptr);
    scene->addChild(notice);
    harness_.advance(0.5);
    ASSERT_TRUE(desktop_->inner.isNoticeShown());
    notice->StrectButtonTouchEnded(noticeframe::kCloseTag, nullptr);
    EXPECT_FALSE(desktop_->inner.isNoticeShown());
}

}  // namespace
