/*
 * Sends form and list requests to the account server and turns the replies into notifications. The
 * public send functions build a path, an optional body and a tag, and share one send(); the tag
 * travels with the request and tells onHttpRequestCompleted how to read the reply. Server list and
 * closed notice end up in userLocalData, while result codes are posted as text. The
 * regular-expression helpers at the end check input and stand apart from the requests.
 */
#include "net/HttpClient.h"

#include <regex.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "data/UserLocalData.h"
#include "engine/HttpRequest.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "net/RefString.h"

namespace {

// These tags are compared with the reply's tag in onHttpRequestCompleted; a request with a tag not
// handled there would have its successful reply ignored.
constexpr const char* kTagServerList = "serverRequest";
constexpr const char* kTagClosedNotice = "closechannelServer";
constexpr const char* kTagChangePassword = "changePassword";
constexpr const char* kTagChangeEmail = "changeEmail";

constexpr const char* kServerListPath = "/VastelServer/getFile?fileName=server_android_list_v10.php";
constexpr const char* kClosedNoticePath = "/VastelServer/loadFile?fileName=notice.php";
constexpr const char* kChangePasswordPath = "/change_password.php";
constexpr const char* kChangeEmailPath = "/change_email.php";

// Explicit ranges keep the test independent of the locale, so bytes of UTF-8 sequences are
// escaped.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Takes an unsigned char so that the shift cannot give a negative index: 0xC3 becomes %C3.
void appendEscaped(std::string& out, unsigned char c) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// Decimal text as the server sends it: leading digits (and sign) count, anything else gives 0.
int leadingInteger(const char* text) {
    // A missing attribute or empty element arrives as null and counts as 0.
    if (!text) return 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return 0;
    // Where long is wider than int, a plain cast would wrap a large number; it is held at the
    // limit instead. "12abc" gives 12 and "abc" gives 0.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

void postCode(const char* name, int code) {
    auto* text = new RefString(std::to_string(code));
    engine::NotificationCenter::instance().post(name, text);
    // Gives up the reference that came with new, once the post has been made.
    text->release();
}

}  // namespace

HttpClient::HttpClient() : host_(defaultHost()), port_(defaultPort()) {}

std::string HttpClient::defaultHost() {
    return engine::UserDefault::instance().getStringForKey(kAccountServerHostKey, kDefaultAccountServerHost);
}

int HttpClient::defaultPort() {
    const int port = engine::UserDefault::instance().getIntegerForKey(kAccountServerPortKey, kDefaultAccountServerPort);
    // A stored port outside 1 to 65535 falls back to the default, so a bad setting cannot produce
    // an unusable address.
    return port > 0 && port <= 65535 ? port : kDefaultAccountServerPort;
}

std::string HttpClient::baseUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }

// Encodes one form value, never a whole body, since it would escape the separators too: "a b&c"
// becomes "a+b%26c".
std::string HttpClient::formEncode(const std::string& value) {
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        if (isUnreserved(c)) out += static_cast<char>(c);
        else if (c == ' ') out += '+';
        else appendEscaped(out, c);
    }
    return out;
}

// For paths: the slash stays, and a space becomes %20 because a plus sign stands for a space only
// in form data. "a b/c.png" gives "a%20b/c.png".
std::string HttpClient::encodeUrlName(const std::string& name) {
    std::string out;
    out.reserve(name.size() * 3);
    for (unsigned char c : name) {
        if (isUnreserved(c) || c == '/') out += static_cast<char>(c);
        else appendEscaped(out, c);
    }
    return out;
}

// A null body makes a GET; a body, even an empty one, makes a form POST. The path is appended as
// it stands, so it must start with a slash and be encoded already.
void HttpClient::send(engine::Ref* target, const std::string& path, const std::string* body, const char* tag) {
    auto* request = new engine::HttpRequest();
    request->setUrl(baseUrl() + path);
    request->setRequestType(body ? engine::HttpRequest::Type::Post : engine::HttpRequest::Type::Get);
    if (body) {
        request->setRequestData(*body);
        request->setHeaders({"Content-Type: application/x-www-form-urlencoded"});
    }
    request->setTag(tag);
    request->setTarget(target);
    request->setConnectTimeout(kConnectTimeout);
    request->setReadTimeout(kReadTimeout);
    // Captures nothing: the target and the tag are both read back from the request that the
    // response carries.
    request->setResponseCallback([](engine::HttpResponse* response) {
        onHttpRequestCompleted(response ? response->getRequest()->getTarget() : nullptr, response);
    });
    engine::HttpRequester::instance().send(request);
    // Drops the creator's own reference after the request has been handed over.
    request->release();
}

void HttpClient::sendGetServer(engine::Ref* target) { send(target, kServerListPath, nullptr, kTagServerList); }

void HttpClient::sendClose_ChannelServer_Value(engine::Ref* target) {
    send(target, kClosedNoticePath, nullptr, kTagClosedNotice);
}

void HttpClient::sendPostChangePassword(engine::Ref* target, const std::string& account,
                                        const std::string& oldPassword, const std::string& newPassword) {
    // Each value is encoded before joining, so an ampersand or equals sign in a password cannot
    // start another field.
    const std::string body = "username=" + formEncode(account) + "&newpassword=" + formEncode(newPassword) +
                             "&password=" + formEncode(oldPassword);
    send(target, kChangePasswordPath, &body, kTagChangePassword);
}

void HttpClient::sendChangeEmail(engine::Ref* target, const std::string& account, const std::string& password,
                                 const std::string& email) {
    const std::string body =
        "username=" + formEncode(account) + "&password=" + formEncode(password) + "&email=" + formEncode(email);
    send(target, kChangeEmailPath, &body, kTagChangeEmail);
}

void HttpClient::onHttpRequestCompleted(engine::Ref*, engine::HttpResponse* response) {
    auto& center = engine::NotificationCenter::instance();
    // Tested before the tag is read, so a failed request of whatever kind posts the same network
    // error.
    if (!response || !response->isSucceed()) {
        center.post(kNotifyHttpNetError);
        return;
    }
    const std::string& body = response->getResponseData();
    const std::string& tag = response->getRequest()->getTag();
    if (tag == kTagServerList) {
        // A list that did not arrive is not announced as one.
        if (parseServerResponse(userLocalData.vServerInfo, body)) center.post(kNotifyHttpGetServer);
        else center.post(kNotifyParseXmlError);
    } else if (tag == kTagClosedNotice) {
        // No notification follows here; a reader has to look at the flag, and the text is the raw
        // body.
        userLocalData.hasClosedNotice = 1;
        userLocalData.closedNoticeText = body;
    } else if (tag == kTagChangeEmail || tag == kTagChangePassword) {
        // A reply whose value really is -1 cannot be told from an unreadable one, and both are
        // reported as a parse error.
        const int code = getResponseCode(body);
        if (code == -1) center.post(kNotifyParseXmlError);
        else postCode(tag == kTagChangeEmail ? kNotifyHttpChangeEmail : kNotifyHttpChangePassword, code);
    }
}

// Reads the value element directly under the root. Malformed XML or a missing element gives -1,
// but an empty element gives 0, the same as a written 0.
int HttpClient::getResponseCode(const std::string& text) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return -1;
    const tinyxml2::XMLElement* root = doc.RootElement();
    const tinyxml2::XMLElement* value = root ? root->FirstChildElement("value") : nullptr;
    if (!value) return -1;
    return leadingInteger(value->GetText());
}

bool HttpClient::parseServerResponse(std::vector<tagServerInfo>& list, const std::string& text) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        engine::log("server list: the reply is not well-formed XML (%s)", doc.ErrorName());
        return false;
    }
    // Rows are gathered apart and handed over at the end, so a malformed reply leaves the caller's
    // list as it was. Well-formed XML without server elements does replace it, with an empty list,
    // and returns true.
    std::vector<tagServerInfo> parsed;
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement("server"); e;
         e = e->NextSiblingElement("server")) {
        tagServerInfo info;
        info.id = leadingInteger(e->Attribute("id"));
        info.port = leadingInteger(e->Attribute("port"));
        info.ip = e->Attribute("ip") ? e->Attribute("ip") : "";        // FixedText cuts to its field
        info.name = e->GetText() ? e->GetText() : "";
        const char* status = e->Attribute("status") ? e->Attribute("status") : "";
        // The first character serves as the state; without a status attribute it is the
        // terminating zero.
        info.state = status[0];
        info.status = status;
        parsed.push_back(info);
    }
    list = std::move(parsed);
    return true;
}

// Searches for the pattern somewhere in the text. A pattern that does not compile counts as no
// match, and no regfree is due then.
bool match_reg(const std::string& text, const std::string& pattern) {
    regex_t re;
    if (regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
    // Bytes after a zero byte would be invisible to regexec; such a text matches nothing.
    const bool matched = text.find('\0') == std::string::npos && regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return matched;
}

// The parentheses hold alternatives together: "a|b" becomes "^(a|b)$", whereas "^a|b$" would
// accept a text that merely starts with a.
bool match_reg_whole(const std::string& text, const std::string& pattern) {
    return match_reg(text, "^(" + pattern + ")$");
}

// Both the characters and the length are checked: "abc123" passes, while "abc12" is too short and
// "abc_123" has a character outside the set.
bool isValidAccountPassword(const std::string& text) { return match_reg_whole(text, "[a-zA-Z0-9]{6,16}"); }
