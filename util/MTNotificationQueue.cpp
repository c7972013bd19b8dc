/*
 * Carries notifications from posting threads to the thread that calls postNotifications. Posts
 * append under the shared lock, and delivery follows posting order. The queue holds one reference
 * to each non-null object and releases it after delivery.
 */
#include "util/MTNotificationQueue.h"

#include "engine/NotificationCenter.h"

std::mutex sharedNotificationQueueLock;
MTNotificationQueue* MTNotificationQueue::sm_pInstance = nullptr;

MTNotificationQueue* MTNotificationQueue::sharedInstance() {
    // Built once whichever thread asks first; lives as long as the process.
    static MTNotificationQueue* const instance = [] {
        auto* q = new MTNotificationQueue();
        sm_pInstance = q;
        return q;
    }();
    return instance;
}

void MTNotificationQueue::postNotification(const char* name, engine::Ref* object) {
    std::lock_guard<std::mutex> lock(sharedNotificationQueueLock);
    notifications_.push_back({name ? name : "", object});
}

size_t MTNotificationQueue::pendingCount() {
    std::lock_guard<std::mutex> lock(sharedNotificationQueueLock);
    return notifications_.size();
}

void MTNotificationQueue::postNotifications(float) {
    std::vector<NotificationArgs> taken;
    {
        std::lock_guard<std::mutex> lock(sharedNotificationQueueLock);
        taken.swap(notifications_);
    }
    // Delivery runs with the lock released, so an observer may post again without deadlock; its
    // entry waits for the next call.
    auto& center = engine::NotificationCenter::instance();
    for (auto& n : taken) {
        center.post(n.name, engine::Payload::object(n.object));
        if (n.object) n.object->release();
    }
}
