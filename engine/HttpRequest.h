#pragma once
// HTTP requests: transfers run with libcurl on one worker thread; each request's
// callback runs on the main thread (through the director's main-thread queue).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { Get, Post };
    using Callback = std::function<void(HttpResponse*)>;

    static HttpRequest* create();   // autoreleased

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setRequestData(const std::string& body) { body_ = body; }
    void setRequestData(const char* data, size_t size) { body_.assign(data, size); }
    const std::string& getRequestData() const { return body_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    // Whole header lines, e.g. "Content-Type: text/plain".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // Seconds to establish the connection.
    void setConnectTimeout(double seconds) { connectTimeout_ = seconds; }
    double getConnectTimeout() const { return connectTimeout_; }
    // Seconds without any data arriving before the transfer is given up.
    void setReadTimeout(double seconds) { readTimeout_ = seconds; }
    double getReadTimeout() const { return readTimeout_; }

    void setResponseCallback(Callback cb) { callback_ = std::move(cb); }
    const Callback& getResponseCallback() const { return callback_; }
    // An object kept alive (retained) until the callback has run.
    void setTarget(Ref* target);
    Ref* getTarget() const { return target_.get(); }

private:
    std::string url_;
    Type type_ = Type::Get;
    std::string body_;
    std::string tag_;
    std::vector<std::string> headers_;
    double connectTimeout_ = 30;
    double readTimeout_ = 60;
    Callback callback_;
    RefPtr<Ref> target_;
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : request_(request) {}

    HttpRequest* getRequest() const { return request_.get(); }
    // True when the transfer completed (any status code); the code says what the server answered.
    bool isSucceed() const { return succeeded_; }
    long getResponseCode() const { return code_; }
    const std::string& getResponseData() const { return data_; }
    const std::string& getErrorBuffer() const { return error_; }

    void setSucceed(bool v) { succeeded_ = v; }
    void setResponseCode(long c) { code_ = c; }
    std::string& responseData() { return data_; }
    void setErrorBuffer(const std::string& e) { error_ = e; }

private:
    RefPtr<HttpRequest> request_;
    bool succeeded_ = false;
    long code_ = 0;
    std::string data_;
    std::string error_;
};

class HttpRequester {
public:
    static HttpRequester& instance();

    // Retains the request until its callback has run. Any thread.
    void send(HttpRequest* request);
    // Bodies beyond this many bytes fail the transfer.
    static constexpr size_t kMaxResponseBytes = 64u << 20;

    HttpRequester(const HttpRequester&) = delete;
    HttpRequester& operator=(const HttpRequester&) = delete;
    ~HttpRequester();

private:
    HttpRequester();
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<HttpRequest*> pending_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
