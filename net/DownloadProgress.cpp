#include "net/DownloadProgress.h"

#include "net/LoadStruct.h"
#include "net/MTNotificationQueue.h"

void postDownloadProgress(int32_t bytes) {
    MTNotificationQueue::sharedInstance()->postNotification("download", new LoadStruct(0, bytes));
}
