// Many connect, login and disconnect cycles against the local game server, each with a
// fault mode drawn from a seeded generator: afterwards no descriptor, thread or heap
// memory may be left over, and the link must still connect and log in cleanly.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "NetTestSupport.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "support/GameServerProcess.h"

using nettest::Recorder;
using testing_support::GameServerProcess;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPlainHeap = false;   // the sanitizers keep freed memory aside; their own checks run instead
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPlainHeap = false;
#else
constexpr bool kPlainHeap = true;
#endif
#else
constexpr bool kPlainHeap = true;
#endif

size_t entriesIn(const char* dir) {
    size_t n = 0;
    if (DIR* d = ::opendir(dir)) {
        while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

std::string fdList() {
    std::string out;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            char target[256] = {};
            std::string link = std::string("/proc/self/fd/") + e->d_name;
            ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            out += std::string(e->d_name) + "=" + (n > 0 ? std::string(target, size_t(n)) : "?") + " ";
        }
        ::closedir(d);
    }
    return out;
}

// The socket thread closes a socket after the link state says idle; the count settles soon.
size_t settledEntries(const char* dir, size_t expected) {
    size_t n = entriesIn(dir);
    for (int i = 0; i < 200 && n != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = entriesIn(dir);
    }
    return n;
}

size_t heapInUse() { return mallinfo2().uordblks; }

constexpr const char* kAuthPass = "NOTIFICATIONAUTHENTICATEPASS";

class SoakLink : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([](const std::string&) {});
        server = std::make_unique<GameServerProcess>();
        ASSERT_TRUE(server->started());
        net = std::make_unique<NetDispatcher>();
        net->setReplyClock([this] { return clock.now(); });
        net->setConnectTimeout(3);
        clock.set(1000);
    }
    void TearDown() override {
        net.reset();
        server.reset();
        engine::setLogSink(nullptr);
    }

    // One cycle: connect, log in, wait for the answer or the link's end, then close.
    // Returns true when the login was answered.
    bool cycle(const std::string& fault) {
        // Each command is awaited: the server reads them apart from the connection, and a
        // fault left over from the last cycle would otherwise meet this cycle's login.
        EXPECT_TRUE(server->command("clear"));
        if (!fault.empty()) {
            EXPECT_TRUE(server->command("fault " + fault)) << fault;
        }
        Recorder rec;
        net->initData();
        net->ConnectTo("127.0.0.1", server->portText());
        bool connected = nettest::pumpUntil(*net, [&] {
            return rec.count(NetNotification::kConnected) > 0 || rec.count(NetNotification::kConnectError) > 0;
        });
        EXPECT_TRUE(connected) << fault;
        bool answered = false;
        const size_t asked = server->requests().size();
        if (rec.count(NetNotification::kConnected) > 0 && net->Authenticate("soak", "secret") == 1) {
            if (fault == "silence") {
                // No answer will come: once the server has the request, only the time-out is left.
                EXPECT_TRUE(server->waitForRequests(asked + 1)) << fault;
                net->RunDispatcher();
            } else {
                // Every other fault answers or drops the link; the bound only guards a hang.
                EXPECT_TRUE(nettest::pumpUntil(*net, [&] {
                    return rec.count(NetNotification::kCanTouch) > 0 || rec.count(NetNotification::kDisconnect) > 0;
                }, 15)) << fault;
            }
            answered = rec.count(kAuthPass) > 0;
            if (!answered && rec.count(NetNotification::kDisconnect) == 0) {
                // Silence: the reply time-out ends the wait.
                clock.advance(NetDispatcher::kReplyTimeout + 1);
                net->RunDispatcher();
                EXPECT_EQ(rec.count(NetNotification::kDisconnect), 1u) << fault;
            }
        }
        net->closeSocket();
        EXPECT_TRUE(nettest::pumpUntil(*net, [&] { return net->linkState() == -1; })) << fault;
        EXPECT_FALSE(net->isReplyAwaited()) << fault;
        return answered;
    }

    engine::ManualClock clock;
    std::unique_ptr<GameServerProcess> server;
    std::unique_ptr<NetDispatcher> net;
};

TEST_F(SoakLink, FaultyCyclesLeakNothingAndTheLinkStaysUsable) {
    const char* const faults[] = {"", "bytewise", "coalesce", "badmagic", "unknowntype=40", "count=-1",
                                  "count=0", "silence", "closemid", "kick"};
    constexpr int kCycles = 60;
    ASSERT_TRUE(cycle(""));   // warm-up: buffers, the resolver and the first connection settle
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t fds = entriesIn("/proc/self/fd");
    const std::string fdsBefore = fdList();
    const size_t threads = entriesIn("/proc/self/task");
    malloc_trim(0);
    const size_t heap = heapInUse();

    std::mt19937 random(20261227);
    std::uniform_int_distribution<size_t> pick(0, std::size(faults) - 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    int cycles = 0;
    for (; cycles < kCycles && std::chrono::steady_clock::now() < deadline; ++cycles) {
        const std::string fault = faults[pick(random)];
        SCOPED_TRACE("cycle " + std::to_string(cycles) + " fault '" + fault + "'");
        cycle(fault);
        if (cycles % 10 == 9) {
            EXPECT_TRUE(cycle("")) << "a clean login after faults";
        }
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_GE(cycles, 20);
    EXPECT_TRUE(cycle("")) << "the link logs in after the soak";

    EXPECT_EQ(settledEntries("/proc/self/fd", fds), fds) << fdsBefore << "\n" << fdList();
    EXPECT_EQ(settledEntries("/proc/self/task", threads), threads);
    if (kPlainHeap) {
        malloc_trim(0);
        // Player-state maps refilled by each login may settle a little higher; a leak per
        // cycle would grow with the count.
        EXPECT_LT(heapInUse(), heap + 512 * 1024) << "heap grew from " << heap << " to " << heapInUse();
    }
}

}  // namespace
