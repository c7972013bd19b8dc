#pragma once
// Tiny loopback peers for launches to the title: an HTTP responder that answers every request
// with one body (the update check's digest, so the packaged files are up to date), and a
// game-server stand-in that takes connections and says nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace benchsupport {

class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0) std::abort();
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    virtual ~LoopbackListener() = default;
    int port() const { return port_; }

protected:
    // Call from the subclass's destructor: closes the socket and joins the thread.
    void stop() {
        if (stopped_.exchange(true)) return;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

class DigestServer : public LoopbackListener {
public:
    explicit DigestServer(std::string body) : body_(std::move(body)) {
        thread_ = std::thread([this] { serve(); });
    }
    ~DigestServer() override { stop(); }

private:
    void serve() {
        for (;;) {
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            std::string request;
            char buf[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(body_.size()) + "\r\n\r\n" + body_;
            ssize_t sent = ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            (void)sent;
            ::close(c);
        }
    }
    std::string body_;
};

class SilentServer : public LoopbackListener {
public:
    SilentServer() {
        thread_ = std::thread([this] {
            for (;;) {
                int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) return;
                std::lock_guard<std::mutex> lock(mutex_);
                held_.push_back(c);   // closed when the peer is gone or at the end
            }
        });
    }
    ~SilentServer() override {
        stop();
        for (int c : held_) ::close(c);
    }

private:
    std::mutex mutex_;
    std::vector<int> held_;
};

}  // namespace benchsupport
