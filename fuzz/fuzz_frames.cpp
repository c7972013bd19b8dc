// An arbitrary received byte stream, cut into frames as the socket thread does and
// handed to every registered reply handler, as the main thread does.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "net/FrameCutter.h"
#include "net/NetDispatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    if (size < 1) return 0;
    // The first byte picks the read size, so frames straddle reads in many ways.
    const size_t readSize = 1 + (data[0] * 1023u) / 255u;
    ++data;
    --size;

    static FrameCutter cutter;
    cutter.clear();
    netDispatcher.initData();
    size_t pos = 0;
    bool lost = false;
    while (pos < size && !lost) {
        size_t n = std::min({readSize, size - pos, cutter.spaceLeft()});
        if (n == 0) break;   // a cutter that neither yields nor drops would stall the link
        std::memcpy(cutter.space(), data + pos, n);
        cutter.added(n);
        pos += n;
        for (;;) {
            FrameCutter::Cut cut = cutter.next();
            if (cut.result == FrameCutter::Result::NeedMore) break;
            if (cut.result == FrameCutter::Result::Skipped) continue;
            if (cut.result == FrameCutter::Result::Error) {
                lost = true;
                break;
            }
            if (const ReplyHandler* handler = netDispatcher.replies().find(cut.type)) {
                ReplyFrame frame;
                frame.type = cut.type;
                frame.argument = 1;
                frame.data = cut.payload;
                frame.size = cut.payloadSize;
                (*handler)(netDispatcher, frame);
            }
            cutter.consume();
        }
    }
    return 0;
}
