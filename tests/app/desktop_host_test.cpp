/*
 * Exercises the bridge through which host methods are called by name, first with a scripted fake
 * behind it and then with the desktop host, and also the function that turns a notice page into
 * plain text. A test moves its host into the bridge, which owns it from then on; a raw pointer
 * kept to steer or inspect the host is good only while that host stays installed. The bridge is
 * one shared instance, so the fixture takes the host away after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/DesktopHost.h"
#include "engine/HostBridge.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

class HostBridgeTest : public ::testing::Test {
protected:
    void TearDown() override { HostBridge::instance().setHost(nullptr); }
    HostBridge& bridge = HostBridge::instance();
};

TEST_F(HostBridgeTest, FakeRecordsArgumentsAndAnswersScriptedValues) {
    auto fake = fakeHostWithGameMethods();
    FakeHost* f = fake.get();
    bridge.setHost(std::move(fake));
    f->setResults("getSid", {HostValue::string(""), HostValue::string(""), HostValue::string("p-42")});
    EXPECT_EQ(bridge.callString("getSid"), "");
    EXPECT_EQ(bridge.callString("getSid"), "");
    EXPECT_EQ(bridge.callString("getSid"), "p-42");
    EXPECT_EQ(bridge.callString("getSid"), "p-42");   // the last answer repeats
    f->setResult("get_id_state", HostValue::integer(1));
    EXPECT_EQ(bridge.callInt("get_id_state"), 1);

    bridge.call("Zelk_login", {HostValue::string("p-42862")});
    bridge.call("FunShowNoticeUrlInfo", {HostValue::integer(238), HostValue::integer(144), HostValue::integer(1022),
                                         HostValue::integer(630), HostValue::string("http://h/n")});
    auto shows = f->callsOf("FunShowNoticeUrlInfo");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].args, (HostArgs{HostValue::integer(238), HostValue::integer(144), HostValue::integer(1022),
                                       HostValue::integer(630), HostValue::string("http://h/n")}));
    EXPECT_EQ(f->callsOf("Zelk_login").at(0).args.at(0).asString(), "p-42862");
    // The test scripts no answer for this method; the Object kind comes from the setup done by
    // fakeHostWithGameMethods.
    EXPECT_EQ(bridge.call("returnActivity").kind, HostValue::Kind::Object);

    int seen = 0;
    // The handler runs inside the call itself, so the count is already 1 on the next line.
    f->setHandler("set_id_state", [&](const HostArgs&) { ++seen; return HostValue(); });
    bridge.call("set_id_state");
    EXPECT_EQ(seen, 1);
    f->removeMethod("getSid");
    EXPECT_FALSE(bridge.hasMethod("getSid"));
}

TEST_F(HostBridgeTest, DesktopLoginAndAccountSwitch) {
    test::Harness harness;
    // The desktop host takes its platform id from this setting. UserDefault is shared, so the key
    // is removed again at the end.
    UserDefault::instance().setStringForKey("host_platform_id", "desk-7");
    auto host = std::make_unique<DesktopHost>(PageFetcher());
    DesktopHost* d = host.get();
    bridge.setHost(std::move(host));
    EXPECT_EQ(bridge.callString("getSid"), "");    // empty until the platform login ran
    bridge.call("Sdk_Login");
    EXPECT_EQ(bridge.callString("getSid"), "desk-7");
    bridge.call("Zelk_login", {HostValue::string("desk-7862")});
    EXPECT_EQ(d->loginKey(), "desk-7862");
    // Called without an argument, set_sid empties the id, and getSid reads as it did before the
    // login.
    bridge.call("set_sid");
    EXPECT_EQ(bridge.callString("getSid"), "");

    // The state works as a flag: switchAccount raises it to 1, and set_id_state without an
    // argument puts it back to 0.
    EXPECT_EQ(bridge.callInt("get_id_state"), 0);
    d->switchAccount();
    EXPECT_EQ(bridge.callInt("get_id_state"), 1);
    bridge.call("set_id_state");
    EXPECT_EQ(bridge.callInt("get_id_state"), 0);
    EXPECT_FALSE(bridge.hasMethod("getUsername"));
    UserDefault::instance().removeKey("host_platform_id");
}

TEST_F(HostBridgeTest, DesktopNoticePanelShowsThePageAndGoesAway) {
    test::Harness harness;
    std::function<void(bool, const std::string&)> pending;
    std::string asked;
    // The fetcher keeps the callback and does not answer, so the test chooses when the page
    // arrives: once while the panel is up and once after its removal.
    bridge.setHost(std::make_unique<DesktopHost>([&](const std::string& url, auto done) {
        asked = url;
        pending = done;
    }));
    Scene* scene = harness.run(Scene::create());
    harness.stepFrames(1);
    bridge.call("FunShowNoticeUrlInfo", {HostValue::integer(238), HostValue::integer(144), HostValue::integer(1022),
                                         HostValue::integer(630), HostValue::string("http://h/notice")});
    EXPECT_EQ(asked, "http://h/notice");
    // The panel is on the running scene before the page has arrived; the four integers became its
    // position and size.
    Node* panel = scene->getChildByTag(DesktopHost::kNoticeTag);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), Vec2(238, 144));
    EXPECT_EQ(panel->getContentSize(), Size(1022, 630));
    ASSERT_TRUE(pending);
    pending(true, "<html><body><h1>News</h1><p>Event &amp; gifts</p><script>x()</script></body></html>");
    EXPECT_EQ(panel->describeText(), "News\nEvent & gifts");

    // Touches on the panel stay on it, as on a web view.
    bool below = false;
    struct Below : Layer {
        bool* hit;
        bool touchBegan(Touch*) override { *hit = true; return true; }
    };
    auto* under = new Below();
    under->init();
    under->autorelease();
    // Set before touches are enabled, because touchBegan writes through this pointer.
    under->hit = &below;
    under->setTouchMode(Layer::TouchMode::OneByOne);
    under->setTouchEnabled(true);
    scene->addChild(under);
    // The panel spans x 238 to 1260 and y 144 to 774, so this point lies on it and (50, 50) lies
    // outside.
    test::tapAt(Vec2(500, 400));
    EXPECT_FALSE(below);
    test::tapAt(Vec2(50, 50));
    EXPECT_TRUE(below);

    bridge.call("ToRemoveNoticeUrl");
    EXPECT_EQ(scene->getChildByTag(DesktopHost::kNoticeTag), nullptr);
    pending(true, "late");   // the answer for a removed panel is dropped
    EXPECT_EQ(scene->getChildByTag(DesktopHost::kNoticeTag), nullptr);
}

TEST_F(HostBridgeTest, DesktopExitEndsTheDirector) {
    test::Harness harness;
    bridge.setHost(std::make_unique<DesktopHost>(PageFetcher()));
    EXPECT_FALSE(Director::instance().isEnded());
    bridge.call("exit_game");
    EXPECT_TRUE(Director::instance().isEnded());
}

TEST(NoticePageText, KeepsTheWords) {
    struct Case { const char* html; const char* text; };
    // Breaks and paragraphs become single line ends with none left at the end, runs of spaces
    // shrink to one, and an unclosed tag swallows the rest. Brackets that come from entities are
    // text and are not taken for a tag.
    const Case cases[] = {
        {"plain", "plain"},
        {"a<br>b", "a\nb"},
        {"<style>p{}</style>  x   y ", "x y"},
        {"<p>one</p><p>two</p>", "one\ntwo"},
        {"unclosed <b", "unclosed"},
        {"&lt;tag&gt;", "<tag>"},
    };
    for (const auto& c : cases) EXPECT_EQ(noticePageText(c.html), c.text) << c.html;
}

}  // namespace
