// Tasks, the shops, item synthesis, pet star-up, the star exchange, the guide steps, gift
// packs and the small purchases and rewards. The changed figures themselves arrive in the
// player and item messages that the server sends with each answer.
#include <algorithm>
#include <cstdint>

#include "data/DataNotifications.h"
#include "data/UserLocalData.h"
#include "net/ResultObjects.h"
#include "net/messages/MessageSupport.h"
#include "net/messages/TaskShopNotifications.h"

using messages::post;

namespace {

// Request types. Most answers use the next number, such as 20361 for 20360, but the task and shop
// lists arrive as a count followed by single records with types of their own.
constexpr int kGetTasks = 20340, kCommitTask = 20346, kGetDailyTasks = 20349;
constexpr int kBuyItem = 20360, kGetShops = 20362, kRefreshShop = 20363;
constexpr int kSynthesis = 20380, kLevelStar = 20400, kExchange = 20420;
constexpr int kSetGuideStep = 20440, kGetGuidePet = 20442;
constexpr int kBuyGiftPack = 20462, kPayAward = 20464, kBuyVitality = 20466, kBuyBag = 20468;
constexpr int kBuyArena = 20470, kTyro = 20480, kTomorrow = 20482;

constexpr int16_t kDailyTaskClass = 3;
// The id field of a removal message holds at most this many entries; onDailyTasksRemoved limits
// its loop with it.
constexpr int kMaxRemovedTasks = 5;

// Shared by the three handlers that receive a whole task, so the layout is kept in one place. The
// task is filled in even when the frame is short; callers must discard it on false.
bool readTask(WireReader& in, tagUserTask& task) {
    task.taskId = in.i32(2);
    task.taskClass = in.i16(6);
    task.target = in.i32(8);
    task.progress = in.i32(12);
    task.expireTime = in.i64(16);
    return in.ok();
}

// Inserts a task unless its id is there; a daily task newly owned is counted.
tagUserTask& addTask(const tagUserTask& task) {
    // emplace leaves an existing entry untouched, so a repeated id neither overwrites its progress
    // nor raises the daily count a second time. The reference returned is to the entry in the map,
    // not to the argument.
    auto [it, inserted] = userLocalData.mapUserTask.emplace(static_cast<unsigned>(task.taskId), task);
    if (inserted && task.taskClass == kDailyTaskClass) ++userLocalData.dailyTaskOwned;
    return it->second;
}

// ---- tasks

void onTaskCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int32_t n = in.i32(2);
    if (!in.ok()) return messages::dropShort(frame);
    // onTask measures the map against this number. Zero means no record will complete the list, so
    // the result is posted at once.
    net.tasksExpected = messages::countOf(n);
    if (net.tasksExpected == 0) post(TaskShopNotification::kUserTaskResult);
}

void onTask(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserTask task;
    if (!readTask(in, task)) return messages::dropShort(frame);
    addTask(task);
    // Compares the size of the whole map, not the number of frames received: a repeated id adds
    // nothing and brings the total no closer.
    if (userLocalData.mapUserTask.size() == static_cast<size_t>(net.tasksExpected))
        post(TaskShopNotification::kUserTaskResult);
}

void onTaskAdded(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserTask task;
    if (!readTask(in, task)) return messages::dropShort(frame);
    tagUserTask& stored = addTask(task);
    // Gets the entry held in the map, since the local task ends with this call.
    net.CheckSingleTask(&stored);
    post(TaskShopNotification::kAddUserTask);
}

// Updates a task that is already held and announces it as finished once progress reaches the
// target. An unknown id is ignored and not added; the id itself needs no copying because it is the
// key.
void onTaskChanged(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserTask task;
    if (!readTask(in, task)) return messages::dropShort(frame);
    auto it = userLocalData.mapUserTask.find(static_cast<unsigned>(task.taskId));
    if (it == userLocalData.mapUserTask.end()) return;
    tagUserTask& t = it->second;
    t.taskClass = task.taskClass;
    t.target = task.target;
    t.progress = task.progress;
    t.expireTime = task.expireTime;
    // Both sides are compared as unsigned, so a negative number counts as a very large one.
    // Progress 5 of 5 posts, 4 of 5 does not.
    if (static_cast<uint32_t>(t.progress) >= static_cast<uint32_t>(t.target))
        post(DataNotification::kTaskFinished, t.taskId);
}

void onDailyTasksRemoved(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t announced = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    // Never more ids than the field holds, nor than the payload carries.
    int present = frame.size > 4 ? static_cast<int>((frame.size - 4) / 4) : 0;
    // The announced number is limited from both sides. If 7 are announced in a 16-byte payload,
    // (16 - 4) / 4 = 3 ids are present and the limit is 5, so 3 are read. A negative number gives
    // 0.
    int n = std::clamp<int>(announced, 0, std::min(kMaxRemovedTasks, present));
    auto& tasks = userLocalData.mapUserTask;
    for (int i = 0; i < n; ++i) {
        auto it = tasks.find(static_cast<unsigned>(in.i32(4 + 4 * i)));
        // Ids not held are skipped, so the daily count drops only for tasks that really leave the
        // map.
        if (it == tasks.end()) continue;
        // The class must be read before the erase, which makes the iterator invalid.
        if (it->second.taskClass == kDailyTaskClass) --userLocalData.dailyTaskOwned;
        tasks.erase(it);
    }
    post(TaskShopNotification::kRemoveDayTask);
}

// Removes the task when the result is 0 and keeps it otherwise. Both outcomes are posted with id
// and result, because observers can no longer find a committed task in the map.
void onTaskCommitted(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t result = in.i16(2);
    int32_t taskId = in.i32(4);
    if (!in.ok()) return messages::dropShort(frame);
    if (result == 0) userLocalData.mapUserTask.erase(static_cast<unsigned>(taskId));
    postResultObject<TaskResult>(TaskShopNotification::kCommitTaskResult, [&](TaskResult& r) {
        r.setTaskId(taskId);
        r.setResult(result);
    });
}

// ---- shops

void onShopCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int16_t n = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    net.shopsExpected = messages::countOf(n);
    // An empty series ends with a different notification from a filled one, which onShop closes
    // with kShopDataResult.
    if (net.shopsExpected == 0) post(TaskShopNotification::kShopCommonResult);
}

bool readShop(WireReader& in, tagUserShopData& shop) {
    // Eight offers of two 32-bit numbers: offer 0 is at 4 and 8, offer 7 at 60 and 64, so the
    // fields after them start at 68.
    for (int i = 0; i < 8; ++i) {
        shop.offer[i].storeId = in.u32(4 + 8 * i);
        shop.offer[i].bought = in.u32(8 + 8 * i);
    }
    shop.spare1 = in.u32(68);
    shop.spare2 = in.u32(72);
    shop.refreshPrice = in.u32(76);
    shop.shopType = in.i16(80);
    // The 16-bit shop type at 80 moves the last two numbers to 82 and 86; the record is packed.
    shop.refreshUsed = in.u32(82);
    shop.refreshMax = in.u32(86);
    return in.ok();
}

// Keeps one record per shop type and works out from the map size where a series starts and ends.
// With three expected and three held, the first new record clears the map and the third one posts.
void onShop(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagUserShopData shop;
    if (!readShop(in, shop)) return messages::dropShort(frame);
    auto& shops = userLocalData.mapUserShopData;
    const size_t expected = static_cast<size_t>(net.shopsExpected);
    if (shops.size() == expected) shops.clear();   // the first record of a new series
    shops[static_cast<unsigned>(shop.shopType)] = shop;
    // The second condition serves a single record that arrives while several shops are held. With
    // one expected and three in the map, nothing is cleared, the record takes the place of its own
    // type, and the size would never equal 1.
    if (shops.size() == expected || net.shopsExpected == 1) post(TaskShopNotification::kShopDataResult);
}

// ---- answers that carry only a status

struct StatusReply {
    int type;
    // Where the 16-bit status lies. Rows with 6 have four bytes ahead of it that are not read
    // here.
    size_t offset;
    const char* notification;
};
// Each row becomes a handler in registerTaskShopMessages, so a further answer of this kind needs a
// row and no function.
constexpr StatusReply kStatusReplies[] = {
    {20361, 6, TaskShopNotification::kBuyItemResult},
    {20401, 6, TaskShopNotification::kStarLevelResult},
    {20441, 2, TaskShopNotification::kGuideSetStepResult},
    {20443, 2, TaskShopNotification::kGuideGetPetResult},
    {20463, 6, TaskShopNotification::kBuyGiftPackResult},
    {20465, 2, TaskShopNotification::kPayAwardResult},
    {20467, 2, TaskShopNotification::kBuyVitalityResult},
    {20469, 2, TaskShopNotification::kBuyKnapsackResult},
    {20471, 2, TaskShopNotification::kBuyArenaResult},
    {20481, 2, TaskShopNotification::kTyroGetResult},
    {20483, 2, TaskShopNotification::kTomorrowResult},
};

void onSynthesis(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int32_t value = in.i32(2);
    int16_t result = in.i16(6);
    if (!in.ok()) return messages::dropShort(frame);
    postResultObject<SynthesisResult>(TaskShopNotification::kSynthesisResult, [&](SynthesisResult& r) {
        r.value = value;
        r.result = result;
    });
}

// The first two fields have the same widths and offsets as those exchangeItem sends; the result
// follows at 8.
void onExchange(NetDispatcher&, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int32_t first = in.i32(2);
    int16_t second = in.i16(6);
    int16_t result = in.i16(8);
    if (!in.ok()) return messages::dropShort(frame);
    postResultObject<ExchangeResult>(TaskShopNotification::kExchangeResult, [&](ExchangeResult& r) {
        r.firstValue = first;
        r.secondValue = second;
        r.result = result;
    });
}

// ---- request shapes

int sendBare(NetDispatcher& net, int type) {
    net.NotifyCanNotTouch(1);
    // The qualifier is needed: without it the call would find this function itself and recurse
    // without end.
    return messages::sendBare(net, type);
}

int sendInt(NetDispatcher& net, int type, int32_t v) {
    net.NotifyCanNotTouch(1);
    WireWriter out = net.beginRequest(type, 12);
    out.i32(2, v);
    return net.sendRequest(out);
}

// Keeps the low 16 bits of v, so 70000 would go out as 4464. Callers have to stay between -32768
// and 32767.
int sendShort(NetDispatcher& net, int type, int v) {
    net.NotifyCanNotTouch(1);
    WireWriter out = net.beginRequest(type, 10);
    out.i16(2, static_cast<int16_t>(v));
    return net.sendRequest(out);
}

// The order of a and b is their order on the wire, at offsets 2 and 6. The size is 8 + 4 + 4 = 16,
// just as sendInt has 8 + 4 = 12.
int sendTwoInts(NetDispatcher& net, int type, int32_t a, int32_t b) {
    net.NotifyCanNotTouch(1);
    WireWriter out = net.beginRequest(type, 16);
    out.i32(2, a);
    out.i32(6, b);
    return net.sendRequest(out);
}

}  // namespace

void registerTaskShopMessages(NetDispatcher& net) {
    ReplyTable& t = net.replies();
    t.set(20341, onTaskCount);
    t.set(20342, onTask);
    t.set(20343, onTaskAdded);
    t.set(20345, onTaskChanged);
    t.set(20347, onTaskCommitted);
    t.set(20348, onDailyTasksRemoved);
    t.set(20364, onShopCount);
    t.set(20365, onShop);
    t.set(20381, onSynthesis);
    t.set(20421, onExchange);
    for (const auto& r : kStatusReplies) {
        // The closure keeps its own copy of the row, so it does not depend on the loop variable.
        // Success and failure share one notification, and the status travels as its value.
        t.set(r.type, [r](NetDispatcher&, const ReplyFrame& frame) {
            WireReader in = frame.reader();
            int16_t status = in.i16(r.offset);
            if (!in.ok()) return messages::dropShort(frame);
            post(r.notification, status);
        });
    }
    // Sets the expected counts back to zero; the task and shop maps are left as they are. net is
    // held by reference and must outlive the hook.
    net.addResetHook([&net] {
        net.tasksExpected = 0;
        net.shopsExpected = 0;
    });
}

// ---------------------------------------------------------------- requests

int NetDispatcher::GetTaskInfo() { return sendBare(*this, kGetTasks); }
// The cast keeps the bits, and the handlers turn the id back to unsigned for the map key, so large
// ids survive the round trip.
int NetDispatcher::CommitTask(unsigned taskId) { return sendInt(*this, kCommitTask, static_cast<int32_t>(taskId)); }
int NetDispatcher::getDailyUserTask() { return sendBare(*this, kGetDailyTasks); }
int NetDispatcher::BuyItem(int a, int b) { return sendTwoInts(*this, kBuyItem, a, b); }
int NetDispatcher::GetShopItemData() { return sendBare(*this, kGetShops); }
int NetDispatcher::GetRefurbishShopItemData(int shopType) { return sendShort(*this, kRefreshShop, shopType); }
int NetDispatcher::SynthesisItem(int a, int b) { return sendTwoInts(*this, kSynthesis, a, b); }
int NetDispatcher::LevelStar(int petUid) { return sendInt(*this, kLevelStar, petUid); }

// Written out because no helper above sends a 32-bit number followed by a 16-bit one: 8 + 4 + 2 =
// 14. b is cut to 16 bits as in sendShort.
int NetDispatcher::exchangeItem(int a, int b) {
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kExchange, 14);
    out.i32(2, a);
    out.i16(6, static_cast<int16_t>(b));
    return sendRequest(out);
}

int NetDispatcher::setGuideStep(int step) { return sendShort(*this, kSetGuideStep, step); }
int NetDispatcher::getGuidePet() { return sendBare(*this, kGetGuidePet); }
// The second number is fixed at 1; callers choose only the id.
int NetDispatcher::buyGiftPack(int id) { return sendTwoInts(*this, kBuyGiftPack, id, 1); }
int NetDispatcher::GetPayAward() { return sendBare(*this, kPayAward); }
int NetDispatcher::BuyVitality() { return sendBare(*this, kBuyVitality); }
int NetDispatcher::buyBag() { return sendBare(*this, kBuyBag); }
int NetDispatcher::buyArena() { return sendBare(*this, kBuyArena); }
int NetDispatcher::getTyro() { return sendBare(*this, kTyro); }
int NetDispatcher::getTomorrowAward() { return sendBare(*this, kTomorrow); }
