// An arbitrary received byte stream, cut into frames as the socket thread does and
// handed to every registered reply handler, as the main thread does.
#include "fuzz/FrameStreamReplay.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    if (size < 1) return 0;
    static FrameCutter cutter;
    netDispatcher.initData();
    fuzzsupport::replayFrames(netDispatcher, cutter, data + 1, size - 1, fuzzsupport::readSizeOf(data[0]));
    return 0;
}
