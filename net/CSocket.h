#pragma once
// One POSIX TCP socket descriptor. No buffers and no thread state; the link decides
// which thread may call what (only its socket thread closes or replaces the descriptor).
#include <cstddef>

class CSocket {
public:
    explicit CSocket(int descriptor = -1) : descriptor_(descriptor) {}
    ~CSocket() = default;                   // never closes: the owner does
    operator int() const { return descriptor_; }
    CSocket& operator=(int descriptor) { descriptor_ = descriptor; return *this; }
    bool isConnected() const { return connected_; }

    static int Init() { return 0; }
    static int Clean() { return 0; }

    // A non-blocking socket with SO_REUSEADDR; false when either step fails.
    bool Create(int domain, int type, int protocol);

    enum class ConnectResult { Connected, Refused, TimedOut, Interrupted };
    // Connects to a dotted-decimal IPv4 address, waiting at most timeoutMs. A readable
    // wakeFd interrupts the wait (the caller has a new request). The socket's own error
    // is checked after the wait, so a refused connection is never reported as connected.
    ConnectResult Connect(const char* address, unsigned short port, int timeoutMs, int wakeFd = -1);
    // Goes on waiting for a connection that Connect left under way.
    ConnectResult WaitConnected(int timeoutMs, int wakeFd = -1);

    // Waits at most timeoutMs for data: > 0 readable (or wakeFd readable, see wokeUp),
    // 0 time-out, -1 error.
    int Select(int timeoutMs = 1000, int wakeFd = -1, bool* wokeUp = nullptr);

    // Sends everything or fails: returns length, or -1 when the socket failed, closed
    // or stayed full for longer than timeoutMs. Never raises SIGPIPE.
    int Send(const char* data, int length, int flags = 0, int timeoutMs = 5000);
    // One receive; the system's result (bytes, 0 at end of stream, -1 with errno).
    int Recv(char* buffer, int size, int flags = 0);
    // Closes and forgets the descriptor; -1 when none was open.
    int Close();

private:
    bool connected_ = false;
    int descriptor_ = -1;
};
