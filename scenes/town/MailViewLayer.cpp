/*
 * Shows one mailbox, system or player, as a list of mails beside the letter of the chosen one.
 * reloadCopy copies the mails from userLocalData into mails_ in ascending id order, and the other
 * methods address them by index through selected_ and count_. A tap sets selected_ and calls
 * showMail, which fills the content area and may ask the server to mark the mail read. The answers
 * arrive as notifications while the page is on stage; their handlers change or reload the copy and
 * then redraw the list.
 */
#include "scenes/town/MailViewLayer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/NetNotifications.h"
#include "net/messages/FriendMailChatNotifications.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/SocialIcons.h"
#include "scenes/town/SocialText.h"
#include "ui/GraySprite.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/MailChooseItem.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using engine::Size;
using engine::Vec2;
using kit::LayoutRow;
namespace N = FriendMailChatNotification;

namespace {
constexpr int kCannotDeleteText = 6004, kAttachmentsGoneText = 6013, kAttachmentsRefusedText = 6014;
// A cell's kind is an item id when positive, an empty cell when 0 and a sort of money when
// negative, so one int can hold all three without a clash.
constexpr int kTakenKind = 0, kDiamondKind = -1, kHonourKind = -2, kGoldKind = -3;
constexpr float kLockSeconds = 0.0001f;
constexpr int kPromptFrames = 10;
constexpr int kSystemRows = 3401, kPlayerRows = 3402;   // the rows' selection groups
constexpr float kPromptFrameSeconds = 0.0625f;
constexpr Size kListView(MailViewLayer::kCellWidth, 4 * MailViewLayer::kCellHeight);
// The system letter is 90 shorter and starts 100 higher than the player one, which leaves the
// space under it for the attachment cells.
constexpr Size kSystemTextView(700, 290), kPlayerTextView(700, 380);
const engine::Color3B kWhite(255, 255, 255), kRed(255, 0, 0);

enum Row { kCountPlateRow, kCountCaptionRow, kContentRow };
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {250, 55}, {180, 60}),
    LayoutRow::picture(res::ui2_character_chrMailCount_png, {90, 55}),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {740, 395}, {760, 570}),
};
// On the content area.
enum AreaRow { kDeleteRow, kSecondButtonRow };
constexpr LayoutRow kSystemButtons[] = {
    LayoutRow::button(res::ui2_general_btnGExecute_png, {190, 50}, MailViewLayer::kDelete)
        .caption(res::ui2_character_chrDelete_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {570, 50}, MailViewLayer::kWithdraw)
        .caption(res::ui2_character_chrWithdraw_png),
};
constexpr LayoutRow kPlayerButtons[] = {
    LayoutRow::button(res::ui2_general_btnGExecute_png, {190, 50}, MailViewLayer::kDelete)
        .caption(res::ui2_character_chrDelete_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {570, 50}, MailViewLayer::kReply)
        .caption(res::ui2_character_chrReply_png),
};

// A mail's row, touched only where the list shows it: a row half scrolled out of the list
// cannot be chosen through what lies beside the list.
class MailRow : public MailChooseItem {
public:
    // The row borrows the list for its touch test and doesn't own it; with a null list the row
    // takes touches anywhere on it.
    static MailRow* create(engine::Sprite* icon, engine::Label* label, int group, const engine::ScrollView* list) {
        MailRow* row = engine::createWithInit<MailRow>([&](MailRow* r) { return r->initWithStateAndRecver(icon, label, group); });
        if (row) row->list_ = list;
        return row;
    }
    const char* typeName() const override { return "MailRow"; }
    bool touchBegan(engine::Touch* touch) override {
        // Both the rectangle and the touch are in world coordinates. Returning false leaves the
        // touch unclaimed, so it can go to what lies beside the list.
        if (list_ && !list_->viewRectInWorld().containsPoint(touch->getLocation())) return false;
        return MailChooseItem::touchBegan(touch);
    }

private:
    const engine::ScrollView* list_ = nullptr;
};

// The money pictures beside the item icon sheets.
const char* kindPicture(int kind) {
    switch (kind) {
    case kDiamondKind: return "icon/itemicon/diamond.png";
    case kHonourKind: return "icon/itemicon/honor.png";
    default: return "icon/itemicon/gold.png";
    }
}
}  // namespace

MailViewLayer* MailViewLayer::createWithAttribute(bool system, MailLayer* parent) {
    return engine::createWith<MailViewLayer>(system, parent);
}

bool MailViewLayer::init(bool system, MailLayer* parent) {
    if (!engine::Layer::init()) return false;
    system_ = system;
    parent_ = parent;
    // Makes setPosition place the page's lower left corner, which is how MailLayer uses
    // POSITION_ORIGIN.
    ignoreAnchorPointForPosition(true);
    setContentSize(MailLayer::kPageSize);

    const std::vector<engine::Node*> rows = kit::buildLayout(this, kRows, this);
    engine::Node* plate = rows[kCountPlateRow];
    countLabel_ = engine::Label::create("", kit::kFont1, 32);
    if (countLabel_) {
        countLabel_->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        plate->addChild(countLabel_);
    }
    contentArea_ = rows[kContentRow];

    table_ = engine::TableView::create(this, kListView);
    table_->setDirection(engine::ScrollDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    table_->setPosition(20, 110);
    addChild(table_, 2);

    timeLabel_ = engine::Label::create("", kit::kFont1, 30);
    if (timeLabel_) {
        timeLabel_->setAnchorPoint(Vec2(0, 0.5f));
        timeLabel_->setColor(engine::Color3B(255, 238, 150));
        timeLabel_->setPosition(30, 530);
        contentArea_->addChild(timeLabel_);
    }
    const Size textView = system_ ? kSystemTextView : kPlayerTextView;
    contentLabel_ = engine::Label::create("", "Aria", 45, Size(textView.width, 0), engine::TextHAlignment::Left);
    engine::Node* holder = engine::Node::create();
    holder->setContentSize(textView);
    if (contentLabel_) {
        contentLabel_->setAnchorPoint(Vec2(0, 0));
        holder->addChild(contentLabel_);
    }
    contentScroll_ = engine::ScrollView::create(textView, holder);
    contentScroll_->setDirection(engine::ScrollDirection::Vertical);
    contentScroll_->setPosition(30, system_ ? 210 : 110);
    contentArea_->addChild(contentScroll_);

    const std::vector<engine::Node*> buttons = system_ ? kit::buildLayout(contentArea_, kSystemButtons, this)
                                                       : kit::buildLayout(contentArea_, kPlayerButtons, this);
    delete_ = dynamic_cast<StretchButton*>(buttons[kDeleteRow]);
    (system_ ? withdraw_ : reply_) = dynamic_cast<StretchButton*>(buttons[kSecondButtonRow]);

    if (system_) {
        // Puts an empty cell in each place, so later calls of setCell have an old cell to take the
        // position from. contentArea_ has to exist by now, as it is their parent.
        for (int i = 0; i < kAttachmentCells; ++i) setCell(i, kTakenKind, 0);
        // The withdraw button's hint: a looping sheet animation over it.
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_prompt0_plist);
        std::vector<engine::SpriteFrame*> frames;
        for (int i = 1; i <= kPromptFrames; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "prompt%d.png", i);
            // Frames missing from the sheet are skipped; if none is found, the button simply gets
            // no hint.
            if (engine::SpriteFrame* f = engine::SpriteFrameCache::instance().spriteFrameByName(name)) frames.push_back(f);
        }
        if (withdraw_ && !frames.empty()) {
            engine::Sprite* hint = engine::Sprite::createWithSpriteFrame(frames.front());
            hint->setPosition(withdraw_->getContentSize().width - 14, withdraw_->getContentSize().height - 10);
            hint->runAction(engine::RepeatForever::create(
                engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, kPromptFrameSeconds))));
            withdraw_->addChild(hint, 3);
        }
    }

    reloadCopy();
    // The last mail has the highest id and stands in the top row. An empty mailbox gives -1, the
    // value for no selection. This comes before reloadData because the cells compare their index
    // with selected_ to mark the chosen row.
    selected_ = count_ - 1;
    table_->reloadData(false);
    scrollForSelection();
    showMail(selected_);
    updateCountLabel();
    return true;
}

// Each kind of page listens to its own mailbox's notifications, though the handlers are shared.
// Attachment answers matter to the system page alone.
void MailViewLayer::onEnter() {
    engine::Layer::onEnter();
    auto& c = engine::NotificationCenter::instance();
    if (system_) {
        c.addObserver(this, N::kProtocolGetSystemMailResult, &MailViewLayer::onNewMail);
        c.addObserver(this, N::kProtocolDeleteSystemMailCompleted, &MailViewLayer::onDeleted);
        c.addObserver(this, N::kProtocolSystemMailOpenCompleted, &MailViewLayer::onOpened);
        c.addObserver(this, N::kGetUserMailItemResult, &MailViewLayer::onAttachments);
    } else {
        c.addObserver(this, N::kProtocolGetMailResult, &MailViewLayer::onNewMail);
        c.addObserver(this, N::kProtocolDeleteMailCompleted, &MailViewLayer::onDeleted);
        c.addObserver(this, N::kProtocolMailOpenCompleted, &MailViewLayer::onOpened);
    }
    // showMail asks for a mail to be marked read only while the page is on show, and setOnShow
    // leaves that to this call when it comes before the page is on stage.
    if (onShow_) showMail(selected_);
}

void MailViewLayer::onExit() {
    // Undoes the registrations of onEnter, so that a page off stage isn't called and a second
    // entry doesn't register twice.
    engine::NotificationCenter::instance().removeAllObservers(this);
    engine::Layer::onExit();
}

// Replaces the whole copy, so changes that handlers made in mails_ give way to what userLocalData
// holds. References and indexes taken before the call must not be used as if they still meant the
// same mail.
void MailViewLayer::reloadCopy() {
    const auto& box = system_ ? userLocalData.mapSystemMail : userLocalData.mapUserMail;
    mails_.clear();
    mails_.reserve(box.size());
    unread_ = 0;
    for (const auto& [id, mail] : box) {   // the map is in ascending mail id order
        mails_.push_back(mail);
        if (mail.opened == 0) ++unread_;
    }
    count_ = static_cast<int>(mails_.size());
    // Keeps the selection inside the new range: with 4 mails left a selection of 4 becomes 3, and
    // with none left it becomes -1.
    if (selected_ >= count_) selected_ = count_ - 1;
}

void MailViewLayer::updateCountLabel() {
    if (!countLabel_) return;
    char text[32];
    // The capacity is padded to three places: a count of 7 and a capacity of 50 would read "7/
    // 50".
    std::snprintf(text, sizeof text, "%d/%3d", count_, system_ ? kSystemCapacity : kPlayerCapacity);
    countLabel_->setString(text);
    countLabel_->setColor(count_ > kSystemCapacity ? kRed : kWhite);
}

// attachTaken alone decides between the plain and the attachment pictures; the attachment fields
// aren't looked at. Within each pair, opened picks the read picture.
const std::string& MailViewLayer::statePicture(const tagUserMail& mail) {
    if (mail.attachTaken) return mail.opened ? res::ui2_mail_mailOpen_png : res::ui2_mail_mailUnread_png;
    return mail.opened ? res::ui2_mail_mailAttach2_png : res::ui2_mail_mailAttach_png;
}

// Gives the time in the device's time zone. localtime_r fills the caller's own buffer, and if it
// can't convert the value the text is empty.
std::string MailViewLayer::timeText(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::string();
    char text[48];
    // tm counts years from 1900 and months from 0, hence the two additions.
    std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

engine::TableViewCell* MailViewLayer::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    cell->removeAllChildren(true);
    // The list runs against the order of mails_, with the highest id on top: of 5 mails, cell 0
    // shows index 4 and cell 4 shows index 0. An index outside the copy yields an empty cell.
    const int index = count_ - 1 - static_cast<int>(idx);
    if (index < 0 || index >= count_) return cell;
    const tagUserMail& mail = mails_[size_t(index)];
    engine::Sprite* icon = kit::picture(statePicture(mail));
    engine::Label* name = engine::Label::create(social::oneLine(mail.senderName.str(), 12), kit::kFont1, 30);
    if (name) {
        name->setColor(engine::Color3B(255, 236, 200));   // light on the rows' dark plates
        social::fitWidth(name, kCellWidth - 140);
    }
    MailRow* row = MailRow::create(icon, name, system_ ? kSystemRows : kPlayerRows, table_);
    if (!row) return cell;
    // The tag is the index into mails_, not the cell's position, and ItemTouchEnded reads it back
    // as such.
    row->setTag(index);
    row->setPosition(kCellWidth / 2, kCellHeight / 2);
    row->SetDelegate(this);
    if (index == selected_) row->SetSelfConscious(true, 0);
    cell->addChild(row);
    return cell;
}

// Gives null when the table has no cell at that place or the cell holds no row, so callers have to
// test the result.
ChooseItem* MailViewLayer::rowOf(int index) const {
    if (!table_ || index < 0 || index >= count_) return nullptr;
    engine::TableViewCell* cell = table_->cellAtIndex(static_cast<unsigned>(cellIndexOf(index)));
    if (!cell) return nullptr;
    for (engine::Node* n : cell->getChildren())
        if (auto* row = dynamic_cast<ChooseItem*>(n)) return row;
    return nullptr;
}

void MailViewLayer::ItemTouchEnded(ChooseItem* item) {
    if (!item) return;
    const int index = item->getTag();
    // The tag was set when the row was built, so it is checked against the present count before it
    // is used as an index.
    if (index < 0 || index >= count_) return;
    selected_ = index;
    showMail(index);
}

// Shows one attachment: kind is an item id, 0 for an empty cell or a negative money kind. The kind
// and amount are recorded first, even if no cell can be made for them.
void MailViewLayer::setCell(int i, int kind, int amount) {
    cellKind_[i] = kind;
    cellAmount_[i] = amount;
    // A fresh cell each time: an icon swapped in place would be drawn over the old cell's count.
    Vec2 at(130 + i * 165, 160);
    if (cells_[i]) {
        // The place is read before the old cell is removed, since removal may destroy it. Clearing
        // the pointer then covers the early return below. Without an old cell, the places start at
        // x 130 and are 165 apart, so cell 2 stands at 460.
        at = cells_[i]->getPosition();
        cells_[i]->removeFromParentAndCleanup(true);
        cells_[i] = nullptr;
    }
    std::string icon;
    if (kind > 0) {
        const tagItemData* item = dataDispatcher.GetItems(kind);
        // An unknown item id leaves the icon name empty, and its picture is hidden further down.
        icon = item ? item->Icon : std::string();
    }
    ItemLayer* cell = social::iconCell(icon, ItemBackgroundNormal, ItemBorder1);
    if (!cell || !contentArea_) return;
    cells_[i] = cell;
    cell->setAnchorPoint(Vec2(0.5f, 0.5f));
    cell->ignoreAnchorPointForPosition(false);
    cell->setPosition(at);
    contentArea_->addChild(cell);
    // An empty cell or money shows no item picture of its own.
    if (cell->picture()) cell->picture()->setVisible(kind > 0 && !icon.empty());
    if (kind < 0) {
        // Money has its own picture, drawn over the cell's back and under its count.
        engine::Sprite* money = kit::picture(kindPicture(kind));
        money->setPosition(cell->getContentSize().width / 2, cell->getContentSize().height / 2);
        cell->addChild(money, 0);
        // The badges are raised to 1 because the money picture is added at 0 and must not cover
        // the level or the count.
        if (cell->levelBadge()) cell->reorderChild(cell->levelBadge(), 1);
        if (cell->countBadge()) cell->reorderChild(cell->countBadge(), 1);
    }
    cell->setNum(amount);
}

// Fills the cells from the left with items first, then diamonds, honour and gold, skipping money
// of amount 0. One item, no diamonds and 50 honour take cells 0 and 1. What finds no free cell
// isn't shown. Without a mail, or once its attachments are taken, all cells are empty and the
// withdraw button is off.
void MailViewLayer::fillAttachments(const tagUserMail* mail) {
    int used = 0;
    if (mail && !mail->attachTaken) {
        for (const tagMailAttachment& a : mail->attachItem) {
            // An item id of 0 ends the list, so entries after it aren't read.
            if (a.itemId == 0 || used == kAttachmentCells) break;
            setCell(used++, static_cast<int>(a.itemId), static_cast<int>(a.amount));
        }
        // The amounts are unsigned while a cell takes an int, so the loop caps them: 3000000000
        // would not fit and is shown as 2000000000.
        const std::pair<int, uint32_t> money[] = {
            {kDiamondKind, mail->attachDiamond}, {kHonourKind, mail->attachHonor}, {kGoldKind, mail->attachGold}};
        for (const auto& [kind, amount] : money)
            if (amount != 0 && used < kAttachmentCells) setCell(used++, kind, static_cast<int>(std::min<uint32_t>(amount, 2000000000u)));
    }
    // Must be worked out before the padding loop, which raises used to the full number of cells
    // even when there is nothing to withdraw.
    const bool shown = used > 0;
    while (used < kAttachmentCells) setCell(used++, kTakenKind, 0);
    if (withdraw_) {
        withdraw_->SetGray(!shown);
        withdraw_->SetEnabled(shown);
    }
}

// Draws the mail but doesn't change selected_, so callers set that first. It may run again for the
// same mail, as happens when the page comes on show.
void MailViewLayer::showMail(int index) {
    // Covers the empty mailbox, where the index is -1: the letter and its buttons are hidden
    // together with the content area.
    if (index < 0 || index >= count_) {
        if (contentArea_) contentArea_->setVisible(false);
        if (system_) fillAttachments(nullptr);
        return;
    }
    if (contentArea_) contentArea_->setVisible(true);
    const tagUserMail& mail = mails_[size_t(index)];
    if (timeLabel_) timeLabel_->setString(timeText(mail.sendTime));
    if (contentLabel_) {
        const Size textView = contentScroll_->getViewSize();
        contentLabel_->setString(social::letterText(mail.text.str()));
        // The height is known only after the text is set, as the label wraps at a fixed width.
        const float h = contentLabel_->getContentSize().height;
        const float content = std::max(h, textView.height);
        contentScroll_->getContainer()->setContentSize(Size(textView.width, content));
        contentScroll_->setContentSize(Size(textView.width, content));
        // The label is anchored at its bottom, so this puts its top at the container's top. In a
        // view 290 high, a letter of 120 gives content 290 and y 170; one of 500 gives content 500
        // and y 0, and the lowest offset, -210, brings its first lines into view.
        contentLabel_->setPosition(0, content - h);
        contentScroll_->setContentOffset(contentScroll_->minContainerOffset(), false);   // the letter's start
    }
    if (system_) fillAttachments(&mail);
    if (ChooseItem* row = rowOf(index)) row->SetSelected(0);
    // Only a mail the player sees is marked read.
    if (mail.opened == 0 && onShow_) {
        // This sends a request and leaves opened as it is; onOpened sets it when the answer comes.
        if (system_) netDispatcher.openSysMail(static_cast<int>(mail.mailId));
        else netDispatcher.openMail(static_cast<int>(mail.mailId));
    }
}

void MailViewLayer::setOnShow(bool on) {
    // A repeated call ends here, so the selected mail isn't drawn or requested a second time.
    if (on == onShow_) return;
    onShow_ = on;
    if (on && isRunning()) showMail(selected_);   // else once it comes on stage
}

// Callers store the list's offset in savedOffset_ first, because the delayed rebuild restores the
// list to it.
void MailViewLayer::briefLock() {
    // The list is rebuilt a moment later; no touch may land on a row on its way out.
    engine::NotificationCenter::instance().post(NetNotification::kCannotTouch, engine::Payload::integer(1));
    // The rebuild is put off to a later tick, after the handler that asked for it has finished.
    // Touches are given back only after the new rows are in place.
    scheduleOnce("mailReload", [this](float) {
        reloadListKeepingOffset();
        // A request still waiting for its answer keeps its lock; its answer lifts it.
        if (!netDispatcher.isReplyAwaited())
            engine::NotificationCenter::instance().post(NetNotification::kCanTouch, engine::Payload::integer(0));
    }, kLockSeconds);
}

void MailViewLayer::reloadListKeepingOffset() {
    if (!table_) return;
    // The order counts: the reload comes first, then the old offset, and only then is the selected
    // row looked up, because it has a cell only if it is in view at that offset.
    table_->reloadData(true);
    table_->setContentOffset(savedOffset_, false);
    if (ChooseItem* row = rowOf(selected_)) row->SetSelected(0);
}

// The payload isn't read. The mail marked is the one selected when the answer arrives, so the
// selection has to be still on the mail that was asked for.
void MailViewLayer::onOpened(const engine::Payload&) {
    if (selected_ < 0 || selected_ >= count_) return;
    tagUserMail& mail = mails_[size_t(selected_)];
    if (mail.opened) return;
    mail.opened = 1;
    // Counted anew from the copy, and before the parent redraws its badges, which take their
    // numbers from the pages.
    unread_ = static_cast<int>(std::count_if(mails_.begin(), mails_.end(), [](const tagUserMail& m) { return m.opened == 0; }));
    // The parent's answer includes the other mailbox, so the notice stays at 1 while that one
    // holds unread mail.
    const bool anyUnread = parent_ ? parent_->updateUnreadLabels() : unread_ != 0;
    engine::NotificationCenter::instance().post(MailLayer::NOTIFICATIONUPDATEMAILSTATE,
                                                engine::Payload::integer(anyUnread ? 1 : 0));
    if (table_) savedOffset_ = table_->getContentOffset();
    briefLock();
}

// Brings the selected row into view. The lowest offset shows the top of the list with the newest
// mails, the highest one the bottom with the oldest. Short lists and the three newest mails go to
// the top, the three oldest to the bottom, and the rest are centred.
void MailViewLayer::scrollForSelection() {
    if (!table_) return;
    const float view = kListView.height;
    const Vec2 lowest = table_->minContainerOffset(), highest = table_->maxContainerOffset();
    Vec2 offset = highest;
    if (count_ < 6 || selected_ >= count_ - 3) {
        offset = lowest;
    } else if (selected_ > 2) {
        // Mail i has its middle (i + 0.5) rows above the container's bottom. Of 20 mails in a view
        // of 4 rows, number 10 gives 2 - 10.5 = -8.5 rows from the highest offset, well inside the
        // range of 16 rows.
        offset.y = highest.y + view / 2 - (selected_ + 0.5f) * kCellHeight;
        offset.y = std::max(lowest.y, std::min(highest.y, offset.y));
    }
    table_->setContentOffset(offset, false);
}

// Relies on the mail being gone from userLocalData when the notice comes, because the new list is
// read from there.
void MailViewLayer::onDeleted(const engine::Payload&) {
    SoundManager::PlayEffect(res::music_sound_10_mp3);
    // Remembered here because reloadCopy may itself lower selected_, and the step to the neighbour
    // must start from the old place.
    const int before = selected_;
    reloadCopy();
    // The next older mail is chosen: after deleting index 3 of 5 it is 2, and after deleting index
    // 0 it stays 0, now the mail that followed. An empty mailbox gives -1, which makes showMail
    // hide the letter.
    if (count_ == 0 || before < 0) selected_ = -1;
    else selected_ = std::min(std::max(before - 1, 0), count_ - 1);
    if (table_) table_->reloadData(false);
    scrollForSelection();
    showMail(selected_);
    updateCountLabel();
    if (parent_) parent_->updateUnreadLabels();
}

// Leaves the player's selection and letter alone, except when the mail is the only one: then it is
// selected and shown, as nothing was on show before.
void MailViewLayer::onNewMail(const engine::Payload&) {
    reloadCopy();
    if (count_ == 1) selected_ = 0;
    updateCountLabel();
    if (parent_) parent_->updateUnreadLabels();
    if (table_) {
        // New mails with higher ids are added above the others, and the offset is measured from
        // the container's bottom, so restoring it keeps the same older rows in view.
        savedOffset_ = table_->getContentOffset();
        reloadListKeepingOffset();
    }
    if (count_ == 1) showMail(0);
}

void MailViewLayer::onAttachments(const engine::Payload& status) {
    const int16_t s = status.asStatus();
    // The button goes off for each status, also after a refusal; the next showMail sets it again
    // from the mail's attachments.
    if (withdraw_) {
        withdraw_->SetGray(true);
        withdraw_->SetEnabled(false);
    }
    if (s == 0) {
        // Marks the copy as taken, which changes the row's picture when the list is rebuilt and
        // lets the delete button accept the mail.
        if (selected_ >= 0 && selected_ < count_) mails_[size_t(selected_)].attachTaken = 1;
        SoundManager::PlayEffect(res::music_sound_11_mp3);
        for (int i = 0; i < kAttachmentCells; ++i) setCell(i, kTakenKind, 0);
        if (table_) savedOffset_ = table_->getContentOffset();
        briefLock();
        return;
    }
    // Status 1 and 2 have a message of their own; other failures pass without a toast.
    const int text = s == 1 ? kAttachmentsGoneText : s == 2 ? kAttachmentsRefusedText : 0;
    if (text && parent_ && withdraw_)
        parent_->toast(social::text(text),
                       parent_->convertToNodeSpace(withdraw_->getParent()->convertToWorldSpace(withdraw_->getPosition() + Vec2(0, 70))));
}

void MailViewLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    // Without a selected mail there is nothing for these buttons to act on, and the index below
    // would be out of range.
    if (selected_ < 0 || selected_ >= count_) return;
    const tagUserMail& mail = mails_[size_t(selected_)];
    switch (tag) {
    case kDelete:
        // A mail whose attachments are still waiting can't be deleted; the player gets a toast 70
        // above the button's position. That point is taken from the button's parent through world
        // space into the window's, where the toast is placed.
        if (!mail.attachTaken) {
            if (parent_ && delete_)
                parent_->toast(social::text(kCannotDeleteText),
                               parent_->convertToNodeSpace(delete_->getParent()->convertToWorldSpace(delete_->getPosition() + Vec2(0, 70))));
            return;
        }
        // Only the request goes out here. The mail stays in the list until the answer reaches
        // onDeleted.
        if (system_) netDispatcher.deleteSystemMail(static_cast<int>(mail.mailId));
        else netDispatcher.deleteMail(static_cast<int>(mail.mailId));
        break;
    case kWithdraw:
        if (system_) netDispatcher.GetMailItem(static_cast<int>(mail.mailId));
        break;
    case kReply:
        // Switches the window to the compose page with the sender filled in as recipient.
        if (parent_) parent_->writeTo(mail.senderName.str());
        break;
    default: break;
    }
}
