// The resource update lists: both parsers, their comparison and the size sums. The
// input holds the server list and the local list apart at the first NUL byte.
#include "fuzz/FuzzSupport.h"
#include "scenes/entry/UpdateList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\0');
    std::string server = all.substr(0, cut);
    std::string local = cut == std::string::npos ? all : all.substr(cut + 1);
    UpdateList::records(all);
    auto serverList = UpdateList::parseServerList(server);
    auto localList = UpdateList::parseLocalList(local);
    for (const auto& r : serverList)
        if (!UpdateList::isSafeName(r.name)) std::abort();   // the parser drops unsafe names
    auto cmp = UpdateList::compare(serverList, localList);
    if (UpdateList::totalSize(cmp.download) < 0) std::abort();
    UpdateList::totalSize(serverList, serverList.size() / 2 + 3);
    return 0;
}
