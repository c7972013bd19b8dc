#pragma once
// The update lists: the server's "netUpdateList.csv" (name,md5,size) and this
// installation's "localUpdateList.csv" (name,md5[,size]), and the comparison of the two.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One file of an update list.
struct updateFileRecord {
    std::string name;  // relative to the writable directory, "/" between directories
    std::string md5;   // 32 upper-case hexadecimal digits
    int32_t size = 0;  // bytes; only for the progress bar
};

namespace UpdateList {

// Records end with "\r\n"; whatever follows the last one is not a record.
std::vector<std::string> records(const std::string& text);

// Lines of exactly three fields; a size that is no number reads as 0. Names that would
// leave the writable directory are dropped (and logged).
std::vector<updateFileRecord> parseServerList(const std::string& text);
// Name -> digest of lines of two or three fields, a later line for a name replacing an
// earlier one. Unsafe names are dropped as above.
std::map<std::string, std::string> parseLocalList(const std::string& text);

struct Comparison {
    std::vector<updateFileRecord> download;    // new or changed, in server-list order
    std::map<std::string, std::string> stale;  // local entries the server no longer names
};
Comparison compare(const std::vector<updateFileRecord>& server, const std::map<std::string, std::string>& local);

// Sum of the sizes; negative sizes count as 0, so the sum never wraps.
int64_t totalSize(const std::vector<updateFileRecord>& list);
int64_t totalSize(const std::vector<updateFileRecord>& list, size_t count);  // of the first count records

// A name that stays inside the directory it is joined to and is not one of the two lists.
bool isSafeName(const std::string& name);

}  // namespace UpdateList
