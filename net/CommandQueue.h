#pragma once
// The ring of command slots between the socket thread (the one producer) and the main
// thread (the one consumer). No lock: a slot's full flag hands it over, set last with
// a release store and read with an acquire load. The producer never writes into a
// slot whose flag is still set.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Each slot and each index on a cache line of its own: the two threads work on neighbouring
// slots at the same time, and a shared line would travel between their cores on every write.
struct alignas(64) CommandSlot {
    std::atomic<int> full{0};
    int argument = 0;           // 1 for a received frame, 0 for a link event
    int type = 0;               // message type
    uint32_t epoch = 0;         // link reset this entry belongs to
    uint32_t connection = 0;    // connect request whose socket (or attempt) the entry came from
    std::vector<uint8_t> payload;   // from the repeated type on; any frame that fits the receive buffer
};

class CommandQueue {
public:
    static constexpr int kSlots = 1024;
    static constexpr size_t kPayloadReserve = 2048;

    CommandQueue();

    // Producer. Null when the slot at the write index is still full.
    CommandSlot* beginWrite();
    void commitWrite();        // publishes the slot from beginWrite() and advances

    // Consumer. Null when the ring is empty.
    CommandSlot* front();
    void pop();                // hands the slot from front() back to the producer

    int readIndex() const { return read_.load(std::memory_order_relaxed); }
    int writeIndex() const { return write_.load(std::memory_order_relaxed); }
    const CommandSlot& slot(int i) const { return slots_[i]; }

private:
    std::unique_ptr<CommandSlot[]> slots_;
    alignas(64) std::atomic<int> read_{0};    // written by the consumer only
    alignas(64) std::atomic<int> write_{0};   // written by the producer only
};
