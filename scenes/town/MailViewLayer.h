#pragma once
// One mailbox page of the mail window: the list of mails on the left, the selected mail on
// the right with its attachments (system mail) and the buttons to delete it, to take its
// attachments or to answer it (player mail).
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/ScrollView.h"
#include "engine/TableView.h"
#include "ui/ChooseItem.h"
#include "ui/Delegates.h"

class ItemLayer;
class MailLayer;
class StretchButton;

class MailViewLayer : public engine::Layer,
                      public StretchButtonDelgate,
                      public engine::TableViewDelegate,
                      public engine::TableViewDataSource,
                      public ChooseItemDelegate {
public:
    enum Tag { kDelete = 2000, kWithdraw = 2001, kReply = 2002 };
    static constexpr float kCellWidth = 316, kCellHeight = 136;
    static constexpr int kSystemCapacity = 999, kPlayerCapacity = 100;
    static constexpr int kAttachmentCells = 4;

    static MailViewLayer* createWithAttribute(bool system, MailLayer* parent);
    bool init(bool system, MailLayer* parent);
    const char* typeName() const override { return "MailViewLayer"; }

    void onEnter() override;
    void onExit() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void ItemTouchEnded(ChooseItem* item) override;

    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(kCellWidth, kCellHeight); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView*) override { return static_cast<unsigned>(mails_.size()); }

    // Shows mail index (-1: none) and, while the page is on show, sends its opening when it is unread.
    void showMail(int index);
    // The window shows the page (its tab was selected) or puts it away; a page coming on show
    // opens its selected mail.
    void setOnShow(bool on);
    bool isOnShow() const { return onShow_; }

    // What the page shows, for the window and for tests.
    bool isSystem() const { return system_; }
    int selectedIndex() const { return selected_; }
    int mailCount() const { return count_; }
    int unreadCount() const { return unread_; }
    const std::vector<tagUserMail>& mails() const { return mails_; }
    engine::TableView* table() const { return table_; }
    engine::Label* countLabel() const { return countLabel_; }
    engine::Label* timeLabel() const { return timeLabel_; }
    engine::Label* contentLabel() const { return contentLabel_; }
    engine::Node* contentArea() const { return contentArea_; }
    ItemLayer* attachmentCell(int i) const { return i >= 0 && i < kAttachmentCells ? cells_[i] : nullptr; }
    // What cell i shows: the item id (or -1 diamonds, -2 honour, -3 gold, 0 nothing) and amount.
    int attachmentKind(int i) const { return i >= 0 && i < kAttachmentCells ? cellKind_[i] : 0; }
    int attachmentAmount(int i) const { return i >= 0 && i < kAttachmentCells ? cellAmount_[i] : 0; }
    StretchButton* deleteButton() const { return delete_; }
    StretchButton* withdrawButton() const { return withdraw_; }
    StretchButton* replyButton() const { return reply_; }
    // The row of mail index, or null while it is not built.
    ChooseItem* rowOf(int index) const;
    // The state picture a mail's row shows.
    static const std::string& statePicture(const tagUserMail& mail);
    static std::string timeText(int64_t seconds);

private:
    void reloadCopy();
    void updateCountLabel();
    void reloadListKeepingOffset();
    void scrollForSelection();
    void fillAttachments(const tagUserMail* mail);
    void setCell(int i, int kind, int amount);
    void onNewMail(const engine::Payload&);
    void onDeleted(const engine::Payload&);
    void onOpened(const engine::Payload&);
    void onAttachments(const engine::Payload&);
    void briefLock();
    int cellIndexOf(int mailIndex) const { return count_ - 1 - mailIndex; }   // the newest at the top

    bool system_ = false;
    bool onShow_ = false;
    MailLayer* parent_ = nullptr;
    int selected_ = -1;
    int count_ = 0;
    int unread_ = 0;
    std::vector<tagUserMail> mails_;
    engine::TableView* table_ = nullptr;
    engine::Label* countLabel_ = nullptr;
    engine::Label* timeLabel_ = nullptr;
    engine::Label* contentLabel_ = nullptr;
    engine::ScrollView* contentScroll_ = nullptr;
    engine::Node* contentArea_ = nullptr;
    ItemLayer* cells_[kAttachmentCells] = {};
    int cellKind_[kAttachmentCells] = {};
    int cellAmount_[kAttachmentCells] = {};
    StretchButton* delete_ = nullptr;
    StretchButton* withdraw_ = nullptr;
    StretchButton* reply_ = nullptr;
    engine::Vec2 savedOffset_;
};
