/*
 * Checks a ring of slots that one side fills and the other empties, first on a single thread, then
 * across two. The writer takes a slot with beginWrite and publishes it with commitWrite; the
 * reader looks at front and frees it with pop. Both beginWrite and front return null instead of
 * blocking, so the callers do the waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "net/CommandQueue.h"

TEST(CommandQueue, WrapsAndNeverOverwritesAnUnreadSlot) {
    auto q = std::make_unique<CommandQueue>();
    for (int i = 0; i < CommandQueue::kSlots; ++i) {
        CommandSlot* s = q->beginWrite();
        ASSERT_NE(s, nullptr) << i;
        s->type = i;
        q->commitWrite();
    }
    EXPECT_EQ(q->beginWrite(), nullptr);   // full: the producer must wait
    EXPECT_EQ(q->writeIndex(), 0);
    for (int i = 0; i < CommandQueue::kSlots - 1; ++i) {
        ASSERT_EQ(q->front()->type, i);
        q->pop();
    }
    ASSERT_NE(q->beginWrite(), nullptr);   // slot 0 is free again
    // Without a commit in between, beginWrite gives the same slot again.
    q->beginWrite()->type = 5000;
    q->commitWrite();
    EXPECT_EQ(q->front()->type, 1023);     // slot 1023, then slot 0
    q->pop();
    EXPECT_EQ(q->readIndex(), 0);
    EXPECT_EQ(q->front()->type, 5000);
    q->pop();
    EXPECT_EQ(q->front(), nullptr);
}

TEST(CommandQueue, HandsOverEverySlotInOrderBetweenTwoThreads) {
    auto q = std::make_unique<CommandQueue>();
    constexpr int kCount = 20000;   // several laps of the ring
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            CommandSlot* s;
            while ((s = q->beginWrite()) == nullptr) std::this_thread::yield();
            s->type = i;
            // Lengths run from 0 to 49, so a slot reused on a later lap must not keep its former
            // size.
            s->payload.assign(static_cast<size_t>(i % 50), static_cast<uint8_t>(i));
            q->commitWrite();
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < kCount) {
        CommandSlot* s = q->front();
        if (!s) { std::this_thread::yield(); continue; }
        inOrder = inOrder && s->type == expected && s->payload.size() == static_cast<size_t>(expected % 50);
        q->pop();
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}
