/*
 * Checks that notifications posted to a shared queue wait there until a thread drains it, and then
 * reach the observers of the notification center in posting order. The queue outlives each test,
 * so both begin with a drain that clears leftovers. Observers are removed at the end because they
 * capture locals of the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/NotificationCenter.h"
#include "util/MTNotificationQueue.h"

namespace {

// Reports its own destruction through the flag, which must outlive the object.
struct Tracked : engine::Ref {
    explicit Tracked(bool* gone) : gone(gone) {}
    ~Tracked() override { *gone = true; }
    bool* gone;
};

}  // namespace

TEST(MTNotificationQueue, DeliversWorkerPostsInOrderOnTheDrainingThread) {
    auto* q = MTNotificationQueue::sharedInstance();
    q->postNotifications();   // start empty
    std::vector<std::string> seen;
    int observer = 0;
    auto& center = engine::NotificationCenter::instance();
    for (const char* name : {"update_start", "download", "update_finish"})
        center.addObserver(&observer, name, [&seen, name](const engine::Payload&) { seen.push_back(name); });

    std::thread worker([&] {
        EXPECT_EQ(MTNotificationQueue::sharedInstance(), q);
        q->postNotification("update_start", nullptr);
        q->postNotification("download", nullptr);
        q->postNotification("update_finish", nullptr);
    });
    // After the join all three posts are queued, so the empty list shows they are waiting, not
    // late.
    worker.join();
    EXPECT_TRUE(seen.empty());   // nothing is delivered before a drain
    q->postNotifications();
    EXPECT_EQ(seen, (std::vector<std::string>{"update_start", "download", "update_finish"}));
    center.removeAllObservers(&observer);
}

TEST(MTNotificationQueue, ReleasesObjectsNobodyKeepsAndDefersPostsMadeDuringADrain) {
    auto* q = MTNotificationQueue::sharedInstance();
    q->postNotifications();
    bool gone = false;
    // The test keeps no pointer, so only the queue can release the object.
    q->postNotification("nobody_listens", new Tracked(&gone));
    q->postNotifications();
    EXPECT_TRUE(gone);

    int observer = 0;
    int echoes = 0;
    auto& center = engine::NotificationCenter::instance();
    center.addObserver(&observer, "echo", [&](const engine::Payload& p) {
        EXPECT_TRUE(p.isNone());
        // Only the first echo posts again, so the second drain ends the chain.
        if (++echoes == 1) q->postNotification("echo", nullptr);   // must not block
    });
    q->postNotification("echo", nullptr);
    q->postNotifications();
    EXPECT_EQ(echoes, 1);
    EXPECT_EQ(q->pendingCount(), 1u);
    q->postNotifications();
    EXPECT_EQ(echoes, 2);
    center.removeAllObservers(&observer);
}
