// The recommended-friends cache "userFriendRecommend.xml" as found on the device.
#include "data/FileOp.h"
#include "engine/FileUtils.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    // The static runs this once per process, and it must come before friendCacheFilePath is asked
    // below.
    static const std::string dir = [] {
        engine::FileUtils::instance().setWritablePath(fuzzsupport::scratchDir() + "/");
        return fuzzsupport::scratchDir();
    }();
    (void)dir;
    const std::string path = FileOp::friendCacheFilePath();
    fuzzsupport::writeFile(path, data, size);
    std::map<unsigned, tagUserFriend> friends;
    int64_t cd = 0;
    // All three reads share friends and cd, so what is written back is whatever they left there
    // together.
    for (const char* name : {"player", "", "a"}) FileOp::readUserFriendRecommend(friends, cd, name);
    // What was read writes back and reads back whole.
    if (!friends.empty() && FileOp::writeUserFriendRecommend(friends, cd, "player")) {
        // A fresh map and counter keep the first reads out of the comparison, which covers the
        // number of friends and cd, not each friend's fields.
        std::map<unsigned, tagUserFriend> again;
        int64_t cd2 = 0;
        if (!FileOp::readUserFriendRecommend(again, cd2, "player") || again.size() != friends.size() || cd2 != cd)
            std::abort();
    }
    return 0;
}
