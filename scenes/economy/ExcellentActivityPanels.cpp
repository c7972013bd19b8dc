// The right-hand panels of the activity centre: feeding, the pet sale, the lucky cat, the
// server-login reward, the treasure draws, the eggs, the consumption ranking and the vitality
// purchase. Activities 1 and 2 are their tier lists. The panels only read the player's state;
// their buttons report to the centre.
#include <cstdlib>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Armature.h"
#include "engine/ArmatureDataManager.h"
#include "engine/CharMapLabel.h"
#include "engine/Label.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/economy/ActivityChongzhi.h"
#include "scenes/economy/ActivityConsume.h"
#include "scenes/economy/ExcellentActivity.h"
#include "scenes/economy/TreasureBag.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr float kW = ExcellentActivity::kPanelWidth, kH = ExcellentActivity::kPanelHeight;
constexpr float kBoxWidth = 698;
constexpr float kRulesSize = 35;
// Below this level the draw and egg buttons are shown grey.
constexpr int kDrawLevel = 10;
// kChestName is the first of three consecutive ids: the chests use 18070, 18071 and 18072.
constexpr int kFeedText = 11000, kSaleText = 18021, kCatText = 18023, kServerLoginTitle = 18056,
              kServerLoginText = 18061, kTimeText = 18083, kRulesHead = 18084, kTreasureRules = 18081,
              kEggRules = 18058, kRankingTop = 18059, kRankingRules = 18082, kVitalityTop = 18060,
              kVitalityRules = 18085, kChestName = 18070, kGoldCaption = 18090, kDiamondCaption = 10907;
const Color3B kBrown(90, 50, 20);
const Color3B kWhite(255, 255, 255);

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// An empty layer of the panel's size, the base of the panels built here and showActivity's
// fallback.
Layer* plainPanel() {
    Layer* panel = Layer::create();
    panel->setContentSize(Size(kW, kH));
    return panel;
}

// A framed box of the box width, its top `top` below the panel's top, centred across.
Node* box(Node* panel, float top, float height) {
    Node* b = kit::nineSlice(res::ui2_general_frameAttr_png, Size(kBoxWidth, height));
    b->setAnchorPoint(Vec2(0.5f, 1));
    // Callers measure from the top while the engine counts y upwards: a top of 10 puts the upper
    // edge at 744, and a height of 235 the lower one at 509.
    b->setPosition(kW / 2, kH - top);
    panel->addChild(b);
    return b;
}

// A box whose white texts stand on a dark inner plate.
Node* darkBox(Node* panel, float top, float height) {
    Node* b = box(panel, top, height);
    // The plate leaves an 8 wide border on each side, and z -1 keeps it behind the texts and
    // pictures added to the box.
    Node* inset = kit::nineSlice(res::ui2_general_frameChrPopup_png, Size(kBoxWidth - 16, height - 16));
    inset->setPosition(kBoxWidth / 2, height / 2);
    b->addChild(inset, -1);
    return b;
}

// A wrapped text in a box: anchored at its left middle 30 from the box's left edge.
Label* rules(Node* parent, const std::string& s, float y, float width = kBoxWidth - 60, float x = 30) {
    // A fixed width with height 0 wraps the text and lets its height follow. Anchored at its
    // middle, it grows equally up and down from y.
    Label* l = Label::create(s, kit::kFont1, kRulesSize, Size(width, 0), TextHAlignment::Left, TextVAlignment::Top);
    if (!l) return nullptr;
    l->setColor(kBrown);
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setPosition(x, y);
    parent->addChild(l, 1);
    return l;
}

// Unlike rules it does not wrap, so the text must fit by itself; the anchor decides which way it
// extends from the point.
Label* line(Node* parent, const std::string& s, const Vec2& at, const Vec2& anchor, const Color3B& colour = kBrown,
            float size = kRulesSize) {
    Label* l = Label::create(s, kit::kFont1, size);
    if (!l) return nullptr;
    l->setColor(colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, 1);
    return l;
}

CharMapLabel* digits(Node* parent, const std::string& s, const Vec2& at, const Vec2& anchor) {
    // The strip's cells are 20 by 30 and begin with '/', the character before '0'. "10" thus takes
    // the third and the second cell, and characters before '/' have none.
    CharMapLabel* l = CharMapLabel::create(s, res::ui2_character_digits1_png, 20, 30, '/');
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, 2);
    return l;
}

StretchButton* button(Node* parent, const std::string& background, const std::string& caption, int tag,
                      StretchButtonDelgate* delegate, const Vec2& at, const Vec2& anchor = Vec2(0.5f, 0.5f)) {
    StretchButton* b = StretchButton::create();
    // The same picture serves both states, and the tag is what the delegate later receives to tell
    // the buttons apart.
    b->initWithBackground(background, background, tag);
    b->AddBackgroundCenter(kit::picture(caption));
    b->SetDelegate(delegate);
    b->setAnchorPoint(anchor);
    b->setPosition(at);
    parent->addChild(b, 2);
    return b;
}

// The pet's figure from its model's armature, or null without a pet or model row.
PetSprite* petFigure(int petId, bool idleByName) {
    const tagPetData* pet = dataDispatcher.GetPetData(petId);
    const tagModelData* model = pet ? dataDispatcher.GetModelData(pet->ModelID) : nullptr;
    if (!model) return nullptr;
    const std::string& name = model->donghuawenjian;
    // The model's files have to be registered before an armature can be created under that name.
    ArmatureDataManager::instance().addArmatureFileInfo(sceneres::petPicture(name), sceneres::petFrameList(name),
                                                        sceneres::petDescription(name));
    Armature* body = Armature::create(name);
    PetSprite* figure = PetSprite::create();
    if (!body || !figure) return nullptr;
    body->stop();
    // The caller chooses between the movement named "daiji" and the first one by index; both
    // repeat.
    if (idleByName) body->play("daiji", -1, 1);
    else body->playByIndex(0, -1, 1);
    figure->AddPetBodyArmature(body);
    figure->setAnchorPoint(figure->ConvertAnchorPoint(model->zhanlidian));
    figure->SetFlipX(false);
    return figure;
}

// "begin-end" of a switch record, each as a local date and hour; empty without the record.
std::string recordTimes(unsigned record) {
    const tagProtocolActiveSWResult r = userLocalData.getactiveSWData(static_cast<int>(record));
    // Until the server's record has arrived the ids differ, and the panel shows its time heading
    // with nothing under it.
    if (r.activityId() != static_cast<int32_t>(record)) return "";
    return FormatText("%s-%s", GlobalEntity::getDataBufFrStamp(r.beginTime()),
                      GlobalEntity::getDataBufFrStamp(r.endTime()));
}

// atoi stops at the first colon, so "12:30:00" gives 12; an empty text gives 0.
int hourOf(const std::string& t) { return t.empty() ? 0 : std::atoi(t.c_str()); }

int localHour(int64_t now) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    return localtime_r(&t, &tm) ? tm.tm_hour : 0;
}

// The time heading with the times under it, and the rules heading, from the box's top.
void timeLines(Node* b, unsigned record) {
    // Positions count from the upper edge, so boxes of different height share them: with a height
    // of 290 the lines stand at 255, 215 and 172.
    const float h = b->getContentSize().height;
    line(b, text(kTimeText), Vec2(30, h - 35), Vec2(0, 0.5f));
    line(b, recordTimes(record), Vec2(60, h - 75), Vec2(0, 0.5f), kBrown, 28);
    line(b, text(kRulesHead), Vec2(30, h - 118), Vec2(0, 0.5f));
}
}  // namespace

Layer* ExcellentActivity::showActivity(unsigned id) {
    Layer* panel = nullptr;
    switch (id) {
    case 1:
        // A tier list that cannot be created or initialised leaves panel null, and the plain panel
        // takes its place.
        if (ActivityChongzhi* c = ActivityChongzhi::create(); c && c->InitWithID(1)) panel = c;
        break;
    case 2:
        if (ActivityConsume* c = ActivityConsume::create(); c && c->InitWithID(2)) panel = c;
        break;
    case 3: panel = feedPanel(); break;
    case 4: panel = salePanel(); break;
    case 5: panel = luckyCatPanel(); break;
    case 6: panel = serverLoginPanel(); break;
    case 7: panel = treasurePanel(); break;
    case 8: panel = eggPanel(); break;
    case 9:
        panel = timedPanel(kRankingTop, 13, kRankingRules, kRanking, res::ui2_character_chrGoto_png);
        break;
    case 10:
        panel = timedPanel(kVitalityTop, 16, kVitalityRules, kBuyVitality, res::ui2_character_chrPurchaseNP_png);
        break;
    default: break;
    }
    // init and selectTab hand the result straight to addChild, so an unknown id or a failed panel
    // must still yield a layer.
    return panel ? panel : plainPanel();
}

void ExcellentActivity::addRewardBag() {
    // The bag hangs on the window and not on the panel, so it outlives a tab change; the test
    // keeps a second one from being added. close and openInstead remove it.
    if (!getChildByTag(TreasureBag::kTag)) TreasureBag::AddTo(this);
}

// ---------------------------------------------------------------- 3: feeding

Layer* ExcellentActivity::feedPanel() {
    Layer* panel = plainPanel();
    Sprite* painting = kit::picture(res::ui2_excellentactivity_feedPainting_png);
    painting->setAnchorPoint(Vec2(0.5f, 0));
    painting->setPosition(kW / 2, 20);
    panel->addChild(painting);
    feedButton_ = button(panel, res::ui2_general_btnGExecute_png, res::ui2_character_chrFreeFeed_png, kFeed, this,
                         Vec2(kW / 2, 40), Vec2(0.5f, 0));
    // Grey is decided when the panel is built; the touch handler asks CanFeed again before it
    // sends anything.
    feedButton_->SetGray(!CanFeed());

    // The window shown: the only one, else the first still to come or still open this hour.
    const auto& windows = userLocalData.vActivityPetFood;
    // Points into the player's own list, so it is used only within this call.
    const tagActivityPetFood* chosen = nullptr;
    // A single window is shown even after it has passed.
    if (windows.size() == 1) {
        chosen = &windows.front();
    } else {
        const int h = localHour(userLocalData.getTimestamp());
        for (const auto& w : windows) {
            // Whole hours are compared, the end hour included. With 12 to 14 and 18 to 20, at
            // 14:30 the first is still shown and at 15:00 the second. At 21:00 neither fits, so
            // the texts stay empty and the value 0.
            if (h < hourOf(w.startTime.str()) || h <= hourOf(w.endTime.str())) {
                chosen = &w;
                break;
            }
        }
    }
    const std::string start = chosen ? chosen->startTime.str() : std::string();
    const std::string end = chosen ? chosen->endTime.str() : std::string();
    const int value = chosen ? chosen->value : 0;
    // Leaves 20 below the painting and 20 between it and the box. A painting 400 high gives 754 -
    // 675 = 79.
    const float top = kH - (20 + painting->getContentSize().height + 20 + 235);
    // A tall painting could push the box over the panel's edge: at 480 the sum gives -1, and 10 is
    // used instead.
    Node* b = box(panel, std::max(10.0f, top), 235);
    rules(b, FormatText(text(kFeedText), start, end, value), 235 / 2);
    return panel;
}

// ---------------------------------------------------------------- 4: the pet sale

Layer* ExcellentActivity::salePanel() {
    Layer* panel = plainPanel();
    Node* b = box(panel, 10, 430);
    const Size bs = b->getContentSize();
    Sprite* pedestal = kit::picture(res::ui2_general_GPedestal_png);
    pedestal->setPosition(bs.width / 2, bs.height * 0.3f);
    b->addChild(pedestal, 1);
    // Without a pet or model row the pedestal stands empty and the rest of the panel is still
    // built.
    if (PetSprite* figure = petFigure(userLocalData.sssPetId, true)) {
        figure->setScale(1.5f);
        // 0.35 of the height against the pedestal's 0.3 sets the figure 21.5 above the pedestal's
        // centre in this box of 430.
        figure->setPosition(bs.width / 2, bs.height * 0.35f);
        b->addChild(figure, 2);
    }
    Sprite* mark = kit::picture(res::ui2_general_special_sale_png);
    mark->setPosition(bs.width * 0.3f, bs.height * 0.8f);
    b->addChild(mark, 3);

    const tagPetData* pet = dataDispatcher.GetPetData(userLocalData.sssPetId);
    // The pet's own caption comes first, then the price text; without a pet row the price text
    // stands alone.
    const std::string caption = (pet ? pet->Caption : std::string()) +
                                FormatText(text(kSaleText), static_cast<int>(userLocalData.sssPetPrice));
    Label* l = Label::create(caption, kit::kFont1, kRulesSize, Size(kBoxWidth, 0), TextHAlignment::Center);
    if (l) {
        l->setColor(kBrown);
        l->setAnchorPoint(Vec2(0.5f, 1));
        // The text hangs from y 294, 20 below the box, and grows downwards.
        l->setPosition(kW / 2, kH - 10 - bs.height - 20);
        panel->addChild(l, 1);
    }
    buyPetButton_ = button(panel, res::ui2_general_btnGExecute2_png, res::ui2_character_chrPurchase_png, kBuyPet, this,
                           Vec2(kW / 2 - 60, 110));
    Sprite* diamond = kit::picture(res::ui2_general_iconDiamond_png);
    diamond->setPosition(kW / 2 + 110, 110);
    panel->addChild(diamond, 2);
    // Anchored at its left so that a longer price extends away from the diamond.
    digits(panel, FormatText("%d", static_cast<int>(userLocalData.sssPetPrice)), Vec2(kW / 2 + 140, 110),
           Vec2(0, 0.5f));
    return panel;
}

// ---------------------------------------------------------------- 5: the lucky cat

Layer* ExcellentActivity::luckyCatPanel() {
    Layer* panel = plainPanel();
    Sprite* cat = kit::picture(res::ui2_FortuneCat_cat_jpg);
    cat->setAnchorPoint(Vec2(0.5f, 0));
    cat->setPosition(kW / 2, 20);
    panel->addChild(cat);
    // Its tag makes the centre close and open FortuneCatLayer in its place.
    luckyCatButton_ = button(panel, res::ui2_general_btnGExecute_png, res::ui2_FortuneCat_moneyDrawing_png, kLuckyCat,
                             this, Vec2(kW / 2, 40), Vec2(0.5f, 0));
    Node* b = box(panel, 10, 235);
    rules(b, text(kCatText), 235 / 2);
    return panel;
}

// ---------------------------------------------------------------- 6: the server-login reward

Layer* ExcellentActivity::serverLoginPanel() {
    Layer* panel = plainPanel();
    // As read here: 0 tells whether the button appears, 1 is the pet, 2 the number printed and
    // sent with the request, 3 gold, 4 diamonds, and 5 to 10 three pairs of item id and amount.
    const int32_t* d = userLocalData.serverLoginData;
    Node* upper = darkBox(panel, 10, 330);
    const Size us = upper->getContentSize();
    Sprite* pedestal = kit::picture(res::ui2_general_GPedestal_png);
    pedestal->setPosition(us.width / 2, us.height * 0.3f);
    upper->addChild(pedestal, 1);
    if (PetSprite* figure = petFigure(d[1], false)) {
        figure->setPosition(us.width / 2, us.height * 0.35f);
        upper->addChild(figure, 2);
    }
    Label* title = Label::create(text(kServerLoginTitle), kit::kFont1, kRulesSize, Size(us.width, 0),
                                 TextHAlignment::Center);
    if (title) {
        title->setColor(kWhite);
        title->setPosition(us.width / 2, 40);
        upper->addChild(title, 3);
    }
    // The upper box ends at 10 + 330 = 340, so this one starts 8 below it and ends at 628, leaving
    // room for the button.
    Node* lower = darkBox(panel, 348, 280);
    const Size ls = lower->getContentSize();
    line(lower, FormatText(text(kServerLoginText), static_cast<int>(d[2])), Vec2(ls.width - 60, ls.height - 30),
         Vec2(1, 1), kWhite);
    // Without a reward to take there is no button, and serverLoginButton_ stays null, which
    // onServerLoginResult allows for.
    if (d[0] != 0)
        serverLoginButton_ = button(panel, res::ui2_general_btnGExecute_png, res::ui2_character_chrWithdraw_png,
                                    kServerLogin, this, Vec2(kW / 2, 45), Vec2(0.5f, 0));

    struct Reward { std::string caption, icon; int amount; bool item; };
    std::vector<Reward> rewards;
    if (d[3] != 0) rewards.push_back({text(kGoldCaption), res::icon_itemicon_gold_png, d[3], false});
    if (d[4] != 0) rewards.push_back({text(kDiamondCaption), res::icon_itemicon_diamond_png, d[4], false});
    for (size_t k = 0; k < 3; ++k) {
        // Pair k = 1 is read from entries 7 and 8.
        const int itemId = d[5 + 2 * k];
        // Empty pairs are skipped before placing, so the rewards that remain close up from the
        // left.
        if (itemId == 0) continue;
        const tagItemData* item = dataDispatcher.GetItems(itemId);
        // An item missing from the tables still takes a place with its amount, only without name
        // and icon.
        rewards.push_back({item ? item->Name : std::string(), item ? item->Icon : std::string(), d[6 + 2 * k], true});
    }
    constexpr float kCellX[3] = {120, 360, 595};
    // Up to five rewards can be gathered, but there are three places. Gold and diamonds come
    // first, so with both present only one item is shown.
    for (size_t k = 0; k < rewards.size() && k < 3; ++k) {
        const Vec2 at(kCellX[k], 100);
        Sprite* frame = kit::picture(res::ui2_general_colorPropFrame_png);
        frame->setPosition(at);
        lower->addChild(frame, 1);
        // An item's icon is a frame of the icon sheets; gold and diamonds are pictures.
        Node* icon = nullptr;
        if (rewards[k].item && !rewards[k].icon.empty()) {
            if (ItemLayer* l = ItemLayer::Create(rewards[k].icon, ItemBackgroundNormal, ItemBorder1)) {
                // A layer ignores its anchor when positioned; turning that off lets the centre of
                // the icon sit on the frame's centre.
                l->ignoreAnchorPointForPosition(false);
                l->setAnchorPoint(Vec2(0.5f, 0.5f));
                icon = l;
            }
        }
        // Gold and diamonds come here directly, an item only when it has no icon name or its layer
        // could not be made.
        if (!icon) icon = kit::picture(rewards[k].item ? std::string() : rewards[k].icon);
        icon->setPosition(at);
        lower->addChild(icon, 2);
        // Drawn at z 3, over the icon at 2 and the frame at 1.
        Sprite* overlay = kit::picture(res::ui2_general_frameProp2_png);
        overlay->setPosition(at);
        lower->addChild(overlay, 3);
        const float half = frame->getContentSize().height / 2;
        line(lower, rewards[k].caption, Vec2(at.x, at.y + half + 4), Vec2(0.5f, 0), kWhite);
        line(lower, FormatText("X%d", rewards[k].amount), Vec2(at.x, at.y - half - 4), Vec2(0.5f, 1), kWhite, 30);
    }
    return panel;
}

// ---------------------------------------------------------------- 7: treasure draws

Layer* ExcellentActivity::treasurePanel() {
    addRewardBag();
    Layer* panel = plainPanel();
    Node* b = box(panel, 5, 290);
    timeLines(b, 15);
    rules(b, text(kTreasureRules), 85, kBoxWidth - 60);
    Node* board = kit::nineSlice(res::ui2_general_mijing_bg_png, Size(740, 460));
    board->setAnchorPoint(Vec2(0.5f, 0));
    board->setPosition(kW / 2, 0);
    panel->addChild(board);
    const res::Path* chests[3] = {&res::ui2_general_red_box_png, &res::ui2_general_orange_box_png,
                                  &res::ui2_general_purple_box_png};
    const bool allowed = userLocalData.level >= kDrawLevel;
    for (int i = 0; i < 3; ++i) {
        // The middle of each third of the 740 wide board: about 123, 370 and 617.
        const float x = 740.0f * (float(i) + 0.5f) / 3;
        Sprite* chest = kit::picture(*chests[i]);
        chest->setPosition(x, 320);
        board->addChild(chest, 1);
        line(board, text(kChestName + i), Vec2(x, 225), Vec2(0.5f, 0.5f));
        Sprite* diamond = kit::picture(res::ui2_general_iconDiamond_png);
        diamond->setPosition(x - 40, 170);
        board->addChild(diamond, 1);
        // Printed from the array that the touch handler checks the player's diamonds against.
        line(board, FormatText("X%d", MiJingDiamond[i]), Vec2(x - 15, 170), Vec2(0, 0.5f), kBrown, 30);
        // The tag minus kDrawBase gives the index that is sent to the server, so this order has to
        // match the prices.
        StretchButton* draw = button(board, res::ui2_general_btnGExecute_png, res::ui2_character_huodong_chouqu_png,
                                     kDrawBase + i, this, Vec2(x, 90));
        if (!allowed) draw->SetGray(true);
    }
    return panel;
}

// ---------------------------------------------------------------- 8: eggs

Layer* ExcellentActivity::eggPanel() {
    addRewardBag();
    Layer* panel = plainPanel();
    Node* b = box(panel, 5, 285);
    timeLines(b, 14);
    rules(b, text(kEggRules), 85, kBoxWidth - 60);
    // Starts 10 below the upper box, which ends at 290, and ends at 740, 14 above the panel's
    // lower edge.
    Node* eggs = box(panel, 300, 440);
    ArmatureDataManager::instance().addArmatureFileInfo(res::effect_uiEffect_egg0_png, res::effect_uiEffect_egg0_plist,
                                                        res::effect_uiEffect_egg_ExportJson);
    const bool allowed = userLocalData.level >= kDrawLevel;
    // Sized before the loop so that an egg that cannot be created leaves a null at its index; the
    // touch handler then ignores its button.
    eggs_.assign(3, nullptr);
    eggPlaying_.assign(3, false);
    for (int i = 0; i < 3; ++i) {
        const float x = 120.0f + 240.0f * float(i);
        if (Armature* egg = Armature::create("egg")) {
            // Each egg has its own idle loop, movements 3 to 5, with movement 0 as the substitute.
            if (!egg->playByIndex(3 + i, -1, 1)) egg->playByIndex(0, -1, 1);
            // Reports the end of a hit's movement to the window, which puts the egg back into its
            // idle loop.
            egg->setMovementListener([this](Armature* a, Armature::MovementEventType type, const std::string&) {
                OpenEggAnimCallBack(a, static_cast<int>(type));
            });
            egg->setPosition(x, 220);
            // The tag is the index plus 1, from which OpenEggAnimCallBack finds the egg's flag and
            // idle movement.
            eggs->addChild(egg, 1, i + 1);
            eggs_[static_cast<size_t>(i)] = egg;
        }
        StretchButton* hit = button(eggs, res::ui2_general_btnGExecute2_png, res::ui2_character_hit_egg_png,
                                    kEggBase + i, this, Vec2(x, 90));
        if (!allowed) hit->SetGray(true);
        Sprite* diamond = kit::picture(res::ui2_general_iconDiamond_png);
        diamond->setPosition(x - 30, 30);
        eggs->addChild(diamond, 1);
        line(eggs, FormatText("X%d", EggDiamond[i]), Vec2(x - 5, 30), Vec2(0, 0.5f), kBrown, 30);
    }
    return panel;
}

// ---------------------------------------------------------------- 9 and 10

Layer* ExcellentActivity::timedPanel(int topText, unsigned record, int rulesText, int buttonTag,
                                     const std::string& caption) {
    Layer* panel = plainPanel();
    Node* top = box(panel, 10, 100);
    rules(top, text(topText), 50);
    Node* b = box(panel, 120, 460);
    timeLines(b, record);
    Label* r = rules(b, text(rulesText), 0, 612);
    if (r) {
        // The length of these rules varies, so the anchor moves from the middle to the top left.
        // From y 315 the text grows downwards and stays clear of the heading at 342.
        r->setAnchorPoint(Vec2(0, 1));
        r->setPosition(30, 460 - 145);
    }
    // The button is not kept in a member: no reply handler changes it, and its tag alone decides
    // what a touch does.
    button(panel, res::ui2_general_btnGExecute_png, caption, buttonTag, this, Vec2(kW / 2, 20), Vec2(0.5f, 0));
    return panel;
}
