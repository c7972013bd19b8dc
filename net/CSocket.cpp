/*
 * Runs a non-blocking socket behind calls that wait for a bounded time. Create comes first, then
 * Connect, which may hand over to WaitConnected; Select, Send and Recv then work on the same
 * descriptor until Close. Waiting is done in poll, where a second descriptor can end a connect or
 * a read wait early. A descriptor of -1 means no socket, and each call checks for it before using
 * the descriptor.
 */
#include "net/CSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A steady clock keeps the deadlines right when the wall clock is changed.
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// False can also mean that only the last option failed; the descriptor is then open and still
// needs Close().
bool CSocket::Create(int domain, int type, int protocol) {
    descriptor_ = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    if (descriptor_ == -1) return false;
    int flags = ::fcntl(descriptor_, F_GETFL, 0);
    ::fcntl(descriptor_, F_SETFL, (flags < 0 ? 0 : flags) | O_NONBLOCK);
    int one = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return ::setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0;
}

CSocket::ConnectResult CSocket::Connect(const char* address, unsigned short port, int timeoutMs, int wakeFd) {
    if (descriptor_ == -1 || !address) return ConnectResult::Refused;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, address, &sa.sin_addr) != 1) return ConnectResult::Refused;

    if (::connect(descriptor_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        connected_ = true;
        return ConnectResult::Connected;
    }
    // After EINPROGRESS or EINTR the system carries on with the attempt, so the outcome has to be
    // waited for.
    if (errno != EINPROGRESS && errno != EINTR) return ConnectResult::Refused;
    return WaitConnected(timeoutMs, wakeFd);
}

CSocket::ConnectResult CSocket::WaitConnected(int timeoutMs, int wakeFd) {
    if (descriptor_ == -1) return ConnectResult::Refused;
    // A fixed deadline keeps interrupted polls from extending the wait. A timeout of 0 gives
    // TimedOut without polling.
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        long long left = deadline - nowMs();
        if (left <= 0) return ConnectResult::TimedOut;
        pollfd fds[2] = {{descriptor_, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        int r = ::poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(left));
        if (r < 0) {
            if (errno == EINTR) continue;
            return ConnectResult::Refused;
        }
        if (r == 0) return ConnectResult::TimedOut;
        // Tested before the socket, so a wake-up wins when both are ready. The attempt is left
        // open and WaitConnected can resume it.
        if (wakeFd >= 0 && (fds[1].revents & POLLIN)) return ConnectResult::Interrupted;
        // A failed attempt also sets events here, so readiness alone proves nothing; SO_ERROR
        // below decides.
        if (fds[0].revents) break;
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
        return ConnectResult::Refused;
    connected_ = true;
    return ConnectResult::Connected;
}

int CSocket::Select(int timeoutMs, int wakeFd, bool* wokeUp) {
    if (wokeUp) *wokeUp = false;
    if (descriptor_ == -1) return -1;
    pollfd fds[2] = {{descriptor_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int r = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    // A signal counts as a time-out, so the caller simply comes round again.
    if (r < 0) return errno == EINTR ? 0 : -1;
    // The result counts ready descriptors: 1 may mean wakeFd alone, so a positive result does not
    // promise socket data.
    if (r > 0 && wakeFd >= 0 && (fds[1].revents & POLLIN) && wokeUp) *wokeUp = true;
    return r;
}

int CSocket::Send(const char* data, int length, int flags, int timeoutMs) {
    if (descriptor_ == -1 || length < 0) return -1;
    // One deadline covers the whole buffer, not each piece.
    long long deadline = nowMs() + timeoutMs;
    int total = 0;
    while (total < length) {
        // If 600 of 1000 bytes are taken, the next round sends 400 from offset 600.
        ssize_t n = ::send(descriptor_, data + total, static_cast<size_t>(length - total), flags | MSG_NOSIGNAL);
        if (n > 0) {
            total += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            long long left = deadline - nowMs();
            // Some bytes may already have gone out, so after -1 the same data cannot be resent on
            // this stream without repeating them.
            if (left <= 0) return -1;
            pollfd fd{descriptor_, POLLOUT, 0};
            if (::poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR) return -1;
            continue;
        }
        return -1;
    }
    return total;
}

int CSocket::Recv(char* buffer, int size, int flags) {
    if (descriptor_ == -1) return -1;
    return static_cast<int>(::recv(descriptor_, buffer, static_cast<size_t>(size), flags));
}

int CSocket::Close() {
    if (descriptor_ == -1) return -1;
    int r = ::close(descriptor_);
    descriptor_ = -1;
    connected_ = false;
    return r;
}
