#include "scenes/town/FunctionalGuide.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "data/CSVParse.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/town/FuncGuideTouch.h"
#include "scenes/town/Guider.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;

FunctionalGuide* FunctionalGuide::instance_ = nullptr;
std::map<int, FunctionalGuide::Steps> FunctionalGuide::ms_mapData;

namespace {
constexpr const char* kTableFile = "fgconfig.csv";
constexpr float kBuildingRise = 150;   // the hole over a building stands this far above its foot
constexpr uint8_t kRectangleDim = 150, kCircleDim = 80;
constexpr unsigned kFingerFirst = 50001, kFingerFrames = 15;
constexpr float kFingerFrameSeconds = 0.0625f;
constexpr float kArrowGap = 10, kArrowSwing = 5;
constexpr float kDragSeconds = 2, kDragPause = 0.3f;
constexpr unsigned kDragTimes = 2;

// A whole cell as a decimal integer within 32 bits (spaces around it allowed).
bool cellInt(std::string_view cell, int32_t& out) {
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t' || cell.back() == '\r')) cell.remove_suffix(1);
    if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
    if (cell.empty()) return false;
    const char* end = cell.data() + cell.size();
    const auto [ptr, ec] = std::from_chars(cell.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Scale to 1.2, to 0.9 and back to 1, forever.
Action* pulse() {
    return RepeatForever::create(
        Sequence::create(ScaleTo::create(0.25f, 1.2f), ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.25f, 1.0f)));
}

// Out by d, back past the start by d, home again, forever.
Action* swing(const Vec2& d) {
    return RepeatForever::create(
        Sequence::create(MoveBy::create(0.25f, d), MoveBy::create(0.5f, Vec2(-2 * d.x, -2 * d.y)), MoveBy::create(0.25f, d)));
}

// The circle picture of a number at a point; circle 0 names none, and an empty node of the
// hole's size stands there for the arrow to keep clear of.
Node* ring(int circle, const Vec2& at, const Size& hole) {
    Node* n = nullptr;
    if (circle > 0) n = kit::picture(FormatText(res::ui2_FuncGuide_fgCircle_d_png.str(), circle));
    if (!n || n->getContentSize().width <= 0) {
        n = Node::create();
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setContentSize(hole);
    }
    n->setPosition(at);
    return n;
}

Sprite* finger(const Vec2& at) {
    auto& cache = SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(res::effect_uiEffect_NewbieGuide0_plist);
    std::vector<SpriteFrame*> frames;
    for (unsigned i = 0; i < kFingerFrames; ++i)
        if (SpriteFrame* f = cache.spriteFrameByName(FormatText("newbieguide%u.png", kFingerFirst + i))) frames.push_back(f);
    Sprite* s = frames.empty() ? nullptr : Sprite::createWithSpriteFrame(frames.front());
    if (!s) return Sprite::create();
    s->setPosition(at);
    s->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kFingerFrameSeconds))));
    return s;
}
}  // namespace

// ---------------------------------------------------------------- the table

void FunctionalGuide::ReadRows(CSVParse& csv, float halfWidth, std::map<int, Steps>& out) {
    static constexpr const char* kNumbers[] = {"FuncID", "order",  "gPosX", "gPosY",  "bFlipX", "bSwallow",
                                               "bRectangle", "circle", "cPosX", "cPosY", "cSizeX", "cSizeY",
                                               "whence", "xPosX",  "xPosY", "xSizeX", "xSizeY", "direction"};
    constexpr size_t kCount = sizeof kNumbers / sizeof kNumbers[0];
    size_t columns[kCount];
    for (size_t i = 0; i < kCount; ++i) {
        columns[i] = csv.column(kNumbers[i]);
        if (columns[i] == CSVParse::npos) return;   // a table without the column has no usable row
    }
    const size_t contentColumn = csv.column("content");
    if (contentColumn == CSVParse::npos) return;
    const int half = static_cast<int>(halfWidth);

    csv.Before();
    while (csv.Next()) {
        int32_t v[kCount];
        bool ok = true;
        for (size_t i = 0; i < kCount && ok; ++i) ok = cellInt(csv.field(columns[i]), v[i]);
        if (!ok || v[1] < 1) continue;
        FuncGuideData d;
        d.FuncID = v[0];
        d.order = v[1];
        d.gPosX = v[2] + half;
        d.gPosY = v[3];
        d.bFlipX = v[4] != 0;
        d.bSwallow = v[5] != 0;
        d.bRectangle = v[6] != 0;
        d.circle = v[7];
        d.cPosX = v[8] + half;
        d.cPosY = v[9];
        d.cSizeX = v[10];
        d.cSizeY = v[11];
        d.whence = v[12];
        d.xPosX = v[13] != 0 ? v[13] + half : 0;
        d.xPosY = v[14];
        d.xSizeX = v[15];
        d.xSizeY = v[16];
        d.direction = v[17];
        d.content = std::string(csv.field(contentColumn));
        // A hole of negative size would never take a tap: the row is broken.
        if (d.cSizeX < 0 || d.cSizeY < 0) continue;
        out[d.FuncID][d.order] = std::move(d);   // a later row of the same step replaces it
    }
}

void FunctionalGuide::DataParse() {
    if (!ms_mapData.empty()) return;
    CSVParse csv;
    csv.initWidthFile(kTableFile);
    ReadRows(csv, Director::instance().getWinSize().width / 2, ms_mapData);
}

// ---------------------------------------------------------------- the singleton

FunctionalGuide* FunctionalGuide::getInstance() {
    // Kept alive by whoever adds it; until then the frame's pool holds it.
    if (!instance_) instance_ = createWith<FunctionalGuide>();
    return instance_;
}

void FunctionalGuide::FunctionGuideDrive() {
    if (instance_) instance_->SwitchToNext();
}

FunctionalGuide::~FunctionalGuide() {
    if (instance_ == this) instance_ = nullptr;
}

bool FunctionalGuide::init() {
    if (!Layer::init()) return false;
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

bool FunctionalGuide::initWithInfo(OpenLevel feature) {
    feature_ = feature;
    auto found = ms_mapData.find(feature);
    steps_ = found == ms_mapData.end() ? Steps() : found->second;
    order_ = 0;
    ended_ = false;
    if (steps_.empty()) {
        // Nothing to show: no layer that would only block the screen.
        end();
        return false;
    }
    showStep(steps_.begin()->first);
    return true;
}

void FunctionalGuide::onExit() {
    // The guide belongs to its screen: once off stage no later screen can drive it, and its
    // filter (a child) has unregistered with it.
    if (instance_ == this) instance_ = nullptr;
    unscheduleAllSelectors();
    Layer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void FunctionalGuide::end() {
    ended_ = true;
    switching_ = false;
    if (instance_ == this) instance_ = nullptr;
    unscheduleAllSelectors();
    // Kept to the end of the frame: this may run inside its own scheduled step.
    retain();
    autorelease();
    removeAllChildren(true);
    touch_ = nullptr;
    mark_ = nullptr;
    speaker_ = nullptr;
    hole_ = Rect();
    if (getParent()) removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- the steps

const FuncGuideData* FunctionalGuide::currentStep() const {
    auto it = steps_.find(order_);
    return it == steps_.end() ? nullptr : &it->second;
}

bool FunctionalGuide::tapAnywhere() const {
    const FuncGuideData* step = currentStep();
    return step && (step->cSizeX == 0 || step->bSwallow);
}

Vec2 FunctionalGuide::holeCentre(const FuncGuideData& step) {
    if (step.cPosY != -1) return Vec2(static_cast<float>(step.cPosX), static_cast<float>(step.cPosY));
    Director& director = Director::instance();
    const Size win = director.getWinSize();
    auto at = PrimaryCity::mapBuildPosition.find(step.FuncID);
    if (at == PrimaryCity::mapBuildPosition.end() || win.height <= 0) {
        // No building stored (the guide runs off the hub): the middle of the screen.
        return Vec2(win.width / 2, win.height / 2);
    }
    const float frameHeight = director.view().getFrameSize().height;
    const float scale = frameHeight > 0 ? frameHeight / win.height : 1;
    return Vec2(at->second.width / scale, at->second.height / scale + kBuildingRise);
}

void FunctionalGuide::SwitchToNext() {
    if (ended_ || switching_) return;
    const FuncGuideData* step = currentStep();
    switching_ = true;
    scheduleOnce(&FunctionalGuide::showNext, step && step->bSwallow ? kClickNextDelay : kNextDelay);
}

void FunctionalGuide::showNext(float) {
    switching_ = false;
    auto next = steps_.upper_bound(order_);
    if (next == steps_.end()) return end();
    showStep(next->first);
}

void FunctionalGuide::showStep(int order) {
    auto it = steps_.find(order);
    if (it == steps_.end()) return end();
    const FuncGuideData& step = it->second;
    removeAllChildren(true);
    touch_ = nullptr;
    speaker_ = nullptr;
    mark_ = nullptr;
    order_ = order;

    const Vec2 centre = holeCentre(step);
    const int halfX = step.cSizeX / 2, halfY = step.cSizeY / 2;
    hole_ = step.cSizeX > 0 ? Rect(centre.x - halfX, centre.y - halfY, static_cast<float>(step.cSizeX),
                                   static_cast<float>(step.cSizeY))
                            : Rect();
    const bool still = step.bSwallow;   // click-to-continue steps do not move

    // The dim, and what marks the hole.
    Node* mark = nullptr;
    if (step.bRectangle) {
        DrawNode* stencil = DrawNode::create();
        stencil->drawRect(hole_.origin, Vec2(hole_.maxX(), hole_.maxY()), Color4F{1, 1, 1, 1});
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(0.5f);
        clip->setInverted(true);
        clip->addChild(LayerColor::create(Color4B(0, 0, 0, kRectangleDim)));
        addChild(clip, 0);
        mark = Node::create();
        mark->setAnchorPoint(Vec2(0.5f, 0.5f));
        mark->setContentSize(hole_.size);
        mark->setPosition(centre);
        addChild(mark, 1);
    } else {
        addChild(LayerColor::create(Color4B(0, 0, 0, kCircleDim)), 0);
        mark = ring(step.circle, centre, hole_.size);
        if (!still) mark->runAction(pulse());
        addChild(mark, 1);
    }
    // Without a hole the whole screen is the target: no finger or arrow points anywhere.
    const bool pointed = hole_.size.width > 0;
    if (pointed) addChild(finger(centre), 3);

    // The arrow beside the mark, pointing at it.
    auto arrowAt = [&](Node* target, const Vec2& at) {
        if (!pointed || step.direction < 1 || step.direction > 4) return;
        Sprite* arrow = kit::picture(res::ui2_newbieguide_guideArrow_png);
        const Size m = target->getContentSize(), a = arrow->getContentSize();
        Vec2 pos = at, away;
        switch (step.direction) {
        case 1: pos.y += m.height / 2 + a.height / 2 + kArrowGap; arrow->setRotation(-180); away = Vec2(0, kArrowSwing); break;
        case 2: pos.y -= m.height / 2 + a.height / 2 + kArrowGap; away = Vec2(0, kArrowSwing); break;
        case 3: pos.x -= m.width / 2 + a.width / 2 + kArrowGap; arrow->setRotation(90); away = Vec2(kArrowSwing, 0); break;
        default: pos.x += m.width / 2 + a.width / 2 + kArrowGap; arrow->setRotation(-90); away = Vec2(kArrowSwing, 0); break;
        }
        arrow->setPosition(pos);
        if (!still) arrow->runAction(swing(away));
        addChild(arrow, 2);
    };
    arrowAt(mark, centre);
    mark_ = mark;

    // A drag from the hole to a second point.
    if (pointed && step.xPosY != 0) {
        const Vec2 to(static_cast<float>(step.xPosX), static_cast<float>(step.xPosY));
        Node* second = ring(step.circle, to, Size(static_cast<float>(step.xSizeX), static_cast<float>(step.xSizeY)));
        addChild(second, 1);
        addChild(finger(to), 3);
        arrowAt(second, to);
        Sprite* drag = kit::picture(res::ui2_newbieguide_guideArrow2_png);
        drag->setPosition((centre.x + to.x) / 2, (centre.y + to.y) / 2);
        drag->setRotation(-std::atan2(to.y - centre.y, to.x - centre.x) * 180 / 3.14159265f + 90);
        addChild(drag, 2);
        Sprite* hand = kit::picture(res::ui2_newbieguide_guideGesture_png);
        hand->setAnchorPoint(Vec2(0.1f, 0.9f));
        hand->setPosition(centre);
        hand->runAction(Repeat::create(
            Sequence::create(MoveTo::create(kDragSeconds, to), DelayTime::create(kDragPause), Place::create(centre)), kDragTimes));
        addChild(hand, 4);
    }

    speaker_ = Guider::create();
    if (speaker_) {
        speaker_->Init(step.bFlipX, step.content);
        speaker_->SetIfClick2Continue(step.bSwallow);
        speaker_->setPosition(static_cast<float>(step.gPosX), static_cast<float>(step.gPosY));
        addChild(speaker_, kGuiderZ);
    }

    touch_ = FuncGuideTouch::create();
    touch_->SetRect(hole_);
    touch_->SetSwallow(step.bSwallow);
    addChild(touch_, kGuiderZ + 1);
}

// ---------------------------------------------------------------- touches

bool FunctionalGuide::touchBegan(Touch* touch) {
    if (ended_ || switching_) return false;
    if (tapAnywhere()) return true;
    return hole_.size.width > 0 && hole_.containsPoint(touch->getLocation());
}

void FunctionalGuide::touchEnded(Touch*) {
    // With a hole the guided window moves the guide on; without, the tap does.
    if (tapAnywhere()) SwitchToNext();
}
