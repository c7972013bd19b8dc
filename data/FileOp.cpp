/*
 * Stores and loads an account record as one comma-separated line and a friend list as XML, both in
 * the writable directory. Account fields are escaped and the password sealed before they are
 * joined; reading splits the line first and then undoes each step. Both formats go through the
 * same temporary-file-and-rename writer. Friend saves can also be queued to a single background
 * thread, and the direct friend save and the friend read first wait until that queue is drained,
 * so neither overlaps an older save.
 */
#include "data/FileOp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "data/SecretBox.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

constexpr char kAccountFile[] = "userAccount.txt";
constexpr char kFriendFile[] = "userFriendRecommend.xml";
// Must match the number of fields writeFile joins and the indexes 0 to 5 that readAccountFile
// uses.
constexpr std::size_t kAccountFieldCount = 6;
constexpr std::size_t kMaxAccountFileSize = 64 * 1024;  // one short line; anything larger is not ours
// Shared by the writer and the reader of the cache: entry i names seatPet[i], so "seat1" holds
// seatPet[0].
constexpr const char* kSeatTags[6] = {"seat1", "seat2", "seat3", "seat4", "seat5", "seat6"};

// One thread writes the cache files handed to it, newest content per path; started on the
// first save, it writes what is still pending and stops at exit.
class BackgroundSaver {
public:
    static BackgroundSaver& instance() {
        static BackgroundSaver saver;
        return saver;
    }

    // A second post for a path that is still pending replaces its text, so only the newest is
    // written. The thread starts with the first post and blocks on the mutex until this call
    // releases it.
    void post(std::string path, std::string data) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_[std::move(path)] = std::move(data);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake_.notify_all();
    }

    // An empty queue is not enough to return, because the entry being written has already left it;
    // busy_ covers that gap. With nothing ever posted this returns at once and starts no thread.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
    }

    ~BackgroundSaver() {
        {
            // stop_ is set under the lock so that run() cannot check its condition, miss the
            // change and then sleep through the notification.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    BackgroundSaver() = default;

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
            // The queue is tested rather than stop_, so entries still pending at shutdown are
            // written before the thread ends.
            if (pending_.empty()) return;  // stopping, nothing left
            // Extracting the node takes path and text out of the map without a copy, and they stay
            // valid while the lock is released for the write. A post for the same path in the
            // meantime makes a new entry, which is written next.
            auto node = pending_.extract(pending_.begin());
            busy_ = true;
            lock.unlock();
            // The result is dropped: writeAtomically logs a failure, and the entry is not queued
            // again.
            FileOp::writeAtomically(node.key(), node.mapped(), false);
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    // Guards pending_, busy_, stop_ and the start of thread_.
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::string, std::string> pending_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// The password is bound to the account it belongs to.
std::string passwordContext(const std::string& account) { return "userAccount.txt password:" + account; }

// Keeps empty parts, so the count is always the number of commas plus one: "a,,b" gives "a", ""
// and "b", and an empty text gives one empty part.
std::vector<std::string> splitAtComma(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(',', from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string data;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        data.append(buf, n);
        // Stops at the first chunk that passes the limit, so a huge file is not loaded whole.
        // Exactly 65536 bytes, 16 full chunks, are still accepted.
        if (data.size() > kMaxAccountFileSize) break;
    }
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad || data.size() > kMaxAccountFileSize) return std::nullopt;
    return data;
}

void appendNumber(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* parent, const char* tag, unsigned value) {
    auto* e = doc.NewElement(tag);
    // Ten digits are the most a 32-bit value needs, so 16 bytes leave room for the terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", value);
    e->SetText(buf);
    parent->InsertEndChild(e);
}

// Decimal text of a child; missing, empty or malformed reads as 0.
unsigned childNumber(const tinyxml2::XMLElement* parent, const char* tag) {
    const auto* e = parent->FirstChildElement(tag);
    const char* t = e ? e->GetText() : nullptr;
    if (!t) return 0;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise reject a good number.
    errno = 0;
    unsigned long long v = std::strtoull(t, &end, 10);
    // Rejects text without leading digits, values beyond 64 bits and values beyond 32 bits;
    // "4294967296" reads as 0 instead of being cut down by the cast.
    if (end == t || errno == ERANGE || v > UINT32_MAX) return 0;
    return static_cast<unsigned>(v);
}

}  // namespace

std::string FileOp::accountFilePath() { return engine::FileUtils::instance().writablePath() + kAccountFile; }

std::string FileOp::friendCacheFilePath() { return engine::FileUtils::instance().writablePath() + kFriendFile; }

// '%' has to be escaped too, or a field that really contains the text "%2C" would come back as a
// comma. It is stored as "%252C" and reads back as "%2C".
std::string FileOp::escapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        switch (c) {
        case '%': out += "%25"; break;
        case ',': out += "%2C"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    return out;
}

std::string FileOp::unescapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound requires two characters after the '%'. A '%' near the end, as in "50%", or
        // before an unknown code, as in "%41", is kept as plain text.
        if (field[i] == '%' && i + 2 < field.size()) {
            std::string_view code = field.substr(i + 1, 2);
            char c = 0;
            if (code == "25") c = '%';
            else if (code == "2C" || code == "2c") c = ',';
            else if (code == "0D" || code == "0d") c = '\r';
            else if (code == "0A" || code == "0a") c = '\n';
            if (c) {
                out += c;
                // Skips the code just decoded, so a '%' produced from "%25" is not taken as the
                // start of another code.
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool FileOp::writeAtomically(const std::string& path, const std::string& data, bool durable) {
    // The name differs between processes but not between threads, so two threads of one process
    // must not write the same path at once. Being in the same directory keeps the rename within
    // one file system, which it needs to be atomic.
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        engine::log("FileOp: cannot create %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    const char* p = data.data();
    std::size_t left = data.size();
    bool ok = true;
    while (left && ok) {
        // write may accept only part of the data, so the loop goes on from where it stopped. An
        // interrupted call is repeated; a result of 0 counts as failure and so cannot loop
        // forever.
        ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ok = false;
        else {
            p += w;
            left -= static_cast<std::size_t>(w);
        }
    }
    // Flushing has to come before the rename, otherwise a power cut could leave the final name on
    // a file whose data never reached the disk.
    if (ok && durable) ok = ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even after a failed
    // write. Its own error also stops the rename, leaving the old file in place.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        engine::log("FileOp: cannot write %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
    }
    return ok;
}

bool FileOp::writeFile(const std::string& path, const std::string& account, const std::string& password,
                       const std::string& serverAddress, const std::string& serverPort,
                       const std::string& serverName, const std::string& nickname) {
    auto sealed = SecretBox(SecretBox::accountKeyPath()).seal(password, passwordContext(account));
    if (!sealed) {
        // Never fall back to the clear text.
        engine::log("FileOp: account file not written, the password could not be protected");
        return false;
    }
    // The sealed text is joined without escaping and read back the same way, so it must contain no
    // comma.
    std::string line = escapeField(account) + "," + *sealed + "," + escapeField(serverAddress) + "," +
                       escapeField(serverPort) + "," + escapeField(serverName) + "," + escapeField(nickname);
    return writeAtomically(path, line);
}

std::optional<AccountFileFields> FileOp::readAccountFile(const std::string& path) {
    auto data = readSmallFile(path);
    if (!data) return std::nullopt;
    // Hand-edited files may end in a line break; the writer never puts one.
    while (!data->empty() && (data->back() == '\n' || data->back() == '\r')) data->pop_back();
    std::vector<std::string> fields = splitAtComma(*data);
    // Checked before any indexing. Commas inside escaped fields are stored as "%2C" and do not add
    // to the count; an empty file gives one field and is refused.
    if (fields.size() != kAccountFieldCount) {
        engine::log("FileOp: %s has %zu fields, ignored", path.c_str(), fields.size());
        return std::nullopt;
    }
    AccountFileFields out;
    out.account = unescapeField(fields[0]);
    out.serverAddress = unescapeField(fields[2]);
    out.serverPort = unescapeField(fields[3]);
    out.serverName = unescapeField(fields[4]);
    out.nickname = unescapeField(fields[5]);
    // Sealing used the unescaped account name as context, so out.account must be decoded before
    // this call.
    auto plain = SecretBox(SecretBox::accountKeyPath()).open(fields[1], passwordContext(out.account));
    if (plain) {
        out.password = std::move(*plain);
    } else {
        out.password = fields[1];
        if (!fields[1].empty()) engine::log("FileOp: password field is not protected, taken as it is");
    }
    return out;
}

// The element belongs to the document and is not yet linked into it; the caller inserts it where
// it is wanted.
tinyxml2::XMLElement* FileOp::createOneFriend(tinyxml2::XMLDocument& document, const tagUserFriend& f) {
    auto* e = document.NewElement("friend");
    appendNumber(document, e, "id", f.userId);
    auto* name = document.NewElement("name");
    name->SetText(f.name.c_str());
    e->InsertEndChild(name);
    appendNumber(document, e, "photoid", f.photo);
    appendNumber(document, e, "level", f.level);
    appendNumber(document, e, "moodid", f.moodId);
    appendNumber(document, e, "rank", f.rank);
    for (int i = 0; i < 6; ++i) appendNumber(document, e, kSeatTags[i], f.seatPet[i]);
    return e;
}

namespace {

// Builds the whole text in memory, so a queued save holds only a string and does not depend on the
// caller's map.
std::string friendCacheText(const std::map<unsigned, tagUserFriend>& friends, int64_t cd, const std::string& name) {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    auto* users = doc.NewElement("users");
    doc.InsertEndChild(users);
    auto* list = doc.NewElement("friends");
    users->InsertEndChild(list);
    for (const auto& [id, f] : friends) list->InsertEndChild(FileOp::createOneFriend(doc, f));
    list->SetAttribute("name", name.c_str());
    // A 64-bit value takes at most 20 characters with its sign, plus the terminator.
    char cdText[24];
    std::snprintf(cdText, sizeof cdText, "%" PRId64, cd);
    list->SetAttribute("cd", cdText);

    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero, which must not end up in the file.
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? static_cast<std::size_t>(printer.CStrSize() - 1) : 0);
}

}  // namespace

// The rename replaces the file whole; after a power cut the server refills a lost cache, so
// there is no flush to the disk.
bool FileOp::writeUserFriendRecommend(const std::map<unsigned, tagUserFriend>& friends, int64_t cd,
                                      const std::string& name) {
    std::string text = friendCacheText(friends, cd, name);
    waitForBackgroundSaves();  // an older background save must not land after this one
    return writeAtomically(friendCacheFilePath(), text, false);
}

void FileOp::saveUserFriendRecommendInBackground(const std::map<unsigned, tagUserFriend>& friends, int64_t cd,
                                                 const std::string& name) {
    // The text is made here on the calling thread; later changes to friends do not affect this
    // save.
    BackgroundSaver::instance().post(friendCacheFilePath(), friendCacheText(friends, cd, name));
}

void FileOp::waitForBackgroundSaves() { BackgroundSaver::instance().wait(); }

bool FileOp::readUserFriendRecommend(std::map<unsigned, tagUserFriend>& friends, int64_t& cd,
                                     const std::string& name) {
    // Without this wait a load right after a background save could see the previous file.
    waitForBackgroundSaves();
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(friendCacheFilePath().c_str()) != tinyxml2::XML_SUCCESS) return false;
    const auto* root = doc.RootElement();
    if (!root) return false;
    for (const auto* list = root->FirstChildElement("friends"); list; list = list->NextSiblingElement("friends")) {
        const char* key = list->Attribute("name");
        // Elements stored under another name are skipped, and the first match ends the search.
        if (!key || name != key) continue;
        const char* cdText = list->Attribute("cd");
        int64_t value = 0;
        if (cdText) {
            char* end = nullptr;
            errno = 0;
            long long v = std::strtoll(cdText, &end, 10);
            // A missing, non-numeric or overflowing "cd" gives 0; the friends are still loaded.
            if (end != cdText && errno != ERANGE) value = v;
        }
        cd = value;
        // Cleared only after a match, so the caller keeps its old entries when nothing is found. A
        // matching element without friends leaves the map empty and still returns true.
        friends.clear();
        for (const auto* e = list->FirstChildElement("friend"); e; e = e->NextSiblingElement("friend")) {
            tagUserFriend f;
            f.userId = childNumber(e, "id");
            const auto* n = e->FirstChildElement("name");
            if (n && n->GetText()) f.name = n->GetText();
            f.photo = childNumber(e, "photoid");
            f.level = childNumber(e, "level");
            f.moodId = childNumber(e, "moodid");
            f.rank = childNumber(e, "rank");
            for (int i = 0; i < 6; ++i) f.seatPet[i] = childNumber(e, kSeatTags[i]);
            friends.emplace(f.userId, f);  // a later duplicate id keeps the first
        }
        return true;
    }
    return false;
}
