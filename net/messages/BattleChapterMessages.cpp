// Battles computed by the server, assembled from a header, one record per step, its skill
// uses and their effects; the campaign's big chapters, chapters, resets, daily challenge
// limits and sweeps.
#include <algorithm>
#include <utility>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "net/messages/BattleChapterNotifications.h"
#include "net/messages/MessageSupport.h"

using messages::post;

namespace {

// Replies that arrive as a count and a run of separate records are gathered here into the
// dispatcher and userLocalData, and a notification goes out once the number gathered equals the
// number announced. Battle records nest: a header announces steps, a step announces skill uses, a
// skill use announces effects, and the last effect closes its parents upwards. Battles, limits and
// drops need their count first, while the two chapter lists accept it before or after their
// records. Handlers check a frame before storing from it, so a short one leaves the gathered state
// as it was. The request methods at the end send the frames that ask for this data.
constexpr int kBattle = 20160, kSweep = 20165, kGetBigChapters = 20200, kGetLimits = 20208;
constexpr int kResetChapter = 20211, kGetChapters = 20212;
// Width of each per-target column in an effect frame. The offsets in onBattleFunction are built on
// it.
constexpr int kTargetsMax = 6;

// ---- battle

void checkBattleComplete(NetDispatcher& net) {
    // A negative announced count is taken as 0, because the size it is compared with cannot go
    // below that.
    if (static_cast<int>(net.battleRecords.size()) == std::max<int>(net.battleRecordCount, 0))
        post(BattleChapterNotification::kGetChapterWarResult);
}

// Stores a copy of the open step, then marks it closed before the completion check, so observers
// of the result find no step still open.
void closeResultRecord(NetDispatcher& net) {
    net.battleRecords.push_back(net.battleResultOpen);
    net.battleResultIsOpen = false;
    checkBattleComplete(net);
}

// Copies the open skill use into the open step. Closing cascades: with one step of one skill use
// with two effects, the second effect closes the skill use, which makes 1 of 1 and closes the
// step, which makes 1 of 1 and posts the result.
void closeSkillRecord(NetDispatcher& net) {
    net.battleResultOpen.skills.push_back(net.battleSkillOpen);
    net.battleSkillIsOpen = false;
    if (static_cast<int>(net.battleResultOpen.skills.size()) == net.battleResultOpen.skillCount) closeResultRecord(net);
}

void onBattleHeader(NetDispatcher& net, const ReplyFrame& frame) {
    // Offsets start at 2 because the message type fills the first two bytes of a frame.
    WireReader in = frame.reader();
    int16_t count = in.i16(2);
    int16_t second = in.i16(4);
    int16_t outcome = in.i16(6);
    if (!in.ok()) return messages::dropShort(frame);
    net.battleRecordCount = count;
    net.battleSecondValue = second;
    net.battleOutcome = outcome;
    // Steps of the previous battle must go before new ones arrive, since completion is judged by
    // the size of this list.
    net.battleRecords.clear();
    net.battleResultIsOpen = false;
    net.battleSkillIsOpen = false;
    net.battleHeaderReceived = true;
    // Nothing will follow a battle without steps: it is complete now.
    if (count <= 0) post(BattleChapterNotification::kGetChapterWarResult);
}

// Opens a step that the following skill records fill. It joins battleRecords when its last skill
// use closes, or at once when it announces none.
void onBattleStep(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagBattleResultRecord r;
    r.skillCount = in.i16(2);
    r.secondValue = in.i16(4);
    r.chainFlag = in.i16(6);
    r.topBarNumber = in.i16(8);
    if (!in.ok()) return messages::dropShort(frame);
    if (!net.battleHeaderReceived) post(BattleChapterNotification::kGetChapterWarResultError);
    net.battleResultOpen = r;
    net.battleResultIsOpen = true;
    if (r.skillCount <= 0) closeResultRecord(net);   // no skill record will close it
}

// Opens a skill use inside the open step. Its effects are appended to battleSkillOpen, and the
// whole is copied into the step on closing, so a later change to battleSkillOpen does not reach
// the stored copy.
void onBattleSkill(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagBattleSkillRecord s;
    s.skillId = in.i32(2);
    s.attackerPosition = in.u16(6);
    s.attackerSide = in.i16(8);
    s.functionCount = in.i16(10);
    if (!in.ok()) return messages::dropShort(frame);
    if (!net.battleResultIsOpen) post(BattleChapterNotification::kGetChapterWarResultError);
    net.battleSkillOpen = s;
    net.battleSkillIsOpen = true;
    if (s.functionCount <= 0) closeSkillRecord(net);   // no effect will close it
}

void onBattleFunction(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    // The last column starts at 98 and holds six 16-bit values, so the frame must reach byte 110
    // even when fewer targets are used. With this checked first, the reads below need no check of
    // their own.
    if (!in.has(0, 110)) return messages::dropShort(frame);
    tagBattleSkillFunctionResult f;
    f.functionId = in.i32(2);
    // The target count comes from the frame and is held to 0..6, as a larger one would read past a
    // column into the next.
    int n = std::clamp<int>(in.i16(6), 0, kTargetsMax);
    f.targetSide = in.u16(32);
    f.buffValue = in.i16(34);
    f.secondValue = in.i16(36);
    const size_t count = static_cast<size_t>(n);
    f.resultTypes.reserve(count);
    f.targetPositions.reserve(count);
    f.firstAmounts.reserve(count);
    f.healthChanges.reserve(count);
    f.displayValues.reserve(count);
    f.flags.reserve(count);
    // Columns keep their full width whatever the count. For i = 2, s is 4 and w is 8, so the
    // values come from 12, 24, 46, 70, 90 and 102. The six vectors grow together, so one index
    // means the same target in each.
    for (int i = 0; i < n; ++i) {
        size_t s = 2 * static_cast<size_t>(i), w = 4 * static_cast<size_t>(i);
        f.resultTypes.push_back(static_cast<ResultBuffType>(in.i16(8 + s)));
        f.targetPositions.push_back(in.u16(20 + s));
        f.firstAmounts.push_back(in.f32(38 + w));
        f.healthChanges.push_back(in.f32(62 + w));
        f.displayValues.push_back(in.i16(86 + s));
        f.flags.push_back(in.i16(98 + s));
    }
    if (!net.battleSkillIsOpen) post(BattleChapterNotification::kGetChapterWarResultError);
    // The effect is moved, not copied, so f must not be used after this line.
    net.battleSkillOpen.functions.push_back(std::move(f));
    if (static_cast<int>(net.battleSkillOpen.functions.size()) == net.battleSkillOpen.functionCount)
        closeSkillRecord(net);
}

// ---- big chapters

bool readBigChapter(const ReplyFrame& frame, tagUserBigChapter& b) {
    // Fills b as it reads and reports at the end whether the frame was long enough; on false b may
    // be half filled and callers drop it. The last field ends at byte 38.
    WireReader in = frame.reader();
    b.id = in.i32(2);
    for (int i = 0; i < 6; ++i) b.chestTaken[i] = in.i32(6 + 4 * static_cast<size_t>(i));
    b.starTotal = in.i32(30);
    b.state = in.i32(34);
    return in.ok();
}

// Runs after the count and after each record, so either may come last. It compares the size of the
// map, which a repeated id does not enlarge.
void checkBigChapters(NetDispatcher& net) {
    if (static_cast<int>(userLocalData.mapUserBigChapter.size()) == net.bigChaptersExpected)
        post(BattleChapterNotification::kProtocolGetChaptersResult);
}

void onBigChapterCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    net.bigChaptersExpected = messages::countOf(count);
    checkBigChapters(net);
}

void onBigChapter(NetDispatcher& net, const ReplyFrame& frame) {
    tagUserBigChapter b;
    if (!readBigChapter(frame, b)) return messages::dropShort(frame);
    // emplace leaves an entry that already has this id untouched; onBigChapterChanged is the
    // handler that overwrites.
    userLocalData.mapUserBigChapter.emplace(static_cast<unsigned>(b.id), b);
    checkBigChapters(net);
}

void onBigChapterOpened(NetDispatcher&, const ReplyFrame& frame) {
    tagUserBigChapter b;
    if (!readBigChapter(frame, b)) return messages::dropShort(frame);
    userLocalData.mapUserBigChapter.emplace(static_cast<unsigned>(b.id), b);
}

void onBigChapterChanged(NetDispatcher&, const ReplyFrame& frame) {
    tagUserBigChapter b;
    if (!readBigChapter(frame, b)) return messages::dropShort(frame);
    // Assignment replaces the stored entry, or adds one when the id is new.
    userLocalData.mapUserBigChapter[static_cast<unsigned>(b.id)] = b;
}

// ---- chapters

bool readChapter(const ReplyFrame& frame, tagUserChapter& c) {
    WireReader in = frame.reader();
    c.chapterId = in.i32(2);
    c.stars = in.i32(6);
    // This one-byte field puts the three 16-bit fields after it on odd offsets: 11, 13 and 15. The
    // texts then start at 17, 67 and 117, and the flag sits at 167, so a frame needs 168 bytes.
    c.challengeTimes = in.u8(10);
    c.resetCount = in.i16(11);
    c.resetMax = in.i16(13);
    c.resetPrice = in.i16(15);
    c.firstClear1 = in.text(17, 50);
    c.firstClear2 = in.text(67, 50);
    c.firstClear3 = in.text(117, 50);
    c.resetFlag = in.u8(167);
    return in.ok();
}

void checkChapters(NetDispatcher& net) {
    // A negative expected count means that no count has arrived for this list. Records are tallied
    // apart from the map, because mapUserChapter may also hold chapters of other big chapters and
    // its size would say nothing about this list.
    if (net.chaptersExpected < 0 || userLocalData.chapterReceivedCount != net.chaptersExpected) return;
    post(userLocalData.taskLayerShown ? BattleChapterNotification::kGetChaptersToShow
                                      : BattleChapterNotification::kGetChapterForBigRsResult);
}

void onChapterRecord(NetDispatcher& net, const ReplyFrame& frame) {
    tagUserChapter c;
    if (!readChapter(frame, c)) return messages::dropShort(frame);
    userLocalData.mapUserChapter[static_cast<unsigned>(c.chapterId)] = c;
    // Counts records received, so a record for a chapter already in the map still moves the list
    // towards its end.
    ++userLocalData.chapterReceivedCount;
    checkChapters(net);
}

void onChapterCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    // The count sits at 6 here, not at 2 as in the other count replies.
    int count = in.i16(6);
    if (!in.ok()) return messages::dropShort(frame);
    net.chaptersExpected = messages::countOf(count);
    checkChapters(net);
}

// Changes the id and stars of unlockedChapter and leaves its other fields alone.
void rememberLastChapter(const tagUserChapter& c) {
    userLocalData.unlockedChapter.chapterId = c.chapterId;
    userLocalData.unlockedChapter.stars = c.stars;
}

void onChapterCleared(NetDispatcher& net, const ReplyFrame& frame) {
    tagUserChapter c;
    if (!readChapter(frame, c)) return messages::dropShort(frame);
    UserLocalData& u = userLocalData;
    // A next id of 0 means there is no following chapter, and the table is then not searched.
    int next = u.GetNextChapterId(c.chapterId);
    const tagChapterData* cleared = dataDispatcher.GetChapterData(c.chapterId);
    const tagChapterData* following = next != 0 ? dataDispatcher.GetChapterData(next) : nullptr;
    // The next chapter is recorded as unlocked when both table rows exist, both have
    // DifficultyType 0 and the player's level is high enough. With level 12 and a following Level
    // of 15, unlockedChapterId becomes 0.
    bool unlocks = cleared && following && cleared->DifficultyType == 0 && following->DifficultyType == 0 &&
                   u.level >= following->Level;
    net.unlockedChapterId = unlocks ? next : 0;
    rememberLastChapter(c);
    u.mapUserChapter.emplace(static_cast<unsigned>(c.chapterId), c);
    u.changeTaskItem(0, 0, 0);
}

void onChapterUpdated(NetDispatcher&, const ReplyFrame& frame) {
    tagUserChapter c;
    if (!readChapter(frame, c)) return messages::dropShort(frame);
    rememberLastChapter(c);
    // The map is updated before the post below, so an observer of the reset reads the new record.
    userLocalData.mapUserChapter[static_cast<unsigned>(c.chapterId)] = c;
    userLocalData.changeTaskItem(0, 0, 0);
    if (c.resetFlag == 1) post(BattleChapterNotification::kResetChapterToFightResult);
}

// ---- daily challenge limits

void onLimitCount(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    int count = in.i16(2);
    if (!in.ok()) return messages::dropShort(frame);
    net.challengeLimitsExpected = messages::countOf(count);
    // The tally restarts with each count, so limits must arrive after it; one handled earlier
    // would drop out of the tally.
    userLocalData.challengeTimeCount = 0;
    if (net.challengeLimitsExpected == 0) post(BattleChapterNotification::kProtocolBigChapterAllChangeTime);
}

void onLimit(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagChapterChallengeTimeData limit;
    limit.chapterId = in.i32(2);
    limit.maxTimes = in.u8(6);
    if (!in.ok()) return messages::dropShort(frame);
    userLocalData.vChapterChallengeTime.push_back(limit);
    // The tally is raised before the comparison, so with 3 expected the third limit posts.
    if (++userLocalData.challengeTimeCount == net.challengeLimitsExpected)
        post(BattleChapterNotification::kProtocolBigChapterAllChangeTime);
}

// ---- sweep and drops

void onDrop(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagDropResult drop;
    for (int i = 0; i < 7; ++i) drop.reward[i] = in.i32(2 + 4 * static_cast<size_t>(i));
    int count = in.i32(30);
    if (!in.ok()) return messages::dropShort(frame);
    // Must precede the item records: the assignment would wipe any that had already been added.
    userLocalData.dropResult = drop;   // its item list starts empty
    net.dropItemsExpected = messages::countOf(count);
    if (net.dropItemsExpected == 0) post(BattleChapterNotification::kSweepResult);
}

void onDropItem(NetDispatcher& net, const ReplyFrame& frame) {
    WireReader in = frame.reader();
    tagDropItemUnit item;
    item.itemId = in.i32(2);
    item.amount = in.i32(6);
    if (!in.ok()) return messages::dropShort(frame);
    // A reference, so the item is added to the stored result itself and the size below includes
    // it.
    auto& items = userLocalData.dropResult.items;
    items.push_back(item);
    if (static_cast<int>(items.size()) == net.dropItemsExpected) post(BattleChapterNotification::kSweepResult);
}

}  // namespace

void registerBattleChapterMessages(NetDispatcher& net) {
    ReplyTable& t = net.replies();
    t.set(20161, onBattleHeader);
    t.set(20162, onBattleStep);
    t.set(20163, onBattleSkill);
    t.set(20164, onBattleFunction);
    t.set(20201, onBigChapterCount);
    t.set(20202, onBigChapter);
    t.set(20204, onBigChapterOpened);
    t.set(20206, onBigChapterChanged);
    t.set(20203, onChapterRecord);
    t.set(20213, onChapterCount);
    t.set(20205, onChapterCleared);
    t.set(20207, onChapterUpdated);
    t.set(20209, onLimitCount);
    t.set(20210, onLimit);
    t.set(20220, onDrop);
    t.set(20221, onDropItem);
    // Returns the gathering state to its starting values. chaptersExpected goes to -1 rather than
    // 0, since 0 is a valid count of an empty list and would let checkChapters post.
    net.addResetHook([&net] {
        net.battleRecords.clear();
        net.battleRecordCount = 0;
        net.battleSecondValue = 0;
        net.battleOutcome = 0;
        net.battleResultOpen = tagBattleResultRecord();
        net.battleSkillOpen = tagBattleSkillRecord();
        net.battleHeaderReceived = false;
        net.battleResultIsOpen = false;
        net.battleSkillIsOpen = false;
        net.bigChaptersExpected = 0;
        net.chaptersExpected = -1;
        net.challengeLimitsExpected = 0;
        net.dropItemsExpected = 0;
    });
}

// ---------------------------------------------------------------- requests

namespace {
int sendWithId(NetDispatcher& net, int type, size_t frameSize, int id, bool wide) {
    net.NotifyCanNotTouch(1);
    WireWriter out = net.beginRequest(type, frameSize);
    // The id takes four bytes or two. The narrow form keeps the low 16 bits, so such an id must
    // fit in an int16_t; in both forms the frame size passed is six more than the offset where the
    // id ends.
    if (wide) out.i32(2, id);
    else out.i16(2, static_cast<int16_t>(id));
    return net.sendRequest(out);
}
}  // namespace

int NetDispatcher::ChapterBattle(int chapterId) { return sendWithId(*this, kBattle, 10, chapterId, false); }
int NetDispatcher::SweepFight(int chapterId) { return sendWithId(*this, kSweep, 10, chapterId, false); }

int NetDispatcher::GetChapterInfo() {
    NotifyCanNotTouch(1);
    return messages::sendBare(*this, kGetBigChapters, BattleChapterNotification::kProtocolGetChaptersError);
}

int NetDispatcher::getChapterChallengeTimeByBigChapter(unsigned bigChapterId) {
    return sendWithId(*this, kGetLimits, 10, static_cast<int>(bigChapterId), false);
}

int NetDispatcher::ReSetChapters(int chapterId) { return sendWithId(*this, kResetChapter, 12, chapterId, true); }

int NetDispatcher::GetChapterForBigId(int bigChapterId) {
    NotifyCanNotTouch(1);
    // The tally must return to 0 before the request goes out, or records of an earlier list would
    // count towards this one.
    userLocalData.chapterReceivedCount = 0;
    chaptersExpected = -1;   // a count left from another big chapter must not end this list early
    WireWriter out = beginRequest(kGetChapters, 12);
    out.i32(2, bigChapterId);
    return sendRequest(out);
}
