// Where the host's web view goes, and the two notice windows.
#include "login_support.h"

#include "scenes/entry/NoticePopLayer.h"
#include "scenes/entry/NoticeWebLayer.h"

using namespace logintest;
using noticepage::Case;
using noticepage::HostRect;
using noticepage::Window;

namespace {

// Checks the placement arithmetic and the two windows that use it. The NoticeRect tests call the
// noticepage functions directly: caseFor sorts a view size into one of three cases, rectFor turns
// a frame into the rectangle for the host, and pageUrl builds the address. The NoticeWindows tests
// create the real layers on the fixture's fake host and read its recorded calls. Both layers hand
// over their page during create(), so the host and userLocalData must be prepared before that
// call.
TEST(NoticeRect, TheThreeCasesOfTheViewSize) {
    struct Row {
        const char* what;
        engine::Size view;
        Case expected;
    };
    // A and B need both sides past the design size in the same direction. One equal side is enough
    // for C: 1600x960 is wider, but its height only equals 960.
    const Row rows[] = {
        {"smaller both ways", {1024, 768}, Case::A},
        {"larger both ways", {1920, 1080}, Case::B},
        {"the design size", {1280, 960}, Case::C},
        {"wider, not taller", {1600, 960}, Case::C},
        {"taller, narrower", {1080, 1200}, Case::C},
    };
    for (const auto& r : rows) EXPECT_EQ(noticepage::caseFor(r.view), r.expected) << r.what;
}

TEST(NoticeRect, RectanglesOfBothWindows) {
    const engine::Vec2 webAt(568.5f, 377);
    const engine::Size web(1122, 730);
    const engine::Vec2 popAt(392.5f, 10);
    const engine::Size pop(770, 730);
    struct Row {
        const char* what;
        Window window;
        engine::Vec2 at;
        engine::Size frame, view;
        HostRect rect;
    };
    // The web rows can be worked by hand, with 50 pixels kept free on each side. For case A, x =
    // 568.5 - 0.3 * 1122 - 50 = 181.9, cut to 181, and the width is 1122 * 0.8 - 100 = 797.6, cut
    // to 797. The cut drops the fraction, so rounding instead would break these rows.
    const Row rows[] = {
        // Case C on the design size: s = 1.
        {"web C", Window::Web, webAt, web, {1280, 960}, {238, 144, 1022, 630}},
        // Case A: x = px - 0.3 W, y = py - 0.3 H; sizes scaled by sy = 0.8.
        {"web A", Window::Web, webAt, web, {1024, 768}, {181, 108, 797, 484}},
        // Case B: x = px - 0.2 W; a taller view keeps s at 1.
        {"web B", Window::Web, webAt, web, {1920, 1080}, {294, 181, 1022, 630}},
        {"pop C", Window::Pop, popAt, pop, {1280, 960}, {511, 142, 670, 630}},
        {"pop A", Window::Pop, popAt, pop, {1024, 768}, {342, 106, 516, 484}},
        {"pop B", Window::Pop, popAt, pop, {1920, 1080}, {704, 215, 670, 630}},
    };
    for (const auto& r : rows) {
        const HostRect got = noticepage::rectFor(r.window, r.at, r.frame, r.view);
        EXPECT_EQ(got, r.rect) << r.what << ": " << got.x << "," << got.y << "," << got.w << "," << got.h;
    }
}

TEST(NoticeRect, APageTextGoesIntoTheAddressAsItIs) {
    // The space and the & stay unescaped, so the caller's text decides what the query looks like.
    // Host and port are read from HttpClient, which keeps the test independent of their defaults.
    EXPECT_EQ(noticepage::pageUrl("/notice/a b&c.php"),
              "http://" + HttpClient::defaultHost() + ":" + std::to_string(HttpClient::defaultPort()) +
                  "/VastelServer/loadFile?fileName=/notice/a b&c.php");
}

class NoticeWindows : public LoginTest {};

TEST_F(NoticeWindows, TheMainPageIsShownOverItsFrameAndItsCloseEmptiesTheLayer) {
    NoticeWebLayer* notice = NoticeWebLayer::create();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(NoticeWebLayer::getInstance(), notice);
    // Read before the layer joins a scene: the call to the host has already happened inside
    // create().
    const auto shown = host_->callsOf("FunShowNoticeUrlInfo");
    ASSERT_EQ(shown.size(), 1u);
    // The same four numbers as the "web C" row above, which ties the layer to rectFor at the
    // design size.
    EXPECT_EQ(shown[0].args.at(0).asInt(), 238);
    EXPECT_EQ(shown[0].args.at(1).asInt(), 144);
    EXPECT_EQ(shown[0].args.at(2).asInt(), 1022);
    EXPECT_EQ(shown[0].args.at(3).asInt(), 630);
    EXPECT_EQ(host_->count("returnActivity"), 1u);

    harness_.runNode(notice);
    harness_.advance(0.3);
    StretchButton* close = engine::test::findByType<StretchButton>(notice);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(engine::test::tap(close));
    EXPECT_EQ(notice->getChildrenCount(), 0u);
    EXPECT_EQ(host_->count("ToRemoveNoticeUrl"), 1u);
    EXPECT_FALSE(notice->isPageShown());
    EXPECT_NE(notice->getParent(), nullptr);   // stays, as an empty node
}

TEST_F(NoticeWindows, AHostWithoutTheWebViewShowsNothing) {
    // Has to come before create(), because that is when the layer asks the host to show the page.
    host_->removeMethod("FunShowNoticeUrlInfo");
    NoticeWebLayer* notice = NoticeWebLayer::create();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isPageShown());
    EXPECT_TRUE(host_->callsOf("FunShowNoticeUrlInfo").empty());
}

TEST_F(NoticeWindows, TheListShowsTheFirstReceivedNoticeAndATouchShowsAnother) {
    for (int i = 0; i < 3; ++i) {
        tagNoticeReceive n;
        n.index = int16_t(i);
        n.title = "Notice " + std::to_string(i);
        n.page = "/notice/n" + std::to_string(i) + ".php";
        userLocalData.vNoticeReceive.push_back(n);
    }
    NoticePopLayer* list = NoticePopLayer::create();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->notices().size(), 3u);
    // The list is kept in reverse order of arrival, so index 2 holds "Notice 0". Row 2 is selected
    // at the start, and that is why the first page shown is n0.php although notices()[0] is the
    // newest.
    EXPECT_EQ(list->notices()[0].title, "Notice 2");   // the last received first
    EXPECT_EQ(list->selectedRow(), 2u);
    auto shown = host_->callsOf("FunShowNoticeUrlInfo");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].args.at(4).asString().find("fileName=/notice/n0.php"), std::string::npos);
    EXPECT_EQ(shown[0].args.at(0).asInt(), 511);
    ASSERT_NE(list->detailBackground()->getChildByTag(NoticePopLayer::kShownNoticeTag), nullptr);

    harness_.runNode(list);
    harness_.advance(0.3);
    // Rows fill bottom-up: row 0 is the lowest.
    engine::TableViewCell* row0 = list->table()->cellAtIndex(0);
    ASSERT_NE(row0, nullptr);
    // Row 0 maps to notices()[0], which is "Notice 2", so the second page must be n2.php.
    list->tableCellTouched(list->table(), row0);
    EXPECT_EQ(list->selectedRow(), 0u);
    shown = host_->callsOf("FunShowNoticeUrlInfo");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].args.at(4).asString().find("fileName=/notice/n2.php"), std::string::npos);
    // The previous page went first: only one web view at a time.
    const auto& calls = host_->calls();
    size_t lastRemove = 0, lastShow = 0;
    // Keeps the last index of each name, so the comparison sets the newest show against the newest
    // removal and ignores earlier calls.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "ToRemoveNoticeUrl") lastRemove = i;
        if (calls[i].name == "FunShowNoticeUrlInfo") lastShow = i;
    }
    EXPECT_LT(lastRemove, lastShow);
    // The holder of the first notice must be gone as well. A count of 2 would mean that pages pile
    // up with each touch.
    EXPECT_EQ(list->detailBackground()->getChildrenCount(), 1u);

    // Switching notices has already removed a page, so closing is measured as one more than this
    // count and not as a total.
    const size_t removes = host_->count("ToRemoveNoticeUrl");
    list->StrectButtonTouchEnded(0, nullptr);
    EXPECT_EQ(list->getChildrenCount(), 0u);
    EXPECT_EQ(host_->count("ToRemoveNoticeUrl"), removes + 1);
}

TEST_F(NoticeWindows, WithNoNoticesTheListIsEmptyAndNoPageIsShown) {
    NoticePopLayer* list = NoticePopLayer::create();
    ASSERT_NE(list, nullptr);
    harness_.runNode(list);
    harness_.stepFrames(1);
    // Asked through the table's data source method, which must cope with an empty list and not
    // select a row.
    EXPECT_EQ(list->numberOfCellsInTableView(list->table()), 0u);
    EXPECT_TRUE(host_->callsOf("FunShowNoticeUrlInfo").empty());
    EXPECT_EQ(list->detailBackground()->getChildByTag(NoticePopLayer::kShownNoticeTag), nullptr);
}

}  // namespace
