#include "net/DownloadProgress.h"

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "net/LoadStruct.h"

void postDownloadProgress(int32_t bytes) {
    auto* progress = new LoadStruct(0, bytes);
    engine::Director::instance().performInMainThread([progress] {
        engine::NotificationCenter::instance().post("download", progress);
        progress->release();
    });
}
