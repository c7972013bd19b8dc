/*
 * Raises an announcement panel over the current scene, either for a new level or for a newly
 * opened feature. initSystem builds the shade, floor and title common to both, then one of two
 * builders fills the floor and staggers the parts' entrance through setAction. Button touches come
 * back to StrectButtonTouchEnded: the level-up panel may be followed by a feature panel, and the
 * feature panel ends in close(). From there the player is either taken back to the hub through the
 * loading scene or, when already there, guided to the feature kept in m_tagBuild.
 */
#include "scenes/town/UpGradeLayer.h"

#include <cstdio>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/entry/NoticeWebLayer.h"
#include "scenes/town/MainCityDownBar.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;

// close() compares PrimaryCity::buildNode with kAwayFromHub; if the two constants drifted apart, a
// panel away from the hub would be closed as if it stood in it.
static_assert(UpGradeLayer::kAwayFromHub == PrimaryCity::kWay, "the map's tag");

// Static, so the announced id belongs to no single panel: initSystem clears it, initNewSystem sets
// it and closeInHub hands it to the hub's guide.
int UpGradeLayer::m_tagBuild = 0;
int UpGradeLayer::m_tagSence = 0;

namespace {
using kit::LayoutRow;

constexpr float kFadeSeconds = 0.3f, kDecorFadeSeconds = 1.3f, kPopScale = 1.03f, kBackToHubFade = 0.5f;
// The last value picks the branch in setAction: 0 pops the node, 1 fades it in, 2 fades in its
// tagged decorations. The two fades take their seconds from the constants above, not from these
// rows.
constexpr actionPar kPartPop{0.1875f, 0.0833f, 0.0417f, 0};
constexpr actionPar kTitleFade{0.2083f, 0.0417f, 0, 1};
constexpr actionPar kDecorFade{0.2083f, 0.0417f, 0, 2};
// Must match the highest tag in kDecorRows, since setAction walks tags 1 to this number; a
// decoration tagged beyond it would not fade in.
constexpr int kDecorTags = 4;
constexpr float kTextWidth = 600;

// The guided features in the order of their bands: the open level that opens each, the id the
// hub guides and announces, its text and its two pictures.
struct Feature {
    OpenLevel opensAt;
    int id;
    int text;
    const res::Path* icon;
    const res::Path* caption;
};
// Row order matters to announcedFeature, where a later row wins a tie. Keep the ids distinct too,
// because featureOf returns the first match.
const Feature kFeatures[] = {
    {OPENLEVEL_160, OPENLEVEL_161, 18004, &res::ui2_upgrade_iconPetFusion_png, &res::ui2_upgrade_petFusionText_png},
    {OPENLEVEL_92, OPENLEVEL_92, 18005, &res::ui2_upgrade_iconEquipment_png, &res::ui2_upgrade_equipmentText_png},
    {OPENLEVEL_151, OPENLEVEL_151, 18007, &res::ui2_upgrade_iconStrengthen_png, &res::ui2_upgrade_strengthenText_png},
    {OPENLEVEL_190, OPENLEVEL_190, 18008, &res::ui2_upgrade_iconPk_png, &res::ui2_upgrade_pkText_png},
};

// Null for an unknown id, including the 0 that announcedFeature returns when nothing opened.
const Feature* featureOf(int id) {
    for (const Feature& f : kFeatures)
        if (f.id == id) return &f;
    return nullptr;
}

// The title of either panel stands on a ribbon at the floor's top; four decorations, tagged 1 to 4,
// stand about the title picture.
constexpr LayoutRow kRibbonRows[] = {
    LayoutRow::picture(res::ui2_upgrade_top_png, {0, 0}).from(0.5f, 1).z(1),
};
constexpr LayoutRow kDecorRows[] = {
    LayoutRow::picture(res::ui2_upgrade_xiaoleiqiu_png, {-60, 30}).from(0, 0.5f).tag(1),
    LayoutRow::picture(res::ui2_upgrade_xiaoshuiquan_png, {60, 30}).from(1, 0.5f).tag(2),
    LayoutRow::picture(res::ui2_upgrade_dottedLine_png, {-70, -30}).from(0, 0.5f).tag(3),
    LayoutRow::picture(res::ui2_upgrade_dottedLine_png, {70, -30}).from(1, 0.5f).tag(4),
};

// The level-up panel's parts on the floor; a row's index is its node's.
enum LevelRow { kLevelCaptionRow = 0, kDividerRow, kRewardCaptionRow, kLevelButtonRow };
constexpr LayoutRow kLevelRows[] = {
    LayoutRow::picture(res::ui2_upgrade_levelText_png, {-20, 0}).from(0.5f, 0.68f).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_upgrade_dottedLine1_png, {0, 0}).from(0.5f, 0.52f),
    LayoutRow::picture(res::ui2_upgrade_describe_png, {0, 0}).from(0.5f, 0.42f),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 60}, UpGradeLayer::kContinue)
        .from(0.5f, 0).caption(res::ui2_character_chrOK_png).z(3),
};

// The new-feature panel's parts on the floor.
enum FeatureRow { kCongratsRow = 0, kOpenedRow, kFeatureButtonRow };
// initNewSystem picks its nodes by FeatureRow, so a row added or moved here needs the same change
// in the enum.
constexpr LayoutRow kFeatureRows[] = {
    LayoutRow::label(18002, {0, 0}, 36).from(0.5f, 0.78f),
    LayoutRow::label(18003, {0, 0}, 30).from(0.5f, 0.68f),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 60}, UpGradeLayer::kClose)
        .from(0.5f, 0).caption(res::ui2_upgrade_goToLook_png).z(3),
};
}  // namespace

UpGradeLayer* UpGradeLayer::createUpGrade(int kind) { return engine::createWithInit<UpGradeLayer>([kind](UpGradeLayer* l) { return l->initSystem(kind); }); }

int UpGradeLayer::announcementText(int feature) {
    const Feature* f = featureOf(feature);
    return f ? f->text : 0;
}

// Picks the feature with the highest open level above previous and up to level, or 0 when none
// lies there. Going from 10 to 12, a feature opening at 10 is left out, while those at 11 and 12
// both count and the one at 12 is chosen. A jump over several open levels thus announces one
// feature only.
int UpGradeLayer::announcedFeature(int level, int previous) {
    const Feature* chosen = nullptr;
    int chosenLevel = 0;
    for (const Feature& f : kFeatures) {
        const tagOpenLevelData* row = dataDispatcher.getOpenLevel(f.opensAt);
        if (!row || row->Level <= previous || row->Level > level) continue;
        // Equal levels: the later band wins, as it does among the bands.
        if (!chosen || row->Level >= chosenLevel) {
            chosen = &f;
            chosenLevel = row->Level;
        }
    }
    return chosen ? chosen->id : 0;
}

bool UpGradeLayer::initSystem(int kind) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    // Any value other than kLevelUp is treated as a new-feature panel.
    kind_ = kind == kLevelUp ? kLevelUp : kNewFeature;
    SoundManager::PlayEffect(res::music_sound_17_mp3);
    // Without this, the feature of an earlier panel would remain set while a level-up panel is
    // shown.
    m_tagBuild = 0;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);

    panel_ = kit::picture(res::ui2_upgrade_floor_png);
    panel_->setPosition(win.width / 2, win.height / 2 - 30);
    addChild(panel_, 1, kPanelTag);
    setAction(panel_, &kPartPop, 0);

    // The title: its ribbon, the picture of the kind and its decorations.
    engine::Node* ribbon = kit::buildLayout(panel_, kRibbonRows, this).front();
    engine::Sprite* heading =
        kit::picture(kind_ == kLevelUp ? res::ui2_upgrade_levelUp_png : res::ui2_upgrade_newSystem_png);
    heading->setPosition(panel_->getContentSize().width / 2, panel_->getContentSize().height + 10);
    panel_->addChild(heading, 2);
    // The decorations are children of the heading, which is where the kDecorFade call below looks
    // for their tags.
    kit::buildLayout(heading, kDecorRows, this);
    setAction(ribbon, &kTitleFade, 0);
    setAction(heading, &kTitleFade, 0);
    setAction(heading, &kDecorFade, 0);

    if (kind_ == kLevelUp) return initLevelUp(userLocalData.level);
    // May be 0 if this kind is raised with no feature newly opened; the panel then shows its two
    // texts and the button, without pictures.
    const int feature = announcedFeature(userLocalData.level, userLocalData.lastLevel);
    return initNewSystem(feature);
}

bool UpGradeLayer::initLevelUp(int level) {
    const std::vector<engine::Node*> nodes = kit::buildLayout(panel_, kLevelRows, this);
    engine::Node* caption = nodes[kLevelCaptionRow];
    // Sixteen bytes hold any 32-bit level: the longest, -2147483648, takes 11 characters and the
    // closing zero.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", level);
    engine::CharMapLabel* number = engine::CharMapLabel::create(digits, res::ui2_character_digits3_png, 114, 107, '/');
    if (number) {
        number->setAnchorPoint(Vec2(0, 0.5f));
        // The caption is anchored at its right edge, so its x is where the picture ends; the
        // left-anchored number starts 30 beyond that.
        number->setPosition(caption->getPositionX() + 30, caption->getPositionY());
        panel_->addChild(number, 2);
        setAction(number, &kPartPop, 1);
    }
    setAction(caption, &kPartPop, 1);
    setAction(nodes[kDividerRow], &kPartPop, 2);
    setAction(nodes[kRewardCaptionRow], &kPartPop, 3);

    const tagLevelUpRewardData* reward = dataDispatcher.getLevelUpReward(level);
    // A level without a reward row gets an empty text, and the rest of the panel is built as
    // usual.
    engine::Label* text = engine::Label::create(reward ? getLineString(reward->Title) : std::string(), kit::kFont1, 30,
                                                Size(kTextWidth, 0), engine::TextHAlignment::Center);
    if (text) {
        const Vec2 under = nodes[kRewardCaptionRow]->getPosition();
        // Anchored at its top, so a longer text grows downwards, away from the reward caption.
        text->setAnchorPoint(Vec2(0.5f, 1));
        text->setPosition(under.x, under.y - 30);
        panel_->addChild(text, 2);
        setAction(text, &kPartPop, 3);
    }
    setAction(nodes[kLevelButtonRow], &kPartPop, 4);
    return true;
}

bool UpGradeLayer::initNewSystem(int feature) {
    // Stored even when featureOf does not know the id.
    m_tagBuild = feature;
    const std::vector<engine::Node*> nodes = kit::buildLayout(panel_, kFeatureRows, this);
    setAction(nodes[kCongratsRow], &kPartPop, 1);
    setAction(nodes[kOpenedRow], &kPartPop, 1);
    const Size floor = panel_->getContentSize();
    if (const Feature* f = featureOf(feature)) {
        engine::Sprite* icon = kit::picture(*f->icon);
        icon->setPosition(floor.width * 0.5f - 110, floor.height * 0.47f);
        panel_->addChild(icon, 2);
        setAction(icon, &kPartPop, 2);
        engine::Sprite* name = kit::picture(*f->caption);
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(floor.width * 0.5f - 30, floor.height * 0.47f);
        panel_->addChild(name, 2);
        setAction(name, &kPartPop, 2);
        engine::Label* text = engine::Label::create(dataDispatcher.GetStringData(f->text), kit::kFont1, 28,
                                                    Size(kTextWidth, 0), engine::TextHAlignment::Center);
        if (text) {
            text->setAnchorPoint(Vec2(0.5f, 1));
            text->setPosition(floor.width / 2, floor.height * 0.33f);
            panel_->addChild(text, 2);
            setAction(text, &kPartPop, 3);
        }
    }
    setAction(nodes[kFeatureButtonRow], &kPartPop, 4);
    return true;
}

// Starts a node's entrance. The step only delays a pop: parts given the same step appear together,
// and step 3 waits three times stepDelay.
void UpGradeLayer::setAction(engine::Node* node, const actionPar* par, int step) {
    if (!node || !par) return;
    using namespace engine;
    switch (par->kind) {
    case 1:
        node->setOpacity(0);
        node->runAction(FadeTo::create(kFadeSeconds, 255));
        break;
    case 2:
        for (int tag = 1; tag <= kDecorTags; ++tag) {
            if (Node* child = node->getChildByTag(tag)) {
                child->setOpacity(0);
                child->runAction(FadeTo::create(kDecorFadeSeconds, 255));
            }
        }
        break;
    default: {
        // The scale is read before the node is shrunk because the pop has to end on it: 1 goes to
        // 0.001, then 1.03, then back to 1. Set a node's own scale before this call, and do not
        // pop it again while the first pop runs, or it would settle at a shrunken size.
        const float scale = node->getScale();
        node->setScale(0.001f);
        node->runAction(Sequence::create(DelayTime::create(par->stepDelay * float(step)),
                                         ScaleTo::create(par->scaleUpTime, scale * kPopScale),
                                         ScaleTo::create(par->settleTime, scale)));
        break;
    }
    }
}

void UpGradeLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    // Once a button has been accepted, further touches are ignored, so one panel cannot raise two
    // successors or change the scene twice.
    if (done_) return;
    engine::RefPtr<UpGradeLayer> keep(this);   // it may leave its parent below
    if (tag == kContinue && kind_ == kLevelUp) {
        done_ = true;
        // Fetched before the removal below, which detaches this panel; the next panel is added to
        // the same parent.
        engine::Node* parent = getParent();
        // The same levels are compared again in the next panel's initSystem, so it finds the same
        // feature. When there is none, the level-up panel simply goes and close() is not run.
        const bool chain = announcedFeature(userLocalData.level, userLocalData.lastLevel) != 0;
        removeFromParentAndCleanup(true);
        if (chain && parent) {
            if (UpGradeLayer* next = createUpGrade(kNewFeature)) parent->addChild(next, kZ);
        }
    } else if (tag == kClose && kind_ == kNewFeature) {
        done_ = true;
        close();
    }
}

void UpGradeLayer::close() {
    // A panel that is in no scene only drops its children; no scene is changed and the hub is not
    // touched.
    if (!getParent()) {
        removeAllChildren(true);
        return;
    }
    if (PrimaryCity::buildNode == kAwayFromHub) leaveForHub();
    else closeInHub();
    // Either branch above may already have taken this panel off its parent, so what follows uses
    // no members. The touch handler's reference keeps the object alive until close() returns.
    if (NoticeWebLayer* web = NoticeWebLayer::getInstance()) web->removeFromParentAndCleanup(true);
    LoadScene::isFirstEntryGame = false;
}

// Leaves by the scene the panel was raised in: a battle fades out over half a second, the map is
// replaced at once. The loader is told the origin and the target before the loading scene is
// created.
void UpGradeLayer::leaveForHub() {
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    if (m_tagSence == kSceneBattle) {
        loader->setFromScene("WarScene");
        loader->SetScene(0);
        engine::Director::instance().replaceSceneWithFade(LoadScene::scene(0, true), kBackToHubFade);
    } else if (m_tagSence == kSceneMap) {
        loader->setFromScene("LevelScene");
        loader->SetScene(0);
        engine::Director::instance().replaceScene(LoadScene::scene(0, true));
    } else {
        removeFromParentAndCleanup(true);   // raised elsewhere: the announcement only closes
    }
}

void UpGradeLayer::closeInHub() {
    // Held because getParent() no longer gives the hub once this panel is removed, and the hub is
    // still needed for the guide.
    engine::RefPtr<engine::Node> hub(getParent());
    // The window opened last from the hub closes with the announcement.
    if (engine::Node* opened = hub->getChildByTag(PrimaryCity::buildNode); opened && opened != this)
        opened->removeFromParentAndCleanup(true);
    removeFromParentAndCleanup(true);
    // Under a parent that is not a PrimaryCity, the work ends with the removals.
    if (auto* city = dynamic_cast<PrimaryCity*>(hub.get())) {
        if (MainCityDownBar* bar = city->downBar()) bar->CloseBall();
        // Comes last, when the opened window and the panel are gone and the bar's ball is closed.
        // The value is the announced feature's id, or 0 if there was none.
        city->setPricityGuidePosition(m_tagBuild);
    }
}
