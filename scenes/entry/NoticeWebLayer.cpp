/*
 * Shows the server's notice page in a framed window by handing the host a rectangle and an
 * address. noticepage works out both and makes the host calls, noticeframe builds the panel, and
 * the list of login notices uses both too. The page lies outside the node tree, so pageShown_
 * records whether the host still has to be told to remove it; a message box, the close button and
 * leaving the stage all go through closePage.
 */
#include "scenes/entry/NoticeWebLayer.h"

#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "net/HttpClient.h"
#include "ui/KitParts.h"
#include "ui/MessageLayer.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"

using engine::Size;
using engine::Vec2;

namespace noticepage {

namespace {
constexpr float kDesignW = 1280, kDesignH = 960;
constexpr double kEpsilon = 0.000001;
constexpr const char* kPagePrefix = "/VastelServer/loadFile?fileName=";

// Share of the frame's size taken off its position, per window and case.
struct Shift {
    double ax, ay, bx, by, cx, cy;
};
constexpr Shift kWebShift{-0.3, -0.3, -0.2, -0.2, -0.25, -0.25};
constexpr Shift kPopShift{0.0, 0.2, 0.47, 0.35, 0.22, 0.25};
}  // namespace

// A needs both sides smaller than the design, B both larger, and C is the rest. 1024 by 768 is A
// and 1920 by 1200 is B; 1280 by 960 is C, as neither side differs, and so is 1280 by 720.
Case caseFor(const Size& viewFrame) {
    const float dx = viewFrame.width / kDesignW - 1, dy = viewFrame.height / kDesignH - 1;
    if (double(dx) + kEpsilon < kEpsilon && double(dy) + kEpsilon < kEpsilon) return Case::A;
    if (dx > kEpsilon && dy > kEpsilon) return Case::B;
    return Case::C;
}

HostRect rectFor(Window window, const Vec2& p, const Size& frame, const Size& viewFrame) {
    const float sy = viewFrame.height / kDesignH;
    // The height alone sets the scale, for the width too, and a view taller than the design does
    // not enlarge the page.
    const float s = (sy - 1) >= kEpsilon ? 1.0f : sy;
    const Shift& k = window == Window::Web ? kWebShift : kPopShift;
    double fx = k.cx, fy = k.cy;
    switch (caseFor(viewFrame)) {
    case Case::A: fx = k.ax; fy = k.ay; break;
    case Case::B: fx = k.bx; fy = k.by; break;
    case Case::C: break;
    }
    const double x = p.x + fx * frame.width, y = p.y + fy * frame.height;
    const float w = frame.width * s, h = frame.height * s;
    // The shift uses the unscaled frame; only the size is scaled. For the web window on 1280 by
    // 960, a frame of 1122 by 730 at 568.5, 377 moves by a quarter of its size to 288, 194.5;
    // after the margins, cut to whole numbers, the result is 238, 144, 1022 and 630.
    return HostRect{int(x - 50), int(y - 50), int(w - 100), int(h - 100)};
}

std::string mainPageUrl() { return pageUrl("/notice/notice_main.php"); }

// The notice pages live on the account server (its port is 80 unless the settings say otherwise).
std::string pageUrl(const std::string& page) {
    return "http://" + HttpClient::defaultHost() + ":" + std::to_string(HttpClient::defaultPort()) + kPagePrefix + page;
}

void show(const HostRect& r, const std::string& url) {
    auto& host = engine::HostBridge::instance();
    host.call("returnActivity");
    // The caller gets no word of this early return, so both windows test hasMethod themselves
    // before they set pageShown_.
    if (!host.hasMethod("FunShowNoticeUrlInfo")) return;
    using engine::HostValue;
    host.call("FunShowNoticeUrlInfo", {HostValue::integer(r.x), HostValue::integer(r.y), HostValue::integer(r.w),
                                       HostValue::integer(r.h), HostValue::string(url)});
}

void remove() {
    auto& host = engine::HostBridge::instance();
    host.call("returnActivity");
    host.call("ToRemoveNoticeUrl");
}

}  // namespace noticepage

namespace noticeframe {

namespace {
using kit::LayoutRow;
// The result of buildLayout is read by this index, so a row put before the outer frame needs a
// change here.
enum Row { kOuterFrameRow = 2 };   // the index of a row is the index of its node
// On the panel, after its name plate: the close button and the two frames.
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {1280 + 12, 960 + 10}, kCloseTag).anchor(1, 1).z(5),
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {640, 960 * 0.46f + 5}, {1214, 796}),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {640, 960 * 0.46f + 5}, {1224, 806}),
};
}  // namespace

Parts build(engine::Node* window, StretchButtonDelgate* delegate) {
    const Size win = engine::Director::instance().getWinSize();
    Parts parts;
    engine::Sprite* panel = kit::picture(res::ui2_general_GBg_png);
    panel->setContentSize(Size(1280, 960));
    panel->setPosition(win.width / 2, win.height / 2);
    window->addChild(panel);
    parts.panel = panel;

    engine::Sprite* plate = engine::Sprite::create(res::ui2_general_GNamePlate2_png, engine::Rect(0, 11.5f, 390, 84.5f));
    if (!plate) plate = engine::Sprite::create();
    plate->setAnchorPoint(Vec2(0.5f, 1));
    // The 11.5 cut off the top of the picture is taken off the position too, so the plate sits
    // where the whole picture would with its top on the panel's edge.
    plate->setPosition(640, 960 - 11.5f);
    panel->addChild(plate);
    engine::Sprite* title = kit::picture(res::ui2_character_chr_public_png);
    title->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2 + 10);
    plate->addChild(title);

    parts.outer = kit::buildLayout(panel, kPanelRows, delegate)[kOuterFrameRow];
    return parts;
}

}  // namespace noticeframe

NoticeWebLayer* NoticeWebLayer::instance_ = nullptr;

namespace {
// A message box that comes up empties the notice page, the host's web view included.
void emptyNoticePage() {
    NoticeWebLayer* notice = NoticeWebLayer::getInstance();
    if (!notice) return;
    // The effect is a child of this layer's parent, and removeAllChildren forgets the pointer, so
    // the effect has to go first.
    notice->RemoveLoadEffect();
    notice->removeAllChildren(true);
}
}  // namespace

// Covers the pictures of both notice windows. LoginScene calls it in init so that loading can
// overlap the intro.
void NoticeWebLayer::preloadPictures() {
    const res::Path* const pictures[] = {
        &res::ui2_general_GLayerBg_png,    &res::ui2_general_GBg_png,        &res::ui2_general_GNamePlate2_png,
        &res::ui2_character_chr_public_png, &res::ui2_general_btnClose_png,   &res::ui2_general_GColorBg_png,
        &res::ui2_general_GOuterFrame_png, &res::ui2_general_GContentBg_png, &res::ui2_general_frameAttr_png,
    };
    for (const res::Path* p : pictures) engine::TextureCache::instance().addImageAsync(p->str(), nullptr);
}

NoticeWebLayer* NoticeWebLayer::create() {
    // Set before the layer is made; emptyNoticePage returns at once while there is no instance.
    MessageLayer::setNoticePageCloser(&emptyNoticePage);
    return engine::createWith<NoticeWebLayer>();
}

NoticeWebLayer::~NoticeWebLayer() {
    // A newer layer may have taken over instance_, and its pointer must stay.
    if (instance_ == this) instance_ = nullptr;
}

bool NoticeWebLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);

    shade_ = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade_->setPosition(win.width / 2, win.height / 2);
    addChild(shade_);

    noticeframe::Parts frame = noticeframe::build(this, this);
    panel_ = frame.panel;

    contentBg_ = kit::nineSlice(res::ui2_general_GContentBg_png, Size(1137, 754));
    const Size outer = frame.outer->getContentSize();
    contentBg_->setPosition(outer.width / 2, outer.height / 2);
    frame.outer->addChild(contentBg_);
    pageFrame_ = kit::nineSlice(res::ui2_general_frameAttr_png, Size(1122, 730));
    pageFrame_->setPosition(1137 / 2.0f, 754 / 2.0f);
    contentBg_->addChild(pageFrame_);

    if (engine::HostBridge::instance().hasMethod("FunShowNoticeUrlInfo")) {
        noticepage::show(noticepage::rectFor(noticepage::Window::Web, pageFrame_->getPosition(),
                                             pageFrame_->getContentSize(),
                                             engine::Director::instance().view().getFrameSize()),
                         noticepage::mainPageUrl());
        pageShown_ = true;
    }
    instance_ = this;
    return true;
}

void NoticeWebLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

void NoticeWebLayer::onExit() {
    closePage();   // the title scene leaves while the page is up
    TouchDispatcherLayer::onExit();
}

void NoticeWebLayer::removeAllChildren(bool cleanup) {
    // Cleared before the children go, so that no pointer here outlives its node.
    loadEffect_ = nullptr;
    shade_ = panel_ = contentBg_ = pageFrame_ = nullptr;
    TouchDispatcherLayer::removeAllChildren(cleanup);
    closePage();
}

void NoticeWebLayer::closePage() {
    // The flag makes repeated calls do nothing: after the close button, onExit finds no page left
    // to remove.
    if (!pageShown_) return;
    pageShown_ = false;
    noticepage::remove();
}

void NoticeWebLayer::RemoveLoadEffect() {
    if (!loadEffect_) return;
    if (Node* parent = getParent()) parent->removeChild(loadEffect_, true);
    loadEffect_ = nullptr;
}

void NoticeWebLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag != noticeframe::kCloseTag) return;
    // removeAllChildren clears pageShown_ through closePage, hence the copy. With a page up
    // closePage tells the host; without one the call below does, so it is told once either way.
    const bool shown = pageShown_;
    removeAllChildren(true);   // the child blocker goes too, so the empty layer stops swallowing
    if (!shown) noticepage::remove();
}
