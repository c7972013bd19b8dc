#pragma once
// Cuts the received byte stream into frames. A consumed frame only moves the start of the
// held bytes; what is left of a frame moves to the buffer's front once, when room for the
// next read is asked for. The size of an accepted frame comes from its type (the header's
// length field decides only how much of an unknown type to skip). Socket thread only.
#include <cstddef>
#include <cstdint>

class FrameCutter {
public:
    static constexpr size_t kCapacity = 20240;   // receive buffer

    enum class Result {
        NeedMore,   // no whole frame held yet
        Frame,      // a frame of a known type is at the front: payload is valid until consume()
        Skipped,    // a frame of an unknown type was dropped (or is being dropped as it arrives)
        Error,      // the stream can no longer be cut: bad magic, or a frame that can never fit
    };
    struct Cut {
        Result result = Result::NeedMore;
        int type = 0;
        const uint8_t* payload = nullptr;   // from the repeated type on
        size_t payloadSize = 0;
        const char* error = nullptr;
    };

    // Where the next read goes, and how much room is left there.
    uint8_t* space();
    size_t spaceLeft() const { return kCapacity - held_; }
    void added(size_t n);

    Cut next();
    void consume();        // drops the frame last returned as Result::Frame
    void clear();
    size_t held() const { return held_; }
    const uint8_t* data() const { return buffer_ + begin_; }

private:
    void drop(size_t n);

    uint8_t buffer_[kCapacity];
    size_t begin_ = 0;     // the held bytes start here
    size_t held_ = 0;
    size_t skipping_ = 0;  // bytes of an unknown frame still to discard
    size_t pending_ = 0;   // size of the frame returned by next()
};
