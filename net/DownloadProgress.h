#pragma once
// Posts "download" with a new LoadStruct {0, bytes} for the main thread; any thread.
#include <cstdint>

void postDownloadProgress(int32_t bytes);
