/*
 * Turns raw bytes into frames held in one buffer. The caller reads into space(), reports the
 * amount with added(), then calls next() and consume() until more bytes are needed. A payload
 * points into the buffer, so it must be used before space() moves the bytes.
 */
#include "net/FrameCutter.h"

#include <algorithm>
#include <cstring>

#include "net/FrameHeader.h"

uint8_t* FrameCutter::space() {
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, held_);
        begin_ = 0;
    }
    return buffer_ + held_;
}

void FrameCutter::added(size_t n) {
    // The clamp keeps begin_ + held_ within the buffer.
    held_ = std::min(kCapacity - begin_, held_ + n);
}

void FrameCutter::clear() {
    begin_ = 0;
    held_ = 0;
    skipping_ = 0;
    pending_ = 0;
}

void FrameCutter::drop(size_t n) {
    n = std::min(n, held_);
    held_ -= n;
    // An emptied buffer restarts at 0, which spares space() a move.
    begin_ = held_ ? begin_ + n : 0;
}

void FrameCutter::consume() {
    drop(pending_);
    pending_ = 0;
}

FrameCutter::Cut FrameCutter::next() {
    Cut cut;
    pending_ = 0;
    // The rest of an unknown frame must go first, or its bytes would be taken for a header.
    if (skipping_) {
        size_t n = std::min(skipping_, held_);
        drop(n);
        skipping_ -= n;
        if (skipping_) return cut;
    }
    if (held_ < FrameHeader::kSize) return cut;
    const uint8_t* frame = buffer_ + begin_;
    if (!FrameHeader::hasMagic(frame)) {
        cut.result = Result::Error;
        cut.error = "bad magic";
        return cut;
    }
    FrameHeader h = FrameHeader::read(frame);
    cut.type = h.type;
    size_t size = 0;
    if (int fixed = FrameSizes::fixedSize(h.type)) {
        size = static_cast<size_t>(fixed);
    } else if (int record = FrameSizes::countedRecordSize(h.type)) {
        if (held_ < FrameSizes::kCountedHeader) return cut;
        int16_t n = static_cast<int16_t>(frame[10] | (frame[11] << 8));
        // A count of 3 for type 20181 gives 12 + 3 * 58 = 186 bytes; a negative count gives 12.
        size = FrameSizes::kCountedHeader + (n > 0 ? static_cast<size_t>(n) * static_cast<size_t>(record) : 0);
    } else {
        // Unknown type: skip the whole frame by its header length, even if it is still arriving.
        size_t whole = FrameHeader::kSize + h.length;
        // With length 100 and 40 bytes held, 40 are dropped now and 66 later.
        size_t n = std::min(whole, held_);
        drop(n);
        skipping_ = whole - n;
        cut.result = Result::Skipped;
        return cut;
    }
    if (size > kCapacity) {
        cut.result = Result::Error;
        cut.error = "frame larger than the receive buffer";
        return cut;
    }
    if (held_ < size) return cut;
    cut.result = Result::Frame;
    cut.payload = frame + FrameHeader::kSize;
    cut.payloadSize = size - FrameHeader::kSize;
    pending_ = size;
    return cut;
}
