/*
 * Runs the pet summoning screen: three summon buttons with their prices, and a set of balls that
 * bounce in a Box2D world. A button press records mode_ and kind_ and sends a request; a
 * successful reply raises overlay_, flies one ball or a whole set into the bag, lets the physics
 * run for kBounceSeconds and then calls openPetBall. overlay_ doubles as the busy flag: while it
 * is set, the back key and further successful replies are ignored. Positions on panel_ use the
 * fixed design size, while the overlay works in window coordinates.
 */
#include "scenes/pets/PetCallLayer.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/WireReader.h"
#include "net/messages/ArenaSummonRankNotifications.h"
#include "scenes/battle/BattlePictures.h"
#include "scenes/pets/InfoLayer.h"
#include "scenes/town/FunctionalGuide.h"
#include "ui/ItemChrShow.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"
#include "util/LoadNotifications.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;
using kit::LayoutRow;

// Bottom left, bottom right, top left and top right of the trapezium the balls bounce in, in panel
// coordinates. The edge list in init refers to these by index.
constexpr Vec2 PetCallLayer::kCorners[4] = {{255, 280}, {1460, 280}, {515, 620}, {1180, 620}};
constexpr Size PetCallLayer::kPanelSize(1706, 960);
// Start places for the balls, also in panel coordinates: rows of 7, 9 and 11 that widen downwards
// as the walls do.
constexpr Vec2 PetCallLayer::kSlots[kSlotCount] = {
    {536, 565}, {636, 565}, {736, 565}, {836, 565}, {936, 565}, {1035, 565}, {1135, 565},
    {450, 455}, {550, 455}, {650, 455}, {750, 455}, {850, 455}, {950, 455}, {1050, 455}, {1150, 455}, {1250, 455},
    {360, 345}, {458, 345}, {556, 345}, {654, 345}, {752, 345}, {850, 345}, {948, 345}, {1046, 345}, {1144, 345},
    {1242, 345}, {1340, 345},
};

namespace {

constexpr float H = 960;   // the design height every window has
constexpr int kPetsFullText = 6211, kNoDiamondText = 16003, kTenThousandText = 16002;
constexpr int kCostText = 16007, kGoldUnitText = 16008, kDiamondUnitText = 16009, kFreeText = 16010;
constexpr int kTicketText = 16012, kTenTicketText = 16013, kFreeTipText = 18055;
constexpr int kDiamondTicket = 105, kTenTicket = 106;
constexpr int kGoldBallItem = 1702, kDiamondBallItem = 1703;
constexpr float kLabelSize = 30;
const Color3B kWhite(255, 255, 255), kDarkText(70, 40, 20);

// Each pair is a frame list and its texture. onEnter adds them and onExit removes them by the same
// list.
const res::Path* const kSheets[3][2] = {
    {&res::effect_uiEffect_petCallEffect0_plist, &res::effect_uiEffect_petCallEffect0_png},
    {&res::effect_uiEffect_SSSeffect0_plist, &res::effect_uiEffect_SSSeffect0_png},
    {&res::effect_uiEffect_Pingjieffect0_plist, &res::effect_uiEffect_Pingjieffect0_png},
};

// On the panel (1706 x 960, centred in the window).
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_PetCall_petCallBg_png, {0, 0}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_PetCall_summonMachine_png, {845, H - 325}).anchor(0.5f, 0),
    LayoutRow::picture(res::ui2_PetCall_holder_png, {680, H - 145}),
    LayoutRow::picture(res::ui2_PetCall_holder_png, {1000, H - 145}),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {415, 120}, PetCallLayer::kGold)
        .caption(res::ui2_PetCall_chrGoldSummon_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {840, 120}, PetCallLayer::kDiamond)
        .caption(res::ui2_PetCall_chrDiamondSummon_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {1295, 120}, PetCallLayer::kTen)
        .caption(res::ui2_PetCall_chrTenSummon_png),
    LayoutRow::picture(res::ui2_general_iconGold_png, {415, 170}).anchor(0.5f, 0),
    LayoutRow::picture(res::ui2_general_iconDiamond_png, {840, 170}).anchor(0.5f, 0),
    LayoutRow::picture(res::ui2_general_iconDiamond_png, {1295, 170}).anchor(0.5f, 0),
    LayoutRow::label(kFreeTipText, {1020, 140}, kLabelSize).hidden(),
};
// Indices into kRows, counted from 0, and so into the nodes buildLayout returns. Adding, removing
// or moving a row ahead of one of these means changing its number here.
enum Row { kDiamondHolderRow = 2, kGoldHolderRow = 3, kFreeTextRow = 10 };

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// From 10000 up the amount is cut to whole ten thousands: 9999 stays as it is, while 25999 becomes
// 2 followed by the unit text.
std::string amountText(uint32_t amount) {
    if (amount >= 10000) return FormatText("%u%s", amount / 10000, text(kTenThousandText));
    return FormatText("%u", amount);
}

// An unknown item and a missing picture both fall back to the plain ball, so the flight and the
// bouncing still have something to show.
Sprite* itemIcon(int itemId) {
    const tagItemData* item = dataDispatcher.GetItems(itemId);
    Sprite* s = item ? battlepics::picture(item->Icon) : nullptr;
    return s ? s : kit::picture(res::ui2_PetCall_resultBall_png);
}

unsigned seedNow() { return static_cast<unsigned>(std::time(nullptr)); }

}  // namespace

PetCallLayer* PetCallLayer::create() { return engine::createWith<PetCallLayer>(); }

// Defined here, where box2d.h is included, because deleting the b2World that world_ holds needs
// the complete type.
PetCallLayer::~PetCallLayer() = default;

// Draws again whenever a slot is taken, so the result holds kBallCount different slots and no two
// balls start in the same place. The loop can end only if kBallCount is no larger than kSlotCount.
std::vector<int> PetCallLayer::drawSlots() {
    std::vector<int> slots;
    bool taken[kSlotCount] = {};
    while (static_cast<int>(slots.size()) < kBallCount) {
        const int slot = std::rand() % kSlotCount;
        if (taken[slot]) continue;
        taken[slot] = true;
        slots.push_back(slot);
    }
    return slots;
}

// Indices 0 to 4 form the lower row and 5 to 10 spread six across the upper one. In a 1706 x 960
// window i = 2 sits at (853, 240) and i = 0 at about (284, 320), so the lower row dips in the
// middle. The upper row arches the other way: i = 5 is at y 620 and i = 7 at y 700.
Vec2 PetCallLayer::resultPosition(int i, const Size& win) {
    if (i <= 4) return Vec2(win.width / 6 * (i + 1), win.height / 4 + std::abs(i - 2) * 40.0f);
    return Vec2(win.width / 7 * (i - 4), 3 * win.height / 4 - std::fabs(i - 7.5f) * 40.0f);
}

bool PetCallLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    physicsRunning_ = false;
    win_ = Director::instance().getWinSize();
    setContentSize(win_);
    Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win_);
    shade->setPosition(win_.width / 2, win_.height / 2);
    addChild(shade);
    setBackdrop(shade);
    panel_ = Node::create();
    panel_->setContentSize(kPanelSize);
    panel_->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel_->setPosition(win_.width / 2, win_.height / 2);
    addChild(panel_, 1);

    auto addButton = [this](const res::Path& picture, int tag, const Vec2& at, const Vec2& anchor) {
        StretchButton* b = StretchButton::create();
        if (!b || !b->initWithBackground(picture, picture, tag)) return;
        b->SetDelegate(this);
        b->setAnchorPoint(anchor);
        b->setPosition(at);
        addChild(b, 5);
    };
    addButton(res::ui2_general_btnClose_png, kClose, Vec2(win_.width + 9, win_.height + 9), Vec2(1, 1));
    addButton(res::ui2_PetCall_btnRules_png, kRules, Vec2(70, win_.height - 70), Vec2(0.5f, 0.5f));

    const std::vector<Node*> nodes = kit::buildLayout(panel_, kRows, this);
    diamondHolder_ = nodes[kDiamondHolderRow];
    goldHolder_ = nodes[kGoldHolderRow];
    freeText_ = dynamic_cast<Label*>(nodes[kFreeTextRow]);
    for (Node* holder : {diamondHolder_, goldHolder_}) {
        Sprite* icon = kit::picture(holder == diamondHolder_ ? res::ui2_general_iconDiamond_png : res::ui2_general_iconGold_png);
        icon->setPosition(24, holder->getContentSize().height / 2);
        icon->setScale(0.6f);
        holder->addChild(icon);
    }

    // There is no gravity, and Box2D gives a contact no friction if either side has none. With a
    // restitution of 1 on walls and balls, the balls keep bouncing instead of settling.
    world_ = std::make_unique<b2World>(b2Vec2(0, 0));
    b2BodyDef groundDef;
    // All four walls sit on one static body. Its user data stays 0, which is how update knows that
    // it has no sprite to move.
    b2Body* ground = world_->CreateBody(&groundDef);
    const std::pair<int, int> edges[4] = {{0, 1}, {2, 3}, {2, 0}, {3, 1}};   // bottom, top, left, right
    for (const auto& [a, b] : edges) {
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(kCorners[a].x / PTM_RATIO, kCorners[a].y / PTM_RATIO),
                         b2Vec2(kCorners[b].x / PTM_RATIO, kCorners[b].y / PTM_RATIO));
        b2FixtureDef fixture;
        fixture.shape = &edge;
        fixture.density = 0;
        fixture.restitution = 1;
        // Box2D clones the shape here, so the local edge may go out of scope after each round.
        ground->CreateFixture(&fixture);
    }

    setTouchEnabled(false);
    setKeypadEnabled(true);
    scheduleUpdate();
    // The seed must come before drawSlots and createSprite, which both draw from rand.
    // createSprite also needs panel_ and world_, so the balls are made after both.
    std::srand(seedNow());
    const std::vector<int> slots = drawSlots();
    for (int i = 0; i < kBallCount; ++i) createSprite(i, slots[i]);
    updatePetCallData();
    showDiamondFreeTips();
    return true;
}

void PetCallLayer::createSprite(int i, int slot) {
    // The first five balls show items 630 to 634; the rest start at 640, since i = 5 gives 635 +
    // 5.
    Sprite* ball = itemIcon(i < 5 ? 630 + i : 635 + i);
    ball->setPosition(kSlots[slot]);
    panel_->addChild(ball, 3);
    balls_.push_back(ball);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(kSlots[slot].x / PTM_RATIO, kSlots[slot].y / PTM_RATIO);
    // update writes through this bare pointer, so the sprite has to live as long as the body does.
    def.userData.pointer = reinterpret_cast<uintptr_t>(ball);
    b2Body* body = world_->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kBallRadius / PTM_RATIO;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    fixture.friction = 0;
    fixture.restitution = 1;
    body->CreateFixture(&fixture);
    // c lies in [0, 1), and the squares of c and sqrt(1 - c * c) add up to 1, so the balls start
    // equally fast in different directions: c = 0.6 gives 0.6 of the speed across and 0.8 up or
    // down. The two random signs choose the quadrant.
    const float c = static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.0f);
    const float sx = std::rand() % 2 ? 1.0f : -1.0f;
    const float sy = std::rand() % 2 ? 1.0f : -1.0f;
    const float speed = 600 / PTM_RATIO;
    body->SetLinearVelocity(b2Vec2(sx * c * speed, sy * std::sqrt(1 - c * c) * speed));
}

void PetCallLayer::onEnter() {
    ItemChrShow::ms_bShowThis = false;
    TouchDispatcherLayer::onEnter();
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, ArenaSummonRankNotification::kPetSummonResult, &PetCallLayer::callFuncPetSummonRequest);
    nc.addObserver(this, LoadNotification::kBoneAsyncAdd, &PetCallLayer::callFuncPetBoneAsynAddRequest);
    nc.addObserver(this, PETCALL_NOTIFICATIONNOPET, &PetCallLayer::callFuncNoPet);
    for (const auto& sheet : kSheets) SpriteFrameCache::instance().addSpriteFramesWithFile(*sheet[0], *sheet[1]);
    ShowUI(true);
}

// Gives back what onEnter took, together with the load lists named in loadKeys_. removeUnusedRes
// comes last, after the frames and lists have been let go.
void PetCallLayer::onExit() {
    ItemChrShow::ms_bShowThis = true;
    ItemChrShow::InitQueueWithClean();
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    for (const auto& sheet : kSheets) SpriteFrameCache::instance().removeSpriteFramesFromFile(*sheet[0]);
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    for (const std::string& key : loadKeys_) loader->removeLoadListByKey("", key);
    loadKeys_.clear();
    awaitedArmature_.clear();
    loader->removeUnusedRes();
}

void PetCallLayer::update(float dt) {
    // The world stands still until petBallStartMove sets the flag, so outside a bounce the balls
    // rest where they are.
    if (!physicsRunning_ || !world_) return;
    world_->Step(dt, 8, 1);
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        auto* sprite = reinterpret_cast<Sprite*>(b->GetUserData().pointer);
        if (!sprite) continue;
        sprite->setPosition(b->GetPosition().x * PTM_RATIO, b->GetPosition().y * PTM_RATIO);
        // Box2D counts angles counter-clockwise in radians. 57.29578 is 180 / pi, so half a radian
        // is passed on as about -28.6 degrees.
        sprite->setRotation(-b->GetAngle() * 57.29578f);
    }
}

// ---------------------------------------------------------------- labels

Label* PetCallLayer::replaceLabel(Label* old, const std::string& s, const Vec2& at, const Vec2& anchor, Node* parent) {
    // The old label is taken down before the new one is made, so callers must store the result in
    // the same member. If no label can be made, that member becomes null and the next call starts
    // afresh.
    if (old) old->removeFromParent();
    Label* label = Label::create(s, kit::kFont1, kLabelSize);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    if (parent != panel_) label->setColor(kDarkText);   // on the light holders
    parent->addChild(label, 4);
    return label;
}

// Owning the item is not enough: its data row must exist too and have type 2, 3 or 5.
bool PetCallLayer::holdsTicket(int itemId) const {
    if (userLocalData.GetItemCount(itemId) <= 0) return false;
    const tagItemData* item = dataDispatcher.GetItems(itemId);
    return item && (item->Type == 2 || item->Type == 3 || item->Type == 5);
}

// True while the next diamond summon has to be paid for, up to and including kFreeSeconds after
// the last one. With a mark of 0 the summon counts as free whatever the time says.
bool PetCallLayer::freeDiamondRunning(int64_t now) const {
    return now - userLocalData.diamondSummonTime <= kFreeSeconds && userLocalData.diamondSummonMark != 0;
}

void PetCallLayer::updatePetCallData() {
    const int64_t now = userLocalData.getTimestamp();
    const Vec2 left(0, 0.5f), bottom(0.5f, 0);
    diamondLabel_ = replaceLabel(diamondLabel_, amountText(userLocalData.diamond),
                                 Vec2(50, diamondHolder_->getContentSize().height / 2), left, diamondHolder_);
    goldLabel_ = replaceLabel(goldLabel_, amountText(userLocalData.gold), Vec2(50, goldHolder_->getContentSize().height / 2),
                              left, goldHolder_);

    std::string gold;
    const int n = userLocalData.goldSummonCount;
    // Free when no summon is counted or the day difference is 2 or more. Otherwise the price is
    // that of the next summon, number n + 1, in whole ten thousands: 50000 is shown as 5.
    if (GlobalEntity::GetDiffDay(now, userLocalData.goldSummonTime) < 2 && n != 0)
        gold = FormatText("%s%u%s", text(kCostText), static_cast<unsigned>(dataDispatcher.getPetSummonGoldSpend(n + 1) / 10000),
                          text(kGoldUnitText));
    else
        gold = text(kCostText) + text(kFreeText);
    goldPrice_ = replaceLabel(goldPrice_, gold, Vec2(415, 45), bottom, panel_);

    std::string diamond;
    // The ticket is looked at first, so its holder sees the ticket text even when a free summon is
    // due.
    if (holdsTicket(kDiamondTicket)) diamond = text(kCostText) + text(kTicketText);
    else if (freeDiamondRunning(now))
        diamond = FormatText("%s%d%s", text(kCostText), userLocalData.summonDiamondPrice, text(kDiamondUnitText));
    else diamond = text(kCostText) + text(kFreeText);
    diamondPrice_ = replaceLabel(diamondPrice_, diamond, Vec2(840, 45), bottom, panel_);

    std::string ten;
    if (holdsTicket(kTenTicket)) ten = text(kCostText) + text(kTenTicketText);
    else ten = FormatText("%s%d%s", text(kCostText), userLocalData.summonTenPrice, text(kDiamondUnitText));
    tenPrice_ = replaceLabel(tenPrice_, ten, Vec2(1295, 45), bottom, panel_);
}

// Starts the countdown once: a visible freeTime_ means it is already ticking. The first tick is
// made by hand, so the time is there at once and not a second later.
void PetCallLayer::showDiamondFreeTips() {
    if (!freeDiamondRunning(userLocalData.getTimestamp())) return;
    if (freeText_) freeText_->setVisible(true);
    if (freeTime_ && freeTime_->isVisible()) return;
    if (!freeTime_) freeTime_ = replaceLabel(nullptr, "", Vec2(1020, 100), Vec2(0.5f, 0.5f), panel_);
    if (freeTime_) freeTime_->setVisible(true);
    showDiamondFreeTimes(0);
    schedule(&PetCallLayer::showDiamondFreeTimes, 1.0f);
}

// The parts are not padded: 3725 seconds left reads 1:2:5. When the wait is over the timer stops
// itself and hides both labels, and the hidden freeTime_ is what lets showDiamondFreeTips start it
// again.
void PetCallLayer::showDiamondFreeTimes(float) {
    const int64_t remaining = userLocalData.diamondSummonTime + kFreeSeconds - userLocalData.getTimestamp();
    if (remaining >= 0 && remaining < kFreeSeconds) {
        const int r = static_cast<int>(remaining);
        if (freeTime_) freeTime_->setString(FormatText("%d:%d:%d", r / 3600, r / 60 % 60, r % 60));
        return;
    }
    if (freeText_) freeText_->setVisible(false);
    if (freeTime_) freeTime_->setVisible(false);
    unschedule(&PetCallLayer::showDiamondFreeTimes);
}

// ---------------------------------------------------------------- buttons and the reply

void PetCallLayer::keyBackClicked() {
    if (!overlay_) StrectButtonTouchEnded(kClose, nullptr);   // not in the middle of a summon
}

void PetCallLayer::StrectButtonTouchEnded(int tag, Node*) {
    const Vec2 centre(win_.width / 2, win_.height / 2);
    auto toast = [&](int id) {
        SShowWarning(this, text(id), 50, kit::kFont1, 40, centre, kWhite, Vec2(0.5f, 0.5f));
    };
    const bool summon = tag == kGold || tag == kDiamond || tag == kTen;
    // A full pet list stops the three summons before anything is sent, but not closing or the
    // rules.
    if (summon && static_cast<int>(userLocalData.vUserPet.size()) >= userLocalData.petCapacity) return toast(kPetsFullText);
    const int64_t now = userLocalData.getTimestamp();
    switch (tag) {
    case kClose:
        // The flag keeps RemoveUI to a single run, however often the button or the back key is
        // pressed while the window goes away.
        if (!closing_) {
            closing_ = true;
            RemoveUI(true);
        }
        break;
    case kRules:
        if (rules_ && rules_->getParent()) break;
        rules_ = InfoLayer::create();
        if (rules_) addChild(rules_, 50);
        break;
    case kGold:
        FunctionalGuide::FunctionGuideDrive();
        // Mode and kind are set before the request goes out because the reply handler does not
        // read them from the message: kind_ chooses the balls, and mode_ tells petBallStartMove
        // how many to wait for.
        mode_ = kSingle;
        kind_ = kGoldKind;
        netDispatcher.PetSummonGold();
        break;
    case kDiamond:
        // A ticket, a finished wait or a mark of 0 lets the summon through without a look at the
        // balance. The time and mark tests are the exact opposite of freeDiamondRunning, so at
        // exactly kFreeSeconds the label and this check both still ask for the price.
        if (!(holdsTicket(kDiamondTicket) || now - userLocalData.diamondSummonTime > kFreeSeconds ||
              userLocalData.diamondSummonMark == 0 ||
              static_cast<int64_t>(userLocalData.diamond) >= userLocalData.summonDiamondPrice))
            return toast(kNoDiamondText);
        mode_ = kSingle;
        kind_ = kDiamondKind;
        netDispatcher.PetSummonDiamond();
        break;
    case kTen:
        if (!(holdsTicket(kTenTicket) || static_cast<int64_t>(userLocalData.diamond) >= userLocalData.summonTenPrice))
            return toast(kNoDiamondText);
        mode_ = kTenTimes;
        kind_ = kTenKind;
        netDispatcher.PetSummonDiamondTen();
        break;
    case kOK: endReveal(); break;
    default: break;
    }
}

// Reads 16-bit fields at byte offsets 2, 4 and 6, so a usable reply has at least 8 bytes; a
// shorter one is dropped before any member changes. Status 0 starts the reveal, 1 to 4 show a
// message, and other values are ignored.
void PetCallLayer::callFuncPetSummonRequest(const Payload& reply) {
    WireReader in(reply.data(), reply.size());
    const int16_t status = in.i16(2);
    const int16_t v1 = in.i16(4), v2 = in.i16(6);
    if (!in.ok()) {
        log("PetCallLayer: a summon reply of %zu bytes is too short; dropped", reply.size());
        return;
    }
    extra1_ = v1;
    extra2_ = v2;
    if (status >= 1 && status <= 4) {
        // The four messages have consecutive ids: status 1 shows text 16003 and status 4 shows
        // 16006.
        SShowWarning(this, text(kNoDiamondText + status - 1), 50, kit::kFont1, 40, Vec2(win_.width / 2, win_.height / 2),
                     kWhite, Vec2(0.5f, 0.5f));
        return;
    }
    if (status != 0 || overlay_) return;
    SoundManager::PlayEffect(res::music_sound_9_mp3);
    createGrayLayer();
    bag_ = kit::picture(res::ui2_PetCall_bag_png);
    // Standing on the bottom edge (not hanging below it), so it is seen whole as the balls fly in.
    bag_->setAnchorPoint(Vec2(0.5f, 0));
    bag_->setPosition(win_.width / 2 + 550, 0);
    bag_->setScale(0.5f);
    overlay_->addChild(bag_, 2);
    bagMoved_ = false;
    // The ten-times summon flies the same ball as the single diamond one.
    const int item = kind_ == kGoldKind ? kGoldBallItem : kDiamondBallItem;
    if (kind_ == kTenKind) {
        std::vector<Sprite*> flying;
        for (int k = 0; k < kBallCount; ++k) flying.push_back(itemIcon(item));
        starAction10Times(flying);
    } else {
        starAction(itemIcon(item));
    }
}

// Takes down an earlier overlay first, so there is one at a time. Order 100 puts it above the
// panel, the buttons and the rules window.
void PetCallLayer::createGrayLayer() {
    removeOverlay();
    overlay_ = TouchDispatcherLayer::Create(true, true, 0);
    if (!overlay_) return;
    Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win_);
    shade->setPosition(win_.width / 2, win_.height / 2);
    overlay_->addChild(shade);
    addChild(overlay_, 100);
}

void PetCallLayer::removeOverlay() {
    if (!overlay_) return;
    // The bag is a child of the overlay and goes with it, so its pointer is cleared here as well;
    // the flight code tests bag_ before using it.
    overlay_->removeFromParent();
    overlay_ = nullptr;
    okButton_ = nullptr;
    resultBall_ = nullptr;
    bag_ = nullptr;
}

// Each flying ball calls this, but just the first call moves the bag. A bag picture 400 high shows
// 200 at scale 0.5 and rises by 100.
void PetCallLayer::bagMove() {
    if (bagMoved_ || !bag_) return;
    bagMoved_ = true;
    bag_->runAction(MoveBy::create(0.5f, Vec2(0, bag_->getContentSize().height * bag_->getScale() / 2)));
}

void PetCallLayer::starAction(Sprite* ball) {
    arrived_ = 0;
    ball->setPosition(win_.width / 2, win_.height / 2);
    overlay_->addChild(ball, 3);
    const float bagHeight = bag_ ? bag_->getContentSize().height * bag_->getScale() : 0;
    // Takes two seconds: 0.5 to grow to three times the size while the bag rises, then 1.5 in
    // which the shrinking, three full turns and the two moves (0.5 + 1.0) end together. The last
    // move aims at the bag's x, win_.width / 2 + 550.
    ball->runAction(Sequence::create(
        Spawn::create(ScaleTo::create(0.5f, 3), CallFunc::create([this] { bagMove(); })),
        Spawn::create(ScaleTo::create(1.5f, 1), RotateBy::create(1.5f, 1080),
                      Sequence::create(MoveTo::create(0.5f, Vec2(win_.width / 2 + 150, win_.height / 2 + 150)),
                                       MoveTo::create(1.0f, Vec2(win_.width / 2 + 550, bagHeight / 2)))),
        CallFuncN::create([this](Node* n) { endAction(n); })));
}

void PetCallLayer::starAction10Times(const std::vector<Sprite*>& flying) {
    arrived_ = 0;
    const float bagHeight = bag_ ? bag_->getContentSize().height * bag_->getScale() : 0;
    const int count = static_cast<int>(flying.size());
    for (int k = 0; k < count; ++k) {
        // The balls leave in reverse order, the last of the vector first. Scale 0 hides those
        // still waiting their turn in the centre.
        Sprite* ball = flying[count - 1 - k];
        ball->setPosition(win_.width / 2, win_.height / 2);
        ball->setScale(0);
        overlay_->addChild(ball, 3);
        // Both numbers lie in [0, 1), so the turning point is 100 to 300 right of the centre and
        // 100 to 450 above it, and the balls spread out instead of following one track.
        const float r1 = static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.0f);
        const float r2 = static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.0f);
        // Each ball starts 0.2 seconds after the one before, grows for 0.5 and flies for 0.4 + 0.5
        // = 0.9, so k = 2 starts at 0.4 and lands at 1.8. The shrinking and turning end 0.2
        // seconds before the landing.
        ball->runAction(Sequence::create(
            DelayTime::create(0.2f * k), Spawn::create(ScaleTo::create(0.5f, 3), CallFunc::create([this] { bagMove(); })),
            Spawn::create(ScaleTo::create(0.7f, 1), RotateBy::create(0.7f, 720),
                          Sequence::create(MoveTo::create(0.4f, Vec2(win_.width / 2 + 100 + 200 * r1,
                                                                     win_.height / 2 + 100 + 350 * r2)),
                                           MoveTo::create(0.5f, Vec2(win_.width / 2 + 550, bagHeight / 2)))),
            CallFuncN::create([this](Node* n) { endAction(n); })));
    }
}

void PetCallLayer::endAction(Node* ball) {
    ball->removeFromParent();
    // The nudge has to come before petBallStartMove, because the last arrival takes the bag down
    // there together with the overlay.
    if (bag_) bag_->runAction(Sequence::create(MoveBy::create(0.05f, Vec2(0, 30)), MoveBy::create(0.05f, Vec2(0, -30))));
    petBallStartMove();
}

void PetCallLayer::petBallStartMove() {
    // A single summon goes on with its one ball, while a ten-times summon returns here until
    // kBallCount balls have landed. Both flight methods set the count back to 0 when they start.
    ++arrived_;
    if (mode_ == kTenTimes && arrived_ < kBallCount) return;
    removeOverlay();
    physicsRunning_ = true;
    // Blocks touches while the balls bounce; no window of its own.
    overlay_ = TouchDispatcherLayer::Create(true, false, 0);
    if (overlay_) addChild(overlay_, 100);
    scheduleOnce(&PetCallLayer::runTimeUpdate, kBounceSeconds);
}

void PetCallLayer::runTimeUpdate(float) {
    // This freezes the world without resetting it: the bodies keep their places and speeds, and
    // the next run goes on from there. The blocking overlay is gone before openPetBall is called,
    // so the reveal does not start underneath it.
    physicsRunning_ = false;
    bagMoved_ = false;
    removeOverlay();
    openPetBall(mode_);
}
