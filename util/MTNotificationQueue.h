#pragma once
// Notifications posted from any thread, delivered on the main thread by
// postNotifications(), which a scene schedules every frame while it expects them.
#include <mutex>
#include <string>
#include <vector>

#include "engine/Ref.h"

class MTNotificationQueue : public engine::Ref {
public:
    struct NotificationArgs {
        std::string name;
        engine::Ref* object;
    };

    // Safe to call first from any thread.
    static MTNotificationQueue* sharedInstance();

    // Any thread. The queue takes over the poster's reference to object (may be null).
    void postNotification(const char* name, engine::Ref* object);
    // Main thread only; the argument is the scheduler's elapsed time and is ignored.
    void postNotifications(float dt = 0);

    size_t pendingCount();

private:
    MTNotificationQueue() = default;
    static MTNotificationQueue* sm_pInstance;
    std::vector<NotificationArgs> notifications_;
};

// Guards the queue's list; held only while appending or taking the list out.
extern std::mutex sharedNotificationQueueLock;
