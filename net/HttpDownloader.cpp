/*
 * Fetches a file with two blocking requests on one libcurl easy handle: a HEAD request learns the
 * size, then a GET streams the body to disk through WriteFunc. The announced size travels in a
 * FileSink and caps what the callback accepts, so the GET cannot start before the HEAD has given a
 * length. Both requests reset the handle and attach a fresh idle watch first. The handle and
 * length_ are shared without a lock, so one object serves one transfer at a time.
 */
#include "net/HttpDownloader.h"

#include <curl/curl.h>

#include <cstdio>

#include "engine/CurlTransfer.h"
#include "engine/Log.h"
#include "net/DownloadProgress.h"

namespace {

CURL* easy(void* h) { return static_cast<CURL*>(h); }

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
    // Walks the components between slashes: "a/../b" gives "a", then ".." and is refused, while
    // "a..b" is a single component and passes. After the last component start is size() + 1, which
    // ends the loop.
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
    // With 100 bytes announced, a block of 60 leaves 40 and a following block of 50 is refused.
    // Returning fewer bytes than were handed over makes libcurl abort with a write error.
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
    // The reset clears the previous request's options, such as NOBODY, but keeps open connections,
    // so the GET can reuse the one of the HEAD.
    curl_easy_reset(c);
    static_cast<engine::CurlIdleWatch*>(watchPtr)->attach(c, static_cast<double>(connectTimeout_),
                                                          static_cast<double>(lowSpeedTime_));
}

int HttpDownloader::GetDownloadFileLenth(const std::string& url) {
    if (!handle_) return -1;
    CURL* c = easy(handle_);
    engine::CurlIdleWatch watch;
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
    // The result is an int, so a larger file counts as a failure.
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
    engine::CurlIdleWatch watch;
    applyCommonOptions(&watch);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteFunc);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(c);
    long code = 0;
    if (rc == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    // Closed before the result is judged, so that a failed transfer releases the file too. fclose
    // flushes the last buffered bytes, and an error there must fail the download.
    const bool closed = std::fclose(out) == 0;
    if (rc != CURLE_OK) {
        engine::log("download: %s failed: %s", url.c_str(),
                    watch.timedOut() ? "no data within the time-out" : curl_easy_strerror(rc));
        return false;
    }
    return closed && code == 200;
}
