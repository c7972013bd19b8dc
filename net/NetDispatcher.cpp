/*
 * Runs the server link on two threads. The socket thread connects, reads and cuts the stream into
 * frames, which it queues in a ring together with link events; the main thread empties the ring in
 * RunDispatcher, calls the handler for the type, and sends requests itself under sendMutex_.
 * Connect and close requests go the other way through one pending slot and an eventfd wake.
 * linkState_ is -1 closed, 0 connect asked, 1 connecting, 2 connected. Slots carry a connection
 * number and a reset epoch, by which the main thread drops stale ones.
 */
#include "net/NetDispatcher.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"

namespace {

std::string& defaultAddress() {
    static std::string address = "127.0.0.1";
    return address;
}

std::atomic<int>& defaultPort() {
    static std::atomic<int> port{NetDispatcher::kDefaultPort};
    return port;
}

std::function<engine::Scene*()>& titleSceneFactory() {
    static std::function<engine::Scene*()> factory;
    return factory;
}

constexpr int kReadChunk = 1024;
constexpr int kSelectMs = 1000;
constexpr int kRingFullPauseMs = 2;

engine::NotificationCenter& center() { return engine::NotificationCenter::instance(); }

}  // namespace

NetDispatcher::NetDispatcher() {
    // Non-blocking, because drainWake reads until the read fails. Without a descriptor wake does
    // nothing, and the waits, whose poll ignores a negative descriptor, simply run to their
    // time-outs.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    registerLinkHandlers();
    registerReplyFamilies(*this);
    // Started last, when wakeFd_ and the handler table are ready for what the thread will use and
    // queue.
    thread_ = std::thread([this] { SocketThread(); });
}

NetDispatcher::~NetDispatcher() {
    shutdown();
    // After the join in shutdown, as the socket thread polls this descriptor until it ends.
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void NetDispatcher::shutdown() {
    // Runs once, whether called directly or by the destructor. The stop flag is set before the
    // wake, so that the woken thread sees it and the join does not wait out a poll.
    std::call_once(shutdownOnce_, [this] {
        stop_.store(true);
        wake();
        if (thread_.joinable()) thread_.join();
        std::lock_guard<std::mutex> lock(sendMutex_);
        socket_.Close();
        socketOpen_.store(false);
        linkState_.store(-1);
    });
}

// ---------------------------------------------------------------- link requests (main thread)

void NetDispatcher::setDefaultServerAddress(const std::string& address) { defaultAddress() = address; }
std::string NetDispatcher::defaultServerAddress() { return defaultAddress(); }
void NetDispatcher::setDefaultServerPort(int port) {
    // A port out of range leaves the previous default in place.
    if (port > 0 && port <= 65535) defaultPort() = port;
}
int NetDispatcher::defaultServerPort() { return defaultPort(); }

// Reads the leading digits: "80x" gives 80, while "x", "0" and "70000" give 0, which
// attemptConnect rejects. Empty text means kDefaultPort. Leaving the loop above 65535 also keeps
// value from overflowing on a long row of digits.
int NetDispatcher::parsePort(const std::string& text) {
    if (text.empty()) return kDefaultPort;
    long value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 65535) return 0;
    }
    return i == 0 || value == 0 ? 0 : static_cast<int>(value);
}

void NetDispatcher::Connect() {
    if (userLocalData.serverAddress.empty())
        ConnectTo(defaultServerAddress(), std::to_string(defaultServerPort()));
    else
        ConnectTo(userLocalData.serverAddress, userLocalData.serverPort);
}

void NetDispatcher::ConnectTo(const std::string& address, const std::string& portText) {
    LinkRequest r;
    r.kind = LinkRequest::Connect;
    r.address = address;
    r.port = parsePort(portText);
    // Raises connection_ before the request copies it, so that events of this attempt carry the
    // new number. The state is set to 0 before the request is published, since attemptConnect
    // moves it on from 0.
    forgetConnection();
    r.connection = connection_;
    linkState_.store(0);
    request(std::move(r));
}

int NetDispatcher::closeSocket() {
    bool wasOpen = socketOpen_.load();
    {
        // Sends stop at once; the socket thread closes the descriptor itself.
        std::lock_guard<std::mutex> lock(sendMutex_);
        // Taking the lock waits for a send in progress. The -1 also makes the exchange in linkLost
        // fail, so a close that was asked for is not reported as a loss.
        linkState_.store(-1);
    }
    forgetConnection();
    LinkRequest r;
    r.kind = LinkRequest::Close;
    request(std::move(r));
    return wasOpen ? 0 : -1;
}

// Whatever the old connection still has in the ring, frames and link events alike, is
// dropped from here on, and no reply is awaited on it any more.
void NetDispatcher::forgetConnection() {
    // Going from 4 to 5, for instance, makes RunDispatcher pop the slots stamped 4 without
    // handling them.
    ++connection_;
    replyAwaited_ = false;
    replyRegister_.clear();
}

void NetDispatcher::PosNotificationDisconnect() {
    closeSocket();
    replyAwaited_ = false;
    center().post(NetNotification::kDisconnect);
}

void NetDispatcher::initData() {
    replyAwaited_ = false;
    replyRegister_.clear();
    // Whatever the socket thread still holds or queues from before is dropped: it clears
    // its receive buffer and the dispatcher skips slots of an older reset.
    epoch_.fetch_add(1);
    wake();   // else a reply read before the thread's next pass would carry the old reset
    userLocalData.initData();
    for (auto& hook : resetHooks_) hook();
}

void NetDispatcher::request(LinkRequest r) {
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        // There is a single slot: a request not yet taken is replaced by the newer one. A close
        // followed at once by a connect still closes the old socket, because attemptConnect drops
        // it first.
        request_ = std::move(r);
        requestPending_.store(true);
    }
    wake();
}

void NetDispatcher::injectForTest(int argument, int type, const void* payload, size_t size) {
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        const auto* p = static_cast<const uint8_t*>(payload);
        // Stamped with the current connection, so that RunDispatcher accepts it like a frame read
        // from the socket. A null payload becomes an empty one whatever size says.
        injected_.push_back({argument, type, connection_, std::vector<uint8_t>(p, p + (p ? size : 0))});
        requestPending_.store(true);
    }
    wake();
}

void NetDispatcher::wake() {
    if (wakeFd_ < 0) return;
    uint64_t one = 1;
    // The result can be ignored: if the counter is too full to add to, it is already readable and
    // the poll wakes anyway.
    ssize_t r = ::write(wakeFd_, &one, sizeof one);
    (void)r;
}

// ---------------------------------------------------------------- socket thread

void NetDispatcher::drainWake() {
    uint64_t count;
    // One read takes the whole count and resets it to zero; the next fails and ends the loop.
    // Several wakes thus merge into one, which loses no request, as requestPending_ stays set
    // until takeRequest.
    while (::read(wakeFd_, &count, sizeof count) > 0) {
    }
}

NetDispatcher::LinkRequest NetDispatcher::takeRequest(std::vector<Injected>& injected) {
    std::lock_guard<std::mutex> lock(requestMutex_);
    LinkRequest r = std::move(request_);
    request_ = LinkRequest();
    // The caller passes an empty vector, so the swap both hands over the messages and empties the
    // list. The flag is cleared under the same lock, so a request made afterwards sets it again.
    injected.swap(injected_);
    requestPending_.store(false);
    return r;
}

void NetDispatcher::syncEpoch() {
    uint32_t e = epoch_.load();
    if (e != threadEpoch_) {
        threadEpoch_ = e;
        cutter_.clear();
    }
}

void NetDispatcher::SocketThread() {
    std::vector<Injected> injected;
    while (!stop_.load()) {
        LinkRequest r;
        if (requestPending_.load()) r = takeRequest(injected);
        syncEpoch();   // after the request: an initData made before it is seen with it
        for (auto& m : injected)
            WriteCommandQueue(m.argument, m.type, m.payload.data(), m.payload.size(), false, m.connection);
        injected.clear();
        if (r.kind == LinkRequest::Close) {
            dropSocket();
        } else if (r.kind == LinkRequest::Connect) {
            attemptConnect(r);
            // Back to the top before reading, so that a request made during the attempt is taken
            // first.
            continue;
        }
        if (socketOpen_.load()) {
            readOnce();
        } else {
            // With no socket there is nothing to read; the thread sleeps until a wake or for at
            // most kSelectMs.
            pollfd fd{wakeFd_, POLLIN, 0};
            ::poll(&fd, 1, kSelectMs);
            drainWake();
        }
    }
    dropSocket();
}

void NetDispatcher::dropSocket() {
    // The lock keeps the descriptor from being closed while sendBytes is using it. linkState_ is
    // left to the callers, who know whether this is a failure, a loss or an intended close.
    std::lock_guard<std::mutex> lock(sendMutex_);
    socket_.Close();
    socketOpen_.store(false);
    cutter_.clear();
}

void NetDispatcher::attemptConnect(const LinkRequest& r) {
    int expected = 0;
    // Moves on only from 0: if a close has set -1 meanwhile, it stays, and the later exchanges
    // from 1 fail, so the attempt reports neither success nor failure.
    linkState_.compare_exchange_strong(expected, 1);
    threadConnection_ = r.connection;
    WriteCommandQueue(0, LinkEvent::kConnecting, nullptr, 0, false, threadConnection_);
    dropSocket();

    // Reports the failure only while the state is still 1, that is, when no close or new connect
    // has overtaken this attempt.
    auto fail = [this](const char* why) {
        dropSocket();
        int state = 1;
        if (linkState_.compare_exchange_strong(state, -1)) {
            engine::log("server link: connect failed (%s)", why);
            WriteCommandQueue(0, LinkEvent::kConnectError, nullptr, 0, false, threadConnection_);
        }
    };
    // Checked after kConnecting was queued, so a bad port reaches the screens as the same pair of
    // events as a failed connect.
    if (r.port <= 0 || r.port > 65535) return fail("invalid port");

    CSocket::ConnectResult result;
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        // Under the lock because sendBytes looks at socket_. The connect below runs without it, so
        // the main thread is not held up; sends are refused until the state is 2.
        socket_.Create(2, 1, 0);
        socketOpen_.store(socket_ != -1);
    }
    if (socket_ == -1) return fail("no socket");
    // One deadline covers the whole attempt, however often it is interrupted: with a time-out of
    // 5000 ms and a wake after 3000, WaitConnected gets the remaining 2000.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(connectTimeoutMs_.load());
    result = socket_.Connect(r.address.c_str(), static_cast<unsigned short>(r.port), connectTimeoutMs_.load(), wakeFd_);
    while (result == CSocket::ConnectResult::Interrupted) {
        drainWake();
        // Other wakes, such as the one from initData, do not end the attempt; the wait goes on for
        // the time left.
        if (stop_.load() || requestPending_.load()) {
            dropSocket();   // the new request decides what happens next
            int state = 1;
            // A new connect has already stored 0, which this exchange leaves for the next attempt
            // to find.
            linkState_.compare_exchange_strong(state, -1);
            return;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        result = left.count() > 0 ? socket_.WaitConnected(static_cast<int>(left.count()), wakeFd_)
                                  : CSocket::ConnectResult::TimedOut;
    }
    if (result != CSocket::ConnectResult::Connected)
        return fail(result == CSocket::ConnectResult::TimedOut ? "timed out" : "refused");

    cutter_.clear();   // a new stream starts with a new frame
    int state = 1;
    // The state becomes 2 before the event is queued, so that a handler of kConnected can already
    // send.
    if (linkState_.compare_exchange_strong(state, 2)) {
        WriteCommandQueue(0, LinkEvent::kConnected, nullptr, 0, false, threadConnection_);
    }
    // Otherwise a close or a new connect was asked meanwhile; the next pass handles it.
}

void NetDispatcher::readOnce() {
    // A read that filled its chunk leaves more waiting as a rule: the next one goes without
    // the wait, and waits only when nothing is there after all.
    const bool streaming = lastReadFull_;
    lastReadFull_ = false;
    if (!streaming) {
        bool woke = false;
        int r = socket_.Select(kSelectMs, wakeFd_, &woke);
        // Returns without reading, so that SocketThread looks at the stop flag, the request and
        // the epoch first.
        if (woke) {
            drainWake();
            return;
        }
        if (r == 0) return;
        if (r < 0) return linkLost("wait failed");
    }
    // Must come before the read: a want of 0 would make Recv return 0, which below means that the
    // server closed the connection.
    if (cutter_.spaceLeft() == 0) return linkLost("receive buffer full");
    int want = static_cast<int>(std::min<size_t>(kReadChunk, cutter_.spaceLeft()));
    // With 3000 bytes waiting and room for them, the reads give 1024, 1024 and 952; the last is
    // not full, so the next call waits in Select again. MSG_DONTWAIT keeps the reads that skipped
    // the wait from blocking.
    int n = socket_.Recv(reinterpret_cast<char*>(cutter_.space()), want, streaming ? MSG_DONTWAIT : 0);
    if (n == 0) return linkLost("closed by the server");
    if (n < 0) {
        // Nothing there after all, or a signal: the link is intact, and lastReadFull_ is already
        // false, so the next call waits.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        return linkLost("read failed");
    }
    lastReadFull_ = n == want;
    cutter_.added(static_cast<size_t>(n));
    cutFrames();
}

void NetDispatcher::cutFrames() {
    for (;;) {
        FrameCutter::Cut cut = cutter_.next();
        switch (cut.result) {
        case FrameCutter::Result::NeedMore:
            return;
        case FrameCutter::Result::Skipped:
            engine::log("server link: skipped a frame of unknown type %d", cut.type);
            continue;
        case FrameCutter::Result::Error:
            return linkLost(cut.error);
        case FrameCutter::Result::Frame:
            // On a new request the frame stays; the request clears the stream anyway.
            if (!WriteCommandQueue(1, cut.type, cut.payload, cut.payloadSize, true, threadConnection_)) return;
            // Consumed only after the slot has its own copy of the payload. When the write gives
            // up, the frame has not been taken from the cutter.
            cutter_.consume();
            continue;
        }
    }
}

void NetDispatcher::linkLost(const char* reason) {
    dropSocket();
    int state = 2;
    // Succeeds only from 2, so one loss gives one event and an intended close gives none. The
    // event queues behind the frames read before it, which are therefore handled first.
    if (linkState_.compare_exchange_strong(state, -1)) {
        engine::log("server link: connection lost (%s)", reason);
        WriteCommandQueue(0, LinkEvent::kLost, nullptr, 0, false, threadConnection_);
    }
}

bool NetDispatcher::WriteCommandQueue(int argument, int type, const uint8_t* data, size_t size,
                                      bool yieldToRequests, uint32_t connection) {
    CommandSlot* slot;
    // A full ring: wait for the main thread to free the slot, never overwrite it. The main
    // thread wakes this wait when its pass has freed slots; the pause bounds a wake missed
    // because the pass looked at the flag just before it was set.
    while ((slot = queue_.beginWrite()) == nullptr) {
        // Gives up when the thread must stop or a reset has made the data stale. Frames from the
        // socket also yield to a pending request; link events and injected messages keep waiting.
        if (stop_.load() || epoch_.load() != threadEpoch_) return false;
        if (yieldToRequests && requestPending_.load()) return false;
        producerWaiting_.store(true);
        // A second look after setting the flag: the main thread may have freed a slot in between
        // and seen no one waiting.
        if (queue_.beginWrite() == nullptr) {
            pollfd fd{wakeFd_, POLLIN, 0};
            ::poll(&fd, 1, kRingFullPauseMs);
            drainWake();
        }
        producerWaiting_.store(false);
    }
    slot->argument = argument;
    slot->type = type;
    slot->epoch = threadEpoch_;
    slot->connection = connection;
    if (argument != 0 || size) slot->payload.assign(data, data + size);
    else slot->payload.clear();
    // Publishes the slot, so the fields must be complete before this.
    queue_.commitWrite();
    return true;
}

// ---------------------------------------------------------------- sending (main thread)

int NetDispatcher::sendBytes(const uint8_t* data, size_t size) {
    // Held through the whole send, so the socket thread cannot close the descriptor under it. Any
    // state but 2 gives -1, which sendRequest treats like a short send.
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (linkState_.load() != 2 || socket_ == -1) return -1;
    return socket_.Send(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

WireWriter NetDispatcher::beginRequest(int type, size_t frameSize) {
    // frameSize counts header and payload, and the 2 leaves room for the type that opens the
    // payload. A size that does not fit gives a writer without a buffer, which sendRequest turns
    // down.
    if (frameSize < FrameHeader::kSize + 2 || frameSize > sendBuffer_.size()) return WireWriter(nullptr, 0);
    std::memset(sendBuffer_.data(), 0, FrameHeader::kSize);
    FrameHeader h;
    h.type = static_cast<int16_t>(type);
    h.length = static_cast<uint16_t>(frameSize - FrameHeader::kSize);
    // The type goes into the header and again into the first payload bytes, so callers write their
    // fields from offset 2. Requests share sendBuffer_: each must be sent before the next is
    // begun.
    h.write(sendBuffer_.data());
    WireWriter payload(sendBuffer_.data() + FrameHeader::kSize, frameSize - FrameHeader::kSize);
    payload.i16(0, static_cast<int16_t>(type));
    return payload;
}

int NetDispatcher::sendRequest(const WireWriter& payload, const char* failureNotification) {
    const uint8_t* frame = sendBuffer_.data();
    // The address check refuses a writer that does not point into sendBuffer_, since what is sent
    // is that buffer and not the writer's own data.
    if (!payload.ok() || payload.data() != frame + FrameHeader::kSize) {
        engine::log("server link: request frame not built");
        center().post(failureNotification);
        return 0;
    }
    size_t size = FrameHeader::kSize + payload.size();
    int type = FrameHeader::read(frame).type;
    if (sendBytes(frame, size) != static_cast<int>(size)) {
        engine::log("server link: request %d not sent", type);
        center().post(failureNotification);
        return 0;
    }
    // Only a frame that went out completely starts the wait for a reply; a failed one posts its
    // notification and returns 0.
    WriteProtocolCallbackUpdate(type);
    return 1;
}

// ---------------------------------------------------------------- dispatch (main thread)

void NetDispatcher::setReplyClock(std::function<double()> clock) { clock_ = std::move(clock); }

double NetDispatcher::now() const {
    if (clock_) return clock_();
    using namespace std::chrono;
    // A steady clock, so that a change of the system time cannot trigger or delay the reply
    // time-out.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void NetDispatcher::WriteProtocolCallbackUpdate(int type) {
    double t = now();
    // The time-out counts from the latest send: requests at 10 s and 14 s are judged from 14.
    lastSend_ = t;
    replyAwaited_ = true;
    replyRegister_[type].push_back(t);
}

void NetDispatcher::RemoveProtocolCallbackUpdate(int type) {
    auto it = replyRegister_.find(type);
    if (it == replyRegister_.end()) return;
    // Removes the oldest send of this type, so with two equal requests under way one reply leaves
    // the later entry; the type goes when its queue is empty.
    if (!it->second.empty()) it->second.pop_front();
    if (it->second.empty()) replyRegister_.erase(it);
}

void NetDispatcher::CheckProtocolCallbackTimeout() {
    if (replyAwaited_ && now() - lastSend_ >= kReplyTimeout) {
        replyAwaited_ = false;
        engine::log("server link: no reply for %.0f s", kReplyTimeout);
        PosNotificationDisconnect();
    }
}

void NetDispatcher::NotifyCanNotTouch(int value) { center().post(NetNotification::kCannotTouch, engine::Payload::integer(value)); }
void NetDispatcher::NotifyCanTouch(int value) { center().post(NetNotification::kCanTouch, engine::Payload::integer(value)); }

void NetDispatcher::RunDispatcher() {
    // While one scene gives way to another the ring waits: what arrives by then belongs to the
    // scene coming in, so the one leaving must neither answer it nor take it away.
    if (engine::Director::instance().isChangingScene()) return;
    bool freed = false;
    for (;;) {
        // Checked before each slot. A time-out raises connection_, so the slots still in the ring
        // are then popped without being handled.
        CheckProtocolCallbackTimeout();
        CommandSlot* slot = queue_.front();
        if (!slot) break;
        // Only the connection of the last connect request speaks: nothing read on a socket
        // that was closed or replaced since, and no event of its attempt, is handled (a loss
        // of the old socket must not close the new one). Frames also go with a reset.
        bool current = slot->connection == connection_ && (slot->argument == 0 || slot->epoch == epoch_.load());
        if (current) dispatch(*slot);
        // Popped after dispatch, because the handler's frame points into the slot, which the
        // socket thread may refill once it is free.
        queue_.pop();
        freed = true;
    }
    if (freed && producerWaiting_.load()) wake();   // the socket thread waits for room (WriteCommandQueue)
    isChangeLogin();
    // A reference, so that storing 2 below changes the shared state and the switch to the title
    // scene happens once. State 3 differs from 1 by the logout call that comes first.
    int& state = userLocalData.accountSwitchState;
    if (state == 3) logout();
    if (state == 1 || state == 3) {
        state = 2;
        engine::Director::instance().purgeCachedData();
        if (titleSceneFactory()) {
            if (engine::Scene* scene = titleSceneFactory()()) engine::Director::instance().replaceScene(scene);
        } else {
            engine::log("server link: account switched, but no title scene is registered");
        }
    }
}

void NetDispatcher::dispatch(const CommandSlot& slot) {
    const ReplyHandler* handler = replies_.find(slot.type);
    // A type without a handler is dropped silently; its slot is still popped.
    if (!handler) return;
    ReplyFrame frame;
    frame.type = slot.type;
    frame.argument = slot.argument;
    // Points into the slot without copying, so a handler must copy whatever it needs after it
    // returns.
    frame.data = slot.payload.data();
    frame.size = slot.payload.size();
    (*handler)(*this, frame);
}

void NetDispatcher::registerLinkHandlers() {
    // The socket thread queues these events instead of posting them, so the notifications go out
    // on the main thread, in order with the frames. A loss goes through PosNotificationDisconnect,
    // which resets the link before observers hear of it.
    replies_.set(LinkEvent::kConnecting, [](NetDispatcher&, const ReplyFrame&) { center().post(NetNotification::kConnecting); });
    replies_.set(LinkEvent::kConnected, [](NetDispatcher&, const ReplyFrame&) { center().post(NetNotification::kConnected); });
    replies_.set(LinkEvent::kConnectError, [](NetDispatcher&, const ReplyFrame&) { center().post(NetNotification::kConnectError); });
    replies_.set(LinkEvent::kLost, [](NetDispatcher& net, const ReplyFrame&) { net.PosNotificationDisconnect(); });
    replies_.set(kEndOfReply, [](NetDispatcher& net, const ReplyFrame& f) { net.onEndOfReply(f); });
}

void NetDispatcher::onEndOfReply(const ReplyFrame& frame) {
    WireReader in = frame.reader();
    // Offset 2 follows the frame's own type and names the request that is finished. A frame too
    // short for it, or a value of 0 or less, is ignored and leaves the time-out running.
    int request = in.i16(2);
    if (!in.ok() || request <= 0) return;
    replyAwaited_ = false;   // only the end of a reply disarms the time-out, never a push
    RemoveProtocolCallbackUpdate(request);
    if (!addedItemIds.empty() || !changedItemIds.empty() || !removedItemIds.empty()) {
        // One notification covers the three lists. They are cleared before it is posted, so an
        // observer finds them empty and must look elsewhere for the items.
        addedItemIds.clear();
        changedItemIds.clear();
        removedItemIds.clear();
        center().post(NetNotification::kItemAddChangeRemove);
    }
    NotifyCanTouch(1);
}

// ---------------------------------------------------------------- host calls

void NetDispatcher::setTitleSceneFactory(std::function<engine::Scene*()> factory) {
    titleSceneFactory() = std::move(factory);
}

void NetDispatcher::isChangeLogin() {
    auto& host = engine::HostBridge::instance();
    // Asked on each pass of RunDispatcher that gets this far; a host without the method leaves the
    // state alone.
    if (!host.hasMethod("get_id_state")) return;
    if (host.callInt("get_id_state") == 1) {
        // RunDispatcher acts on this right after the call. It also replaces a waiting 3, in which
        // case logout is not called.
        userLocalData.accountSwitchState = 1;
        setLoginState();
    }
}

void NetDispatcher::setLoginState() { engine::HostBridge::instance().call("set_id_state"); }
void NetDispatcher::logout() { engine::HostBridge::instance().call("logout"); }
