#pragma once
// Starts tools/gameserver/gameserver.py on a free loopback port for one test and reads
// its request log. The server stops when this object goes (end of its standard input,
// then SIGTERM).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

class GameServerProcess {
public:
    struct Options {
        std::string scenarioPath;      // empty: the default scenario
        std::string scenarioJson;      // when set, written to a file and used instead
        std::vector<std::string> faults;   // e.g. "bytewise", "count=-1", "kick=20700"
        // Past the longest a test may run (ctest stops it at 300 s): a stray server still goes.
        double lifetime = 600;
    };
    struct Request {
        int type = 0;
        int connection = 0;            // the server's count of connections, from 1
        int size = 0;
        bool sizeOk = false;
        std::vector<uint8_t> bytes;    // the whole frame as received
    };

    GameServerProcess();
    explicit GameServerProcess(const Options& options);
    ~GameServerProcess();
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }

    // One command line to the server ("push kick", "fault silence", "close", ...). The server
    // reads its commands on a thread of its own, so this waits until the server has logged the
    // command as done: a fault switched on here holds for the next request. False when it did not.
    bool command(const std::string& line, double timeoutSeconds = 10);

    std::vector<nlohmann::json> log() const;
    std::vector<Request> requests() const;
    // Bounded waits on the log (generous: they end as soon as the log has what is awaited).
    bool waitForRequests(size_t count, double timeoutSeconds = 15) const;
    bool waitForEvent(const std::string& event, size_t count, double timeoutSeconds = 15) const;

    void stop();

private:
    std::string dir_;
    std::string logPath_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
    size_t commandsSent_ = 0;
};

}  // namespace testing_support
