/*
 * Sets up a curl handle for HTTP transfers and ends those that go quiet. attach clears the watch's
 * state and registers onProgress, which libcurl then calls throughout the transfer. A non-zero
 * return from onProgress aborts the transfer, and timedOut_ tells an idle abort from one asked for
 * through stop.
 */
#include "engine/CurlTransfer.h"

#include <cmath>

namespace engine {

namespace {
long wholeSeconds(double s) { return s < 1 ? 1 : static_cast<long>(std::ceil(s)); }
}  // namespace

void CurlIdleWatch::attach(CURL* curl, double connectSeconds, double idleSeconds, const std::atomic<bool>* stop) {
    curl_ = curl;
    idleSeconds_ = idleSeconds;
    stop_ = stop;
    connected_ = false;
    lastDown_ = lastUp_ = 0;
    timedOut_ = false;
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectSeconds * 1000));
    // A trickling server: less than one byte per second over the idle time ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, wholeSeconds(idleSeconds));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
}

int CurlIdleWatch::onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* w = static_cast<CurlIdleWatch*>(user);
    if (w->stop_ && w->stop_->load()) return 1;
    const auto now = std::chrono::steady_clock::now();
    // Idle time counts only from the connection on; until libcurl reports a connect time above 0,
    // the connect time-out is the limit.
    if (!w->connected_) {
        curl_off_t connectTime = 0;
        if (curl_easy_getinfo(w->curl_, CURLINFO_CONNECT_TIME_T, &connectTime) != CURLE_OK || connectTime <= 0)
            return 0;
        w->connected_ = true;
        w->lastChange_ = now;
    }
    if (dlnow != w->lastDown_ || ulnow != w->lastUp_) {
        w->lastDown_ = dlnow;
        w->lastUp_ = ulnow;
        w->lastChange_ = now;
        return 0;
    }
    if (std::chrono::duration<double>(now - w->lastChange_).count() >= w->idleSeconds_) {
        w->timedOut_ = true;
        return 1;
    }
    return 0;
}

}  // namespace engine
