/*
 * Passes slots round a ring: beginWrite and commitWrite fill one, front and pop empty it, strictly
 * in that order.
 */
#include "net/CommandQueue.h"

CommandQueue::CommandQueue() : slots_(new CommandSlot[kSlots]) {
    for (int i = 0; i < kSlots; ++i) slots_[i].payload.reserve(kPayloadReserve);
}

CommandSlot* CommandQueue::beginWrite() {
    CommandSlot& s = slots_[write_.load(std::memory_order_relaxed)];
    // Acquire pairs with the release in pop(), so the consumer has finished with the payload
    // before it is overwritten.
    if (s.full.load(std::memory_order_acquire) != 0) return nullptr;
    return &s;
}

void CommandQueue::commitWrite() {
    int w = write_.load(std::memory_order_relaxed);
    slots_[w].full.store(1, std::memory_order_release);
    // Slot 1023 is followed by slot 0.
    write_.store((w + 1) % kSlots, std::memory_order_relaxed);
}

CommandSlot* CommandQueue::front() {
    CommandSlot& s = slots_[read_.load(std::memory_order_relaxed)];
    if (s.full.load(std::memory_order_acquire) != 1) return nullptr;
    return &s;
}

void CommandQueue::pop() {
    int r = read_.load(std::memory_order_relaxed);
    slots_[r].full.store(0, std::memory_order_release);
    read_.store((r + 1) % kSlots, std::memory_order_relaxed);
}
