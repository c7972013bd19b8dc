/*
 * Runs HTTP requests against a local server process and checks what the response callback sees.
 * send() queues a request whose callback copies the response into a Result on the test's stack,
 * and the test then pumps the main queue until that Result is marked as called. Nothing else in
 * the Result means anything before that, and it has to outlive the callback, which holds it by
 * reference. Failures arrive through the same callback, with success false and either the HTTP
 * status or 0 where no server answered.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/Director.h"
#include "engine/HttpRequest.h"
#include "engine/testing/TestSupport.h"
#include "tests/support/HttpServerProcess.h"

using engine::HttpRequest;
using engine::HttpRequester;
using engine::HttpResponse;
using engine::test::runMainQueueUntil;
using testing_support::HttpServerProcess;

namespace {

// A copy of what one callback saw. A code of 0 is both the starting value and the value for a
// request that got no answer, so called is what tells the two apart.
struct Result {
    bool called = false;
    bool succeeded = false;
    long code = 0;
    std::string data;
    std::string tag;
    std::thread::id thread;
};

void send(const std::string& url, HttpRequest::Type type, const std::string& body, Result& out,
          double connect = 5, double read = 5) {
    auto* req = new HttpRequest();
    req->setUrl(url);
    req->setRequestType(type);
    req->setRequestData(body);
    // The last four characters of the URL, so one that ends in "blob.bin" is tagged "tag-.bin".
    // The URL must have at least four characters, or substr throws.
    req->setTag("tag-" + url.substr(url.size() - 4));
    req->setConnectTimeout(connect);
    req->setReadTimeout(read);
    req->setResponseCallback([&out](HttpResponse* r) {
        out.called = true;
        out.succeeded = r->isSucceed();
        out.code = r->getResponseCode();
        out.data = r->getResponseData();
        out.tag = r->getRequest()->getTag();
        out.thread = std::this_thread::get_id();
    });
    HttpRequester::instance().send(req);
    // Gives up the reference from new. The request lives on through the requester, which is needed
    // because the callback still reads its tag.
    req->release();
}

std::string fileUrl(const HttpServerProcess& s, const std::string& name) {
    return s.baseUrl() + "/VastelServer/getFile?fileName=" + name;
}

}  // namespace

TEST(HttpRequester, GetDeliversTheBodyIntactOnTheMainThread) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    std::string bytes;
    // 7 and 256 share no factor, so the values run through all 256 bytes again and again. A body
    // cut at a zero byte or converted as text would differ from the original.
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);  // zeros and high bytes included
    server.addUpdateFile("blob.bin", bytes);

    Result r;
    send(fileUrl(server, "blob.bin"), HttpRequest::Type::Get, "", r);
    ASSERT_TRUE(runMainQueueUntil([&] { return r.called; }));
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.data, bytes);
    EXPECT_EQ(r.tag, "tag-.bin");
    EXPECT_EQ(r.thread, std::this_thread::get_id());
}

TEST(HttpRequester, PostBodyArrivesAsSent) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    // The escapes must arrive undecoded, so %26 stays three characters. The three raw bytes are
    // valid UTF-8, which lets them pass through the JSON log and still compare equal.
    const std::string body = "username=a%26b&password=p%3Dq&newpassword=\xE4\xB8\xAD+x";
    Result r;
    send(server.baseUrl() + "/change_password.php", HttpRequest::Type::Post, body, r);
    ASSERT_TRUE(runMainQueueUntil([&] { return r.called; }));
    EXPECT_TRUE(r.succeeded);
    EXPECT_NE(r.data.find("<value>1</value>"), std::string::npos);  // unknown account

    const auto log = server.requestLog();
    // One entry means that the POST was not repeated and that nothing was sent ahead of it.
    ASSERT_EQ(log.size(), 1u);
    const auto entry = nlohmann::json::parse(log[0]);
    EXPECT_EQ(entry["method"], "POST");
    EXPECT_EQ(entry["body"], body);
}

TEST(HttpRequester, ErrorStatusIsAResponseWithItsCode) {
    // The fault is tied to /broken alone, so the same server answers the other path with its own
    // 404.
    HttpServerProcess server({"--fault", "status=500@/broken"});
    ASSERT_TRUE(server.ok());
    struct Case { std::string path; long code; };
    const Case cases[] = {{"/no/such/page", 404}, {"/broken", 500}};
    for (const auto& c : cases) {
        Result r;
        send(server.baseUrl() + c.path, HttpRequest::Type::Get, "", r);
        ASSERT_TRUE(runMainQueueUntil([&] { return r.called; })) << c.path;
        EXPECT_FALSE(r.succeeded) << c.path;
        EXPECT_EQ(r.code, c.code) << c.path;
        EXPECT_FALSE(r.data.empty()) << c.path;  // the error page still arrives
    }
}

TEST(HttpRequester, StalledBodyEndsAtTheReadTimeout) {
    HttpServerProcess server({"--fault", "stall"});
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("slow.bin", std::string(4096, 'x'));
    Result r;
    const auto start = std::chrono::steady_clock::now();
    send(fileUrl(server, "slow.bin"), HttpRequest::Type::Get, "", r, 5, 1);
    // The wait is far longer than the time-out under test, so a late callback fails on the
    // measured time below and not here.
    ASSERT_TRUE(runMainQueueUntil([&] { return r.called; }, 30));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.succeeded);
    // 6 is the sum of the two limits given to send(), 5 for connecting and 1 for reading.
    EXPECT_LT(took, 6);  // the read time-out, not the server's lifetime
}

TEST(HttpRequester, SilentServerEndsAtTheReadTimeout) {
    HttpServerProcess server({"--fault", "silent"});
    ASSERT_TRUE(server.ok());
    Result r;
    send(server.baseUrl() + "/anything", HttpRequest::Type::Get, "", r, 5, 1);
    ASSERT_TRUE(runMainQueueUntil([&] { return r.called; }, 30));
    EXPECT_FALSE(r.succeeded);
    // No HTTP status was received, and 0 stands for that.
    EXPECT_EQ(r.code, 0);
}

TEST(HttpRequester, ClosedPortFails) {
    // No server process is started here, because a connection that nobody accepts is the case
    // under test.
    const int port = testing_support::closedLoopbackPort();
    ASSERT_GT(port, 0);
    Result r;
    send("http://127.0.0.1:" + std::to_string(port) + "/x", HttpRequest::Type::Get, "", r, 2, 2);
    ASSERT_TRUE(runMainQueueUntil([&] { return r.called; }));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.code, 0);
}

TEST(HttpRequester, TargetStaysRetainedUntilTheCallbackHasRun) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    auto* target = new engine::Ref();
    bool called = false;
    unsigned refsInCallback = 0;
    auto* req = new HttpRequest();
    req->setUrl(server.baseUrl() + "/VastelServer/loadFile?fileName=notice.php");
    req->setTarget(target);
    req->setResponseCallback([&](HttpResponse*) {
        called = true;
        refsInCallback = target->referenceCount();
    });
    HttpRequester::instance().send(req);
    req->release();
    // One reference is from new and one is held for the request. Releasing the request above did
    // not drop the second, since the requester still has the request.
    EXPECT_EQ(target->referenceCount(), 2u);
    ASSERT_TRUE(runMainQueueUntil([&] { return called; }));
    EXPECT_EQ(refsInCallback, 2u);
    // The request's share is gone once the wait is over. What remains is the test's own reference,
    // given up below.
    EXPECT_EQ(target->referenceCount(), 1u);
    target->release();
}

TEST(HttpRequester, RequestsCompleteInTheOrderSent) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    std::vector<std::string> order;
    // All three are queued before the main queue is pumped. Each file contains its own name, so
    // the bodies show which request finished when.
    for (const char* name : {"one.txt", "two.txt", "six.txt"}) {
        server.addUpdateFile(name, name);
        auto* req = new HttpRequest();
        req->setUrl(fileUrl(server, name));
        req->setTag(name);
        req->setResponseCallback([&order](HttpResponse* r) { order.push_back(r->getResponseData()); });
        HttpRequester::instance().send(req);
        req->release();
    }
    ASSERT_TRUE(runMainQueueUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"one.txt", "two.txt", "six.txt"}));
}
