/*
 * Fills a full-window panel from a snapshot of the player state and runs its buttons. init copies
 * account, server name and figures into members before the build steps read them; buildIdentity
 * then has to precede buildFigures, because it supplies the attribute frame that the figure rows
 * hang on. Button presses arrive in StrectButtonTouchEnded by tag, which opens a child window,
 * flips a sound switch or closes the panel. The texts are drawn once: changing a member later does
 * not redraw its label.
 */
#include "scenes/town/PlayerInfo.h"

#include <cstdio>

#include "data/DataDispatcher.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "scenes/entry/NoticePopLayer.h"
#include "scenes/town/About.h"
#include "scenes/town/BindingEmail.h"
#include "scenes/town/CDKLayer.h"
#include "scenes/town/ChangePassword.h"
#include "scenes/town/HelpTips.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

// Panel and frame share one centre, so the frame sticks out by half the difference: 5 units at the
// left and right, 6 at the top and bottom.
constexpr Size kPanel(1212, 804), kFrame(1222, 816), kAttributes(424, 425);
// Row i stands at 389.6 - 70.8 * i, which puts the sixth row at 35.6, still inside the 425 units
// of the attribute frame.
constexpr float kRowX = 30, kRowTop = 389.6f, kRowStep = 70.8f, kRowFont = 40;
constexpr float kCaptionShare = 0.85f;
constexpr float kNameFont = 27, kFieldFont = 30, kFieldTextWidth = 330, kMarkRise = 3;
// The illustration entry with this id is left out of the atlas count, whatever its state.
constexpr int kAtlasExcluded = 3001;
// Paired by index with the values array in buildFigures: reorder the two together, or a caption
// gets another figure's number.
constexpr int kRowTexts[PlayerInfo::kFigureRows] = {929, 930, 931, 938, 939, 940};
// Shared by the caption pictures and the input frames in the table below, so that a caption and
// its field stay on one line.
constexpr float kServerY = 575, kAccountY = 470, kFieldX = 460;

// The panel's static part, on its outer frame.
enum Row { kHeadRow = 2, kServerFieldRow = 5, kAccountFieldRow = 6, kAttributeRow = 7 };
// The Row values are positions in this table and index the nodes built from it. A row inserted
// before the attribute frame shifts them, so the enum has to change with it.
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, 0}).from(0.5f, 1).z(2),
    LayoutRow::picture(res::ui2_character_chrPlayerInfo_png, {0, 4}).from(0.5f, 1).z(3),
    LayoutRow::picture(res::ui2_general_GFrameHead_png, {120, 690}),
    LayoutRow::picture(res::ui2_character_chrCurServer_png, {40, kServerY}).anchor(0, 0.5f),
    LayoutRow::picture(res::ui2_character_chrCurAccount_png, {40, kAccountY}).anchor(0, 0.5f),
    LayoutRow::picture(res::ui2_general_GInputChrFrame_png, {kFieldX, kServerY}),
    LayoutRow::picture(res::ui2_general_GInputChrFrame_png, {kFieldX, kAccountY}),
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {-36, -70}, kAttributes).from(1, 1).anchor(1, 1),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, PlayerInfo::kClose).from(1, 1).z(4),
};

// The buttons; the gift code's exists only while its activity is switched on.
constexpr LayoutRow kButtons[] = {
    LayoutRow::button(res::ui2_general_btnGExecute_png, {150, 330}, PlayerInfo::kChangeAccount)
        .caption(res::ui2_character_chrChangeAccount_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {380, 330}, PlayerInfo::kChangeServer)
        .caption(res::ui2_character_chrChangeServer_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {610, 330}, PlayerInfo::kNotices)
        .caption(res::ui2_character_chrannouncement_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {150, 210}, PlayerInfo::kBindEmail)
        .caption(res::ui2_character_chrBindMail_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {380, 210}, PlayerInfo::kChangePassword)
        .caption(res::ui2_character_chrChangePassword_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {610, 210}, PlayerInfo::kHelp)
        .caption(res::ui2_character_chrHelpSkill_png),
    LayoutRow::button(res::ui2_PlayerInfo_blueButton_png, {870, 220}, PlayerInfo::kMusicSwitch)
        .caption(res::ui2_PlayerInfo_soundEffect_png),
    LayoutRow::button(res::ui2_PlayerInfo_blueButton_png, {1080, 220}, PlayerInfo::kEffectSwitch)
        .caption(res::ui2_PlayerInfo_voice_png),
    LayoutRow::button(res::ui2_PlayerInfo_redButton_png, {975, 90}, PlayerInfo::kAbout)
        .caption(res::ui2_character_chrAbout_png),
};
// Kept out of kButtons so that buildButtons can leave it unbuilt; its place at the left of the
// lowest line then stays empty.
constexpr LayoutRow kGiftCodeButton[] = {
    LayoutRow::button(res::ui2_general_btnGExecute_png, {150, 90}, PlayerInfo::kGiftCode)
        .caption(res::ui2_character_chr_import_nub_png),
};

// A text inside an input frame, smaller when it would pass the frame's edge.
engine::Label* fieldText(const std::string& text, float size, float width) {
    // Gives null when the label cannot be made, and the callers then leave that text out.
    engine::Label* l = engine::Label::create(text, kit::kFont1, size);
    if (!l) return nullptr;
    const float w = l->getContentSize().width;
    // A text 660 wide in a field of 330 is scaled to 0.5, in height as well; a text that fits
    // keeps its full size.
    if (w > width) l->setScale(width / w);
    return l;
}

std::string unsignedText(uint32_t v) {
    // The largest 32-bit value, 4294967295, has ten digits, so it fits with its terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", v);
    return buf;
}
}  // namespace

PlayerInfo* PlayerInfo::create() { return engine::createWith<PlayerInfo>(); }

engine::Scene* PlayerInfo::scene() {
    engine::Scene* s = engine::Scene::create();
    // If the panel cannot be built, the scene is still returned, without a child.
    if (PlayerInfo* layer = create()) s->addChild(layer);
    return s;
}

bool PlayerInfo::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    http_.sendGetServer(this);   // refreshes the list in the player state; nothing here waits for it
    // These four calls fill the members that the build steps read. Moved below those steps, they
    // would leave the panel with empty texts.
    getPlayerAttributs();
    setUserData();
    setCurrentAccount(userLocalData.savedAccount);
    setCurrentServer(userLocalData.serverName);

    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    engine::Node* panel = kit::nineSlice(res::ui2_general_GColorBg_png, kPanel);
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel);
    // The parent, directly or through a child, of everything the three build steps create;
    // button() relies on the buttons being its direct children.
    frame_ = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    frame_->setPosition(win.width / 2, win.height / 2);
    addChild(frame_);

    buildIdentity();
    buildFigures();
    buildButtons();
    return true;
}

void PlayerInfo::buildIdentity() {
    const std::vector<engine::Node*> nodes = kit::buildLayout(frame_, kRows, this);
    engine::Node* head = nodes[kHeadRow];
    const Size hs = head->getContentSize();
    char icon[48];
    // Photo number 7, for example, gives icon/people/iconHead7.png; the same name serves for the
    // cache and for the picture file.
    std::snprintf(icon, sizeof icon, "icon/people/iconHead%d.png", attributes_.photo);
    engine::Sprite* portrait = engine::SpriteFrameCache::instance().spriteFrameByName(icon)
                                   ? engine::Sprite::createWithSpriteFrameName(icon)
                                   : kit::picture(icon);
    // With neither a cached frame nor a picture, an empty sprite is used, so the placing below has
    // a node to work on.
    if (!portrait) portrait = engine::Sprite::create();
    portrait->setPosition(hs.width / 2, hs.height / 2);
    // The negative z puts the portrait behind the head frame's own picture.
    head->addChild(portrait, -1);

    // Anchored at its left end, the name grows to the right from 215 and reaches 685 at most,
    // since a width above 470 is scaled down.
    if (engine::Label* name = fieldText(attributes_.nickname.str(), kNameFont, 470)) {
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(215, 715);
        frame_->addChild(name, 1);
    }
    const std::pair<engine::Node*, const std::string*> fields[] = {
        {nodes[kServerFieldRow], &currentServer_}, {nodes[kAccountFieldRow], &currentAccount_}};
    for (const auto& [field, text] : fields) {
        if (engine::Label* l = fieldText(*text, kFieldFont, kFieldTextWidth)) {
            l->setPosition(field->getContentSize().width / 2, field->getContentSize().height / 2);
            field->addChild(l);
        }
    }
    attributeFrame_ = nodes[kAttributeRow];
}

void PlayerInfo::buildFigures() {
    const std::string* values[kFigureRows] = {&gold_, &diamond_, &honor_, &atlas_, &rank_, &melee_};
    // Emptied first, so that building the rows again would not append six more texts.
    rowTexts_.clear();
    for (int i = 0; i < kFigureRows; ++i) {
        // Stored before the label is made: rowTexts() keeps all six entries even if a label fails
        // and its row is missing on screen.
        rowTexts_.push_back(dataDispatcher.GetStringData(kRowTexts[i]) + *values[i]);
        engine::Label* row = engine::Label::create(rowTexts_.back(), kit::kFont1, kRowFont);
        if (!row) continue;
        row->setAnchorPoint(Vec2(0, 0.5f));
        row->setPosition(kRowX, kRowTop - kRowStep * i);
        // The rows carry the tags 1 to 6, from top to bottom.
        attributeFrame_->addChild(row, 1, i + 1);
    }
}

void PlayerInfo::buildButtons() {
    std::vector<engine::Node*> buttons = kit::buildLayout(frame_, kButtons, this);
    // The extra button joins the others in the list, so its caption goes through the same width
    // check.
    if (netDispatcher.getActivitySwitchByAId(kGiftCodeSwitch))
        buttons.push_back(kit::buildLayout(frame_, kGiftCodeButton, this).front());
    // A caption wider than its button (one drawn for a wider place) is drawn smaller.
    for (engine::Node* n : buttons) {
        // The unchecked cast holds because both tables contain button rows only; a picture row
        // added to either would break it.
        auto* b = static_cast<StretchButton*>(n);
        if (!b->getCaptionContainer()) continue;
        // A button 200 wide leaves 170 for its caption, so a caption 340 wide is scaled to 0.5.
        const float room = b->getContentSize().width * kCaptionShare;
        for (engine::Node* caption : b->getCaptionContainer()->getChildren()) {
            const float w = caption->getContentSize().width;
            if (w > room) caption->setScale(room / w);
        }
    }

    auto mark = [this](int tag) {
        engine::Sprite* s = kit::picture(res::ui2_PlayerInfo_forbiddenSymbols_png);
        // Button and mark are both children of frame_, so the button's position can be used for
        // the mark without conversion.
        if (StretchButton* b = button(tag)) s->setPosition(b->getPosition() + Vec2(0, kMarkRise));
        frame_->addChild(s, 5);
        return s;
    };
    musicOff_ = mark(kMusicSwitch);
    effectOff_ = mark(kEffectSwitch);
    // Has to follow both assignments, since refreshMarks passes over a mark that is still null.
    refreshMarks();
}

// A visible mark means that its switch is off.
void PlayerInfo::refreshMarks() {
    if (musicOff_) musicOff_->setVisible(!SoundManager::GetSoundOpen());
    if (effectOff_) effectOff_->setVisible(!SoundManager::GetEffectOpen());
}

// Null before the frame exists and for a tag without a button, such as the gift code's while its
// activity is off. The dynamic cast passes over the pictures and labels that share the frame.
StretchButton* PlayerInfo::button(int tag) const {
    if (!frame_) return nullptr;
    for (engine::Node* n : frame_->getChildren())
        if (auto* b = dynamic_cast<StretchButton*>(n); b && b->getButtonTag() == tag) return b;
    return nullptr;
}

void PlayerInfo::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

void PlayerInfo::onExit() {
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Copies just the PlayerRecordBlock part of the player state; later changes there do not reach
// attributes_.
void PlayerInfo::getPlayerAttributs() { attributes_ = static_cast<const PlayerRecordBlock&>(userLocalData); }

void PlayerInfo::setUserData() {
    uint32_t atlas = 0;
    // With three entries in state 1, one of them the excluded id, the count is 2.
    for (const auto& [id, entry] : userLocalData.mapUserIllustrator)
        if (entry.state == 1 && id != kAtlasExcluded) ++atlas;
    // The cast fits the figure to the unsigned 32-bit format; a stored -1 would read 4294967295.
    gold_ = unsignedText(static_cast<uint32_t>(userLocalData.gold));
    diamond_ = unsignedText(static_cast<uint32_t>(userLocalData.diamond));
    honor_ = unsignedText(static_cast<uint32_t>(userLocalData.honor));
    atlas_ = unsignedText(atlas);
    rank_ = unsignedText(static_cast<uint32_t>(userLocalData.rank));
    melee_ = unsignedText(static_cast<uint32_t>(userLocalData.melee));
}

// A window whose creation failed arrives as null, and the press then has no effect. An opened
// window is a child of the panel and leaves with it.
void PlayerInfo::open(TouchDispatcherLayer* window, int z) {
    if (window) addChild(window, z);
}

void PlayerInfo::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kClose:
        // closing_ is not reset, so a second press during the removal does not call RemoveUI
        // again.
        if (closing_) break;
        closing_ = true;
        RemoveUI(true);
        break;
    case kChangeAccount: userLocalData.accountSwitchState = 3; break;   // the link's pump logs out
    case kChangeServer: break;
    case kBindEmail: open(BindingEmail::create(), kDialogZ); break;
    case kChangePassword: open(ChangePassword::create(), kDialogZ); break;
    case kHelp: open(HelpTips::create(), kDialogZ); break;
    case kEffectSwitch:
        // The marks do not watch the setting themselves, so each flip is followed by refreshMarks.
        SoundManager::SetEffectOpen(!SoundManager::GetEffectOpen());
        refreshMarks();
        break;
    case kMusicSwitch:
        SoundManager::SetSoundOpen(!SoundManager::GetSoundOpen());
        refreshMarks();
        break;
    case kAbout: open(About::create(), kDialogZ); break;
    case kGiftCode: open(CDKLayer::create(), kDialogZ); break;
    // Opened at a lower z than the dialogs, so a dialog opened from this panel lies above the
    // notices.
    case kNotices: open(NoticePopLayer::create(), kNoticeZ); break;
    default: break;
    }
}
