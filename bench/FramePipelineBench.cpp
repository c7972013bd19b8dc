// The frame pipeline: a recorded stream of mixed frames sent over a loopback socket, read
// by the link's socket thread 1024 bytes at a time, cut into the ring and drained by
// RunDispatcher into the player's state. Its floor in the same iteration: the same bytes
// read from a loopback socket 1024 bytes at a time and nothing else. The frame cutter alone
// beside a memcpy of the same bytes, and the time one RunDispatcher pass takes to drain a
// full ring against the 0.1 s between passes.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "bench/BenchSupport.h"
#include "data/FileOp.h"
#include "net/FrameCutter.h"
#include "net/FrameHeader.h"
#include "net/NetDispatcher.h"

namespace {

// The recorded stream, made once by bench/gen/record_frames.py into the build tree.
struct Stream {
    std::vector<uint8_t> bytes;
    std::vector<size_t> frameEnds;   // offset after each frame
};

Stream withoutTypes(const Stream& in, std::initializer_list<int> types) {
    Stream out;
    size_t from = 0;
    for (size_t end : in.frameEnds) {
        int type = FrameHeader::read(&in.bytes[from]).type;
        if (std::find(types.begin(), types.end(), type) == types.end()) {
            out.bytes.insert(out.bytes.end(), in.bytes.begin() + from, in.bytes.begin() + end);
            out.frameEnds.push_back(out.bytes.size());
        }
        from = end;
    }
    return out;
}

const Stream& stream() {
    static const Stream s = [] {
        Stream st;
        const std::string path = std::string(BUILD_DIR) + "/bench-frames.bin";
        std::string cmd = "python3 '" SOURCE_DIR "/bench/gen/record_frames.py' '" + path + "' 100000 >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        std::ifstream in(path, std::ios::binary);
        st.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        for (size_t pos = 0; pos + FrameHeader::kSize <= st.bytes.size();) {
            FrameHeader h = FrameHeader::read(&st.bytes[pos]);
            pos += FrameHeader::kSize + h.length;
            st.frameEnds.push_back(pos);
        }
        return st;
    }();
    return s;
}

// One link to a loopback peer that this process writes the stream into.
class Link {
public:
    Link() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 1) != 0) std::abort();
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        net_ = std::make_unique<NetDispatcher>();
        countDispatched();
        net_->ConnectTo("127.0.0.1", std::to_string(ntohs(a.sin_port)));
        peer_ = ::accept(listen_, nullptr, nullptr);
        if (peer_ < 0) std::abort();
        while (net_->linkState() != 2) net_->RunDispatcher();
        drainAll();
    }
    ~Link() {
        ::close(peer_);
        net_->shutdown();
        ::close(listen_);
    }
    NetDispatcher& net() { return *net_; }
    uint64_t dispatched() const { return dispatched_; }

    void send(const uint8_t* data, size_t size) {
        while (size > 0) {
            ssize_t n = ::send(peer_, data, size, MSG_NOSIGNAL);
            if (n <= 0) std::abort();
            data += n;
            size -= static_cast<size_t>(n);
        }
    }
    void drainAll() {
        for (int i = 0; i < 3; ++i) net_->RunDispatcher();
    }

private:
    // Every handler counts what it is handed, so the bench knows when all have been dispatched.
    void countDispatched() {
        for (int type = 0; type < 32768; ++type) {
            const ReplyHandler* h = net_->replies().find(type);
            if (!h) continue;
            ReplyHandler inner = *h;
            net_->replies().set(type, [this, inner](NetDispatcher& n, const ReplyFrame& f) {
                ++dispatched_;
                inner(n, f);
            });
        }
    }

    int listen_ = -1, peer_ = -1;
    std::unique_ptr<NetDispatcher> net_;
    uint64_t dispatched_ = 0;
};

// A connected pair of loopback TCP sockets.
struct LoopbackPair {
    int reader = -1, writer = -1;
    LoopbackPair() {
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0)
            std::abort();
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        reader = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(reader, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
        writer = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~LoopbackPair() {
        ::close(reader);
        ::close(writer);
    }
};

void sendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) std::abort();
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// The floor: the bytes written by one thread and read by another, 1024 at a time.
double loopbackRead(const Stream& s) {
    LoopbackPair pair;
    std::vector<uint8_t> buffer(1024);
    const double t0 = benchsupport::seconds();
    std::thread writer([&] { sendAll(pair.writer, s.bytes.data(), s.bytes.size()); });
    size_t got = 0;
    while (got < s.bytes.size()) {
        ssize_t n = ::recv(pair.reader, buffer.data(), buffer.size(), 0);
        if (n <= 0) std::abort();
        got += static_cast<size_t>(n);
    }
    const double t1 = benchsupport::seconds();
    writer.join();
    benchmark::DoNotOptimize(buffer.data());
    return t1 - t0;
}

void BM_FramePipeline(benchmark::State& state) {
    benchsupport::quietLogs();
    const Stream& s = stream();
    Link link;
    const uint64_t frames = s.frameEnds.size();
    std::vector<double> pipeline, floor;
    for (auto _ : state) {
        link.net().initData();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));   // the socket thread takes the reset
        const uint64_t start = link.dispatched();
        double t0 = benchsupport::seconds();
        std::thread writer([&] { link.send(s.bytes.data(), s.bytes.size()); });
        while (link.dispatched() - start < frames) link.net().RunDispatcher();
        double t1 = benchsupport::seconds();
        writer.join();
        pipeline.push_back(t1 - t0);
        floor.push_back(loopbackRead(s));
        state.SetIterationTime(t1 - t0);
    }
    const double p = benchsupport::median(pipeline), f = benchsupport::median(floor);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["MiB"] = double(s.bytes.size()) / (1 << 20);
    state.counters["frames_per_s"] = p > 0 ? double(frames) / p : 0;
    state.counters["pipeline_ms"] = p * 1e3;
    state.counters["loopback_ms"] = f * 1e3;
    state.counters["ratio"] = f > 0 ? p / f : 0;   // goal: at most 2
    FileOp::waitForBackgroundSaves();   // the friends lists' cache files, written meanwhile
}
BENCHMARK(BM_FramePipeline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The frame cutter alone: the stream handed over 1024 bytes at a time and cut into frames,
// beside a memcpy of the same bytes in the same pieces.
void BM_FrameCutter(benchmark::State& state) {
    const Stream& s = stream();
    auto cutter = std::make_unique<FrameCutter>();
    std::vector<uint8_t> sink(FrameCutter::kCapacity);
    std::vector<double> cut, copy;
    uint64_t frames = 0;
    for (auto _ : state) {
        cutter->clear();
        frames = 0;
        const double t0 = benchsupport::seconds();
        for (size_t pos = 0; pos < s.bytes.size();) {
            size_t n = std::min<size_t>({1024, s.bytes.size() - pos, cutter->spaceLeft()});
            std::memcpy(cutter->space(), s.bytes.data() + pos, n);
            cutter->added(n);
            pos += n;
            for (;;) {
                FrameCutter::Cut c = cutter->next();
                if (c.result == FrameCutter::Result::Frame) {
                    benchmark::DoNotOptimize(c.payload);
                    ++frames;
                    cutter->consume();
                } else if (c.result != FrameCutter::Result::Skipped) {
                    break;
                }
            }
        }
        const double t1 = benchsupport::seconds();
        for (size_t pos = 0; pos < s.bytes.size(); pos += 1024) {
            size_t n = std::min<size_t>(1024, s.bytes.size() - pos);
            std::memcpy(sink.data() + (pos / 1024 % 16) * 1024, s.bytes.data() + pos, n);
            benchmark::ClobberMemory();
        }
        const double t2 = benchsupport::seconds();
        cut.push_back(t1 - t0);
        copy.push_back(t2 - t1);
        state.SetIterationTime(t1 - t0);
    }
    if (frames != s.frameEnds.size()) state.SkipWithError("the cutter lost frames");
    const double c = benchsupport::median(cut), m = benchsupport::median(copy);
    state.counters["cut_us"] = c * 1e6;
    state.counters["memcpy_us"] = m * 1e6;
    state.counters["ratio"] = m > 0 ? c / m : 0;
}
BENCHMARK(BM_FrameCutter)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

// A full ring: 1024 frames queued while the main thread waits, then one RunDispatcher.
// The floor is the same pass over an empty ring. Argument 1 leaves out the recommended-
// friends list, whose end builds the friends cache file and hands it to the background saver.
void BM_DrainFullRing(benchmark::State& state) {
    benchsupport::quietLogs();
    static const Stream noCache = withoutTypes(stream(), {20252, 20253, 20254});
    const Stream& s = state.range(0) ? noCache : stream();
    Link link;
    constexpr int kSlots = CommandQueue::kSlots;
    size_t offset = 0;
    double emptyTotal = 0, drainTotal = 0;
    for (auto _ : state) {
        if (offset + 1 >= s.frameEnds.size() / kSlots) offset = 0;
        const size_t from = offset == 0 ? 0 : s.frameEnds[offset * kSlots - 1];
        const size_t to = s.frameEnds[(offset + 1) * kSlots - 1];
        ++offset;
        link.net().initData();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int w0 = link.net().GetWritePoint();
        const uint64_t before = link.dispatched();
        std::atomic<bool> done{false};
        std::thread writer([&] {
            link.send(s.bytes.data() + from, to - from);
            done = true;
        });
        // The producer cannot pass the consumer: once the write index has gone round to
        // where it started, every slot is full. A busy machine may hide the round from
        // this loop; then the index stays at the start while every byte has been sent.
        bool moved = false, sent = false;
        double deadline = benchsupport::seconds() + 5, settled = 0;
        for (;;) {
            int w = link.net().GetWritePoint();
            if (w != w0) moved = true, settled = 0;
            if (moved && w == w0) break;
            if (!sent && done) sent = true;
            if (sent && w == w0) {
                if (settled == 0) settled = benchsupport::seconds();
                else if (benchsupport::seconds() - settled > 0.05) break;
            }
            if (benchsupport::seconds() > deadline) {
                state.SkipWithError("ring never filled");
                writer.join();
                return;
            }
        }
        writer.join();
        double t0 = benchsupport::seconds();
        link.net().RunDispatcher();
        double t1 = benchsupport::seconds();
        link.net().RunDispatcher();
        double t2 = benchsupport::seconds();
        if (link.dispatched() - before != static_cast<uint64_t>(kSlots)) {
            state.SkipWithError("ring not drained in one pass");
            return;
        }
        drainTotal += t1 - t0;
        emptyTotal += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["drain_us"] = drainTotal / n * 1e6;
    state.counters["empty_pass_us"] = emptyTotal / n * 1e6;
    state.counters["of_1ms"] = drainTotal / n / 1e-3;
    FileOp::waitForBackgroundSaves();
}
BENCHMARK(BM_DrainFullRing)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
