#include "net/HttpDownloader.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>

#include "engine/Log.h"
#include "net/DownloadProgress.h"

namespace {

CURL* easy(void* h) { return static_cast<CURL*>(h); }

// Ends a transfer that received nothing for idleSeconds once connected; libcurl's own
// low-speed check averages over several seconds and lets a dead server hang on longer.
struct IdleWatch {
    CURL* curl = nullptr;
    long idleSeconds = 0;
    bool connected = false;
    curl_off_t last = -1;
    std::chrono::steady_clock::time_point lastChange;
    bool timedOut = false;
};

int watchIdle(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* w = static_cast<IdleWatch*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (!w->connected) {
        curl_off_t connectTime = 0;
        if (curl_easy_getinfo(w->curl, CURLINFO_CONNECT_TIME_T, &connectTime) != CURLE_OK || connectTime <= 0)
            return 0;
        w->connected = true;
        w->lastChange = now;
    }
    if (dlnow + ulnow != w->last) {
        w->last = dlnow + ulnow;
        w->lastChange = now;
        return 0;
    }
    w->timedOut = std::chrono::duration<double>(now - w->lastChange).count() >= w->idleSeconds;
    return w->timedOut ? 1 : 0;
}

}  // namespace

HttpDownloader::HttpDownloader() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    handle_ = curl_easy_init();
}

HttpDownloader::~HttpDownloader() {
    if (handle_) curl_easy_cleanup(easy(handle_));
}

void HttpDownloader::setTimeouts(long connectSeconds, long lowSpeedSeconds) {
    connectTimeout_ = connectSeconds > 0 ? connectSeconds : 1;
    lowSpeedTime_ = lowSpeedSeconds > 0 ? lowSpeedSeconds : 1;
}

bool HttpDownloader::isSafeRelativeName(const std::string& file) {
    if (file.empty() || file.front() == '/' || file.back() == '/') return false;
    for (unsigned char c : file)
        if (c == '\\' || c < 0x20 || c == 0x7F) return false;
    size_t start = 0;
    while (start <= file.size()) {
        size_t end = file.find('/', start);
        if (end == std::string::npos) end = file.size();
        if (file.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

size_t HttpDownloader::WriteFunc(char* data, size_t size, size_t count, void* sinkPtr) {
    auto* sink = static_cast<FileSink*>(sinkPtr);
    const size_t bytes = size * count;
    // More than the announced size: a misbehaving server; stop before it fills the disk.
    if (bytes > sink->remaining) return 0;
    const size_t written = std::fwrite(data, 1, bytes, sink->file);
    sink->remaining -= written;
    postDownloadProgress(static_cast<int32_t>(written));
    return written;  // a short write ends the transfer as failed
}

size_t HttpDownloader::WriteFunc1(char*, size_t size, size_t count, void*) { return size * count; }

void HttpDownloader::applyCommonOptions(void* watchPtr) {
    CURL* c = easy(handle_);
    curl_easy_reset(c);
    auto* watch = static_cast<IdleWatch*>(watchPtr);
    watch->curl = c;
    watch->idleSeconds = lowSpeedTime_;
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connectTimeout_);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, lowSpeedTime_);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watchIdle);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, watch);
}

int HttpDownloader::GetDownloadFileLenth(const std::string& url) {
    if (!handle_) return -1;
    CURL* c = easy(handle_);
    IdleWatch watch;
    applyCommonOptions(&watch);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HEADER, 1L);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteFunc1);
    if (curl_easy_perform(c) != CURLE_OK) return -1;
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200) return -1;
    curl_off_t length = -1;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) return -1;
    if (length > INT32_MAX) return -1;
    return static_cast<int>(length);
}

bool HttpDownloader::DownLoad(const std::string& url, const std::string& dir, const std::string& file) {
    if (!isSafeRelativeName(file)) {
        engine::log("download: refused the file name \"%s\": not a relative path inside the directory",
                    file.c_str());
        length_ = 0;
        return false;
    }
    const int length = GetDownloadFileLenth(url);
    if (length == -1) {
        length_ = 0;
        return false;
    }
    length_ = length;

    const std::string path = dir + file;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        engine::log("download: cannot write %s", path.c_str());
        return false;
    }
    FileSink sink{out, static_cast<size_t>(length)};
    CURL* c = easy(handle_);
    IdleWatch watch;
    applyCommonOptions(&watch);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteFunc);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(c);
    long code = 0;
    if (rc == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    const bool closed = std::fclose(out) == 0;
    if (rc != CURLE_OK) {
        engine::log("download: %s failed: %s", url.c_str(),
                    watch.timedOut ? "no data within the time-out" : curl_easy_strerror(rc));
        return false;
    }
    return closed && code == 200;
}
