#pragma once
// The two small files in the writable directory: the account file "userAccount.txt"
// and the recommended-friends cache "userFriendRecommend.xml".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "data/UserRecords.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

// The six fields of the account file, password in plain form.
struct AccountFileFields {
    std::string account;
    std::string password;
    std::string serverAddress;
    std::string serverPort;
    std::string serverName;
    std::string nickname;
};

class FileOp {
public:
    FileOp() = delete;

    static std::string accountFilePath();       // writable directory + "userAccount.txt"
    static std::string friendCacheFilePath();   // writable directory + "userFriendRecommend.xml"

    // Writes the six fields joined by ",", no line end, the password sealed. Replaces the
    // file atomically; false (and a log line) when it could not be written.
    static bool writeFile(const std::string& path, const std::string& account, const std::string& password,
                          const std::string& serverAddress, const std::string& serverPort,
                          const std::string& serverName, const std::string& nickname);
    // Reads an account file: nullopt when missing, unreadable or not exactly six fields.
    // A password field that does not open is taken unchanged (files written in the clear).
    static std::optional<AccountFileFields> readAccountFile(const std::string& path);

    // Rewrites the cache with one "friends" element for name; false when it could not be saved.
    static bool writeUserFriendRecommend(const std::map<unsigned, tagUserFriend>& friends, int64_t cd,
                                         const std::string& name);
    // The same, written by a background thread so that the caller never waits for the disk;
    // a later save of the same file replaces one not yet written. Reads wait for it.
    static void saveUserFriendRecommendInBackground(const std::map<unsigned, tagUserFriend>& friends, int64_t cd,
                                                    const std::string& name);
    // Returns once every background save has reached its file (or failed, with a log line).
    static void waitForBackgroundSaves();
    static tinyxml2::XMLElement* createOneFriend(tinyxml2::XMLDocument& document, const tagUserFriend& f);
    // Fills friends and cd from the element of name; true when one was found. Leaves both
    // untouched when the file is missing, broken or holds no element for name.
    static bool readUserFriendRecommend(std::map<unsigned, tagUserFriend>& friends, int64_t& cd,
                                        const std::string& name);

    // '%', ',', CR and LF inside a field become %25, %2C, %0D and %0A; other text is unchanged.
    static std::string escapeField(std::string_view field);
    static std::string unescapeField(std::string_view field);

    // Temporary file in the same directory, then rename; owner-only permissions. durable
    // also flushes the data to the disk before the rename (slow: milliseconds).
    static bool writeAtomically(const std::string& path, const std::string& data, bool durable = true);
};
