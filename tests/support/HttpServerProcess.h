#pragma once
// Starts tools/httpserver/httpserver.py on a free loopback port for one test or fixture.
// Header-only so that test_engine, which links only the engine, can use it too.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

class HttpServerProcess {
public:
    // extraArgs go to the server as given, e.g. {"--fault", "stall"}.
    explicit HttpServerProcess(const std::vector<std::string>& extraArgs = {}) {
        char tmpl[] = "/tmp/httpserver-test-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        const std::string portFile = dir_ + "/port";
        std::filesystem::create_directories(updateDir());
        std::vector<std::string> args = {"python3", std::string(SOURCE_DIR) + "/tools/httpserver/httpserver.py",
                                         "--port", "0", "--port-file", portFile, "--lifetime", "600",
                                         "--log-file", logPath(), "--update-dir", updateDir()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);  // the server stops when we close our end
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        stdinPipe_ = fds[1];
        if (rc != 0) {
            pid_ = -1;
            return;
        }
        // Bounded wait for the port file (written atomically by the server); generous, as
        // Python starts slowly on a loaded machine.
        for (int i = 0; i < 1500 && port_ == 0; ++i) {
            std::ifstream in(portFile);
            int p = 0;
            if (in >> p) port_ = p;
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    ~HttpServerProcess() {
        if (stdinPipe_ >= 0) close(stdinPipe_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            bool reaped = false;
            for (int i = 0; i < 250 && !reaped; ++i) {
                reaped = waitpid(pid_, &status, WNOHANG) == pid_;
                if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!reaped) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    HttpServerProcess(const HttpServerProcess&) = delete;
    HttpServerProcess& operator=(const HttpServerProcess&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // A scratch directory that lives as long as the server.
    const std::string& dir() const { return dir_; }
    std::string logPath() const { return dir_ + "/requests.log"; }
    // Files put here are offered by the update routes (read at each request).
    std::string updateDir() const { return dir_ + "/update"; }
    void addUpdateFile(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = std::filesystem::path(updateDir()) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // One JSON object per request received, in order.
    std::vector<std::string> requestLog() const {
        std::vector<std::string> lines;
        std::ifstream in(logPath());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    pid_t pid_ = -1;
    int stdinPipe_ = -1;
    int port_ = 0;
    std::string dir_;
};

// A loopback port with nothing listening: bound, then closed again.
inline int closedLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

}  // namespace testing_support
