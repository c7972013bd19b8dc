/*
 * Encrypts short texts with AES-256-GCM and turns the result into Base64, and does the reverse.
 * Sealing reads the key file and makes a new key if that fails; opening only reads it, since a new
 * key could not decrypt an old text. No key is kept between calls: each call reads it into a Key
 * that is wiped on return. Both directions rely on one layout, nonce then cipher text then tag,
 * and on the caller passing the same context.
 */
#include "data/SecretBox.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// These sizes fix the stored layout, so changing one makes existing texts unreadable. A 5-byte
// plain text gives 12 + 5 + 16 = 33 bytes, which is 44 Base64 characters.
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// Wipes the key when it goes out of scope.
struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on an object about to
    // die.
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// write may accept only part of the data, say 20 of 32 bytes, so the loop goes on with the rest. A
// result of 0 counts as failure, or the loop might never end.
bool writeAll(int fd, const unsigned char* p, std::size_t n) {
    while (n) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

enum class KeyRead { Ok, Missing, Bad };

KeyRead readKey(const std::string& path, Key& key) {
    // With O_NOFOLLOW a symbolic link at this path fails to open and reads as Bad, not Missing.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? KeyRead::Missing : KeyRead::Bad;
    struct stat st {};
    KeyRead result = KeyRead::Bad;
    // The check uses the open descriptor, so it describes the very file that is read below. Any
    // size other than 32 bytes is Bad.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeySize)) {
        if (st.st_mode & (S_IRWXG | S_IRWXO)) {
            // Someone widened the permissions; narrow them again.
            if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) engine::log("SecretBox: cannot restrict %s", path.c_str());
        }
        std::size_t got = 0;
        while (got < kKeySize) {
            ssize_t r = ::read(fd, key.bytes.data() + got, kKeySize - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        if (got == kKeySize) result = KeyRead::Ok;
    }
    ::close(fd);
    return result;
}

// A new random key written owner-only through a temporary file and a rename.
bool makeKey(const std::string& path, Key& key) {
    if (RAND_bytes(key.bytes.data(), static_cast<int>(kKeySize)) != 1) return false;
    // The temporary file sits in the same directory, as rename can replace a file in one step only
    // within a file system.
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    // The mode given to open applies only to a newly created file, so fchmod also covers a
    // leftover one. fsync comes before the rename so that the final name never refers to data not
    // yet on disk.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key.bytes.data(), kKeySize) && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Must mirror the order of kAlphabet: 'b' is 1 + 26 = 27. '=' gives -1, which makes the decoder
// refuse padding in a wrong place.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

SecretBox::SecretBox(std::string keyPath) : keyPath_(std::move(keyPath)) {}

std::string SecretBox::accountKeyPath() {
    return engine::FileUtils::instance().writablePath() + "userAccount.key";
}

std::string SecretBox::base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // char may be signed; without the cast a byte of 0x80 or more would sign-extend and overwrite
    // its neighbours' bits.
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest) {
        // One byte left gives two characters and "==", two give three and "=". The single byte
        // 0x41 becomes 0x410000, whose top two 6-bit groups are both 16: "QQ==".
        uint32_t v = at(i) << 16;
        if (rest == 2) v |= at(i + 1) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> SecretBox::base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = 0;
            if (k >= 4 - pad) {
                if (text[i + k] != '=') return std::nullopt;
            } else {
                d = base64Value(text[i + k]);
                if (d < 0) return std::nullopt;
            }
            // Padding counts as zero bits, so "QQ==" gives 16, 16, 0, 0 and v = 0x410000, of which
            // only the top byte is output.
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        out += static_cast<char>((v >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

std::optional<std::string> SecretBox::seal(std::string_view plain, std::string_view context) const {
    Key key;
    KeyRead r = readKey(keyPath_, key);
    // Replacing a Bad key file means that texts sealed under the former key can no longer be
    // opened.
    if (r != KeyRead::Ok) {
        if (r == KeyRead::Bad) engine::log("SecretBox: key file %s unusable, making a new one", keyPath_.c_str());
        if (!makeKey(keyPath_, key)) {
            engine::log("SecretBox: cannot write key file %s", keyPath_.c_str());
            return std::nullopt;
        }
    }
    // GCM must not reuse a nonce under one key, so each call draws a new one; sealing the same
    // text twice gives different results.
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    std::string out(kNonceSize + plain.size() + kTagSize, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(o, nonce, kNonceSize);
    int len = 0, total = 0;
    // The nonce length has to be set after the cipher is chosen and before the nonce is passed,
    // hence two init calls.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1;
    // A null output buffer marks the input as authenticated only. The context is not stored, and
    // its length stays out of total.
    if (ok && !context.empty())
        ok = EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                               static_cast<int>(context.size())) == 1;
    if (ok && !plain.empty()) {
        ok = EVP_EncryptUpdate(ctx.get(), o + kNonceSize, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                               static_cast<int>(plain.size())) == 1;
        total = len;
    }
    if (ok) {
        ok = EVP_EncryptFinal_ex(ctx.get(), o + kNonceSize + total, &len) == 1;
        total += len;
    }
    if (ok) ok = EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, o + kNonceSize + total) == 1;
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        engine::log("SecretBox: encryption failed");
        return std::nullopt;
    }
    std::string text = base64Encode(out);
    OPENSSL_cleanse(out.data(), out.size());
    return text;
}

std::optional<std::string> SecretBox::open(std::string_view sealed, std::string_view context) const {
    auto raw = base64Decode(sealed);
    // 28 bytes is a sealed empty text. Anything shorter would make the unsigned subtraction for
    // cipherSize wrap.
    if (!raw || raw->size() < kNonceSize + kTagSize) return std::nullopt;
    Key key;
    if (readKey(keyPath_, key) != KeyRead::Ok) return std::nullopt;

    const auto* in = reinterpret_cast<const unsigned char*>(raw->data());
    std::size_t cipherSize = raw->size() - kNonceSize - kTagSize;
    unsigned char tag[kTagSize];
    std::memcpy(tag, in + kNonceSize + cipherSize, kTagSize);

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    std::string plain(cipherSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(plain.data());
    int len = 0, total = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), in) == 1;
    if (ok && !context.empty())
        ok = EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                               static_cast<int>(context.size())) == 1;
    if (ok && cipherSize) {
        ok = EVP_DecryptUpdate(ctx.get(), p, &len, in + kNonceSize, static_cast<int>(cipherSize)) == 1;
        total = len;
    }
    // The tag must be set before the final call, which compares it. Until that succeeds, the bytes
    // in plain are unverified, so a failure wipes them.
    if (ok) ok = EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1;
    if (ok) ok = EVP_DecryptFinal_ex(ctx.get(), p + total, &len) == 1;
    OPENSSL_cleanse(raw->data(), raw->size());
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}
