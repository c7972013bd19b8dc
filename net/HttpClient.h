#pragma once
// The account server's HTTP client: server list, closed-server notice, password and
// e-mail changes. Completions run on the main thread and post the notifications below.
#include <string>
#include <vector>

#include "data/UserRecords.h"

namespace engine {
class Ref;
class HttpResponse;
}  // namespace engine

// Settings of the account server (also the update and notice server).
constexpr const char* kAccountServerHostKey = "account_server_host";
constexpr const char* kAccountServerPortKey = "account_server_port";
constexpr const char* kDefaultAccountServerHost = "127.0.0.1";
constexpr int kDefaultAccountServerPort = 80;

// Posted by HttpClient::onHttpRequestCompleted.
constexpr const char* kNotifyHttpNetError = "NOTIFICATIONHTTPNETERROR";          // no object
constexpr const char* kNotifyHttpGetServer = "NOTIFICATIONHTTPGETSERVER";        // no object
constexpr const char* kNotifyParseXmlError = "NOTIFICATIONPARSEXMLERROR";        // no object
constexpr const char* kNotifyHttpChangeEmail = "NOTIFICATIONHTTPCHANGEEMAIL";    // RefString, the code
constexpr const char* kNotifyHttpChangePassword = "NOTIFICATIONHTTPCHANGEPASSWORD";  // RefString, the code

class HttpClient {
public:
    HttpClient();  // host and port from the settings

    void setHttpServer(const std::string& host) { host_ = host; }
    const std::string& getHttpServer() const { return host_; }
    void setHttpPort(int port) { port_ = port; }
    int getHttpPort() const { return port_; }

    // target is kept alive until the completion has run; it may be null.
    void sendGetServer(engine::Ref* target);
    void sendClose_ChannelServer_Value(engine::Ref* target);
    void sendPostChangePassword(engine::Ref* target, const std::string& account, const std::string& oldPassword,
                                const std::string& newPassword);
    void sendChangeEmail(engine::Ref* target, const std::string& account, const std::string& password,
                         const std::string& email);

    static void onHttpRequestCompleted(engine::Ref* client, engine::HttpResponse* response);

    // The integer text of the root's first "value" child; -1 when the XML does not parse or has none.
    static int getResponseCode(const std::string& text);
    // Replaces list with the "server" children of the root; false (list unchanged) when the XML does not parse.
    static bool parseServerResponse(std::vector<tagServerInfo>& list, const std::string& text);

    // HTML form encoding: unreserved bytes as they are, space as "+", the rest as "%XX".
    static std::string formEncode(const std::string& value);
    // Percent-encoding of a file name for a URL; "/" between directories is kept.
    static std::string encodeUrlName(const std::string& name);

    // "http://host:port" of the settings, for the update and notice pages on the same server.
    static std::string defaultHost();
    static int defaultPort();
    std::string baseUrl() const;

    static constexpr double kConnectTimeout = 10;
    static constexpr double kReadTimeout = 15;

private:
    void send(engine::Ref* target, const std::string& path, const std::string* body, const char* tag);

    std::string host_;
    int port_;
};

// POSIX extended regular expression search: true when any part of text matches.
// A pattern that does not compile gives false.
bool match_reg(const std::string& text, const std::string& pattern);
// The same, but the pattern must match the whole text.
bool match_reg_whole(const std::string& text, const std::string& pattern);
// The account password rule: 6 to 16 letters or digits, the whole text.
bool isValidAccountPassword(const std::string& text);
