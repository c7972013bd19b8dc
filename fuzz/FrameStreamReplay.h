#pragma once
// Feeds a received byte stream through a frame cutter in reads of a given size and hands
// each frame to the dispatcher's reply handler for its type, as the socket thread and the
// main thread do between them. Stops where the link would drop the stream.
#include <algorithm>
#include <cstring>

#include "net/FrameCutter.h"
#include "net/NetDispatcher.h"

namespace fuzzsupport {

// Returns the number of frames handed on.
inline size_t replayFrames(NetDispatcher& net, FrameCutter& cutter, const uint8_t* data, size_t size,
                           size_t readSize) {
    cutter.clear();
    size_t pos = 0, frames = 0;
    while (pos < size) {
        size_t n = std::min({readSize, size - pos, cutter.spaceLeft()});
        if (n == 0) break;   // a cutter that neither yields nor drops would stall the link
        std::memcpy(cutter.space(), data + pos, n);
        cutter.added(n);
        pos += n;
        for (;;) {
            FrameCutter::Cut cut = cutter.next();
            if (cut.result == FrameCutter::Result::NeedMore) break;
            if (cut.result == FrameCutter::Result::Skipped) continue;
            if (cut.result == FrameCutter::Result::Error) return frames;
            if (const ReplyHandler* handler = net.replies().find(cut.type)) {
                ReplyFrame frame;
                frame.type = cut.type;
                frame.argument = 1;
                frame.data = cut.payload;
                frame.size = cut.payloadSize;
                (*handler)(net, frame);
            }
            cutter.consume();
            ++frames;
        }
    }
    return frames;
}

// The fuzz input's first byte picks the read size (1 to 1024).
inline size_t readSizeOf(uint8_t first) { return 1 + (first * 1023u) / 255u; }

}  // namespace fuzzsupport
