#pragma once
// What every libcurl transfer of the client sets alike: http and https only, no signals, the
// connect time-out, a floor of one byte a second, and a watch that ends a transfer which moved
// nothing for the idle time once connected. libcurl's own low-speed check averages over
// several seconds and lets a dead server hang on longer.
#include <curl/curl.h>

#include <atomic>
#include <chrono>

namespace engine {

class CurlIdleWatch {
public:
    // Sets the shared options on curl with this watch as its progress function; the watch
    // must outlive the transfer. stop, when given, ends the transfer once it turns true.
    void attach(CURL* curl, double connectSeconds, double idleSeconds, const std::atomic<bool>* stop = nullptr);
    // The transfer ended because nothing moved for the idle time.
    bool timedOut() const { return timedOut_; }

private:
    static int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow);
    CURL* curl_ = nullptr;
    double idleSeconds_ = 0;
    const std::atomic<bool>* stop_ = nullptr;
    bool connected_ = false;
    curl_off_t lastDown_ = 0, lastUp_ = 0;
    std::chrono::steady_clock::time_point lastChange_;
    bool timedOut_ = false;
};

}  // namespace engine
