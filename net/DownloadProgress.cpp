#include "net/DownloadProgress.h"

#include "util/LoadStruct.h"
#include "util/MTNotificationQueue.h"

void postDownloadProgress(int32_t bytes) {
    MTNotificationQueue::sharedInstance()->postNotification("download", new LoadStruct(0, bytes));
}
