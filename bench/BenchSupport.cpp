/*
 * Runs programs for the benchmarks and reduces their output to numbers. launch() starts a program,
 * times its first line of output and collects its exit state and peak memory, while Background
 * keeps a helper process alive for as long as the object lives. LocalServers builds on Background
 * to run a game server and an HTTP server that share a temporary directory. field() and median()
 * then pick values out of text lines and summarise them.
 */
#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace benchsupport {

std::map<std::string, ChildMain>& children() {
    // A function-local static is built on first use, so registrations made by static initialisers
    // in other files work in whatever order they run.
    static std::map<std::string, ChildMain> registry;
    return registry;
}

std::string selfPath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not terminate the text, so the length comes from n; a failure gives an empty
    // string.
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

Launch launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, double timeoutSeconds,
              bool readStderr) {
    Launch out;
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The comparison includes the '=', so an extra "PATH=/x" replaces PATH but leaves PATHS
        // alone.
        for (const auto& x : extraEnv) replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) envText.push_back(entry);
    }
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp, args;
    // Pointers are taken only once envText is complete, since a later insertion could move the
    // strings.
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = argv;
    for (auto& a : argText) args.push_back(a.data());
    args.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec drops the child's original pipe descriptors; the copies that dup2 makes on 1
    // and 2 stay open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        out.error = "pipe";
        return out;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (readStderr) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const double t0 = seconds();
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        out.error = std::string("spawn: ") + std::strerror(rc);
        return out;
    }
    std::string text;
    bool haveLine = false, timedOut = false;
    char buf[4096];
    for (;;) {
        const double left = t0 + timeoutSeconds - seconds();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // Adding 1 keeps a remainder below a millisecond from becoming a zero timeout and a busy
        // loop: 0.0004 s gives int(0.4) + 1 = 1 ms.
        if (::poll(&p, 1, int(left * 1000) + 1) <= 0) continue;
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        // Zero means that no write end is left open, which can only happen because the parent
        // closed its own copy after the spawn.
        if (n <= 0) break;
        text.append(buf, size_t(n));
        if (!haveLine && text.find('\n') != std::string::npos) {
            // This is the time to the first full line, not to the exit; reading goes on so that
            // the child cannot block on a full pipe.
            out.seconds = seconds() - t0;
            haveLine = true;
        }
    }
    ::close(pipeFds[0]);
    // The kill must come before wait4, which would otherwise block until the child ended by
    // itself.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    out.peakRssKib = usage.ru_maxrss;
    out.line = text.substr(0, text.find('\n'));
    out.output = text;
    out.ok = haveLine && !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!out.ok)
        out.error = timedOut ? "timed out" : !haveLine ? "no output" : "exit status " + std::to_string(status);
    return out;
}

Background::Background(const std::vector<std::string>& argv) {
    std::vector<std::string> text = argv;
    std::vector<char*> args;
    for (auto& a : text) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // pid_ is set only after a successful spawn, and the destructor does nothing without it.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Background::~Background() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waiting after SIGTERM reaps the child, and means it has ended before the owner goes on.
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

namespace {
// Tries every 20 ms until the file holds a positive number, so a file that is absent or still
// empty just means another try; 0 means the time ran out.
int readPort(const std::string& path, double timeoutSeconds) {
    const double deadline = seconds() + timeoutSeconds;
    while (seconds() < deadline) {
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            int port = 0;
            const bool got = std::fscanf(f, "%d", &port) == 1;
            std::fclose(f);
            if (got && port > 0) return port;
        }
        ::usleep(20000);
    }
    return 0;
}
}  // namespace

LocalServers::LocalServers(const std::string& scenario) {
    char pattern[] = "/tmp/bench-servers-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    const std::string tools = std::string(SOURCE_DIR) + "/tools/";
    game_ = std::make_unique<Background>(std::vector<std::string>{
        "python3", tools + "gameserver/gameserver.py", "--port", "0", "--port-file", dir_ + "/game.port",
        "--ignore-stdin", "--scenario", tools + "gameserver/scenarios/" + scenario + ".json", "--log",
        dir_ + "/game.log", "--lifetime", "600"});
    // The HTTP server is given the game server's port on its command line, so it can start only
    // once that port is known.
    gamePort_ = readPort(dir_ + "/game.port", 10);
    if (gamePort_ <= 0) return;
    http_ = std::make_unique<Background>(std::vector<std::string>{
        "python3", tools + "httpserver/httpserver.py", "--port", "0", "--port-file", dir_ + "/http.port",
        "--ignore-stdin", "--game-port", std::to_string(gamePort_), "--lifetime", "600", "--log-file",
        dir_ + "/http.log"});
    httpPort_ = readPort(dir_ + "/http.port", 10);
}

LocalServers::~LocalServers() {
    // Both servers are stopped before the directory with their logs and port files is removed.
    http_.reset();
    game_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

double field(const std::string& line, const std::string& key, double fallback) {
    std::istringstream in(line);
    std::string k;
    double v;
    // Reads pairs of name and number: "title_frame_s 1.25 peak_rss_kib 900" with key peak_rss_kib
    // gives 900. A value that is not a number ends the search with the fallback.
    while (in >> k >> v)
        if (k == key) return v;
    return fallback;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // An even count averages the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace benchsupport
