#pragma once
// Authenticated encryption of small secrets (the saved password) under a random key
// kept in an owner-only key file in the writable directory.
#include <optional>
#include <string>
#include <string_view>

class SecretBox {
public:
    // The key file lives at keyPath; it is made on the first seal.
    explicit SecretBox(std::string keyPath);

    // The key file of the account file: "userAccount.key" in the writable directory.
    static std::string accountKeyPath();

    // AES-256-GCM of plain bound to context; nonce, cipher text and tag as one standard
    // Base64 text (no ','). Nullopt (and a log line) when no key can be read or made.
    std::optional<std::string> seal(std::string_view plain, std::string_view context) const;
    // The plain text, or nullopt when the text is not Base64, the key is missing or the
    // tag does not match (wrong key, wrong context, altered text).
    std::optional<std::string> open(std::string_view sealed, std::string_view context) const;

    static std::string base64Encode(std::string_view bytes);
    static std::optional<std::string> base64Decode(std::string_view text);  // strict, padded

private:
    std::string keyPath_;
};
