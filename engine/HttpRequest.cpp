#include "engine/HttpRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>

#include "engine/CurlTransfer.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    auto* r = new HttpRequest();
    r->autorelease();
    return r;
}

void HttpRequest::setTarget(Ref* target) { target_.reset(target); }

namespace {

// What the worker needs, copied on the sending thread so that it never reads the request itself.
// Holds the reference that send() took; drops it wherever the last copy dies
// (on the main thread after the callback, or at process end).
struct Owned {
    explicit Owned(HttpRequest* r) : request(r) {}
    ~Owned() { request->release(); }
    HttpRequest* request;
};

struct Job {
    std::shared_ptr<Owned> request;
    std::string url;
    HttpRequest::Type type;
    std::string body;
    std::vector<std::string> headers;
    double connectTimeout;
    double readTimeout;
};

struct Outcome {
    bool completed = false;
    long code = 0;
    std::string data;
    std::string error;
};

std::atomic<bool> g_stopping{false};

size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<Outcome*>(user);
    const size_t n = size * count;
    if (out->data.size() + n > HttpRequester::kMaxResponseBytes) return 0;  // ends the transfer as failed
    out->data.append(data, n);
    return n;
}

Outcome perform(const Job& job) {
    Outcome out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "cannot create a transfer";
        return out;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& h : job.headers) headers = curl_slist_append(headers, h.c_str());
    // No "Expect: 100-continue" round trip for bodies: small servers never answer it.
    if (job.type == HttpRequest::Type::Post) headers = curl_slist_append(headers, "Expect:");

    // Ends the transfer when the process stops, or when nothing arrived for the read time-out.
    CurlIdleWatch watch;
    watch.attach(curl, job.connectTimeout, job.readTimeout, &g_stopping);
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (job.type == HttpRequest::Type::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.data());
    }

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.code);
    if (rc == CURLE_OK) {
        out.completed = true;
    } else if (watch.timedOut()) {
        out.error = "read time-out";
    } else {
        out.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return out;
}

}  // namespace

HttpRequester& HttpRequester::instance() {
    static HttpRequester requester;
    return requester;
}

HttpRequester::HttpRequester() {
    // The director must outlive the worker that queues completions on it: made first, destroyed last.
    Director::instance();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    worker_ = std::thread([this] { run(); });
}

HttpRequester::~HttpRequester() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        g_stopping = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (HttpRequest* r : pending_) r->release();
    pending_.clear();
}

void HttpRequester::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(request);
    }
    wake_.notify_one();
}

void HttpRequester::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            // The sender's reference moves into the job; fields are copied here, once.
            job.request = std::make_shared<Owned>(pending_.front());
            pending_.pop_front();
            const HttpRequest& r = *job.request->request;
            job.url = r.getUrl();
            job.type = r.getRequestType();
            job.body = r.getRequestData();
            job.headers = r.getHeaders();
            job.connectTimeout = r.getConnectTimeout();
            job.readTimeout = r.getReadTimeout();
        }
        auto out = std::make_shared<Outcome>(perform(job));
        if (g_stopping) return;  // process end: nobody runs callbacks any more
        const bool post = job.type == HttpRequest::Type::Post;
        std::string url = std::move(job.url);
        // Only shared_ptr copies cross threads; reference counts of engine objects change on the main thread.
        Director::instance().performInMainThread([owned = job.request, out, post, url]() {
            HttpRequest* request = owned->request;
            if (!out->completed)
                log("http: %s %s failed: %s", post ? "POST" : "GET", url.c_str(), out->error.c_str());
            RefPtr<HttpResponse> response(new HttpResponse(request));
            response->release();  // the RefPtr holds the only reference
            response->setSucceed(out->completed && out->code >= 200 && out->code < 300);
            response->setResponseCode(out->code);
            response->responseData() = std::move(out->data);
            response->setErrorBuffer(out->error);
            if (request->getResponseCallback()) request->getResponseCallback()(response.get());
            request->setTarget(nullptr);
        });
    }
}

}  // namespace engine
