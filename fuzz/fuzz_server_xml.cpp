// The account server's XML replies: the result code and the server list.
#include "fuzz/FuzzSupport.h"
#include "net/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    std::string text(reinterpret_cast<const char*>(data), size);
    HttpClient::getResponseCode(text);
    std::vector<tagServerInfo> list;
    HttpClient::parseServerResponse(list, text);
    size_t total = 0;
    for (const auto& s : list) total += std::string(s.ip).size() + std::string(s.name).size() + std::string(s.status).size();
    return total == static_cast<size_t>(-1);
}
