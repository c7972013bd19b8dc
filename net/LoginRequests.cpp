// The login requests: channel-server state, authentication and registration.
#include "data/UserLocalData.h"
#include "net/NetDispatcher.h"

namespace {
constexpr int kChannelServerState = 21103;
constexpr int kAuthenticate = 20101;
constexpr int kRegister = 20110;
constexpr const char* kChannelId = "862";
}  // namespace

int NetDispatcher::getChannelServerState(const char* channel, const char* text, int port) {
    // Locks touch input before sending; onEndOfReply releases it with NotifyCanTouch(1).
    NotifyCanNotTouch(1);
    WireWriter out = beginRequest(kChannelServerState, 72);
    // Offsets count from the payload start, where beginRequest has put the type in bytes 0 and 1:
    // channel fills 2 to 11, text 12 to 61 and the port 62 to 65.
    out.text(2, 10, channel);
    out.text(12, 50, text);
    out.i32(62, port);
    return sendRequest(out);
}

int NetDispatcher::entergameinfo() {
    // An empty saved port becomes kDefaultPort, one that does not parse becomes 0.
    return getChannelServerState(kChannelId, userLocalData.savedNickname.c_str(), parsePort(userLocalData.serverPort));
}

// Authentication and registration take no touch lock; their screens wait on the reply.
int NetDispatcher::Authenticate(const char* account, const char* password) {
    WireWriter out = beginRequest(kAuthenticate, 108);
    // Two fields of 50 bytes follow the type: 2 to 51 and 52 to 101.
    out.text(2, 50, account);
    out.text(52, 50, password);
    return sendRequest(out);
}

int NetDispatcher::UserResigter(const char* account, const char* password) {
    WireWriter out = beginRequest(kRegister, 108);
    out.text(2, 50, account);
    out.text(52, 50, password);
    return sendRequest(out);
}
