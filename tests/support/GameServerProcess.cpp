/*
 * Runs the Python game server as a child process for a test and talks to it through three
 * channels. Commands go in through a pipe on its standard input, the port comes back in a small
 * file, and its log of JSON lines shows what it received. The constructor returns once the port is
 * known or the wait has run out, so a caller has to check that the server came up. The waiting
 * methods poll by reading the log again, and stop() ends the child before the destructor deletes
 * the folder holding these files.
 */
#include "support/GameServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this; it passes the test's own environment on to the
// child.
extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// The condition is tested before the clock, so even a timeout of 0 checks it once.
bool waitUntil(double seconds, const std::function<bool()>& done) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Takes two digits at a time, so "0aff" gives 10 and 255. An odd digit at the end is ignored, and
// std::stoi throws on a pair that does not start with a hex digit.
std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

GameServerProcess::GameServerProcess() : GameServerProcess(Options()) {}

GameServerProcess::GameServerProcess(const Options& options) {
    char tmpl[] = "/tmp/gameserver-test-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    const std::string portFile = dir_ + "/port";
    logPath_ = dir_ + "/requests.log";
    std::string scenario = options.scenarioPath;
    if (!options.scenarioJson.empty()) {
        scenario = dir_ + "/scenario.json";
        // The temporary stream closes at the end of this statement, so the scenario is completely
        // written before the server starts. Inline JSON wins over a given path.
        std::ofstream(scenario) << options.scenarioJson;
    }
    if (scenario.empty()) scenario = std::string(SOURCE_DIR) + "/tools/gameserver/scenarios/default.json";

    // Port 0 lets the system pick a free port, so tests can run side by side; the server reports
    // its choice in the port file.
    std::vector<std::string> args = {"python3", std::string(SOURCE_DIR) + "/tools/gameserver/gameserver.py",
                                     "--port", "0", "--port-file", portFile, "--log", logPath_,
                                     "--scenario", scenario, "--lifetime", std::to_string(options.lifetime)};
    for (const auto& f : options.faults) {
        args.push_back("--fault");
        args.push_back(f);
    }
    int fds[2];
    // O_CLOEXEC keeps the write end out of the child. If the child held a copy, closing ours would
    // not bring it an end of input. The duplicate made on descriptor 0 does not inherit the flag
    // and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    stdin_ = fds[1];
    if (rc != 0) {
        pid_ = -1;
        return;
    }
    // Python starts slowly on a loaded machine; the wait ends as soon as the port is written.
    waitUntil(30, [&] {
        std::ifstream in(portFile);
        int p = 0;
        if (in >> p) port_ = p;
        return port_ > 0;
    });
}

GameServerProcess::~GameServerProcess() {
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

// Goes from mild to hard: end of input and 2 seconds, SIGTERM and 3 more, then SIGKILL with a
// blocking wait. waitpid() also collects the exit status, so no zombie stays behind. Calling it
// twice is harmless because both handles are reset to -1.
void GameServerProcess::stop() {
    if (stdin_ >= 0) {
        close(stdin_);
        stdin_ = -1;
    }
    if (pid_ <= 0) return;
    int status = 0;
    bool reaped = waitUntil(2, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!reaped) {
        kill(pid_, SIGTERM);
        reaped = waitUntil(3, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    }
    if (!reaped) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

bool GameServerProcess::command(const std::string& line, double timeoutSeconds) {
    if (stdin_ < 0) return false;
    // The server skips blank lines without logging them.
    if (line.find_first_not_of(" \t") == std::string::npos) return true;
    std::string l = line + "\n";
    if (write(stdin_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return false;
    // Counted only after a complete write, since the wait is for as many "command" events as lines
    // sent so far. A blank line must not count, or this total would run ahead of the log.
    ++commandsSent_;
    return waitForEvent("command", commandsSent_, timeoutSeconds);
}

std::vector<nlohmann::json> GameServerProcess::log() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(logPath_);
    std::string line;
    while (std::getline(in, line)) {
        // Parsing without exceptions lets a line the server is still writing be skipped; the next
        // read of the file picks it up whole.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

std::vector<GameServerProcess::Request> GameServerProcess::requests() const {
    std::vector<Request> out;
    for (const auto& e : log()) {
        // value() supplies a default when a key is absent, so an entry lacking a field still gives
        // a usable record.
        if (e.value("event", "") != "request") continue;
        Request r;
        r.type = e.value("type", 0);
        r.connection = e.value("connection", 0);
        r.size = e.value("size", 0);
        r.sizeOk = e.value("size_ok", false);
        r.bytes = fromHex(e.value("hex", ""));
        out.push_back(std::move(r));
    }
    return out;
}

bool GameServerProcess::waitForRequests(size_t count, double timeoutSeconds) const {
    return waitUntil(timeoutSeconds, [&] { return requests().size() >= count; });
}

// Counts from the start of the log, so count is a total since the server started and not the
// number of new events.
bool GameServerProcess::waitForEvent(const std::string& event, size_t count, double timeoutSeconds) const {
    return waitUntil(timeoutSeconds, [&] {
        size_t n = 0;
        for (const auto& e : log())
            if (e.value("event", "") == event) ++n;
        return n >= count;
    });
}

}  // namespace testing_support
