/*
 * Drives the newbie guide through notifications that the layer largely posts and answers itself.
 * Entering the stage registers the observers and then starts the current node. A full-cover
 * message puts up a blocker; an automatic one also waits and then asks for the step overlay.
 * Server replies and the speaker panels' buttons carry the guide on. Node and sub-step are static,
 * so they outlive the layer when another scene puts up a new one.
 */
#include "scenes/town/NGLayer.h"

#include <cstdint>

#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "net/NetDispatcher.h"
#include "net/NetNotifications.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/town/BeginningAnimation.h"
#include "scenes/town/FullCoverLayer.h"
#include "scenes/town/NGLayerChild.h"
#include "scenes/town/NGXiaoming.h"

using namespace engine;

int NGLayer::ms_node = NGNODE_NONE;
NGLayer* NGLayer::ms_layer = nullptr;
NGLayerChild* NGLayer::ms_layerChild = nullptr;
FullCoverLayer* NGLayer::ms_layerFullCover = nullptr;

namespace {
constexpr int kFirstStageChapter = 0;   // the scripted first battle
}  // namespace

// ---------------------------------------------------------------- packed objects

NGLayer::FullCover NGLayer::decodeFullCover(int64_t value) {
    FullCover c;
    // Dividing by a negative number drops the lower digits and restores the sign: kDimCover
    // 1250501 gives -125, then 501 / 10 = 50 for alpha and a last digit of 1 for visible.
    c.priority = static_cast<int>(value / -10000);
    c.alpha = static_cast<uint8_t>((value % 10000) / 10);
    c.visible = value % 10 != 0;
    return c;
}

NGLayer::AutoCover NGLayer::decodeAutoCover(int64_t value) {
    AutoCover c;
    // kAutoShow 125050051 gives priority -125 and the rest 50051: alpha 50, then 51, whose 5
    // tenths make 0.5 s and whose last digit is flag 1.
    c.priority = static_cast<int>(value / -1000000);
    c.alpha = static_cast<uint8_t>((value % 1000000) / 1000);
    c.delay = static_cast<float>((value % 1000) / 10) / 10.0f;
    c.flag = static_cast<int>(value % 10);
    return c;
}

// ---------------------------------------------------------------- statics

NGLayer* NGLayer::sharedNGLayerEx() {
    // The old layer leaves first and drops its observers and overlay pointers. The new one has no
    // parent yet: nothing starts until the caller adds it and onEnter runs.
    if (ms_layer && ms_layer->getParent()) ms_layer->removeFromParentAndCleanup(true);
    NGLayer* layer = createWith<NGLayer>();
    if (!layer) return nullptr;
    layer->setZOrder(kZOrder);
    ms_layer = layer;
    return layer;
}

NGLayer* NGLayer::sharedNGLayer() { return ms_layer; }
NGLayerChild* NGLayer::getNGLayerChild() { return ms_layerChild; }
FullCoverLayer* NGLayer::getFullCover() { return ms_layerFullCover; }

// The cast turns a negative step into a huge number, so it counts as outside the guide just as 10
// does.
bool NGLayer::InNG() { return static_cast<uint32_t>(userLocalData.guideNode) < 10u; }

void NGLayer::ChangeNode() {
    if (ms_node != NGNODE_FINISHED && ms_node != NGNODE_NONE) ++ms_node;
}

// ---------------------------------------------------------------- the layer

bool NGLayer::init() {
    if (!Layer::init()) return false;
    NGLayerChild::LoadConfig();
    return true;
}

// Covers a layer that was created but never entered, for which onExit does not run.
NGLayer::~NGLayer() {
    if (ms_layer == this) ms_layer = nullptr;
}

void NGLayer::onEnter() {
    Layer::onEnter();
    // The observers must be in place before runGuide, which posts messages that this same layer
    // has to answer.
    auto& centre = NotificationCenter::instance();
    centre.addObserver(this, NG_NOTIFICATION_SHOW_FULLCOVER, &NGLayer::showFullCover);
    centre.addObserver(this, NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, &NGLayer::showFullCoverAuto);
    centre.addObserver(this, NG_NOTIFICATION_SHOW_NG, &NGLayer::showNG);
    centre.addObserver(this, NG_NOTIFICATION_SHOW_EXPLAIN, &NGLayer::showExplain);
    centre.addObserver(this, NG_NOTIFICATION_TERMINATE_NG, &NGLayer::terminate);
    centre.addObserver(this, NetNotification::kCanTouch, &NGLayer::canTouch);
    runGuide();
}

void NGLayer::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    // Cleared only while it still names this layer, so a newer one stays registered.
    if (ms_layer == this) ms_layer = nullptr;
    // The overlays go with this layer; a later layer must not reach for them.
    if (ms_layerChild && ms_layerChild->getParent() == this) ms_layerChild = nullptr;
    if (ms_layerFullCover && ms_layerFullCover->getParent() == this) ms_layerFullCover = nullptr;
    forgetExplainLayer();
    Layer::onExit();
}

void NGLayer::runGuide() {
    // The server's step is read only when no guide is under way here. A layer entered at node 4,
    // sub-step 2 resumes exactly there, even if the server's step is behind.
    if (ms_node == NGNODE_NONE || ms_node == NGNODE_FINISHED) {
        ms_node = userLocalData.guideNode;
        NGLayerChild::ms_subID = 0;
    }
    auto& centre = NotificationCenter::instance();
    switch (ms_node) {
    case NGNODE_STORY:
        if (BeginningAnimation* story = BeginningAnimation::create()) {
            addChild(story, 1);
            story->PlayAnimation();
        }
        break;
    case 1:
    case 6: centre.post(NG_NOTIFICATION_SHOW_FULLCOVER, Payload::integer(kBlockAll)); break;
    case NGNODE_GUIDE_PET: playGuidePet(); break;
    case 3:
    case 4:
    case 5:
    case 7:
    case 8: centre.post(NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, Payload::integer(kAutoShow)); break;
    // Node 9 lands here and shows nothing until a reply reaches canTouch.
    default: break;
    }
}

void NGLayer::canTouch(const Payload&) {
    auto& centre = NotificationCenter::instance();
    switch (ms_node) {
    case 1:
        // The first reply after the help button leaves for the scripted battle, once.
        if (!fightStarted_) {
            fightStarted_ = true;
            ExploreLayer::StartFight(kFirstStageChapter);
        }
        break;
    // After a reply the step's overlay comes back. Node 5 too: the story task's commit moved
    // the guide to it under a dim blocker, and only this reply can bring its step up.
    case 3:
    case 4:
    case 5: centre.post(NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, Payload::integer(kAutoShow)); break;
    case NGNODE_LAST_STEP:
        if (NGXiaoming* panel = NGXiaoming::create()) {
            panel->InitWithType(NGTYPE_START);
            addChild(panel, 2);
        }
        centre.post(NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, Payload::integer(kAutoShow));
        break;
    default: break;
    }
}

void NGLayer::clearOverlays() {
    if (ms_layerChild) {
        if (ms_layerChild->getParent()) ms_layerChild->removeFromParentAndCleanup(true);
        ms_layerChild = nullptr;
    }
    if (ms_layerFullCover) {
        if (ms_layerFullCover->getParent()) ms_layerFullCover->removeFromParentAndCleanup(true);
        ms_layerFullCover = nullptr;
    }
}

void NGLayer::putFullCover(uint8_t alpha, int priority, bool visible) {
    FullCoverLayer* cover = FullCoverLayer::create();
    if (!cover) return;
    cover->Init(alpha, priority);
    cover->setVisible(visible);
    addChild(cover, 3);
    ms_layerFullCover = cover;
}

// A guide that has ended (or never started) in this process puts up nothing, even when a
// screen still reports a step because the server's stored step has not caught up.
bool NGLayer::running() { return ms_node != NGNODE_NONE && ms_node != NGNODE_FINISHED; }

void NGLayer::showFullCover(const Payload& p) {
    if (!running()) return;
    clearOverlays();
    const FullCover c = decodeFullCover(p.asInteger());
    putFullCover(c.alpha, c.priority, c.visible);
}

void NGLayer::showFullCoverAuto(const Payload& p) {
    if (!running()) return;
    clearOverlays();
    const AutoCover c = decodeAutoCover(p.asInteger());
    // This blocker holds the screen during the delay; showNG clears it when it puts up the step.
    putFullCover(c.alpha, c.priority, c.flag == 1);
    const int flag = c.flag;
    // Of several automatic covers within one delay only the first post happens, with the
    // sub-step current when it fires.
    runAction(Sequence::create(DelayTime::create(c.delay), CallFunc::create([this, flag] {
                                   // Flag and sub-step share one number: flag 1 at sub-step 2
                                   // becomes 21, which showNG splits back into 2 and 1.
                                   NotificationCenter::instance().post(
                                       NG_NOTIFICATION_SHOW_NG,
                                       Payload::integer(int64_t(flag) + int64_t(NGLayerChild::ms_subID) * 10));
                                   // Ends everything running on the layer: the other waiting
                                   // covers, and also the one-second wait that explain starts
                                   // after panel 3.
                                   stopAllActions();
                               })));
}

void NGLayer::showNG(const Payload& p) {
    if (!running()) return;
    clearOverlays();
    const int64_t value = p.asInteger();
    NGLayerChild* child = NGLayerChild::create();
    if (!child) return;
    ms_layerChild = child;
    const int64_t sub = value / 10;
    // A value too large for the 32-bit key runs no step, so it cannot match another step by
    // truncation.
    if (sub >= INT32_MIN && sub <= INT32_MAX) child->RunNGByNGID(NGID{ms_node, static_cast<int32_t>(sub)});
    // Must follow RunNGByNGID, which builds the cover that is shown or hidden here.
    child->SetCoverVisible(value % 10 != 0);
    addChild(child, 3);
}

void NGLayer::terminate(const Payload&) {
    // Removal from the parent can release the last reference, and members are still used after it.
    RefPtr<NGLayer> keep(this);
    clearOverlays();
    if (getParent()) removeFromParentAndCleanup(true);
    if (ms_layer == this) ms_layer = nullptr;
}

// ---------------------------------------------------------------- speaker panel buttons

void NGLayer::onHelp(Node* panel) {
    // From node 0 this makes it 1, so the next reply falls into canTouch's battle case.
    ChangeNode();
    netDispatcher.setGuideStep(2);
    NotificationCenter::instance().post(NG_NOTIFICATION_SHOW_FULLCOVER, Payload::integer(kBlockAll));
    if (panel) panel->removeFromParentAndCleanup(true);
}

void NGLayer::onTakePet(Node* panel) {
    ChangeNode();
    netDispatcher.getGuidePet();
    NotificationCenter::instance().post(NG_NOTIFICATION_SHOW_FULLCOVER, Payload::integer(kDimCover));
    if (!panel) return;
    // The white layer hangs on the panel as its user object, set in playGuidePet. The reference
    // keeps the panel alive until both have been removed.
    RefPtr<Node> keep(panel);
    if (auto* white = dynamic_cast<Node*>(panel->getUserObject())) white->removeFromParentAndCleanup(true);
    panel->removeFromParentAndCleanup(true);
}

void NGLayer::onStart(Node* panel) {
    // Node 9 becomes 10, after which running() is false and no handler puts up another overlay.
    // terminate does not ask running(), so it still acts.
    ChangeNode();
    NGLayerChild::ms_subID = 0;
    // The panel goes with the guide layer.
    (void)panel;
    NotificationCenter::instance().post(NG_NOTIFICATION_TERMINATE_NG);
}
