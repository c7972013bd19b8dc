// Inputs the fuzz targets once broke on, fed the same way again: each must be taken
// without a fault and leave the player's clock usable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "data/UserLocalData.h"
#include "engine/Log.h"
#include "fuzz/FrameStreamReplay.h"

namespace {

std::vector<std::filesystem::path> inputsOf(const std::string& target) {
    std::vector<std::filesystem::path> out;
    const std::filesystem::path dir = std::filesystem::path(SOURCE_DIR) / "tests/net/fuzz_inputs" / target;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzRegression, ReceivedStreamsAreTakenWithoutFault) {
    const int64_t savedOffset = userLocalData.serverTimeOffset;
    const std::string account = userLocalData.account, password = userLocalData.password;
    engine::setLogSink([](const std::string&) {});
    auto net = std::make_unique<NetDispatcher>();
    auto cutter = std::make_unique<FrameCutter>();
    auto inputs = inputsOf("frames");
    ASSERT_FALSE(inputs.empty());
    for (const auto& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        std::vector<uint8_t> data = bytesOf(path);
        ASSERT_FALSE(data.empty());
        userLocalData.serverTimeOffset = 0;
        net->initData();
        fuzzsupport::replayFrames(*net, *cutter, data.data() + 1, data.size() - 1, fuzzsupport::readSizeOf(data[0]));
        // An absurd server time must not become the offset every later time sum adds.
        EXPECT_LT(std::llabs(userLocalData.serverTimeOffset), int64_t(1) << 41);
        EXPECT_GE(userLocalData.getTimestamp(), 0);
    }
    net->shutdown();
    engine::setLogSink(nullptr);
    userLocalData.serverTimeOffset = savedOffset;
    userLocalData.account = account;
    userLocalData.password = password;
}

}  // namespace
