#pragma once
// Blocking file downloads with libcurl, for the resource update's worker thread.
// Each block written posts "download" with a LoadStruct {0, bytes} for the main thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class HttpDownloader {
public:
    HttpDownloader();
    ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    // The size at url from a HEAD request; -1 on failure, a status other than 200, or no length.
    int GetDownloadFileLenth(const std::string& url);
    // HEAD for the size, then GET into dir + file. False on any failure; a failed
    // transfer leaves what it wrote. file must be a safe relative name (see below).
    bool DownLoad(const std::string& url, const std::string& dir, const std::string& file);
    int downloadLength() const { return length_; }

    // A name that stays inside the directory it is joined to: not empty, relative,
    // no backslash, no ".." component, no control characters.
    static bool isSafeRelativeName(const std::string& file);

    // Connect time-out, and the seconds without data (or below one byte per second) after which
    // a transfer fails.
    void setTimeouts(long connectSeconds, long lowSpeedSeconds);

    // Where WriteFunc puts a block: the open file, and the bytes the HEAD request announced
    // (more than that ends the transfer).
    struct FileSink {
        FILE* file;
        size_t remaining;
    };
    // libcurl write callbacks: the first writes a block to the FileSink and reports it; the second drops it.
    static size_t WriteFunc(char* data, size_t size, size_t count, void* sink);
    static size_t WriteFunc1(char* data, size_t size, size_t count, void* unused);

private:
    void applyCommonOptions(void* idleWatch);

    void* handle_ = nullptr;  // the libcurl easy handle of the transfer in progress
    int32_t length_ = 0;
    long connectTimeout_ = 15;
    long lowSpeedTime_ = 30;
};
