// The hub's two running texts: the world-chat ticker at the bottom and the rolling notice.
#include <algorithm>
#include <cmath>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "scenes/town/ChatLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ScrollText.h"

using namespace engine;

namespace {
constexpr int kWorldLineText = 10700;
// The menu handlers count on 112 being twice 56: the line slides from 56 down to -56 and back up
// by the same distance.
constexpr float kChatSlide = 112, kChatSlideSeconds = 0.2f;
std::string text(int id) { return dataDispatcher.GetStringData(id); }
}  // namespace

// ---------------------------------------------------------------- world chat

// A world line as the ticker shows it; empty for a line of another kind.
namespace {
// A world line is never empty, because the ":" is there even when sender and text are blank.
// Callers can therefore take an empty result to mean "skip this line".
std::string worldLine(const tagChatReceive& line) {
    if (line.kind != 0) return std::string();
    return text(kWorldLineText) + line.sender.str() + ":" + line.text.str();
}
}  // namespace

void PrimaryCity::setChat() {
    previousLine_.clear();
    latestLine_.clear();
    const auto& history = userLocalData.chatQueue.history;
    // Walks from the newest entry back and stops at the second world line. With world A, another
    // kind B, then world C, latestLine_ becomes C and previousLine_ becomes A.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        const std::string line = worldLine(it->line);
        if (line.empty()) continue;
        if (latestLine_.empty()) {
            latestLine_ = line;
        } else {
            previousLine_ = line;
            break;
        }
    }
    showChatLines();
    if (chatLabel_) chatLabel_->setVisible(!shieldMark_ || !shieldMark_->isVisible());
}

void PrimaryCity::addChatLine(const std::string& line) {
    // The very first line goes into previousLine_, the upper row, so the next one can go below it.
    // Adding A, B and C to an empty ticker shows A alone, then A over B, then B over C.
    if (previousLine_.empty() && latestLine_.empty()) {
        previousLine_ = line;
    } else {
        if (!latestLine_.empty()) previousLine_ = latestLine_;
        latestLine_ = line;
    }
    showChatLines();
}

void PrimaryCity::showChatLines() {
    if (!chatLabel_) return;
    // A lone line that setChat left in latestLine_ gets a line feed after it, so it stands in the
    // upper row just like a lone previousLine_.
    chatLabel_->setString(previousLine_.empty() ? latestLine_ + "\n" : previousLine_ + "\n" + latestLine_);
}

// Reads only the back of the history, so a message has to be stored there before this notification
// is posted.
void PrimaryCity::NotificationGetNewMsg(const Payload&) {
    const auto& history = userLocalData.chatQueue.history;
    if (history.empty()) return;
    const std::string line = worldLine(history.back().line);
    if (!line.empty()) addChatLine(line);
}

void PrimaryCity::onShield(const Payload&) {
    // Posted before the chat window flips the flag: the flag still holds the old state.
    const bool shielding = !ChatLayer::isShield;
    if (chatLabel_) chatLabel_->setVisible(!shielding);
    // The mark's visibility is the shield state that setChat and slideChat read later, so it must
    // change together with the label's.
    if (shieldMark_) shieldMark_->setVisible(shielding);
}

void PrimaryCity::slideChat(float fromY, float byY) {
    if (!chatLabel_) return;
    // A slide still running would add its movement to the new one, and its pending Hide could put
    // away a line that is coming up. The fixed start position then makes the relative move end in
    // the right place.
    chatLabel_->stopAllActions();
    chatLabel_->setPosition(170, fromY);
    // Below the window the line is put away; it shows again on its way up, unless shielded.
    if (byY < 0) {
        chatLabel_->runAction(Sequence::create(MoveBy::create(kChatSlideSeconds, Vec2(0, byY)), Hide::create()));
    } else {
        chatLabel_->setVisible(!shieldMark_ || !shieldMark_->isVisible());
        chatLabel_->runAction(MoveBy::create(kChatSlideSeconds, Vec2(0, byY)));
    }
}

void PrimaryCity::toggleChatStrip() {
    const float y = chatStrip_->getPositionY();
    // Only a y of 0 counts as up; from any other height, moving by -y brings the strip to exactly
    // 0.
    const bool up = std::fabs(y) < 1e-6f;
    const float by = up ? -chatStrip_->getContentSize().height : -y;
    chatStrip_->stopAllActions();
    // The last slide down ended in Hide, so without this the strip would rise unseen.
    chatStrip_->setVisible(true);
    // Below the window it is put away.
    if (up) {
        chatStrip_->runAction(Sequence::create(MoveBy::create(kChatSlideSeconds, Vec2(0, by)), Hide::create()));
    } else {
        chatStrip_->runAction(MoveBy::create(kChatSlideSeconds, Vec2(0, by)));
    }
}

void PrimaryCity::onMenuOpen(const Payload&) {
    slideChat(56, -kChatSlide);
    toggleChatStrip();
}

void PrimaryCity::onMenuClose(const Payload&) {
    slideChat(-56, kChatSlide);
    toggleChatStrip();
}

// ---------------------------------------------------------------- rolling notice

void PrimaryCity::removeRollingNotice() {
    if (!rolling_) return;
    rolling_->setVisible(false);
    rolling_->removeFromParentAndCleanup(true);
    rolling_ = nullptr;
}

void PrimaryCity::ToRunRollingNotice() {
    if (userLocalData.vRollingNoticeRcvList.empty()) return removeRollingNotice();
    // The old notice goes before a new one is made, so rolling_ is the only one on the hub.
    removeRollingNotice();
    rolling_ = ScrollText::create();
    if (!rolling_) return;
    rolling_->setAnchorPoint(Vec2(0.5f, 0.5f));
    rolling_->setPosition(620, 720);
    addChild(rolling_, 7);
}

void PrimaryCity::ChangeNextRollingNotice(const Payload& noticeId) {
    auto& list = userLocalData.vRollingNoticeRcvList;
    const int64_t id = noticeId.asInteger();
    auto it = std::find_if(list.begin(), list.end(), [&](const tagRollingNoticeReceive& n) { return n.noticeId == id; });
    if (it != list.end()) {
        list.erase(it);
        removeRollingNotice();
    }
    // An id that is not in the list erases nothing, yet the notice is still restarted while others
    // wait.
    if (!list.empty()) ToRunRollingNotice();
    else removeRollingNotice();
}

