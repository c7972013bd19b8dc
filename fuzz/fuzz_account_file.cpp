// The account file "userAccount.txt" as found on the device, and the field escapes.
#include "data/FileOp.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    static const std::string path = fuzzsupport::scratchDir() + "/userAccount.txt";
    fuzzsupport::writeFile(path, data, size);
    if (auto fields = FileOp::readAccountFile(path)) {
        // Whatever was read writes back and reads back the same.
        if (FileOp::writeFile(path, fields->account, fields->password, fields->serverAddress, fields->serverPort,
                              fields->serverName, fields->nickname)) {
            auto again = FileOp::readAccountFile(path);
            if (!again || again->account != fields->account || again->password != fields->password ||
                again->nickname != fields->nickname)
                std::abort();
        }
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (FileOp::unescapeField(FileOp::escapeField(text)) != text) std::abort();
    FileOp::unescapeField(text);
    return 0;
}
