#pragma once
// The payload of a player's detail (message 20260), kept whole as it came from the wire.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct tagProtocolUserFriendPet {
    static constexpr std::size_t kSize = 152;
    static constexpr std::size_t kNickname = 6, kNicknameWidth = 50, kPhoto = 56, kLevel = 60, kMood = 64,
                                 kRank = 68, kFurther = 72, kSeats = 76, kDetails = 100, kListKind = 148;
    uint8_t bytes[kSize] = {};

    // Copies at most kSize bytes; a shorter payload leaves the rest zero.
    void assign(const void* data, std::size_t size) {
        std::memset(bytes, 0, kSize);
        if (data) std::memcpy(bytes, data, size < kSize ? size : kSize);
    }
    uint32_t word(std::size_t at) const {
        return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
               (uint32_t(bytes[at + 3]) << 24);
    }
    uint32_t userId() const { return word(2); }
    uint32_t listKind() const { return word(kListKind); }
};
