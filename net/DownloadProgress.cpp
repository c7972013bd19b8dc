/*
 * Wraps a byte count in a new LoadStruct and posts it as a download notification.
 */
#include "net/DownloadProgress.h"

#include "util/LoadNotifications.h"
#include "util/LoadStruct.h"
#include "util/MTNotificationQueue.h"

void postDownloadProgress(int32_t bytes) {
    MTNotificationQueue::sharedInstance()->postNotification(LoadNotification::kDownload, new LoadStruct(0, bytes));
}
