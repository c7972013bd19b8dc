// The link against the local game server on 127.0.0.1: connecting, the login frames
// byte for byte, delivery faults, counted lists, time-outs and lost connections.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/UserLocalData.h"
#include "engine/Clock.h"
#include "net/NetDispatcher.h"
#include "support/GameServerProcess.h"
#include "NetTestSupport.h"

using nettest::pumpUntil;
using nettest::Recorder;
using testing_support::GameServerProcess;

namespace {

// A copy of one dispatched frame. The payload begins with the message type repeated in two bytes,
// and offsets count from there: a bare kick is just 8D 4E, which is 20109 low byte first.
struct Received {
    int type;
    std::vector<uint8_t> payload;
};

// A scenario with a counted list behind request 20180.
const char* kItemScenario = R"({
  "player": {"nickname": "Tester", "level": 5},
  "replies": {
    "20101": [{"type": 20102, "player": true, "fields": {"status": 0, "serverTime": "now", "hasRole": 1}}],
    "20180": [{"type": 20181, "fields": {"total": 2},
               "records": [{"uid": 11, "itemId": 3001, "amount": 2}, {"uid": 12, "itemId": 3002, "amount": 1}]},
              {"type": 20109}]
  }
})";

// Frames from the server wait in the dispatcher's ring until the test thread pumps it, so a test
// decides when they are handled.
class Link : public ::testing::Test {
protected:
    // May be called again within a test, as the loops do. It replaces the server process and the
    // dispatcher, so handlers or time-outs set on the old dispatcher are gone, but it keeps the
    // clock, received and rec.posts.
    void start(GameServerProcess::Options options = {}) {
        server = std::make_unique<GameServerProcess>(options);
        ASSERT_TRUE(server->started());
        net = std::make_unique<NetDispatcher>();
        net->setReplyClock([this] { return clock.now(); });
        // The end-of-reply message is not among these types, so it shows up as
        // NOTIFICATIONCANTOUCH and not in types().
        for (int type : {20102, 20111, 21104, 20181, 20109})
            net->replies().set(type, [this](NetDispatcher&, const ReplyFrame& f) {
                received.push_back({f.type, std::vector<uint8_t>(f.data, f.data + f.size)});
            });
    }
    // A fresh server playing the item scenario with one fault; nothing received or posted yet.
    void startItems(const char* fault) {
        GameServerProcess::Options o;
        o.faults = {fault};
        o.scenarioJson = kItemScenario;
        start(o);
        received.clear();
        rec.posts.clear();
    }
    // Waits for either outcome, so a failure returns without using up the time limit. With an
    // earlier NOTIFICATIONCONNECTED still in rec.posts the wait would end on its first pass and
    // report true too soon, so clear the posts before connecting again.
    bool connect() {
        net->ConnectTo("127.0.0.1", server->portText());
        return pumpUntil(*net, [&] { return rec.count("NOTIFICATIONCONNECTED") + rec.count("NOTIFICATIONCONNECTERROR") > 0; }) &&
               rec.count("NOTIFICATIONCONNECTED") == 1;
    }
    // n is the total since rec.posts was last cleared, not a number of further posts.
    bool until(const std::string& name, size_t n = 1, double seconds = 5) {
        return pumpUntil(*net, [&] { return rec.count(name) >= n; }, seconds);
    }
    // Eight bytes hold the magic, the type, the length and the type repeated as the payload.
    // Returns 1 when the request went out and 0 when the link is down.
    int sendBare(int type) {   // a request with no fields
        net->NotifyCanNotTouch(1);
        return net->sendRequest(net->beginRequest(type, 8));
    }
    std::vector<int> types() const {
        std::vector<int> t;
        for (const auto& r : received) t.push_back(r.type);
        return t;
    }

    // Members are destroyed in reverse order, so the clock outlives the dispatcher that reads it
    // through setReplyClock, and the server process outlives the dispatcher connected to it.
    engine::ManualClock clock;
    std::unique_ptr<GameServerProcess> server;
    std::unique_ptr<NetDispatcher> net;
    Recorder rec;
    std::vector<Received> received;
};

// A text field as it stands on the wire: the bytes, then zeros up to the full width. s must fit in
// width.
std::vector<uint8_t> text(const char* s, size_t width) {
    std::vector<uint8_t> out(width, 0);
    std::memcpy(out.data(), s, std::strlen(s));
    return out;
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

}  // namespace

TEST_F(Link, ConnectsAndReportsEachStep) {
    start();
    ASSERT_TRUE(connect());
    EXPECT_LT(rec.indexOf("NOTIFICATIONCONNECTING"), rec.indexOf("NOTIFICATIONCONNECTED"));
    EXPECT_EQ(net->linkState(), 2);
    EXPECT_TRUE(server->waitForEvent("connect", 1));

    // Connecting again while connected replaces the connection.
    rec.posts.clear();
    ASSERT_TRUE(connect());
    // These numbers count from the server's start: the replaced connection is the first
    // disconnect, its successor the second connect.
    EXPECT_TRUE(server->waitForEvent("disconnect", 1));
    EXPECT_TRUE(server->waitForEvent("connect", 2));

    EXPECT_EQ(net->closeSocket(), 0);
    EXPECT_TRUE(server->waitForEvent("disconnect", 2));
    EXPECT_EQ(net->Authenticate("abc", "xyz"), 0);   // the link is down: the send fails at once
}

// Connect() without arguments takes its target from userLocalData, which is global and outlives
// the test, so both fields are emptied again at the end.
TEST_F(Link, ConnectUsesThePlayerStateServer) {
    start();
    userLocalData.serverAddress = "127.0.0.1";
    userLocalData.serverPort = server->portText();
    net->Connect();
    EXPECT_TRUE(until("NOTIFICATIONCONNECTED"));
    userLocalData.serverAddress.clear();
    userLocalData.serverPort.clear();
}

TEST_F(Link, WithNoServerChosenConnectGoesToTheDefaultServer) {
    start();
    userLocalData.serverAddress.clear();
    userLocalData.serverPort.clear();
    // The default port is static and would carry over into later tests, so it is saved here and
    // put back at the end.
    const int before = NetDispatcher::defaultServerPort();
    NetDispatcher::setDefaultServerPort(0);        // not a port: kept
    EXPECT_EQ(NetDispatcher::defaultServerPort(), before);
    NetDispatcher::setDefaultServerPort(std::stoi(server->portText()));
    net->Connect();
    EXPECT_TRUE(until("NOTIFICATIONCONNECTED"));
    EXPECT_TRUE(server->waitForEvent("connect", 1));
    NetDispatcher::setDefaultServerPort(before);
}

TEST_F(Link, RefusedAndNeverAcceptedConnectionsAreErrors) {
    for (const char* fault : {"refuse", "noaccept"}) {
        GameServerProcess::Options o;
        o.faults = {fault};
        start(o);
        // Must follow start(), which makes a new dispatcher. The limit runs in real time, since
        // this test does not move the manual clock, and has to stay well under the 5 seconds that
        // until() waits.
        net->setConnectTimeout(0.3);
        rec.posts.clear();
        net->ConnectTo("127.0.0.1", server->portText());
        EXPECT_TRUE(until("NOTIFICATIONCONNECTERROR")) << fault;
        EXPECT_EQ(rec.count("NOTIFICATIONCONNECTED"), 0u) << fault;
        EXPECT_EQ(net->linkState(), -1) << fault;
    }
}

TEST_F(Link, InvalidAddressesAndPortsAreErrorsNotTruncated) {
    start();
    // A port above 65535, a port that is not a number, a host name in place of a numeric address,
    // and an empty address. The first entry spells out the pair type so that the loop can deduce
    // it for the bare braces.
    for (auto target : {std::pair<const char*, const char*>{"127.0.0.1", "70000"}, {"127.0.0.1", "abc"},
                        {"localhost", "8073"}, {"", "8073"}}) {
        rec.posts.clear();
        net->ConnectTo(target.first, target.second);
        EXPECT_TRUE(until("NOTIFICATIONCONNECTERROR")) << target.first << ":" << target.second;
        EXPECT_EQ(rec.count("NOTIFICATIONCONNECTED"), 0u);
    }
    // 70000 must not reach port 4464 (its low 16 bits) or anything else.
    EXPECT_FALSE(server->waitForEvent("connect", 1, 0.2));
}

TEST_F(Link, LoginFramesAreExactlyWhatTheServerExpects) {
    start();
    ASSERT_TRUE(connect());
    // entergameinfo() takes no arguments: the name and port in its frame come from userLocalData,
    // while getChannelServerState() sends the ones it is given.
    userLocalData.savedNickname = "Wanderer";
    userLocalData.serverPort.clear();

    ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
    EXPECT_EQ(rec.count("NOTIFICATIONCANNOTTOUCH"), 0u);
    ASSERT_EQ(net->UserResigter("new", "pw"), 1);
    ASSERT_EQ(net->entergameinfo(), 1);
    ASSERT_EQ(net->getChannelServerState("862", "\xE4\xBD\xA0", 9001), 1);
    ASSERT_TRUE(server->waitForRequests(4));

    // After the magic come the type, the payload length and the type again, low byte first. 85 4E
    // is 20101, and 0x66 is 102 = 2 + 50 + 50 for the repeated type and two texts.
    std::vector<uint8_t> auth = {'a', 'n', 0x85, 0x4E, 0x66, 0x00, 0x85, 0x4E};
    append(auth, text("abc", 50));
    append(auth, text("xyz", 50));
    std::vector<uint8_t> reg = {'a', 'n', 0x8E, 0x4E, 0x66, 0x00, 0x8E, 0x4E};
    append(reg, text("new", 50));
    append(reg, text("pw", 50));
    // 6F 52 is 21103, and 0x42 is 66 = 2 + 10 + 50 + 4: repeated type, channel, name and a
    // four-byte port.
    std::vector<uint8_t> channel = {'a', 'n', 0x6F, 0x52, 0x42, 0x00, 0x6F, 0x52};
    append(channel, text("862", 10));
    append(channel, text("Wanderer", 50));
    append(channel, {0x89, 0x1F, 0x00, 0x00});   // empty port text: 8073
    std::vector<uint8_t> channel2 = {'a', 'n', 0x6F, 0x52, 0x42, 0x00, 0x6F, 0x52};
    append(channel2, text("862", 10));
    append(channel2, text("\xE4\xBD\xA0", 50));
    append(channel2, {0x29, 0x23, 0x00, 0x00});

    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].bytes, auth);
    EXPECT_EQ(requests[1].bytes, reg);
    EXPECT_EQ(requests[2].bytes, channel);
    EXPECT_EQ(requests[3].bytes, channel2);
    for (const auto& r : requests) EXPECT_TRUE(r.sizeOk) << r.type;

    // Each answer ends with the end-of-reply message; the two channel requests locked touches.
    EXPECT_TRUE(until("NOTIFICATIONCANTOUCH", 4));
    EXPECT_EQ(rec.count("NOTIFICATIONCANNOTTOUCH"), 2u);
    EXPECT_EQ(types(), (std::vector<int>{20102, 20111, 21104, 21104}));
    EXPECT_EQ(received[0].payload.size(), 394u);
    EXPECT_FALSE(net->isReplyAwaited());
    userLocalData.savedNickname.clear();
}

TEST_F(Link, OverlongTextsAreCutOnACharacterBoundary) {
    start();
    ASSERT_TRUE(connect());
    std::string account;
    for (int i = 0; i < 20; ++i) account += "\xE4\xBD\xA0";   // 60 bytes
    ASSERT_EQ(net->Authenticate(account.c_str(), "pw"), 1);
    ASSERT_TRUE(server->waitForRequests(1));
    auto frame = server->requests()[0].bytes;
    ASSERT_EQ(frame.size(), 108u);
    // 16 whole characters (48 bytes) fit before the terminator.
    EXPECT_EQ(std::string(frame.begin() + 8, frame.begin() + 8 + 48), account.substr(0, 48));
    // Byte 48 would have begun the 17th character, which needs bytes 48 to 50. It is dropped
    // whole, so the last two bytes of the field are zero and the password starts at 8 + 50 = 58.
    EXPECT_EQ(frame[8 + 48], 0);
    EXPECT_EQ(frame[8 + 49], 0);
    EXPECT_EQ(frame[58], 'p');
}

TEST_F(Link, FramesArriveWholeWhateverTheDelivery) {
    for (const char* fault : {"bytewise", "coalesce"}) {
        startItems(fault);
        ASSERT_TRUE(connect()) << fault;
        ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
        // Sent before any reply is read, so the two replies can follow each other directly in the
        // stream and the boundary between them has to be found.
        ASSERT_EQ(sendBare(20180), 1);
        ASSERT_TRUE(until("NOTIFICATIONCANTOUCH", 2, 10)) << fault;
        ASSERT_EQ(types(), (std::vector<int>{20102, 20181, 20109})) << fault;
        EXPECT_EQ(received[0].payload.size(), 394u);
        // The fixed part is 6 bytes, with the record count at offset 4, and records of 58 bytes
        // follow: 6 + 116 = 122.
        EXPECT_EQ(received[1].payload.size(), 6u + 2 * 58);
        WireReader items(received[1].payload.data(), received[1].payload.size());
        EXPECT_EQ(items.i16(4), 2);
        // Within a record the uid is at 2 and the itemId at 6. The first record starts at 6, so
        // its itemId is at 12; the second starts at 64, so its uid is at 66.
        EXPECT_EQ(items.i32(6 + 2 + 4), 3001);
        EXPECT_EQ(items.i32(6 + 58 + 2), 12);
    }
}

TEST_F(Link, CountedListsOfNoneNegativeAndMany) {
    struct Case { const char* fault; int16_t count; size_t payload; };
    // A negative count is handed on as it came but brings no records, so its payload is the same 6
    // bytes as for none. A hundred records make 5806 bytes.
    const Case cases[] = {{"count=0", 0, 6}, {"count=-1", -1, 6}, {"count=100", 100, 6 + 100 * 58}};
    for (const auto& c : cases) {
        startItems(c.fault);
        ASSERT_TRUE(connect());
        ASSERT_EQ(sendBare(20180), 1);
        ASSERT_TRUE(until("NOTIFICATIONCANTOUCH")) << c.fault;
        ASSERT_EQ(types(), (std::vector<int>{20181, 20109})) << c.fault;
        EXPECT_EQ(received[0].payload.size(), c.payload) << c.fault;
        EXPECT_EQ(WireReader(received[0].payload.data(), received[0].payload.size()).i16(4), c.count);
    }
}

TEST_F(Link, StreamsThatCanNoLongerBeCutDropTheLink) {
    // A bad magic, a list too long for the receive buffer, the server closing mid-frame.
    for (const char* fault : {"badmagic", "count=400", "closemid"}) {
        // With count=400 the payload would be 6 + 400 * 58 = 23206 bytes.
        startItems(fault);
        ASSERT_TRUE(connect()) << fault;
        ASSERT_EQ(sendBare(20180), 1);
        EXPECT_TRUE(until("NOTIFICATIONDISCONNECT")) << fault;
        EXPECT_EQ(net->linkState(), -1) << fault;
        EXPECT_EQ(rec.count("NOTIFICATIONCANTOUCH"), 0u) << fault;
        EXPECT_TRUE(received.empty()) << fault;
        EXPECT_TRUE(server->waitForEvent("disconnect", 1)) << fault;
        // Sending does not reopen a dropped link; the caller has to connect again.
        EXPECT_EQ(sendBare(20180), 0) << fault;
    }
}

TEST_F(Link, UnknownTypeWithAPayloadIsSkipped) {
    GameServerProcess::Options o;
    o.faults = {"unknowntype=40"};
    start(o);
    ASSERT_TRUE(connect());
    ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
    // The unknown frame is stepped over by itself, so the login reply and its end still arrive.
    ASSERT_TRUE(until("NOTIFICATIONCANTOUCH"));
    EXPECT_EQ(types(), (std::vector<int>{20102}));
    EXPECT_EQ(net->linkState(), 2);
}

TEST_F(Link, SilenceDropsTheLinkAtTheReplyTimeout) {
    GameServerProcess::Options o;
    o.faults = {"silence"};
    start(o);
    ASSERT_TRUE(connect());
    // The wait is timed from the sending, so the clock is set first. The limit is 16 seconds:
    // 515.9 is still in time, and 516 drops the link.
    clock.set(500);
    ASSERT_EQ(net->entergameinfo(), 1);
    ASSERT_TRUE(server->waitForRequests(1));
    server->command("push kick");   // a push is no answer
    // The push has to be handled before the clock moves, to show that it neither ends the wait nor
    // starts it afresh.
    ASSERT_TRUE(pumpUntil(*net, [&] { return !received.empty(); }));
    clock.set(515.9);
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 0u);
    clock.set(516);
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 1u);
    EXPECT_EQ(net->linkState(), -1);
    EXPECT_TRUE(server->waitForEvent("disconnect", 1));
    EXPECT_EQ(rec.count("NOTIFICATIONCANTOUCH"), 0u);
}

TEST_F(Link, ServerClosingAnIdleConnectionIsReportedAsADisconnect) {
    start();
    ASSERT_TRUE(connect());
    // The server closes only connections it has already accepted.
    ASSERT_TRUE(server->waitForEvent("connect", 1));
    server->command("close");
    EXPECT_TRUE(until("NOTIFICATIONDISCONNECT"));
    EXPECT_EQ(net->linkState(), -1);
    // Reconnecting afterwards works.
    rec.posts.clear();
    ASSERT_TRUE(connect());
    ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
    EXPECT_TRUE(until("NOTIFICATIONCANTOUCH"));
}

TEST_F(Link, ResetAndReconnectAsTheLoadingSceneDoes) {
    start();
    ASSERT_TRUE(connect());
    server->command("push kick");
    // Without this wait the push could go out on the new connection, where it would rightly be
    // dispatched.
    ASSERT_TRUE(server->waitForEvent("command", 1));
    // The push may or may not have arrived; after the reset it is never dispatched.
    net->initData();
    net->closeSocket();
    rec.posts.clear();
    received.clear();
    ASSERT_TRUE(connect());
    ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
    ASSERT_TRUE(until("NOTIFICATIONCANTOUCH"));
    EXPECT_EQ(types(), (std::vector<int>{20102}));
}

TEST_F(Link, ALossOfTheOldSocketQueuedBeforeAReconnectLeavesTheNewLinkAlone) {
    start();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(server->waitForEvent("connect", 1));
    server->command("close");
    // Wait until the loss sits in the ring, undispatched.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The state changes without the dispatcher running, and the loop waits until both it and the
    // ring show the loss. RunDispatcher must not be called here, as it would take the entry out.
    while ((net->linkState() != -1 || net->GetWritePoint() == net->GetReadPoint()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(net->linkState(), -1);
    ASSERT_NE(net->GetWritePoint(), net->GetReadPoint());
    net->initData();
    rec.posts.clear();
    received.clear();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(server->waitForEvent("connect", 2));
    ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
    ASSERT_TRUE(until("NOTIFICATIONCANTOUCH"));
    EXPECT_EQ(types(), (std::vector<int>{20102}));
    // A stale loss would have posted a disconnect and taken the new link from 2 to -1.
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 0u);
    EXPECT_EQ(net->linkState(), 2);
}

// Frames already read from a connection that was closed or replaced are never handled once a
// new connection is asked for, even without a reset of the link in between.
TEST_F(Link, AReplyQueuedFromAClosedConnectionIsDroppedAfterAReconnect) {
    struct Case { const char* how; bool closeFirst; };
    for (const Case& c : {Case{"closed, then connected again", true}, Case{"connected again while connected", false}}) {
        SCOPED_TRACE(c.how);
        rec.posts.clear();
        start();
        ASSERT_TRUE(connect());
        received.clear();
        const int before = net->GetWritePoint();
        ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
        // The answer and its end of reply sit in the ring, undispatched.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // The write point wraps at kSlots, so kSlots is added to keep the difference from going
        // negative. From before = kSlots - 1, two entries move it to 1, and 1 - (kSlots - 1) +
        // kSlots is 2.
        while ((net->GetWritePoint() - before + CommandQueue::kSlots) % CommandQueue::kSlots < 2 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE((net->GetWritePoint() - before + CommandQueue::kSlots) % CommandQueue::kSlots, 2);
        if (c.closeFirst) net->closeSocket();
        rec.posts.clear();
        ASSERT_TRUE(connect());
        ASSERT_TRUE(server->waitForEvent("connect", 2));
        // One more pass gives anything left from the old connection its turn before the checks.
        net->RunDispatcher();
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(rec.count("NOTIFICATIONCANTOUCH"), 0u);

        ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);   // the new connection answers as usual
        ASSERT_TRUE(until("NOTIFICATIONCANTOUCH"));
        EXPECT_EQ(types(), (std::vector<int>{20102}));
        EXPECT_EQ(net->linkState(), 2);
    }
}

// A request still unanswered when the link is replaced belongs to the old connection: its
// time-out never drops the new one.
TEST_F(Link, ARequestOfTheOldConnectionNeverTimesOutTheNewOne) {
    GameServerProcess::Options o;
    o.faults = {"silence"};
    start(o);
    ASSERT_TRUE(connect());
    clock.set(100);
    ASSERT_EQ(net->entergameinfo(), 1);
    EXPECT_TRUE(net->isReplyAwaited());
    rec.posts.clear();
    ASSERT_TRUE(connect());
    EXPECT_FALSE(net->isReplyAwaited());
    EXPECT_TRUE(net->replyRegister().empty());
    // The old request would have timed out at 100 + 16 = 116, so at 130 a wait carried over would
    // drop the link.
    clock.set(130);
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 0u);
    EXPECT_EQ(net->linkState(), 2);
}

// The server's kick fault: the kick after the answer to a chosen request, then, after the
// chosen delay, the close.
TEST_F(Link, TheServerKicksAfterTheChosenAnswerAndClosesLater) {
    GameServerProcess::Options o;
    o.faults = {"kick=20180", "kickclose=0.2"};
    o.scenarioJson = kItemScenario;
    start(o);
    ASSERT_TRUE(connect());
    ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
    ASSERT_TRUE(until("NOTIFICATIONCANTOUCH", 1));
    EXPECT_EQ(types(), (std::vector<int>{20102}));   // no kick after the authentication
    ASSERT_EQ(sendBare(20180), 1);
    // Counts frames, because the end of reply does not tell whether the kick has come yet.
    ASSERT_TRUE(pumpUntil(*net, [&] { return received.size() == 4; }));
    EXPECT_EQ(types(), (std::vector<int>{20102, 20181, 20109, 20109}));   // the scenario's own, then the kick
    EXPECT_EQ(net->linkState(), 2);
    EXPECT_TRUE(until("NOTIFICATIONDISCONNECT", 1, 15));
    bool closedByKick = false;
    // value() gives the empty default for entries without an event key, so they are passed over.
    for (const auto& e : server->log()) closedByKick = closedByKick || e.value("event", "") == "kickclose";
    EXPECT_TRUE(closedByKick);
}

// The new-player scenario remembers, per server process, an accepted name and portrait and a
// successful first pet: later logins carry the name, and a role only after the first pet.
TEST_F(Link, TheNewPlayerServerKnowsThePlayerAfterASuccessfulFirstPet) {
    std::ifstream in(std::string(SOURCE_DIR) + "/tools/gameserver/scenarios/newplayer.json");
    ASSERT_TRUE(in);
    const std::string scenario((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Gives 0 when the payload is too short for the field. In 20102 the portrait is at 104 and the
    // role flag at 364.
    auto i32 = [](const std::vector<uint8_t>& p, size_t at) {
        int32_t v = 0;
        if (at + 4 <= p.size()) std::memcpy(&v, p.data() + at, 4);
        return v;
    };
    // The name field spans bytes 54 to 103; reading stops at the first zero or at the field's end.
    auto name = [](const std::vector<uint8_t>& p) {
        std::string s;
        for (size_t i = 54; i < 104 && i < p.size() && p[i]; ++i) s += char(p[i]);
        return s;
    };
    struct Case { const char* label; int petStatus; int hasRoleAfter; const char* nameAfter; };
    // Each case needs its own server process, or the second would still know the pet chosen in the
    // first.
    for (const Case& c : {Case{"chosen", 1, 1, "Hero"}, Case{"refused", 0, 0, "Hero"}}) {
        GameServerProcess::Options o;
        o.scenarioJson = scenario;
        // The refused case is the same scenario with one status turned from 1 to 0. The search is
        // for the exact text, spaces included, so reformatting that line in newplayer.json stops
        // the test at the assertion below.
        if (c.petStatus != 1) {
            std::string refused = R"("20107": [{"type": 20108, "fields": {"status": 0}}])";
            std::string accepted = R"("20107": [{"type": 20108, "fields": {"status": 1}}])";
            auto at = o.scenarioJson.find(accepted);
            ASSERT_NE(at, std::string::npos);
            o.scenarioJson.replace(at, accepted.size(), refused);
        }
        start(o);
        for (int type : {20106, 20108})
            net->replies().set(type, [this](NetDispatcher&, const ReplyFrame& f) {
                received.push_back({f.type, std::vector<uint8_t>(f.data, f.data + f.size)});
            });
        received.clear();
        rec.posts.clear();
        ASSERT_TRUE(connect()) << c.label;
        ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
        ASSERT_TRUE(until("NOTIFICATIONCANTOUCH", 1)) << c.label;
        ASSERT_EQ(net->ChangeNickPhoto("Hero", 3), 1);
        ASSERT_TRUE(until("NOTIFICATIONCANTOUCH", 2)) << c.label;
        ASSERT_EQ(net->ChoiceFirstPet(2), 1);
        ASSERT_TRUE(until("NOTIFICATIONCANTOUCH", 3)) << c.label;
        ASSERT_EQ(types(), (std::vector<int>{20102, 20106, 20108})) << c.label;
        EXPECT_EQ(i32(received[0].payload, 364), 0) << c.label;

        // The next login, on a new connection, as the loading scene makes it.
        net->initData();
        net->closeSocket();
        received.clear();
        rec.posts.clear();
        ASSERT_TRUE(connect()) << c.label;
        ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);
        ASSERT_TRUE(until("NOTIFICATIONCANTOUCH")) << c.label;
        ASSERT_EQ(types(), (std::vector<int>{20102})) << c.label;
        EXPECT_EQ(i32(received[0].payload, 364), c.hasRoleAfter) << c.label;
        // Name and portrait were accepted in both cases, so they come back even where the pet was
        // refused.
        EXPECT_EQ(name(received[0].payload), c.nameAfter) << c.label;
        EXPECT_EQ(i32(received[0].payload, 104), 3) << c.label;
        // Ends the client before the next pass replaces the server it is connected to.
        net.reset();
    }
}

TEST_F(Link, PushesArriveOnATimerOnCommandAndAfterLogin) {
    GameServerProcess::Options o;
    // Without a number the fault sends the kick after the login. Each push is waited for before
    // the next is set off, so the count tells which one has come.
    o.faults = {"kick"};
    o.scenarioJson = R"({"replies": {}, "timedPushes": [{"after": 0.2, "push": "kick"}]})";
    start(o);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(pumpUntil(*net, [&] { return received.size() == 1; }));   // the timer
    server->command("push kick");
    ASSERT_TRUE(pumpUntil(*net, [&] { return received.size() == 2; }));   // the command
    ASSERT_EQ(net->Authenticate("abc", "xyz"), 1);                        // unscripted: only the end of reply
    ASSERT_TRUE(pumpUntil(*net, [&] { return received.size() == 3; }));   // then the kick
    EXPECT_EQ(types(), (std::vector<int>{20109, 20109, 20109}));
    EXPECT_EQ(rec.count("NOTIFICATIONCANTOUCH"), 1u);
    EXPECT_EQ(received[2].payload, (std::vector<uint8_t>{0x8D, 0x4E}));
}
