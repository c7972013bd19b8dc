/*
 * Runs the account-server client against a local server process, and its parsing and encoding
 * helpers on fixed strings. A request goes out, the main-thread queue is run until a result shows
 * up, and the test then reads the recorded notification or userLocalData. HttpNotices hears only
 * what is posted while it lives, so it has to exist before the request it is to record.
 * userLocalData and UserDefault are shared by the whole program, so the AccountServer fixture
 * resets what its tests read. The plain TEST cases at the end need neither server nor queue.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"
#include "net/HttpClient.h"
#include "net/RefString.h"
#include "support/HttpServerProcess.h"
#include "NetTestSupport.h"

using engine::test::runMainQueueUntil;
using testing_support::HttpServerProcess;

namespace {

// One received notification, copied out of its payload so that it can be checked after the
// callback has returned.
struct Posted {
    std::string name;
    std::string text;  // the RefString object's text, when there is one
    // Tells a notification without a payload from one whose payload is no RefString; text is empty
    // in both cases.
    bool hasObject = false;
};

// A notification under any other name goes unseen, so a size check on posted covers these five
// only.
const char* const kHttpNames[] = {kNotifyHttpNetError, kNotifyHttpGetServer, kNotifyParseXmlError,
                                  kNotifyHttpChangeEmail, kNotifyHttpChangePassword};

// Records the account-server notifications while it lives.
class HttpNotices {
public:
    // Registers one callback per name, all under this as the owner, so that the destructor can
    // drop them in one call. The callbacks capture this, so the object must stay at its address
    // while it is registered.
    HttpNotices() {
        for (const char* name : kHttpNames)
            engine::NotificationCenter::instance().addObserver(this, name, [this, name](const engine::Payload& p) {
                auto* text = p.as<RefString>();
                posted.push_back({name, text ? text->getString() : "", !p.isNone()});
            });
    }
    // Without the removal the centre would keep callbacks into a dead object, and the next
    // notification would write through them.
    ~HttpNotices() { engine::NotificationCenter::instance().removeAllObservers(this); }
    std::vector<Posted> posted;
};

// Sets only id and name, enough to recognise the old entry after a request or a parse.
tagServerInfo server(int id, const char* name) {
    tagServerInfo s;
    s.id = id;
    s.name = name;
    return s;
}

}  // namespace

// Starts each test with a scratch directory, one known server called "Before" and no closed
// notice, so that a replaced state can be told from an untouched one.
class AccountServer : public testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<nettest::ScratchWritable>("http-client-test");
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // without its scratch directory.
        ASSERT_TRUE(scratch_->made());
        engine::UserDefault::instance().reload();
        userLocalData.vServerInfo = {server(7, "Before")};
        userLocalData.hasClosedNotice = 0;
        userLocalData.closedNoticeText.clear();
    }
    void TearDown() override {
        // Has to go before the reload; in the other order the settings would be read again while
        // the scratch directory still stands.
        scratch_.reset();
        engine::UserDefault::instance().reload();
    }

    // Several tests use the returned client as a temporary that is gone at the end of the send
    // statement, so the reply has to be handled without the client object.
    HttpClient clientFor(const HttpServerProcess& s) {
        HttpClient c;
        c.setHttpServer("127.0.0.1");
        c.setHttpPort(s.port());
        return c;
    }
    // Waits for the next account-server notification.
    bool awaitOne(HttpNotices& n, size_t count = 1) { return runMainQueueUntil([&] { return n.posted.size() >= count; }); }

    // Held by pointer so that TearDown can end it at a chosen moment, ahead of the reload.
    std::unique_ptr<nettest::ScratchWritable> scratch_;
};

// The notification carries no object: the list travels through userLocalData and must be complete
// by the time the notification is seen.
TEST_F(AccountServer, ServerListFillsThePlayerStateAndIsAnnounced) {
    HttpServerProcess s({"--game-port", "9123"});
    ASSERT_TRUE(s.ok());
    HttpNotices n;
    clientFor(s).sendGetServer(nullptr);
    ASSERT_TRUE(awaitOne(n));
    // awaitOne is content with one or more, so the exact count is checked apart to catch a second
    // notification.
    ASSERT_EQ(n.posted.size(), 1u);
    EXPECT_EQ(n.posted[0].name, kNotifyHttpGetServer);
    EXPECT_FALSE(n.posted[0].hasObject);
    const auto& list = userLocalData.vServerInfo;
    // Two and not three: the reply replaces the entry from SetUp and is not added to it.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[0].ip, "127.0.0.1");
    EXPECT_EQ(list[0].port, 9123);
    EXPECT_EQ(list[0].name, "Local");
    // state is the first character of status, here '1' out of "1new".
    EXPECT_EQ(list[0].state, '1');
    EXPECT_EQ(list[0].status, "1new");
    EXPECT_EQ(list[1].name, "Local 2");
    EXPECT_EQ(list[1].state, 'g');
}

// Clearing the list ahead of parsing would fail this test, since "Before" has to survive a reply
// that cannot be read.
TEST_F(AccountServer, MalformedServerListKeepsTheOldListAndReportsTheXmlError) {
    HttpServerProcess s({"--fault", "malformed-xml"});
    ASSERT_TRUE(s.ok());
    HttpNotices n;
    clientFor(s).sendGetServer(nullptr);
    ASSERT_TRUE(awaitOne(n));
    ASSERT_EQ(n.posted.size(), 1u);
    EXPECT_EQ(n.posted[0].name, kNotifyParseXmlError);
    ASSERT_EQ(userLocalData.vServerInfo.size(), 1u);
    EXPECT_EQ(userLocalData.vServerInfo[0].name, "Before");
}

// A reply that lists no servers is a success, unlike one that cannot be parsed: it is announced as
// a server list and drops the old entry.
TEST_F(AccountServer, EmptyServerListEmptiesTheList) {
    HttpServerProcess s({"--fault", "empty-list"});
    ASSERT_TRUE(s.ok());
    HttpNotices n;
    clientFor(s).sendGetServer(nullptr);
    ASSERT_TRUE(awaitOne(n));
    EXPECT_EQ(n.posted[0].name, kNotifyHttpGetServer);
    EXPECT_TRUE(userLocalData.vServerInfo.empty());
}

// Nothing is posted when this request succeeds, so the wait is on hasClosedNotice, which SetUp has
// put to 0.
TEST_F(AccountServer, ClosedNoticeIsStoredWithoutANotification) {
    // The text ends in bytes outside ASCII, which must arrive neither re-encoded nor cut.
    HttpServerProcess s({"--notice-text", "Closed until 18:00 \xE7\xBB\xB4\xE6\x8A\xA4"});
    ASSERT_TRUE(s.ok());
    HttpNotices n;
    clientFor(s).sendClose_ChannelServer_Value(nullptr);
    ASSERT_TRUE(runMainQueueUntil([] { return userLocalData.hasClosedNotice == 1; }));
    EXPECT_EQ(userLocalData.closedNoticeText, "Closed until 18:00 \xE7\xBB\xB4\xE6\x8A\xA4");
    // Runs what is still queued, so that a notification posted right behind the stored text is
    // caught before posted is checked.
    engine::Director::instance().runMainThreadQueue();
    EXPECT_TRUE(n.posted.empty());
}

TEST_F(AccountServer, AccountChangesPostTheServerCodes) {
    HttpServerProcess s({"--account", "tester:secret1", "--account", "bound:secret2"});
    ASSERT_TRUE(s.ok());
    // The lambdas in the table hold this client by reference, so it has to outlive them.
    HttpClient c = clientFor(s);
    // Run in order: the server keeps the accounts' state between cases.
    struct Case { std::function<void()> send; const char* notice; const char* code; const char* what; };
    const Case cases[] = {
        {[&] { c.sendPostChangePassword(nullptr, "tester", "wrong1", "newpass12"); }, kNotifyHttpChangePassword, "2", "wrong old password"},
        {[&] { c.sendPostChangePassword(nullptr, "nobody", "secret1", "newpass12"); }, kNotifyHttpChangePassword, "1", "unknown account"},
        {[&] { c.sendPostChangePassword(nullptr, "tester", "secret1", "short"); }, kNotifyHttpChangePassword, "3", "new password breaks the rule"},
        {[&] { c.sendPostChangePassword(nullptr, "tester", "secret1", "newpass12"); }, kNotifyHttpChangePassword, "6", "changed"},
        {[&] { c.sendPostChangePassword(nullptr, "tester", "secret1", "other123"); }, kNotifyHttpChangePassword, "2", "old password no longer valid"},
        {[&] { c.sendChangeEmail(nullptr, "tester", "secret1", "me@example.com"); }, kNotifyHttpChangeEmail, "2", "e-mail with the old password"},
        {[&] { c.sendChangeEmail(nullptr, "tester", "newpass12", "Me@Example.com"); }, kNotifyHttpChangeEmail, "4", "malformed e-mail"},
        {[&] { c.sendChangeEmail(nullptr, "tester", "newpass12", "me@example.com"); }, kNotifyHttpChangeEmail, "11", "bound"},
        {[&] { c.sendChangeEmail(nullptr, "tester", "newpass12", "you@example.com"); }, kNotifyHttpChangeEmail, "6", "already bound"},
        {[&] { c.sendChangeEmail(nullptr, "ghost", "x", "me@example.com"); }, kNotifyHttpChangeEmail, "1", "unknown account"},
        {[&] { c.sendChangeEmail(nullptr, "bound", "secret2", "me@example.com"); }, kNotifyHttpChangeEmail, "5", "another account's e-mail"},
    };
    for (const auto& k : cases) {
        // A new recorder for each case keeps the notification of the case before out of the count.
        HttpNotices n;
        k.send();
        ASSERT_TRUE(awaitOne(n)) << k.what;
        ASSERT_EQ(n.posted.size(), 1u) << k.what;
        EXPECT_EQ(n.posted[0].name, k.notice) << k.what;
        EXPECT_EQ(n.posted[0].text, k.code) << k.what;
    }
}

// An unknown name gets an account whose password equals the name. The first change from 31415926
// gives 6; the same request with the old password then gives 2, so the account is not made anew.
// An empty name gets no account and gives 1.
TEST_F(AccountServer, OpenAccountsAreMadeOnFirstUseWithThePasswordTheyComeWith) {
    HttpServerProcess s({"--open-accounts"});
    ASSERT_TRUE(s.ok());
    HttpClient c = clientFor(s);
    struct Case { std::function<void()> send; const char* code; const char* what; };
    const Case cases[] = {
        {[&] { c.sendPostChangePassword(nullptr, "31415926", "31415926", "newpass12"); }, "6", "made and changed"},
        {[&] { c.sendPostChangePassword(nullptr, "31415926", "31415926", "other123"); }, "2", "the old one is gone"},
        {[&] { c.sendChangeEmail(nullptr, "27182818", "27182818", "me@example.com"); }, "11", "made and bound"},
        {[&] { c.sendChangeEmail(nullptr, "", "x", "you@example.com"); }, "1", "no name, no account"},
    };
    for (const auto& k : cases) {
        HttpNotices n;
        k.send();
        ASSERT_TRUE(awaitOne(n)) << k.what;
        ASSERT_EQ(n.posted.size(), 1u) << k.what;
        EXPECT_EQ(n.posted[0].text, k.code) << k.what;
    }
}

TEST_F(AccountServer, FormValuesReachTheServerAsTyped) {
    // An account name with form metacharacters exists on the server; changing its password works only
    // when every value arrives unchanged.
    HttpServerProcess s({"--account", "a&b=c:old pass%"});
    ASSERT_TRUE(s.ok());
    HttpNotices n;
    clientFor(s).sendPostChangePassword(nullptr, "a&b=c", "old pass%", "newpass12");
    ASSERT_TRUE(awaitOne(n));
    EXPECT_EQ(n.posted[0].text, "6");

    // The first recorder still lives and already holds one entry, so waiting on it would end at
    // once; a second one starts empty.
    HttpNotices n2;
    clientFor(s).sendPostChangePassword(nullptr, "a&b=c", "newpass12", "ab&cd=ef");
    ASSERT_TRUE(awaitOne(n2));
    EXPECT_EQ(n2.posted[0].text, "3");  // refused by the server's rule, but read whole
    // Each log entry is a JSON object, in order of arrival. The body is compared in its raw form,
    // which pins both the field order and the escapes: & as %26, = as %3D, % as %25 and a space as
    // +.
    const auto log = s.requestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(log[0])["body"], "username=a%26b%3Dc&newpassword=newpass12&password=old+pass%25");
    EXPECT_EQ(nlohmann::json::parse(log[1])["body"], "username=a%26b%3Dc&newpassword=ab%26cd%3Def&password=newpass12");
}

// The error comes under the XML name and not under that of the request, so a listener on the
// change notifications alone hears nothing of it.
TEST_F(AccountServer, UnreadableAccountReplyIsAnXmlError) {
    HttpServerProcess s({"--fault", "malformed-xml"});
    ASSERT_TRUE(s.ok());
    HttpClient c = clientFor(s);
    for (int i = 0; i < 2; ++i) {
        HttpNotices n;
        if (i == 0) c.sendPostChangePassword(nullptr, "tester", "secret1", "newpass12");
        else c.sendChangeEmail(nullptr, "tester", "secret1", "me@example.com");
        ASSERT_TRUE(awaitOne(n)) << i;
        ASSERT_EQ(n.posted.size(), 1u);
        EXPECT_EQ(n.posted[0].name, kNotifyParseXmlError) << i;
    }
}

TEST_F(AccountServer, NetworkFailureIsReportedForEveryRequest) {
    HttpServerProcess broken({"--fault", "status=500"});
    ASSERT_TRUE(broken.ok());
    const int closedPort = testing_support::closedLoopbackPort();
    // The first port fails at the connection, the second answers with status 500, so the client
    // has to look at both the transfer and the status. The closed-notice request, silent on
    // success, reports its failure like the others.
    for (int port : {closedPort, broken.port()}) {
        HttpClient c;
        c.setHttpServer("127.0.0.1");
        c.setHttpPort(port);
        const std::function<void()> sends[] = {
            [&] { c.sendGetServer(nullptr); },
            [&] { c.sendClose_ChannelServer_Value(nullptr); },
            [&] { c.sendPostChangePassword(nullptr, "tester", "secret1", "newpass12"); },
            [&] { c.sendChangeEmail(nullptr, "tester", "secret1", "me@example.com"); },
        };
        for (const auto& send : sends) {
            HttpNotices n;
            send();
            ASSERT_TRUE(awaitOne(n)) << port;
            EXPECT_EQ(n.posted[0].name, kNotifyHttpNetError) << port;
        }
    }
    // After eight failed requests, four for each port, the list and the flag are still as SetUp
    // left them.
    EXPECT_EQ(userLocalData.vServerInfo.size(), 1u);
    EXPECT_EQ(userLocalData.hasClosedNotice, 0);
}

// The requests are made to fail because an error path is where an address or a body would end up
// in a log line; successful requests are not covered here.
TEST_F(AccountServer, PasswordsNeverReachTheLog) {
    std::vector<std::string> logs;
    engine::setLogSink([&logs](const std::string& line) { logs.push_back(line); });
    HttpServerProcess s({"--fault", "status=500"});
    ASSERT_TRUE(s.ok());
    const int closedPort = testing_support::closedLoopbackPort();
    for (int port : {closedPort, s.port()}) {
        HttpClient c;
        c.setHttpServer("127.0.0.1");
        c.setHttpPort(port);
        HttpNotices n;
        c.sendPostChangePassword(nullptr, "tester", "OldSecret9", "NewSecret9");
        c.sendChangeEmail(nullptr, "tester", "MailSecret9", "me@example.com");
        // Both requests are sent before the wait, so it has to last for two notifications.
        ASSERT_TRUE(awaitOne(n, 2));
    }
    // Detached before the lines are read, so that logs does not grow under the loop.
    engine::setLogSink(nullptr);
    for (const auto& line : logs)
        for (const char* secret : {"OldSecret9", "NewSecret9", "MailSecret9"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(AccountServer, HostAndPortComeFromTheSettings) {
    HttpServerProcess s;
    ASSERT_TRUE(s.ok());
    {
        // Neither key is stored yet, so this client shows the built-in host and port 80.
        HttpClient fresh;
        EXPECT_EQ(fresh.getHttpServer(), kDefaultAccountServerHost);
        EXPECT_EQ(fresh.getHttpPort(), 80);
    }
    engine::UserDefault::instance().setStringForKey(kAccountServerHostKey, "127.0.0.1");
    engine::UserDefault::instance().setIntegerForKey(kAccountServerPortKey, s.port());
    HttpNotices n;
    // No setter is called, so the request can reach the test server only through the two stored
    // keys.
    HttpClient().sendGetServer(nullptr);
    ASSERT_TRUE(awaitOne(n));
    EXPECT_EQ(n.posted[0].name, kNotifyHttpGetServer);
    engine::UserDefault::instance().removeKey(kAccountServerHostKey);
    engine::UserDefault::instance().removeKey(kAccountServerPortKey);
}

// The root may have any name, and children other than server are skipped: four children give three
// entries, in document order.
TEST(ServerListXml, EntriesFollowTheAttributesAndText) {
    std::vector<tagServerInfo> list;
    ASSERT_TRUE(HttpClient::parseServerResponse(list,
        "<anyroot><server id=\"3\" ip=\"192.0.2.5\" port=\"8073\" status=\"1new\" color=\"red\">Alpha</server>"
        "<other id=\"9\">skipped</other>"
        "<server>  </server>"
        "<server id=\"x\" ip=\"12345678901234567890123\" status=\"fullfull\">ABCDEFGHIJKLMNOPQRSTUVWXYZ</server>"
        "</anyroot>"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, 3);
    EXPECT_EQ(list[0].ip, "192.0.2.5");
    EXPECT_EQ(list[0].port, 8073);
    EXPECT_EQ(list[0].name, "Alpha");
    EXPECT_EQ(list[0].state, '1');
    EXPECT_EQ(list[0].status, "1new");
    // Missing attributes count as empty or 0.
    EXPECT_EQ(list[1].id, 0);
    EXPECT_EQ(list[1].port, 0);
    EXPECT_EQ(list[1].ip, "");
    // This is the number 0 of an empty status, not the digit '0'.
    EXPECT_EQ(list[1].state, 0);
    EXPECT_EQ(list[1].status, "");
    // Long texts are cut to their fields, which stay terminated.
    EXPECT_EQ(list[2].id, 0);
    // ip and name keep 19 characters: the 23 digits end at the 19th and the alphabet ends at S.
    EXPECT_EQ(list[2].ip, "1234567890123456789");
    EXPECT_EQ(list[2].name, "ABCDEFGHIJKLMNOPQRS");
    // status keeps 6 characters, so "fullfull" loses its last two.
    EXPECT_EQ(list[2].status, "fullfu");
    EXPECT_EQ(list[2].state, 'f');
}

// The list starts with an entry so that a partial result would show. The third text breaks off
// inside a server element, and nothing of it may reach the list. The empty text is a failure too,
// unlike a document without servers.
TEST(ServerListXml, UnparsableTextLeavesTheListAlone) {
    for (const char* text : {"", "not xml", "<servers><server id=\"1\"", "<a></b>"}) {
        std::vector<tagServerInfo> list = {server(5, "Kept")};
        EXPECT_FALSE(HttpClient::parseServerResponse(list, text)) << text;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, "Kept");
    }
}

// The first value directly below the root counts, so 12 wins over the later 4. Text that is no
// number reads as 0, while -1 means that no value was found or the reply did not parse. Other
// negative codes pass through, as -3 does.
TEST(AccountReplyXml, CodeIsTheRootsValueChild) {
    struct Case { const char* text; int code; };
    const Case cases[] = {
        {"<result><value>2</value></result>", 2},
        {"<?xml version=\"1.0\"?><r><other>5</other><value>12</value><value>4</value></r>", 12},
        {"<r><value>abc</value></r>", 0},
        {"<r><value></value></r>", 0},
        {"<r><value>-3</value></r>", -3},
        {"<r><inner><value>6</value></inner></r>", -1},  // not a child of the root
        {"<r></r>", -1},
        {"<r><value>6</value>", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpClient::getResponseCode(c.text), c.code) << c.text;
}

TEST(FormEncoding, ValuesAreEncodedAsHtmlFormsDo) {
    // in is a std::string because the case with a zero byte has to keep its length of 3; a plain
    // pointer would end it after the first letter.
    struct Case { std::string in; const char* out; };
    const Case cases[] = {
        {"abcXYZ019-_.~", "abcXYZ019-_.~"},
        {"a b", "a+b"},
        {"a&b=c%d+e", "a%26b%3Dc%25d%2Be"},
        {"\xE4\xB8\xAD", "%E4%B8%AD"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpClient::formEncode(c.in), c.out) << c.in;
    // Here the slash stays and a space becomes %20, where formEncode writes +.
    EXPECT_EQ(HttpClient::encodeUrlName("ui2/a b&c.png"), "ui2/a%20b%26c.png");
    EXPECT_EQ(HttpClient::encodeUrlName("x?y#z"), "x%3Fy%23z");
}

// A pattern that does not compile gives false and does not throw, so a caller cannot tell it from
// a text without a match.
TEST(RegexCheck, MatchRegSearchesAnywhere) {
    struct Case { const char* text; const char* pattern; bool matches; };
    const Case cases[] = {
        {"ab1234567", "[a-zA-Z0-9]{6,16}", true},
        {"!!abcdef!!", "[a-zA-Z0-9]{6,16}", true},  // a search, not anchored
        {"abc", "[a-zA-Z0-9]{6,16}", false},
        {"anything", "([unclosed", false},          // does not compile
        {"", "^$", true},
    };
    for (const auto& c : cases) EXPECT_EQ(match_reg(c.text, c.pattern), c.matches) << c.text << " " << c.pattern;
}

// The rule is 6 to 16 letters or digits: ab1234 has 6 and ABCdef0123456789 has 16, while the texts
// of 5 and 17 fail.
TEST(RegexCheck, PasswordRuleCoversTheWholeText) {
    // A std::string carries all 8 bytes of the last case; a check that stopped at the zero byte
    // would accept its "abcdef".
    struct Case { std::string text; bool valid; };
    const Case cases[] = {
        {"ab1234", true}, {"ABCdef0123456789", true},
        {"ab123", false}, {"ABCdef01234567890", false},
        {"!!abcdef!!", false}, {"abcdef!", false}, {"abc def1", false}, {"", false},
        {std::string("abcdef\0!", 8), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidAccountPassword(c.text), c.valid) << c.text;
    EXPECT_TRUE(match_reg_whole("me@example.com", "([0-9A-Za-z\\-_\\.]+)@([0-9a-z]+\\.[a-z]{2,3}(\\.[a-z]{2})?)"));
    // A search would find the address behind the "x "; only a match over the whole text refuses
    // it.
    EXPECT_FALSE(match_reg_whole("x me@example.com", "([0-9A-Za-z\\-_\\.]+)@([0-9a-z]+\\.[a-z]{2,3}(\\.[a-z]{2})?)"));
    EXPECT_TRUE(match_reg_whole("b", "a|b"));  // alternatives stay inside the anchors
    // A bare ^a|b$ would accept this text through its first branch, so the pattern has to be
    // grouped before it is anchored.
    EXPECT_FALSE(match_reg_whole("ab", "a|b"));
}
