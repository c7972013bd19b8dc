#pragma once
// The game-server link: the socket thread that connects and cuts received frames into
// the command ring, the main-thread dispatch of those frames to the reply handlers,
// the reply time-out, the touch lock and the request builders.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Layer.h"
#include "net/BattleRecords.h"
#include "net/CSocket.h"
#include "net/CommandQueue.h"
#include "net/FrameCutter.h"
#include "net/FrameHeader.h"
#include "net/NetNotifications.h"
#include "net/WireReader.h"
#include "net/WireWriter.h"

struct tagUserWarSeat;
struct tagUserTask;
struct tagUserPet;
struct tagUserFriend;
struct tagBattlePetAttribute;
struct tagProtocolUserFriendPet;

// One received message as a reply handler sees it; valid only during the call.
struct ReplyFrame {
    int type = 0;
    int argument = 0;   // 1 for a frame from the server, 0 for a link event
    const uint8_t* data = nullptr;   // the payload, from the repeated type on
    size_t size = 0;
    WireReader reader() const { return WireReader(data, size); }
};

class NetDispatcher;
using ReplyHandler = std::function<void(NetDispatcher&, const ReplyFrame&)>;

// Message type -> reply handler. A type without a handler is consumed silently.
class ReplyTable {
public:
    void set(int type, ReplyHandler handler) { handlers_[type] = std::move(handler); }
    void remove(int type) { handlers_.erase(type); }
    const ReplyHandler* find(int type) const {
        auto it = handlers_.find(type);
        return it == handlers_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<int, ReplyHandler> handlers_;
};

// Every message family adds its reply handlers (net.replies().set) and the reset of its
// working fields (net.addResetHook) here; defined in net/messages/Families.cpp.
void registerReplyFamilies(NetDispatcher& net);

class NetDispatcher {
public:
    static constexpr int kDefaultPort = 8073;
    static constexpr double kReplyTimeout = 16.0;          // seconds without the end of a reply
    static constexpr size_t kSendBufferSize = 4096;        // every request frame fits
    static constexpr int kEndOfReply = 20082;

    NetDispatcher();     // starts the socket thread
    ~NetDispatcher();    // shutdown()
    NetDispatcher(const NetDispatcher&) = delete;
    NetDispatcher& operator=(const NetDispatcher&) = delete;

    // Stops and joins the socket thread and closes the socket; the application calls it
    // before the globals go. Safe to call twice.
    void shutdown();

    // ---- link (main thread)
    // -1 idle, 0 a connection is asked for, 1 the attempt is under way, 2 connected.
    int linkState() const { return linkState_.load(); }
    // Connects to the player state's server (address, port text; empty address: the
    // default server on 8073). The request carries its own copy of both.
    void Connect();
    void ConnectTo(const std::string& address, const std::string& portText);
    // Asks the socket thread to close the socket; 0 when one was open, else -1. Each connect
    // and each close starts a new connection: nothing of the one before is dispatched after it.
    int closeSocket();
    // Drops the link and posts "NOTIFICATIONDISCONNECT".
    void PosNotificationDisconnect();
    // The reset before a login: nothing received before it is dispatched after it.
    void initData();
    // Extra reset steps of other subsystems (message families' counters, screens' flags).
    void addResetHook(std::function<void()> hook) { resetHooks_.push_back(std::move(hook)); }

    // The server asked for before any is chosen (a setting of the host; 127.0.0.1:8073 unless set).
    static void setDefaultServerAddress(const std::string& address);
    static std::string defaultServerAddress();
    static void setDefaultServerPort(int port);   // 1..65535; anything else keeps the current one
    static int defaultServerPort();
    // Port text as the account file holds it: leading decimal digits; empty -> 8073;
    // 0 when the text gives no usable port (1..65535).
    static int parsePort(const std::string& text);

    // ---- command queue and dispatch (main thread)
    int GetReadPoint() const { return queue_.readIndex(); }
    int GetWritePoint() const { return queue_.writeIndex(); }
    void RunDispatcher();
    ReplyTable& replies() { return replies_; }

    // ---- reply time-out and touch lock (main thread)
    void WriteProtocolCallbackUpdate(int type);
    void RemoveProtocolCallbackUpdate(int type);
    void CheckProtocolCallbackTimeout();
    bool isReplyAwaited() const { return replyAwaited_; }
    const std::map<int, std::deque<double>>& replyRegister() const { return replyRegister_; }
    void NotifyCanNotTouch(int value);
    void NotifyCanTouch(int value);
    // Monotonic seconds for the reply time-out; tests pass a manual clock.
    void setReplyClock(std::function<double()> clock);

    // ---- host calls when the ring is empty
    void isChangeLogin();
    void setLoginState();
    void logout();
    // Builds the title scene for an account switch; set by the entry flow.
    static void setTitleSceneFactory(std::function<engine::Scene*()> factory);

    // ---- requests (main thread)
    // Every builder: NotifyCanNotTouch(1) first (unless the request is exempt), then
    // beginRequest, which writes the header into the send buffer and hands back a writer
    // over the zero-filled payload (offsets as the message tables give them, the type
    // already at 0), then sendRequest: one send of the whole frame, the time-out stamp
    // and 1, or the failure notification and 0.
    WireWriter beginRequest(int type, size_t frameSize);
    int sendRequest(const WireWriter& payload, const char* failureNotification = NetNotification::kConnectError);

    int getChannelServerState(const char* channel, const char* text, int port);
    int entergameinfo();
    int Authenticate(const char* account, const char* password);
    int UserResigter(const char* account, const char* password);

    // Request builders of the other message families follow, one block per family,
    // defined in that family's file under net/messages/.

    // -- player (net/messages/LoginPlayerMessages.cpp)
    int ChangeMood(int moodId);
    int ChangeNickPhoto(std::string nickname, int photoId);
    int ChoiceFirstPet(int choice);
    // -- pets, war seats and items (net/messages/PetItemMessages.cpp)
    int GetUserPetData();
    int FusePet(int petUid, int n, unsigned* uids);   // n clamped to 0..200
    int GetUserWarSeat();
    int ChangeWarSeat(tagUserWarSeat seats);
    int GetUserItemData();
    int UseItem(int itemUid, int count);
    int UserItemWear(int itemUid, int petUid);
    int UserItemOff(int itemUid);
    int ItemStrengthen(int itemUid, int n, unsigned* a, unsigned* b);   // n clamped to 0..50
    int SellItems(int itemUid, int count);
    // -- battles and chapters (net/messages/BattleChapterMessages.cpp)
    int ChapterBattle(int chapterId);
    int SweepFight(int chapterId);
    int GetChapterInfo();
    int getChapterChallengeTimeByBigChapter(unsigned bigChapterId);
    int ReSetChapters(int chapterId);
    int GetChapterForBigId(int bigChapterId);
    // -- friends, mail and chat (net/messages/FriendMailChatMessages.cpp)
    int GetFriendInfo();
    int RemoveFriend(int userId);
    int RequestFriend(int userId);
    int AcceptFriend(int userId);
    int RejectFriend(int userId);
    int GetRequestFriendInfo();
    int FriendRecommends();
    int FindFriend(std::string nickname);
    int GetFriendDetail(int userId, int listKind);
    int GetMail();
    int GetSysMail();
    int SendMail(std::string receiver, std::string text);
    int deleteMail(int mailId);
    int deleteSystemMail(int mailId);
    int openMail(int mailId);
    int openSysMail(int mailId);
    int GetMailItem(int mailId);
    int sendChat(std::string text);
    // -- tasks, shop, upgrades and gifts (net/messages/TaskShopMessages.cpp)
    int GetTaskInfo();
    int CommitTask(unsigned taskId);
    int getDailyUserTask();
    int BuyItem(int a, int b);
    int GetShopItemData();
    int GetRefurbishShopItemData(int shopType);
    int SynthesisItem(int a, int b);
    int LevelStar(int petUid);
    int exchangeItem(int a, int b);
    int setGuideStep(int step);
    int getGuidePet();
    int buyGiftPack(int id);
    int GetPayAward();
    int BuyVitality();
    int buyBag();
    int buyArena();
    int getTyro();
    int getTomorrowAward();
    // -- activities (net/messages/ActivityMessages.cpp)
    int GetUserActivityAwardInfo();
    int FeedPet();
    int GetLastGiftBag();
    int GetUserActivityAward(int id);
    int GetPetFoodInfo();
    int getAllActivitySwitchInfo();
    int getActivityAtaSaleSSSPetInfo();
    int reqBuySSSPetInfo();
    int getActiveSeverLoginInfo();
    int getValueForActiveSeverLogin(unsigned value);
    int getActiveOppenAEggValue(unsigned value);
    int getActiveMiJingValue(unsigned value);
    int getActiveRankingInfo();
    int getActiveRankingValue(unsigned value);
    int getActiveSWData(unsigned activityId);
    // -- arena, lucky cats, summoning, atlas and rankings (net/messages/ArenaSummonRankMessages.cpp)
    int ArenaBattle(int userId);   // the opponent's user id
    int GetUserArenaList();
    int GetLuckyCatInfo();
    int pacifyAllLuckyCat();
    int provokeLuckyCat();
    int PetSummonGold();
    int PetSummonDiamond();
    int PetSummonDiamondTen();
    int getUserIllustrator();
    int getUserLevelRank();
    int getUserIllustratorRank();
    int getUserStarRank();
    int PetCallConfig();
    // -- recharge, notices, gift codes, rolling notices and sign-in
    //    (net/messages/RechargeNoticeSignMessages.cpp)
    int getRechargeInfoList();
    int getNoticeInfo();
    int getCDKGiftInfo(const char* code);   // at most 9 bytes of code are read
    int getRollingNoticeInfo();
    int getDailySigninBaseInfo();
    int getDailySigninReward();
    int getDailyContinusBaseInfo();
    int getDailyContinusReward(unsigned char day);
    // -- computations on the player state (net/TaskChecks.cpp, net/PetAttributes.cpp,
    //    net/SmallServices.cpp; types in net/PetAttributes.h and net/FriendDetailRecord.h)
    void CheckAllTask();
    void CheckSingleTask(tagUserTask* task);
    tagBattlePetAttribute GetBattlePetAttribute(tagUserPet pet);
    bool getActivitySwitchByAId(unsigned int activityId);
    void setFriendInfo(tagProtocolUserFriendPet detail, tagUserFriend* friendRecord);

    // ---- state shared with the message families
    // Item ids recorded by the item pushes since the last end of a reply.
    std::vector<int32_t> addedItemIds;
    std::vector<int32_t> changedItemIds;
    std::vector<int32_t> removedItemIds;
    // Working fields of the other message families follow, one block per family; each
    // family clears its own through addResetHook.

    // -- pets and items. The collect-gains flag is set while an item use is answered: the
    // gains it brings are collected in the player's maps of gains instead of announced.
    // A reset leaves it as it is.
    uint8_t collectGains = 0;
    int petsExpected = 0;
    int petsReceived = 0;
    int itemsReceived = 0;
    // -- battles and chapters
    std::vector<tagBattleResultRecord> battleRecords;
    int16_t battleRecordCount = 0;     // records the header announced
    int16_t battleSecondValue = 0;
    int16_t battleOutcome = 0;         // 1 = the player won
    tagBattleResultRecord battleResultOpen;   // being assembled
    tagBattleSkillRecord battleSkillOpen;
    bool battleHeaderReceived = false;
    bool battleResultIsOpen = false;
    bool battleSkillIsOpen = false;
    int32_t currentChapter = 0;        // the chapter being fought
    int32_t unlockedChapterId = 0;     // just unlocked by a first clear, 0 = none
    int bigChaptersExpected = 0;
    int chaptersExpected = -1;         // -1 until the count of a chapter list arrived
    int challengeLimitsExpected = 0;
    int dropItemsExpected = 0;
    // -- friends and mail: records still expected by a list being loaded
    int friendsExpected = 0;
    int friendRequestsExpected = 0;
    int recommendsExpected = 0;
    int mailsExpected = 0;
    int systemMailsExpected = 0;
    int32_t pendingRemoval = 0;        // 1 while a removal this client asked for is under way
    // -- tasks and shops: counts announced by the first message of each list
    int tasksExpected = 0;
    int shopsExpected = 0;
    // -- activities, arena, lucky cats, atlas, rankings, recharge, notices and sign-in:
    //    counts announced by the first message of each list, rows received per ranking
    int petFoodExpected = 0;
    int switchesExpected = 0;
    int switchesReceived = 0;
    int luckyCatsExpected = 0;
    int atlasExpected = 0;
    int levelRankReceived = 0;
    int atlasRankReceived = 0;
    int starRankReceived = 0;
    int rechargeExpected = 0;
    int noticesExpected = 0;
    int rollingExpected = 0;
    int continuousExpected = 0;
    uint8_t rechargeRefresh = 0;   // set when recharge tiers arrive; the recharge window clears it

    // ---- tests
    void setConnectTimeout(double seconds) { connectTimeoutMs_ = static_cast<int>(seconds * 1000); }
    // Has the socket thread queue a message as if it had been received.
    void injectForTest(int argument, int type, const void* payload, size_t size);

private:
    struct LinkRequest {
        enum Kind { None, Close, Connect } kind = None;
        std::string address;
        int port = 0;
        uint32_t connection = 0;
    };
    struct Injected {
        int argument;
        int type;
        uint32_t connection;
        std::vector<uint8_t> payload;
    };

    // socket thread
    void SocketThread();
    LinkRequest takeRequest(std::vector<Injected>& injected);
    void syncEpoch();
    void attemptConnect(const LinkRequest& request);
    void readOnce();
    void cutFrames();
    void linkLost(const char* reason);
    void dropSocket();
    bool WriteCommandQueue(int argument, int type, const uint8_t* data, size_t size, bool yieldToRequests,
                           uint32_t connection);
    void drainWake();

    // main thread
    void request(LinkRequest r);
    void forgetConnection();
    void wake();
    int sendBytes(const uint8_t* data, size_t size);
    void dispatch(const CommandSlot& slot);
    void onEndOfReply(const ReplyFrame& frame);
    double now() const;
    void registerLinkHandlers();

    // shared between the threads
    std::atomic<int> linkState_{-1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> requestPending_{false};
    std::atomic<bool> socketOpen_{false};
    std::atomic<bool> producerWaiting_{false};   // the socket thread waits for a free slot
    std::atomic<uint32_t> epoch_{0};
    std::atomic<int> connectTimeoutMs_{15000};
    std::mutex requestMutex_;
    LinkRequest request_;
    std::vector<Injected> injected_;
    std::mutex sendMutex_;          // held by every send and by every close or replacement
    CSocket socket_;
    int wakeFd_ = -1;
    bool lastReadFull_ = false;   // socket thread: the last read filled its chunk
    CommandQueue queue_;
    std::thread thread_;
    std::once_flag shutdownOnce_;

    // socket thread only
    FrameCutter cutter_;
    uint32_t threadEpoch_ = 0;
    uint32_t threadConnection_ = 0;   // connect request whose socket this thread serves

    // main thread only
    uint32_t connection_ = 0;   // the current connection; entries of older ones are stale
    ReplyTable replies_;
    std::vector<std::function<void()>> resetHooks_;
    bool replyAwaited_ = false;
    double lastSend_ = 0;
    std::map<int, std::deque<double>> replyRegister_;
    std::function<double()> clock_;
    std::array<uint8_t, kSendBufferSize> sendBuffer_{};
};

extern NetDispatcher netDispatcher;
