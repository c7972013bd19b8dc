/*
 * Brings the writable folder in line with the server's file list, then replaces itself with the
 * LoadCsvSence scene. The digest of the local list is compared with the server's; if they differ,
 * the server list is fetched, compared with the local one, and a worker thread downloads what is
 * new or changed. The worker touches no label or bar: it posts notices to MTNotificationQueue,
 * which a scheduled call drains on the main thread into the callbacks here. A failure sets one of
 * three retry flags, and the next tap repeats that step. The thread must be joined before the
 * scene goes away.
 */
#include "scenes/entry/UpdateScene.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "data/DataDispatcher.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpRequest.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "net/HttpClient.h"
#include "net/HttpDownloader.h"
#include "net/Md5.h"
#include "scenes/entry/EntryNotifications.h"
#include "scenes/entry/LoadCsvSence.h"
#include "util/GlobalEntity.h"
#include "util/LoadNotifications.h"
#include "util/LoadStruct.h"
#include "util/MTNotificationQueue.h"
#include "util/ResourcePaths.h"

namespace {

enum Tag { kStatusLabel = 0, kProgressBar = 1 };

// Layout, in design units from the bottom of the window.
constexpr const char* kFont = "Marker Felt";
constexpr float kFontSize = 22;
constexpr float kInfoY = 200;
constexpr float kBarY = 150;
constexpr const char* kBarFrame = "progressbar.png";
constexpr const char* kBarFill = "progressbarleft.png";

// Texts of the string table.
enum Text {
    kUpToDate = 10200,
    kUpdating = 10201,
    kUpdateDone = 10202,
    kNoResponse = 10203,
    kRequestFailed = 10204,
    kDownloadFailed = 10206,
    kCannotMakeDirectory = 10207,
    kCannotWrite = 10208,
    kCannotSaveList = 10209,
    kCheckFailed = 10210,
    kTapToRetry = 10211,
};

constexpr const char* kDigestName = "list.md5";
constexpr const char* kServerListName = "netUpdateList.csv";
constexpr const char* kLocalListName = "localUpdateList.csv";
// Ends in the query key, so an address is completed by appending the encoded file name.
constexpr const char* kUpdatePath = "/VastelServer/getFile?fileName=";
// A download is written beside its target and renamed over it once its digest matches,
// so a broken transfer never replaces (or shadows) a good file.
constexpr const char* kPartialSuffix = ".download";
constexpr const char* kDrainKey = "MTNotificationQueue::postNotifications";

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// Used from both threads. A kUpdateFinish notice with a null flag means there was nothing to
// update, and finishCallBack then leaves the scene.
void post(const char* name, DownloadFinishFlag* flag) {
    MTNotificationQueue::sharedInstance()->postNotification(name, flag);
}

float percentOf(int64_t done, int64_t total) {
    if (total <= 0) return 100;  // nothing to count: no division by zero
    // Capped because the sizes in the list need not match the bytes received: 150 of 600 gives 25,
    // 700 of 600 gives 100.
    return static_cast<float>(std::min<double>(100.0, 100.0 * static_cast<double>(done) / static_cast<double>(total)));
}

std::string readWhole(const std::string& path) {
    auto& files = engine::FileUtils::instance();
    // A missing or unreadable file reads as empty text, which the parsers turn into an empty list;
    // a first start without a local list therefore needs no special case.
    if (!files.isFileExist(path)) return {};
    return files.getFileData(path).value_or(std::string());
}

}  // namespace

engine::Scene* UpdateScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    UpdateScene* layer = create();
    if (!layer) return scene;
    scene->addChild(layer);
    // The update starts here and not in init, so a layer made by create() alone sends no request.
    layer->SendRequest(layer->baseUrl_, kDigestName);
    return scene;
}

UpdateScene* UpdateScene::create() { return engine::createWith<UpdateScene>(); }

bool UpdateScene::init() {
    retryList_ = retryDownload_ = retryDigest_ = false;
    downloadedBytes_ = totalBytes_ = 0;
    nextIndex_ = 0;
    baseUrl_ = HttpClient().baseUrl() + kUpdatePath;
    auto& files = engine::FileUtils::instance();
    writablePath_ = files.writablePath();
    if (!BaseLayer::init()) return false;

    auto& center = engine::NotificationCenter::instance();
    center.addObserver(this, LoadNotification::kDownload, &UpdateScene::DownloadProgress);
    center.addObserver(this, LoadNotification::kProgress, &UpdateScene::switchStateChanged);
    center.addObserver(this, EntryNotification::kUpdateFinish, &UpdateScene::finishCallBack);
    center.addObserver(this, EntryNotification::kUpdateStart, &UpdateScene::startCallBack);
    MTNotificationQueue* queue = MTNotificationQueue::sharedInstance();  // made here, on the main thread
    // Runs up to 60 times a second and hands the worker's notices to the observers above. Without
    // it the label and bar would stand still and the all-done notice would not arrive.
    engine::Director::instance().scheduler().schedule(
        this, kDrainKey, [queue](float dt) { queue->postNotifications(dt); }, 1.0f / 60, engine::kRepeatForever, 0,
        false);

    // Downloaded files shadow the packaged ones of the same name.
    files.addSearchPath(writablePath_, true);

    const engine::Size win = engine::Director::instance().getWinSize();
    if (engine::Sprite* background = engine::Sprite::create(res::ui2_general_GBg_png)) {
        background->setPosition(win.width / 2, win.height / 2);
        addChild(background);
    }
    info_ = engine::Label::create(text(kUpdating), kFont, kFontSize);
    if (info_) {
        info_->setColor(engine::Color3B(255, 255, 255));
        info_->setPosition(win.width / 2, kInfoY);
        addChild(info_, 0, kStatusLabel);
    }
    if (engine::Sprite* frame = engine::Sprite::create(kBarFrame)) {
        frame->setPosition(win.width / 2, kBarY);
        addChild(frame, 1);
    }
    if (engine::Sprite* fill = engine::Sprite::create(kBarFill)) {
        bar_ = engine::ProgressTimer::create(fill);
        if (bar_) {
            bar_->setType(engine::ProgressTimer::Type::Bar);
            // With this midpoint and a change rate of 1 across and 0 up, the bar grows from left
            // to right at full height.
            bar_->setMidpoint(engine::Vec2(0, 1));
            bar_->setBarChangeRate(engine::Vec2(1, 0));
            bar_->setPercentage(0);
            bar_->setPosition(win.width / 2, kBarY);
            addChild(bar_, 1, kProgressBar);
        }
    }
    setTouchEnabled(true);
    return true;
}

UpdateScene::~UpdateScene() {
    // Repeats the cleanup of onExit for a layer destroyed without having been on stage. The join
    // matters most: destroying a std::thread that is still joinable ends the program.
    stopWorker_ = true;
    joinWorker();
    engine::Director::instance().scheduler().unschedule(this, kDrainKey);
    engine::NotificationCenter::instance().removeAllObservers(this);
}

void UpdateScene::onExit() {
    // An HTTP answer may still arrive after this, since the request holds the scene; the flag
    // makes OnHttpUpdateListCompleted drop it.
    leaving_ = true;
    // The worker looks at this flag only between files, so the join below can wait for the
    // transfer in progress.
    stopWorker_ = true;
    joinWorker();
    engine::Director::instance().scheduler().unschedule(this, kDrainKey);
    engine::NotificationCenter::instance().removeAllObservers(this);
    BaseLayer::onExit();
}

// ---- requests

void UpdateScene::SendRequest(const std::string& base, const std::string& fileName) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    if (!request) return;
    request->setUrl(base + HttpClient::encodeUrlName(fileName));
    request->setRequestType(engine::HttpRequest::Type::Get);
    // The tag carries the file name to the answer, where it decides between handleDigest and
    // handleServerList.
    request->setTag(fileName);
    request->setConnectTimeout(kRequestTimeout);
    request->setReadTimeout(kRequestTimeout);
    request->setTarget(this);  // keeps the scene alive until the answer has been handled
    request->setResponseCallback([this](engine::HttpResponse* response) { OnHttpUpdateListCompleted(response); });
    engine::HttpRequester::instance().send(request);
}

void UpdateScene::OnHttpUpdateListCompleted(engine::HttpResponse* response) {
    if (leaving_) return;
    if (!response || !response->getRequest()) {
        // Without a request there is no tag to tell which file was asked for, so the retry goes to
        // the server list, which works without the digest step.
        retryList_ = true;
        setInfo(text(kNoResponse) + text(kTapToRetry));
        return;
    }
    const std::string& tag = response->getRequest()->getTag();
    // Both tests are needed: a transfer can succeed and still bring an error page, which must not
    // be parsed as a list.
    const bool ok = response->isSucceed() && response->getResponseCode() == 200;
    if (tag == kDigestName) {
        if (!ok) {
            retryDigest_ = true;
            setInfo(text(kRequestFailed) + text(kTapToRetry));
            return;
        }
        handleDigest(response->getResponseData());
    } else if (tag == kServerListName) {
        if (!ok) {
            retryList_ = true;
            setInfo(text(kRequestFailed) + text(kTapToRetry));
            return;
        }
        handleServerList(response->getResponseData());
    }
}

void UpdateScene::handleDigest(const std::string& body) {
    // The local list through the search paths: a downloaded one first, else a packaged one.
    const std::string local = readWhole(kLocalListName);
    // The digests can match because a finished update leaves the local list as an exact copy of
    // the server's. Lines appended by an interrupted update change the digest, so the server list
    // is then fetched and compared again.
    if (md5FromBuffer(local.data(), local.size()) == body) {
        setInfo(text(kUpToDate));
        post(EntryNotification::kUpdateFinish, nullptr);
        return;
    }
    SendRequest(baseUrl_, kServerListName);
}

void UpdateScene::handleServerList(const std::string& body) {
    if (workerRunning_) return;  // the list in use must not change under the worker
    // The list is stored before it is parsed because updateLocalList later copies this very file
    // over the local list.
    const std::string path = writablePath_ + kServerListName;
    if (!engine::FileUtils::instance().writeFile(path, body)) {
        retryList_ = true;
        setInfo(path + " " + text(kCannotWrite) + text(kTapToRetry));
        return;
    }
    serverList_ = ParseList(path);
    downloadList_ = CheckNeedUpdate(serverList_, writablePath_ + kLocalListName);
    totalBytes_ = getTotalSize(downloadList_);
    downloadedBytes_ = 0;
    nextIndex_ = 0;
    setPercent(0);
    if (downloadList_.empty()) {
        // The digests differed although no file needs downloading, for instance because the server
        // only dropped entries. Saving the list here lets the next start match at once, and
        // removes the dropped files.
        updateLocalList();
        setInfo(text(kUpToDate));
        post(EntryNotification::kUpdateFinish, nullptr);
        return;
    }
    startWorker();
}

// ---- lists and files

std::vector<updateFileRecord> UpdateScene::ParseList(const std::string& path) {
    return UpdateList::parseServerList(readWhole(path));
}

std::map<std::string, std::string> UpdateScene::GetLocalList(const std::string& path) {
    return UpdateList::parseLocalList(readWhole(path));
}

std::vector<updateFileRecord> UpdateScene::CheckNeedUpdate(const std::vector<updateFileRecord>& serverList,
                                                           const std::string& localListPath) {
    UpdateList::Comparison c = UpdateList::compare(serverList, GetLocalList(localListPath));
    // Only the download half is returned; the stale half waits here until clearNoUsedFile runs
    // after a successful update.
    staleFiles_ = std::move(c.stale);
    return std::move(c.download);
}

bool UpdateScene::checkMd5(const std::string& path, const std::string& md5) {
    // An empty expected digest is refused outright, so a record without one can't pass whatever
    // md5FromFile returns.
    return !md5.empty() && md5FromFile(path) == md5;
}

int UpdateScene::CreateMyDirectory(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    const int rc = ::mkdir(path.c_str(), 0777);
    // The second stat covers a directory that appeared between the first check and mkdir. A plain
    // file of that name also gives EEXIST, but fails S_ISDIR and is reported as an error.
    if (rc == 0 || (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return 0;
    return rc;
}

bool UpdateScene::copyFile(const std::string& src, const std::string& dst) {
    auto& files = engine::FileUtils::instance();
    const auto data = files.getFileData(src);
    return data && files.writeFile(dst, *data);
}

// For the main thread, which may read the string table; the worker calls the overload below with
// texts copied beforehand.
bool UpdateScene::updateLocalList() {
    WorkerTexts texts;
    texts.cannotSaveList = text(kCannotSaveList);
    return updateLocalList(texts);
}

bool UpdateScene::updateLocalList(const WorkerTexts& texts) {
    const std::string copied = writablePath_ + kLocalListName;
    if (!copyFile(writablePath_ + kServerListName, copied)) {
        post(EntryNotification::kUpdateFinish,
             new DownloadFinishFlag(copied, false, texts.cannotSaveList + texts.tapToRetry));
        retryDownload_ = true;
        return false;
    }
    // Files are removed only once the new list is saved. The other way round, a failed copy would
    // leave a local list that still names deleted files.
    clearNoUsedFile();
    post(EntryNotification::kUpdateFinish, new DownloadFinishFlag(copied, true, ""));
    return true;
}

void UpdateScene::clearNoUsedFile() {
    auto& files = engine::FileUtils::instance();
    for (const auto& entry : staleFiles_)
        if (UpdateList::isSafeName(entry.first)) files.removeFile(writablePath_ + entry.first);  // may be packaged only
    staleFiles_.clear();
}

// ---- the worker

void UpdateScene::startWorker() {
    // A thread that is still joinable means an earlier attempt ended without being joined, so this
    // start is a retry.
    const bool retry = worker_.joinable();
    joinWorker();
    if (retry) {
        // Deliver what the last attempt posted before its bytes are taken back.
        MTNotificationQueue::sharedInstance()->postNotifications();
        // Bytes of the unfinished file are dropped, as it is fetched again from its start. With
        // sizes 100, 200 and 300 and a failure 150 bytes into the second, the count goes from 250
        // back to 100, and the bar to about 17 percent.
        downloadedBytes_ = UpdateList::totalSize(downloadList_, static_cast<size_t>(nextIndex_.load()));
        setPercent(percentOf(downloadedBytes_, totalBytes_));
    }
    // Texts copied here on the main thread; the worker reads no table.
    WorkerTexts texts;
    texts.cannotMakeDirectory = text(kCannotMakeDirectory);
    texts.downloadFailed = text(kDownloadFailed);
    texts.checkFailed = text(kCheckFailed);
    texts.cannotWrite = text(kCannotWrite);
    texts.cannotSaveList = text(kCannotSaveList);
    texts.tapToRetry = text(kTapToRetry);
    // Both flags are set before the thread exists. Set afterwards, workerRunning_ could overwrite
    // the false of a worker that had already ended, and handleServerList would ignore later lists.
    stopWorker_ = false;
    workerRunning_ = true;
    // The texts are captured by value because the local copy is gone long before the thread ends.
    worker_ = std::thread([this, texts] { runDownloads(texts); });
}

void UpdateScene::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

// Body of the worker thread. Each file goes through download, digest check, rename and an appended
// line in the local list, in that order; a failure in one of these posts a message and ends the
// loop, leaving nextIndex_ at the failed file for the retry.
void UpdateScene::runDownloads(const WorkerTexts& texts) {
    auto& files = engine::FileUtils::instance();
    HttpDownloader downloader;
    downloader.setTimeouts(static_cast<long>(kRequestTimeout), static_cast<long>(kRequestTimeout));
    const std::string localList = writablePath_ + kLocalListName;
    bool failed = false;
    auto fail = [&](const std::string& name, const std::string& what) {
        post(EntryNotification::kUpdateFinish,
             new DownloadFinishFlag(name, false, name + " " + what + texts.tapToRetry));
        failed = true;
    };

    for (int i = nextIndex_; i < static_cast<int>(downloadList_.size()) && !stopWorker_; ++i) {
        const updateFileRecord& record = downloadList_[static_cast<size_t>(i)];
        const std::string& name = record.name;
        if (!UpdateList::isSafeName(name)) {  // the readers drop these; never write outside the folder
            fail(name, texts.cannotWrite);
            break;
        }
        const std::vector<std::string> pieces = split(name, "/");
        std::string relative;
        // The last piece is the file itself and is left out: "a/b/c.png" asks for "a/" and then
        // "a/b/", parents first.
        for (size_t k = 0; k + 1 < pieces.size(); ++k) {
            relative += pieces[k] + "/";
            if (CreateMyDirectory(writablePath_ + relative) != 0) {
                post(EntryNotification::kUpdateFinish, new DownloadFinishFlag(name, false, texts.cannotMakeDirectory));
                break;
            }
        }
        post(EntryNotification::kUpdateStart, new DownloadFinishFlag(name, true, ""));

        const std::string target = writablePath_ + name;
        const std::string partialName = name + kPartialSuffix;
        const std::string partial = writablePath_ + partialName;
        if (!downloader.DownLoad(baseUrl_ + HttpClient::encodeUrlName(name), writablePath_, partialName)) {
            files.removeFile(partial);
            fail(name, texts.downloadFailed);
            break;
        }
        // Checked while the data still has its partial name, so the rename below publishes only
        // content that matches the list.
        if (!checkMd5(partial, record.md5)) {
            files.removeFile(partial);
            fail(name, texts.checkFailed);
            break;
        }
        if (std::rename(partial.c_str(), target.c_str()) != 0) {
            files.removeFile(partial);
            fail(name, texts.cannotWrite);
            break;
        }
        // Appended only after the rename, so a line in the local list stands for a file already in
        // place. If the update is cut short, compare finds these lines next time and skips the
        // finished files; parseLocalList lets the later line for a name win.
        FILE* out = std::fopen(localList.c_str(), "ab");
        if (!out) {
            fail(name, texts.cannotWrite);
            break;
        }
        // The line end is required: UpdateList::records ignores text that has none after it.
        const std::string line = name + "," + record.md5 + "\r\n";
        const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
        // fclose comes first in the test so that it runs even after a short write; it also flushes
        // the buffer, so a full disk may show up only here.
        if (std::fclose(out) != 0 || !written) {
            fail(name, texts.cannotWrite);
            break;
        }
        // Moves on only when the file and its line are both written, which is what lets a retry
        // resume here.
        nextIndex_ = i + 1;
        post(EntryNotification::kUpdateFinish, new DownloadFinishFlag(name, true, ""));
    }

    // The all-done notice is the last thing this thread does, so the scene can join it
    // right away and a failing final copy is still shown.
    if (!failed && !stopWorker_ && updateLocalList(texts)) {
        auto* done = new DownloadFinishFlag();
        done->allDone = true;
        post(EntryNotification::kUpdateFinish, done);
    }
    // Set after the failure notice is queued: a retry tap then finds it in the queue.
    if (failed) retryDownload_ = true;
    workerRunning_ = false;
}

// ---- the screen

void UpdateScene::setInfo(const std::string& textToShow) {
    if (info_) info_->setString(textToShow);
}

std::string UpdateScene::infoText() const { return info_ ? info_->getString() : std::string(); }

void UpdateScene::setPercent(float percent) {
    percent_ = percent;
    if (bar_) bar_->setPercentage(percent);
}

void UpdateScene::DownloadProgress(const engine::Payload& p) {
    const LoadStruct* progress = p.as<LoadStruct>();
    if (!progress) return;
    // Here done is the number of bytes since the previous notice and is added up over all files,
    // unlike switchStateChanged, where done and total already form a complete fraction.
    downloadedBytes_ += std::max<int32_t>(progress->done, 0);
    setPercent(percentOf(downloadedBytes_, totalBytes_));
}

void UpdateScene::switchStateChanged(const engine::Payload& p) {
    if (const LoadStruct* progress = p.as<LoadStruct>()) setPercent(percentOf(progress->done, progress->total));
}

void UpdateScene::startCallBack(const engine::Payload& p) {
    if (const auto* flag = p.as<DownloadFinishFlag>()) setInfo(flag->fileName + " " + text(kUpdating));
}

void UpdateScene::finishCallBack(const engine::Payload& p) {
    const auto* flag = p.as<DownloadFinishFlag>();
    // No flag: the local files were already current, so the scene leaves without touching the bar
    // or text.
    if (!flag) return leave();
    if (flag->allDone) {
        setPercent(100);  // also when every file was empty and no byte was counted
        setInfo(text(kUpdateDone));
        return leave();
    }
    // Success notices of single files carry no message and leave the label alone.
    if (!flag->success && !flag->message.empty()) setInfo(flag->message);
}

void UpdateScene::leave() {
    if (leaving_) return;
    // Set before the join and the scene change, so a second finish notice, a late answer or a tap
    // does nothing more.
    leaving_ = true;
    joinWorker();  // it has posted its last notice; nothing of this scene is used after that
    if (engine::Scene* next = LoadCsvSence::scene()) engine::Director::instance().replaceScene(next);
}

void UpdateScene::touchesEnded(const std::vector<engine::Touch*>&) {
    if (leaving_) return;
    // The failure text gives way to the working one, so the tap shows it was taken.
    if (retryList_.exchange(false)) {
        setInfo(text(kUpdating));
        SendRequest(baseUrl_, kServerListName);
    } else if (retryDigest_.exchange(false)) {
        setInfo(text(kUpdating));
        SendRequest(baseUrl_, kDigestName);
    } else if (retryDownload_.exchange(false)) {
        // Equality is allowed on purpose: with three files done and nextIndex_ at 3, only the
        // final list copy failed, and the new worker skips its loop and repeats just that copy.
        if (nextIndex_ <= static_cast<int>(downloadList_.size())) {
            // Called before setInfo because it delivers notices still queued from the failed
            // attempt, whose message would otherwise replace the working text.
            startWorker();
            setInfo(text(kUpdating));
        }
    }
}
