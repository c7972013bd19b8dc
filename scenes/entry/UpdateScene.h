#pragma once
// The first scene: brings the resource files up to date from the update server, then
// opens the table loading scene. Changed files are downloaded on one worker thread into
// the writable directory, which comes first in the search paths.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "scenes/entry/UpdateList.h"
#include "ui/BaseLayer.h"

namespace engine {
class HttpResponse;
class Label;
class ProgressTimer;
}  // namespace engine

// Travels with "update_start" and "update_finish".
class DownloadFinishFlag : public engine::Ref {
public:
    DownloadFinishFlag() = default;
    DownloadFinishFlag(const std::string& file, bool success, const std::string& message)
        : message(message), fileName(file), success(success) {}

    std::string message;
    std::string fileName;
    bool success = false;
    bool allDone = false;  // only on the notice that ends the update
};

class UpdateScene : public BaseLayer {
public:
    static engine::Scene* scene();   // also asks for "list.md5"
    static UpdateScene* create();
    bool init() override;
    ~UpdateScene() override;
    const char* typeName() const override { return "UpdateScene"; }
    void onExit() override;

    // The two requests, answered on the main thread by OnHttpUpdateListCompleted.
    void SendRequest(const std::string& base, const std::string& fileName);
    void OnHttpUpdateListCompleted(engine::HttpResponse* response);

    static std::vector<updateFileRecord> ParseList(const std::string& path);
    static std::map<std::string, std::string> GetLocalList(const std::string& path);
    // The files to download; fills the stale files.
    std::vector<updateFileRecord> CheckNeedUpdate(const std::vector<updateFileRecord>& serverList,
                                                  const std::string& localListPath);
    static int64_t getTotalSize(const std::vector<updateFileRecord>& list) { return UpdateList::totalSize(list); }

    // Integrity against a broken or truncated transfer only: the lists come from the same server.
    static bool checkMd5(const std::string& path, const std::string& md5);
    static int CreateMyDirectory(const std::string& path);
    static bool copyFile(const std::string& src, const std::string& dst);
    // The server list becomes the local list, then the stale files go. False when the copy failed.
    bool updateLocalList();
    void clearNoUsedFile();
    void setInfo(const std::string& text);

    // Notification handlers.
    void DownloadProgress(const engine::Payload& p);
    void switchStateChanged(const engine::Payload& p);
    void finishCallBack(const engine::Payload& p);
    void startCallBack(const engine::Payload& p);

    // A tap anywhere retries the step that failed.
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;

    // State for tests and the screen.
    std::string infoText() const;
    float progressPercent() const { return percent_; }
    int64_t downloadedBytes() const { return downloadedBytes_; }
    int64_t totalBytes() const { return totalBytes_; }
    const std::vector<updateFileRecord>& downloadList() const { return downloadList_; }
    int nextIndex() const { return nextIndex_.load(); }
    bool isWorkerRunning() const { return workerRunning_.load(); }

    static constexpr double kRequestTimeout = 15;

private:
    struct WorkerTexts {
        std::string cannotMakeDirectory, downloadFailed, checkFailed, cannotWrite, cannotSaveList, tapToRetry;
    };

    void startWorker();
    void joinWorker();
    void runDownloads(const WorkerTexts& texts);
    bool updateLocalList(const WorkerTexts& texts);
    void handleDigest(const std::string& body);
    void handleServerList(const std::string& body);
    void setPercent(float percent);
    void leave();

    int64_t downloadedBytes_ = 0;
    int64_t totalBytes_ = 0;
    std::string writablePath_;
    std::string baseUrl_;
    std::vector<updateFileRecord> serverList_;
    std::vector<updateFileRecord> downloadList_;
    std::map<std::string, std::string> staleFiles_;
    std::atomic<int> nextIndex_{0};
    std::atomic<bool> retryList_{false};
    std::atomic<bool> retryDownload_{false};
    std::atomic<bool> retryDigest_{false};

    std::thread worker_;
    std::atomic<bool> workerRunning_{false};
    std::atomic<bool> stopWorker_{false};
    bool leaving_ = false;
    float percent_ = 0;
    engine::Label* info_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
};
