/*
 * Feeds bytes from memory, or from a file block by block, through an OpenSSL digest context and
 * returns the digest as hexadecimal text. Both functions run begin, feed and finish in that order
 * on a local context; an empty string reports that the digest failed or the file could not be
 * used.
 */
#include "net/Md5.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // EVP_MD_CTX_free accepts null, so a failed allocation needs no check here; begin reports it.
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
    bool begin() { return ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1; }
    bool feed(const void* data, size_t n) { return EVP_DigestUpdate(ctx, data, n) == 1; }
    std::string finish() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) return {};
        static const char kHex[] = "0123456789ABCDEF";
        std::string out;
        out.reserve(len * 2);
        for (unsigned i = 0; i < len; ++i) {
            // High half first: the byte 0x3F becomes "3F".
            out += kHex[digest[i] >> 4];
            out += kHex[digest[i] & 0x0F];
        }
        return out;
    }
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string md5FromBuffer(const void* data, size_t length) {
    DigestContext d;
    // Zero bytes are not fed, so data may be null then.
    if (!d.begin() || (length > 0 && !d.feed(data, length))) return {};
    return d.finish();
}

std::string md5FromFile(const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return {};
    struct stat st;
    if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return {};  // a directory opens, but is no file
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return {};
    const long size = std::ftell(file.get());
    if (size < 0) return {};
    std::rewind(file.get());

    DigestContext d;
    if (!d.begin()) return {};
    unsigned char block[1024];
    long total = 0;
    // A file of 2500 bytes is read as 1024, 1024 and 452.
    while (total < size) {
        const size_t got = std::fread(block, 1, sizeof block, file.get());
        if (got == 0) break;  // the file shrank: the digest covers what was read
        if (!d.feed(block, got)) return {};
        total += static_cast<long>(got);
    }
    return d.finish();
}
