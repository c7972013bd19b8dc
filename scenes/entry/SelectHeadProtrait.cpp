/*
 * Runs a new player's portrait and nickname screen from its opening animation to the server's
 * answer. init builds the controls disabled, with the frame parked above the window; onEnter
 * slides the frame in, reveals the portraits one by one and ends in endIntro, which unlocks input.
 * From then on grid touches set chosen_, while typing or the dice sets nickname_, and the next
 * button checks the pair and sends it. The answer comes back as a notification to
 * getChangePhotoResult, which either warns or stores the values and moves to the pet screen.
 */
#include "scenes/entry/SelectHeadProtrait.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "data/CSVParse.h"
#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "scenes/entry/SelectPet.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using engine::Director;
using engine::Size;
using engine::Vec2;

namespace {
const char* const kNameFile = "name.csv";
// Top row left to right, then the bottom row.
constexpr int kIntroOrder[] = {0, 2, 4, 6, 1, 3, 5, 7};

// A random entry of a map whose ids should run from 1 without gaps; with gaps the entry at
// that position is taken, so the draw never leaves the map.
const std::string* drawFrom(const std::map<int, std::string>& names) {
    // The draw is from 1 to n, the form the ids are expected to have. With ids 1, 2 and 5, n is 3;
    // a draw of 3 finds no such id and takes the third entry, id 5. The returned pointer refers
    // into the map, so it holds until that entry is erased.
    if (names.empty()) return nullptr;
    const long n = static_cast<long>(names.size());
    const int id = static_cast<int>(lrand48() % n) + 1;
    auto it = names.find(id);
    if (it == names.end()) it = std::next(names.begin(), id - 1);
    return &it->second;
}
}  // namespace

engine::Scene* SelectHeadProtrait::scene() {
    engine::Scene* s = engine::Scene::create();
    if (SelectHeadProtrait* layer = create()) s->addChild(layer);
    return s;
}

SelectHeadProtrait* SelectHeadProtrait::create() { return engine::createWith<SelectHeadProtrait>(); }

bool SelectHeadProtrait::init() {
    schedule(&SelectHeadProtrait::Dispatcher, 0.1f);
    chosen_ = 0;
    // Seeded before any name is drawn, since drawFrom uses lrand48; without it each run would give
    // the same sequence of names.
    srand48(std::time(nullptr));
    LoadName();
    if (!BaseLayer::init()) return false;

    const Size win = Director::instance().getWinSize();
    engine::Sprite* background = kit::picture("ui2/login/login.jpg");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);

    engine::Sprite* frame = kit::picture(res::ui2_SelectHead_headSelectFrmae_png);
    // The centre starts half a window height above the top edge, the point from which onEnter
    // slides the frame down.
    frame->setPosition(win.width / 2, win.height * 1.5f);
    addChild(frame, 1, kFrameTag);
    frame_ = frame;
    const Size frameSize = frame->getContentSize();

    grid_ = GridView::create();
    if (grid_) {
        grid_->SetGrid(Size(4, 2), 20, Size(150, 150), Size(700, 333), engine::ScrollDirection::Horizontal);
        grid_->SetDelegate(this);
        grid_->setAnchorPoint(Vec2(0, 0));
        grid_->setPosition(125, 277);
        grid_->SetIsDrag(false);
        grid_->SetViewTouchEnabled(false);
        // The grid, name box, dice and next button all start disabled, and endIntro enables them
        // together. A control added here needs the same pair of steps, or it can be used while the
        // portraits are still appearing.
        grid_->SetEnabled(false);
        frame->addChild(grid_, 1, kGridTag);
        grid_->ReloadData();
    }

    engine::Sprite* input = kit::picture(res::ui2_general_GInputChrFrame_png);
    input->setPosition(frameSize.width / 2 + 10, 218);
    frame->addChild(input, 1);
    nameBox_ = engine::EditBox::create(Size(280, 50));
    nameBox_->setInputMode(engine::EditBoxInputMode::Any);
    nameBox_->setInputFlag(engine::EditBoxInputFlag::Plain);
    nameBox_->setMaxLength(kWidthLimit);
    nameBox_->setFont(kit::kFont1, 50);
    nameBox_->setTouchPriority(0);
    nameBox_->setEnabled(false);
    nameBox_->setDelegate(this);
    nameBox_->setPosition(frameSize.width / 2 + 10, 218);
    frame->addChild(nameBox_, 2, kNameBoxTag);

    dice_ = StretchButton::create();
    dice_->initWithBackground(res::ui2_SelectHead_dice_png, res::ui2_SelectHead_dice_png, kDiceTag);
    dice_->SetDelegate(this);
    dice_->setPosition(722, 218);
    dice_->SetEnabled(false);
    frame->addChild(dice_, 2);

    next_ = StretchButton::create();
    next_->initWithBackground(res::ui2_SelectHead_nextStep_png, res::ui2_SelectHead_nextStep_png, kNextTag);
    next_->SetDelegate(this);
    next_->setAnchorPoint(Vec2(1, 0));
    next_->setPosition(frameSize.width - 22, 28);
    next_->SetGray(true);
    next_->SetEnabled(false);
    frame->addChild(next_, 2);
    return true;
}

// Fills both name tables afresh from the CSV. A row without a first name still adds its second
// name, so the two maps may differ in size and getName draws from them independently. When an id
// occurs twice, emplace keeps the entry that came first.
void SelectHeadProtrait::LoadName() {
    firstNames_.clear();
    secondNames_.clear();
    CSVParse csv;
    csv.initWidthFile(kNameFile);
    while (csv.Next()) {
        const int id = std::atoi(csv.Read("ID").c_str());
        const std::string first = csv.Read("Name1");
        if (!first.empty()) firstNames_.emplace(id, first);
        secondNames_.emplace(id, csv.Read("Name2"));
    }
}

std::string SelectHeadProtrait::getName() const {
    // An empty or missing table gives no name rather than a division by zero.
    const std::string* first = drawFrom(firstNames_);
    const std::string* second = drawFrom(secondNames_);
    if (!first || !second) return std::string();
    return *first + *second;
}

// Walks the text character by character, taking the byte length and the width from the lead byte,
// and stops before the character that would pass kWidthLimit. With one Latin letter followed by
// five three-byte characters the width runs 1, 3, 5, 7, 9, and the fifth would make 11, so the
// result is the first 13 bytes.
std::string SelectHeadProtrait::Character_Candling(const std::string& text) {
    size_t pos = 0;
    int width = 0;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        size_t length = 1;
        int counts = 2;
        if (c < 0x80) {
            counts = 1;
        } else if (c >= 0xC1 && c <= 0xDF) {
            length = 2;
        } else if (c < 0xF0) {
            length = 3;
        } else {
            counts = 0;
        }
        // A character cut short by the end of the text ends there; nothing past it is read.
        if (length > text.size() - pos) length = text.size() - pos;
        width += counts;
        if (width > kWidthLimit) break;
        pos += length;
        if (width == kWidthLimit) break;
    }
    return text.substr(0, pos);
}

// The tests run in order, so an empty name gets its own text rather than the one for short names.
// The minimum is in bytes, not characters: a single three-byte character is refused, two of them
// make 6 bytes and pass.
int SelectHeadProtrait::checkName(const std::string& nickname) const {
    if (nickname.empty() || chosen_ < 0 || chosen_ >= kPortraits) return kEmptyTextId;
    if (nickname.size() < kMinNameBytes) return kShortTextId;
    if (dataDispatcher.HaveInvalidCharacter(nickname)) return kBlockedTextId;
    return 0;
}

void SelectHeadProtrait::onEnter() {
    BaseLayer::onEnter();
    engine::NotificationCenter::instance().addObserver(this, LoginPlayerNotification::kChangeNamePhoto,
                                                       &SelectHeadProtrait::getChangePhotoResult);
    if (!engine::AudioEngine::instance().isBackgroundMusicPlaying())
        SoundManager::PlayBackSound(res::music_Music_4_mp3, true);
    const Size win = Director::instance().getWinSize();
    // Without the frame the intro does not run, and the controls stay disabled.
    if (!frame_) return;
    // The frame drops below the centre to 0.4 of the height and then springs back to 0.5. The
    // portraits are scheduled when that movement is over, by actions that run on the layer itself.
    frame_->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.5f, Vec2(win.width / 2, win.height * 0.4f)),
         engine::MoveTo::create(0.1f, Vec2(win.width / 2, win.height * 0.5f)), engine::CallFunc::create([this] {
             float delay = 0;
             for (int index : kIntroOrder) {
                 runAction(engine::Sequence::create({engine::DelayTime::create(delay),
                                                     engine::CallFunc::create([this, index] { showPortrait(index); })}));
                 delay += kIntroStep;
             }
             // After the loop delay is one step past the last portrait: eight steps of 0.1 give
             // 0.8, so taking one off starts endIntro at 0.7, together with the eighth portrait.
             runAction(engine::Sequence::create(
                 {engine::DelayTime::create(delay - kIntroStep), engine::CallFunc::create([this] { endIntro(); })}));
         })}));
}

void SelectHeadProtrait::onExit() {
    engine::NotificationCenter::instance().removeObserver(this, LoginPlayerNotification::kChangeNamePhoto);
    BaseLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Fills a grid cell with its portrait and records the item in cells_, through which the intro and
// the selection later find it. The map holds plain pointers; the cell is the item's parent.
void SelectHeadProtrait::ActiveAtIndex(void*, engine::Layer* cell, int index) {
    if (!cell || index < 0 || index >= kPortraits) return;
    char icon[48];
    std::snprintf(icon, sizeof icon, "icon/people/iconHead%d.png", index);
    ItemLayer* item = ItemLayer::Create(icon, ItemBackgroundPortrait, ItemBorder4);
    if (!item) return;
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->ignoreAnchorPointForPosition(false);
    const Size size = item->getContentSize();
    item->setPosition(2.0f * index - 5 + size.width / 2, size.height / 2 + 5);
    // A portrait made before the intro ends stays hidden until showPortrait reveals it; one made
    // later is visible at once.
    item->setVisible(introDone_);
    cell->addChild(item, 0, index);
    cells_[index] = item;
}

engine::Node* SelectHeadProtrait::portrait(int index) const {
    auto it = cells_.find(index);
    return it == cells_.end() ? nullptr : it->second;
}

// The index is recorded even when its cell does not exist yet. The orbit starts at 90 degrees,
// edge-on, and turns by -90, so the portrait ends facing the player.
void SelectHeadProtrait::showPortrait(int index) {
    introOrder_.push_back(index);
    engine::Node* p = portrait(index);
    if (!p) return;
    p->setVisible(true);
    p->runAction(engine::OrbitCamera::create(0.2f, 1, 0, 90, -90, 0, 0));
}

void SelectHeadProtrait::endIntro() {
    introDone_ = true;
    // Portrait 0 is highlighted to match chosen_, which init set to 0 and which cannot change
    // while the grid is disabled.
    if (auto* first = dynamic_cast<ItemLayer*>(portrait(0))) first->setSelected(true, ItemSelectedPet);
    nickname_ = getName();
    if (nameBox_) {
        nameBox_->setText(nickname_);
        nameBox_->setEnabled(true);
    }
    if (grid_) grid_->SetEnabled(true);
    if (dice_) dice_->SetEnabled(true);
    if (next_) {
        next_->SetGray(false);
        next_->SetEnabled(true);
    }
}

void SelectHeadProtrait::TouchAtIndex(void*, engine::Layer*, int index) {
    if (index < 0 || index >= kPortraits) return;
    // The old highlight is cleared while chosen_ still names it; after the assignment its index
    // would be lost.
    if (auto* old = dynamic_cast<ItemLayer*>(portrait(chosen_))) old->setSelected(false, ItemSelectedPet);
    chosen_ = index;
    if (auto* now = dynamic_cast<ItemLayer*>(portrait(index))) now->setSelected(true, ItemSelectedPet);
}

void SelectHeadProtrait::editBoxTextChanged(engine::EditBox* box, const std::string& text) {
    if (next_) next_->SetEnabled(true);
    // nickname_ takes the shortened text, and the box is rewritten if it differs, so what is shown
    // is also what the next button sends.
    nickname_ = Character_Candling(text);
    if (box && box->getText() != nickname_) box->setText(nickname_);
}

void SelectHeadProtrait::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kDiceTag:
        nickname_ = getName();
        if (nameBox_) nameBox_->setText(nickname_);
        break;
    case kNextTag:
        // A refused name shows its reason and nothing is sent. Otherwise the screen stays as it is
        // until getChangePhotoResult is called.
        if (int reason = checkName(nickname_)) return warn(reason);
        netDispatcher.ChangeNickPhoto(nickname_, chosen_);
        break;
    default: break;
    }
}

void SelectHeadProtrait::warn(int textId) {
    if (!frame_) return;
    TouchDispatcherLayer::SShowWarning(frame_, dataDispatcher.GetStringData(textId), 50, kit::kFont1, 30,
                                       Vec2(frame_->getContentSize().width, 160), engine::Color3B(255, 255, 255),
                                       Vec2(1, 0));
}

// Status 1 means accepted; any other value shows the refusal text and leaves the player here to
// try again. The local user data is written on acceptance only, before the next scene is created.
void SelectHeadProtrait::getChangePhotoResult(const engine::Payload& p) {
    if (p.asStatus() != 1) return warn(kRefusedTextId);
    userLocalData.photo = chosen_;
    userLocalData.nickname = nickname_;
    Director::instance().replaceScene(SelectPet::scene());
}

void SelectHeadProtrait::Dispatcher(float) { netDispatcher.RunDispatcher(); }
