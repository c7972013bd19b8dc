#pragma once
// The 6-byte header of every game-server frame, both directions:
// 'a', 'n', int16 message type, uint16 payload length, little-endian. The payload
// repeats the type at its offset 0.
#include <cstddef>
#include <cstdint>

struct FrameHeader {
    static constexpr size_t kSize = 6;
    static constexpr uint8_t kMagic0 = 'a';
    static constexpr uint8_t kMagic1 = 'n';

    int16_t type = 0;
    uint16_t length = 0;

    static bool hasMagic(const uint8_t* p) { return p[0] == kMagic0 && p[1] == kMagic1; }
    static FrameHeader read(const uint8_t* p) {
        FrameHeader h;
        h.type = static_cast<int16_t>(p[2] | (p[3] << 8));
        h.length = static_cast<uint16_t>(p[4] | (p[5] << 8));
        return h;
    }
    void write(uint8_t* p) const {
        p[0] = kMagic0;
        p[1] = kMagic1;
        p[2] = static_cast<uint8_t>(static_cast<uint16_t>(type));
        p[3] = static_cast<uint8_t>(static_cast<uint16_t>(type) >> 8);
        p[4] = static_cast<uint8_t>(length);
        p[5] = static_cast<uint8_t>(length >> 8);
    }
};

// Message types that never travel on the wire: the link's own events, queued by the
// socket thread.
namespace LinkEvent {
constexpr int kConnecting = 11002;
constexpr int kConnected = 11003;
constexpr int kConnectError = 11004;
constexpr int kLost = 11005;   // end of stream, read error or a stream that cannot be cut
}

// The size of every frame the client accepts, known from its type alone or, for the
// counted lists, from the type and the record count at frame offset 10.
namespace FrameSizes {
// Whole frame size of a fixed-size type, 0 when the type is not one.
int fixedSize(int type);
// Record size of a counted type, 0 when the type is not one.
int countedRecordSize(int type);
constexpr size_t kCountedHeader = 12;   // header, type, total, count
}
