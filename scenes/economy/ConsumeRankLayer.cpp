/*
 * Builds the popup of the spending ranking: the listed names, the player's own place, the reward
 * pet and two draw buttons. init reads userLocalData and lays everything out; onEnter then listens
 * for the draw reply and shows the window. A tap on a draw button checks the diamonds here and
 * sends the request, and GetAcitveRankVauleCallBack later counts the draw in userLocalData and
 * updates the price. That counter is shared by the price text, the check and the callback. Closing
 * runs once, guarded by closing_, which also shuts off the buttons.
 */
#include "scenes/economy/ConsumeRankLayer.h"

#include <algorithm>
#include <cstdint>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Armature.h"
#include "engine/ArmatureDataManager.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/ActivityNotifications.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/economy/TreasureBag.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

// Entry 0 belongs to the first button and entry 1 to the second; the same numbers are sent as the
// argument of getActiveRankingValue.
const unsigned ConsumeRankLayer::consume_diamond[2] = {100, 1000};

namespace {
using kit::LayoutRow;

constexpr int kTitleText = 18057, kFreeText = 18092, kNotRankedText = 18080, kNoDiamondText = 211,
              kRefusedText = 11010;
constexpr Size kPanel(1180, 880);
constexpr Size kNames(520, 620);
constexpr Size kRow(520, 88);
const Color3B kBrown(90, 50, 20);

// Positions in kPanelRows, used to pick nodes out of the list buildLayout returns. A row added or
// moved there shifts them, so both must change together; rows 0 and 1 are not looked up and have
// no name.
enum PanelRow { kTitleRow = 2, kCloseRow = 3, kNamesRow = 4, kPetRow = 5, kFirstRow = 6, kSecondRow = 7 };
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, -30}, {1130, 790}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -6}).from(0.5f, 1).anchor(0.5f, 1).z(1),
    LayoutRow::label(kTitleText, {0, -48}, 45).from(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-40, -40}, ConsumeRankLayer::kClose).from(1, 1).z(5),
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {50, -60}, {540, 640}).from(0, 0.5f).anchor(0, 0.5f).z(1),
    LayoutRow::picture(res::ui2_general_GPedestal_png, {-290, 40}).from(1, 0.5f).z(1),
    LayoutRow::button(res::ui2_general_btnGExecute2_png, {-430, 150}, ConsumeRankLayer::kDrawFirst)
        .from(1, 0).caption(res::ui2_character_huodong_chouqu_png).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute2_png, {-150, 150}, ConsumeRankLayer::kDrawSecond)
        .from(1, 0).caption(res::ui2_character_huodong_chouqu_png).z(2),
};

// Null past place 3, which tells the caller to draw the number instead.
const res::Path* medal(unsigned rank) {
    switch (rank) {
    case 1: return &res::ui2_Rank_rank1_png;
    case 2: return &res::ui2_Rank_rank2_png;
    case 3: return &res::ui2_Rank_rank3_png;
    default: return nullptr;
    }
}

Label* label(const std::string& s, float size, const Color3B& colour = kBrown) {
    Label* l = Label::create(s, kit::kFont1, size);
    if (l) l->setColor(colour);
    return l;
}

// "X<price>" beside a diamond, under a draw button.
Label* priceUnder(Node* button, const std::string& s) {
    // The button must already hang in its parent: the price is placed in the parent's coordinates,
    // 80 below the button, so a button at height 150 has it at 70.
    Node* parent = button->getParent();
    Sprite* diamond = kit::picture(res::ui2_general_iconDiamond_png);
    diamond->setPosition(button->getPositionX() - 50, button->getPositionY() - 80);
    parent->addChild(diamond, 2);
    Label* l = label(s, 32);
    if (!l) return nullptr;
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setPosition(button->getPositionX() - 20, button->getPositionY() - 80);
    parent->addChild(l, 2);
    return l;
}
}  // namespace

ConsumeRankLayer* ConsumeRankLayer::create() { return engine::createWith<ConsumeRankLayer>(); }

void ConsumeRankLayer::InitData() {
    names_.clear();
    for (const auto& name : userLocalData.consumeRankName) {
        const std::string s = name.str();
        // An empty entry or one of "0" is an unused place and gets no row.
        if (!s.empty() && s != "0") names_.push_back(s);
    }
}

bool ConsumeRankLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    TreasureBag::AddTo(this);
    InitData();

    Node* panel = kit::nineSlice(res::ui2_general_GPopupOuterFrame_png, kPanel);
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel, 1);
    const std::vector<Node*> nodes = kit::buildLayout(panel, kPanelRows, this);
    close_ = dynamic_cast<StretchButton*>(nodes[kCloseRow]);
    if (auto* title = dynamic_cast<Label*>(nodes[kTitleRow])) title->setColor(kBrown);

    // The reward pet on its pedestal.
    Node* pedestal = nodes[kPetRow];
    const int32_t petId = userLocalData.consumeRankValue[kRewardPet];
    const tagPetData* pet = dataDispatcher.GetPetData(petId);
    // A missing pet or model leaves the pedestal empty, and the rest of the window is still built.
    const tagModelData* model = pet ? dataDispatcher.GetModelData(pet->ModelID) : nullptr;
    if (model) {
        const std::string& name = model->donghuawenjian;
        // The armature's files have to be registered under this name before Armature::create can
        // find them.
        ArmatureDataManager::instance().addArmatureFileInfo(sceneres::petPicture(name), sceneres::petFrameList(name),
                                                            sceneres::petDescription(name));
        Armature* body = Armature::create(name);
        PetSprite* figure = PetSprite::create();
        if (body && figure) {
            body->play("daiji", -1, 1);
            figure->AddPetBodyArmature(body);
            figure->setAnchorPoint(figure->ConvertAnchorPoint(model->zhanlidian));
            figure->setPosition(pedestal->getContentSize().width / 2, pedestal->getContentSize().height * 0.5f);
            pedestal->addChild(figure, 1);
        }
    }
    if (Label* petName = label(pet ? pet->Name : std::string(), 35)) {
        petName->setPosition(pedestal->getPositionX(), pedestal->getPositionY() + 250);
        panel->addChild(petName, 2);
    }

    // Prices under the draw buttons; the first is free while no draw was made today.
    const bool free = userLocalData.consumeRankValue[kDrawsToday] == 0;
    // Kept in a member because the callback rewrites it after a draw; the second price stays the
    // same.
    price_ = priceUnder(nodes[kFirstRow], free ? dataDispatcher.GetStringData(kFreeText)
                                               : FormatText("X%d", consume_diamond[0]));
    priceUnder(nodes[kSecondRow], FormatText("X%d", consume_diamond[1]));

    // The player's own place, above the names.
    Node* names = nodes[kNamesRow];
    const Size ns = names->getContentSize();
    Node* own = Node::create();
    own->setContentSize(Size(ns.width, 60));
    // The frame is anchored at its left middle, so half its height plus 10 puts this strip just
    // above its top edge.
    own->setPosition(names->getPositionX(), names->getPositionY() + ns.height / 2 + 10);
    panel->addChild(own, 2);
    ownRank_ = own;
    const int32_t rankValue = userLocalData.consumeRankValue[kOwnRank];
    // Zero and negative values both mean not ranked.
    const unsigned rank = rankValue > 0 ? static_cast<unsigned>(rankValue) : 0;
    float x = 20;
    if (rank == 0) {
        if (Label* l = label(dataDispatcher.GetStringData(kNotRankedText), 35)) {
            l->setAnchorPoint(Vec2(0, 0.5f));
            l->setPosition(x, 30);
            own->addChild(l);
        }
    } else {
        Node* mark = nullptr;
        if (const res::Path* m = medal(rank)) mark = kit::picture(*m);
        else mark = CharMapLabel::create(FormatText("%u", rank), res::ui2_Rank_rankDigits_png, 44, 47, '/');
        if (mark) {
            mark->setAnchorPoint(Vec2(0, 0.5f));
            mark->setPosition(x, 30);
            own->addChild(mark);
            // Content size leaves out scaling, so the width is multiplied by the scale before the
            // nickname is set 16 further on.
            x += mark->getContentSize().width * mark->getScaleX() + 16;
        }
        if (Label* l = label(userLocalData.nickname.str(), 35)) {
            l->setAnchorPoint(Vec2(0, 0.5f));
            l->setPosition(x, 30);
            own->addChild(l);
        }
    }

    table_ = TableView::create(this, kNames);
    if (table_) {
        table_->setDirection(ScrollDirection::Vertical);
        table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
        table_->setTableDelegate(this);
        table_->setPosition((ns.width - kNames.width) / 2, (ns.height - kNames.height) / 2);
        names->addChild(table_, 1);
        table_->reloadData();
    }
    // Needed for keyBackClicked to be called.
    setKeypadEnabled(true);
    return true;
}

void ConsumeRankLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    NotificationCenter::instance().addObserver(this, ActivityNotification::kGetRankingActiveValue,
                                               &ConsumeRankLayer::GetAcitveRankVauleCallBack);
    ShowUI(true);
}

void ConsumeRankLayer::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
}

Size ConsumeRankLayer::cellSizeForTable(TableView*) { return kRow; }

unsigned ConsumeRankLayer::numberOfCellsInTableView(TableView*) { return static_cast<unsigned>(names_.size()); }

TableViewCell* ConsumeRankLayer::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    cell->removeAllChildren();
    if (idx >= names_.size()) return cell;
    Node* mark = nullptr;
    // The place is the index plus one: rows 0 to 2 show medals, row 3 shows the number 4.
    if (const res::Path* m = medal(idx + 1)) mark = kit::picture(*m);
    else mark = CharMapLabel::create(FormatText("%u", idx + 1), res::ui2_Rank_rankDigits_png, 44, 47, '/');
    if (mark) {
        mark->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Marks are centred on x 60 and names start at 130, so names line up under each other
        // whatever the mark's width.
        mark->setPosition(60, kRow.height / 2);
        cell->addChild(mark);
    }
    if (Label* l = label(names_[idx], 35)) {
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(130, kRow.height / 2);
        cell->addChild(l);
    }
    return cell;
}

void ConsumeRankLayer::toast(int textId) {
    const Size s = getContentSize();
    SShowWarning(this, dataDispatcher.GetStringData(textId), 50, kit::kFont, 45, Vec2(s.width / 2, s.height / 2),
                 Color3B(255, 0, 0), Vec2(0.5f, 0.5f));
}

void ConsumeRankLayer::close() {
    // A second tap or the back key during closing must not start RemoveUI again.
    if (closing_) return;
    closing_ = true;
    if (Node* bag = getChildByTag(TreasureBag::kTag)) removeChild(bag);
    RemoveUI(true);
}

void ConsumeRankLayer::keyBackClicked() { close(); }

void ConsumeRankLayer::StrectButtonTouchEnded(int tag, Node*) {
    if (closing_) return;
    const unsigned diamonds = userLocalData.diamond;
    switch (tag) {
    case kClose: close(); break;
    case kDrawFirst:
        // With 40 diamonds and no draw today the request is sent; after one draw the same tap
        // gives the toast, as 100 are needed. Diamonds are not taken off here.
        if (userLocalData.consumeRankValue[kDrawsToday] == 0 || diamonds >= consume_diamond[0])
            netDispatcher.getActiveRankingValue(0);
        else
            toast(kNoDiamondText);
        break;
    case kDrawSecond:
        // No free draw here: 999 diamonds are refused, 1000 are enough.
        if (diamonds >= consume_diamond[1]) netDispatcher.getActiveRankingValue(1);
        else toast(kNoDiamondText);
        break;
    default: break;
    }
}

void ConsumeRankLayer::GetAcitveRankVauleCallBack(const Payload& payload) {
    if (!payload.data()) return;
    // Status 1 is the refusal; the counter and the price then stay as they are.
    if (rewardparts::replyStatus(payload, -1) == 1) return toast(kRefusedText);
    // A reference, so the shared counter itself goes up and the check in StrectButtonTouchEnded
    // sees it. The two buttons are not told apart here, so a draw with either one ends the free
    // draw.
    int32_t& draws = userLocalData.consumeRankValue[kDrawsToday];
    // Stops at the largest value, since signed overflow is undefined.
    if (draws < INT32_MAX) ++draws;
    // The cast gives null if the label was never made, and the text is then skipped.
    if (auto* l = dynamic_cast<Label*>(price_)) l->setString(FormatText("X%d", consume_diamond[0]));
    SoundManager::PlayEffect(res::music_sound_18_mp3.str());
}
