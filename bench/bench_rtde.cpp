// Real-time records through the TCP transport to a subscriber, against plain readers of streams of
// the same records on plain sockets, fed by the same peer at the same time.
//
// The peer is written here with plain sockets: it greets the SDK client, drains what the client
// sends, and writes records in kind-0 frames whose last 8 bytes are the send time (steady clock,
// nanoseconds), written into the frame just before send(), so the delay measured at a reader is
// send-to-callback.
//
// Every thread is pinned to a named core: the peer (the benchmark's thread) and the drainer of
// the client's writes to the peer core, every reader (the plain readers, and the SDK's polling
// thread, which pins itself in its first callback) to the reader core. OVRA_BENCH_CORES="P,R"
// names them (default "1,2", or the first two cores the process may use); each benchmark's label
// says which were used.
//
//   BM_RtdeLatency1kHz  a raw reader and the SDK get a 1 kHz stream of 127-byte records at once,
//                       half a period apart so they never compete; counters give each side's
//                       delay p50/p99, the SDK's extra p99 over the raw reader, lost records and
//                       the reading threads' CPU share.
//   BM_RtdeCpu1kHz/N    records of N bytes of CBOR at 1 kHz to three readers a third of a period
//                       apart: a raw reader (no decode), a raw reader that decodes each record
//                       with the JSON library's SAX interface (reading every value), and the SDK
//                       subscriber popping every value. CPU time per record of each reading
//                       thread, and the SDK's ratio to both.
//   BM_RtdeThroughput   records written as fast as the link takes them (64 frames per write):
//                       records per second at the raw reader, then at the SDK subscriber.

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "rtde_records.h"
#include "ovra_sdk/rtde_client.h"

namespace {

using namespace bench;
using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::RtdeClient;
using json = nlohmann::json;

const char *const kGreeting =
    R"({"input":{"input_int_registers_0":0},"output":{"R1_actual_TCP_pose":2,"R1_actual_q":1,"timestamp":3},)"
    R"("protocol":"bench","version":1})"
    "\n\n";

/// The peer's core and the readers' core.
struct Cores
{
    int peer = 1;
    int reader = 2;

    /// OVRA_BENCH_CORES, else cores 1 and 2, else the first two the process may use.
    static const Cores &get()
    {
        static const Cores cores = [] {
            const auto named = twoCores("OVRA_BENCH_CORES", 1, 2);
            return Cores{named.first, named.second};
        }();
        return cores;
    }
    std::string label() const
    {
        return "peer on core " + std::to_string(peer) + ", readers on core " + std::to_string(reader);
    }
};

/// One encoded record frame whose last 8 bytes are the big-endian send time.
std::string recordFrame(const Layout &layout)
{
    const auto cbor = recordPayload(layout);
    return frame(std::string(cbor.begin(), cbor.end()), 0);
}

void stamp(std::string &frameBytes, std::int64_t ns)
{
    auto value = static_cast<std::uint64_t>(ns);
    for (std::size_t i = 0; i < 8; ++i)
        frameBytes[frameBytes.size() - 1 - i] = static_cast<char>(value >> (8 * i));
}

std::int64_t stampOf(const char *payload, std::size_t length)
{
    std::uint64_t value = 0;
    for (std::size_t i = length - 8; i < length; ++i)
        value = value << 8 | static_cast<unsigned char>(payload[i]);
    return static_cast<std::int64_t>(value);
}

/// Delays and times seen by one reader; written by its thread, read after `count` says so.
///
/// Reading the clocks costs a system call or more on some virtual machines, so the thread's CPU
/// time is sampled only now and then, and with no delay capacity (the throughput run) the
/// wall clock only at the first and the expected last record.
struct Sink
{
    explicit Sink(std::size_t capacity) : delaysUs(capacity) {}
    std::vector<double> delaysUs;
    std::atomic<std::size_t> count{0};
    std::atomic<std::size_t> expected{0};           // set before records flow: the record that ends the run
    std::int64_t firstNs = 0, lastNs = 0;           // wall clock at the first and last timed record
    double firstCpuNs = 0, lastCpuNs = 0;           // the thread's CPU time at the first and last sample
    std::int64_t firstCpuAtNs = 0, lastCpuAtNs = 0; // wall clock at those samples
    std::size_t firstCpuAt = 0, lastCpuAt = 0;      // record numbers of those samples

    void take(std::int64_t sentNs)
    {
        static constexpr std::size_t kCpuEvery = 256;
        const std::size_t n = count.load(std::memory_order_relaxed);
        const bool last = n + 1 == expected.load(std::memory_order_relaxed);
        std::int64_t now = 0;
        if (n < delaysUs.size() || n == 0 || last) {
            now = nowNs();
            if (n < delaysUs.size())
                delaysUs[n] = double(now - sentNs) / 1000.0;
            if (n == 0)
                firstNs = now;
            lastNs = now;
        }
        if (n == 0 || last || (n + 1) % kCpuEvery == 0) {
            if (now == 0)
                now = nowNs();
            const double cpu = threadCpuNs();
            if (n == 0) {
                firstCpuNs = cpu;
                firstCpuAtNs = now;
            }
            lastCpuNs = cpu;
            lastCpuAtNs = now;
            lastCpuAt = n;
        }
        count.store(n + 1, std::memory_order_release);
    }
    bool waitFor(std::size_t n, std::chrono::milliseconds timeout) const
    {
        const auto deadline = Clock::now() + timeout;
        while (count.load(std::memory_order_acquire) < n) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::vector<double> delays() const
    {
        const std::size_t n = std::min(count.load(std::memory_order_acquire), delaysUs.size());
        return std::vector<double>(delaysUs.begin(), delaysUs.begin() + static_cast<std::ptrdiff_t>(n));
    }
    /// The reading thread's CPU time over the wall time between its first and last record.
    double cpuShare() const
    {
        return lastCpuAtNs > firstCpuAtNs ? (lastCpuNs - firstCpuNs) / double(lastCpuAtNs - firstCpuAtNs)
                                          : 0.0;
    }
    /// The reading thread's CPU time per record between its first and last sample, in us: the
    /// read, the decode and the callback of one record, and the wait for the next.
    double cpuPerRecordUs() const
    {
        return lastCpuAt > firstCpuAt ? (lastCpuNs - firstCpuNs) / 1000.0 / double(lastCpuAt - firstCpuAt)
                                      : 0.0;
    }
};

/// A plain blocking reader of its own stream, with an optional decode of each payload that gives
/// the send time.
struct RawReader
{
    using Decode = std::function<std::int64_t(const char *, std::size_t)>;

    Listener listener = Listener::tcp();
    Fd peer, reader;
    Sink sink;
    std::thread thread;

    RawReader(std::size_t capacity, Decode decode) : sink(capacity)
    {
        std::thread accepter([this] { peer = listener.accept(); });
        reader = connectTcp(listener.port());
        accepter.join();
        thread = std::thread([this, decode = std::move(decode)] {
            pinCurrentThread(Cores::get().reader);
            FrameReader frames(reader.get());
            const char *payload;
            std::size_t length;
            while (frames.next(payload, length))
                sink.take(decode ? decode(payload, length) : stampOf(payload, length));
        });
    }
    ~RawReader()
    {
        peer.shutdown();
        reader.shutdown();
        if (thread.joinable())
            thread.join();
    }
};

/// An SDK client on the TCP transport with a subscriber that pops every value of `layout`.
struct SdkReader
{
    Listener listener = Listener::tcp();
    Fd peer;
    std::thread drainer;
    Sink sink; // before the client: its polling thread writes into it until the client is gone
    std::atomic<int> logRecords{0};
    std::atomic<bool> pinned{false};
    RtdeClient client{0};
    bool ok = false;
    std::string error;

    SdkReader(std::size_t capacity, const Layout &layout) : sink(capacity)
    {
        client.setLogHandler([this](int, const char *, int, const std::string &) { ++logRecords; });
        std::thread greeter([this] {
            peer = listener.accept();
            writeAll(peer.get(), kGreeting, std::strlen(kGreeting));
        });
        const int connected = client.connect("127.0.0.1", listener.port());
        if (connected != 0)
            listener.shutdown(); // no connection is coming: the greeter's accept returns
        greeter.join();
        if (connected != 0 || client.login("user", "") != 0) {
            error = "SDK client: connect or login failed";
            return;
        }
        // What the client sends (its topic announcement) is read and dropped.
        drainer = std::thread([fd = peer.get()] {
            pinCurrentThread(Cores::get().peer);
            char buffer[4096];
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
        });
        if (client.setTopic(false, {"R1_actual_q", "R1_actual_TCP_pose", "timestamp"}, 1000.0, 0) != 0) {
            error = "SDK client: setTopic failed";
            return;
        }
        client.subscribe(0, [this, layout](InputParser &p) {
            if (!pinned.exchange(true))
                pinCurrentThread(Cores::get().reader); // the polling thread
            if (layout.compact) {
                benchmark::DoNotOptimize(p.popVectorDouble());
                benchmark::DoNotOptimize(p.popVectorDouble());
                benchmark::DoNotOptimize(p.popInt32());
            }
            for (std::size_t g = 0; g < layout.groups; ++g)
                benchmark::DoNotOptimize(p.popVectorDouble());
            sink.take(p.popInt64());
        });
        ok = true;
    }

    ~SdkReader()
    {
        client.disconnect();
        peer.shutdown();
        if (drainer.joinable())
            drainer.join();
    }
};

void addTime(timespec &t, long ns)
{
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

/// One stream of the peer: where it writes and the frame it writes (stamped before each write).
struct Stream
{
    int fd;
    std::string frame;
};

/// Writes `records` frames to each stream at 1 kHz, the streams spread evenly over the period.
bool feed1kHz(std::vector<Stream> &streams, std::size_t records)
{
    const long tick = 1000000L / static_cast<long>(streams.size());
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (std::size_t n = 0; n < records * streams.size(); ++n) {
        addTime(next, tick);
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        Stream &stream = streams[n % streams.size()];
        stamp(stream.frame, nowNs());
        if (!writeAll(stream.fd, stream.frame.data(), stream.frame.size()))
            return false;
    }
    return true;
}

void BM_RtdeLatency1kHz(benchmark::State &state)
{
    pinCurrentThread(Cores::get().peer);
    state.SetLabel(Cores::get().label());
    const double seconds = quick() ? 0.2 : 5.0;
    const auto records = static_cast<std::size_t>(seconds * 1000.0);
    RawReader raw(records, nullptr);
    SdkReader sdk(records, kPoseRecord);
    raw.sink.expected = records;
    sdk.sink.expected = records;
    if (!sdk.ok) {
        state.SkipWithError(sdk.error.c_str());
        return;
    }
    std::vector<Stream> streams = {{raw.peer.get(), recordFrame(kPoseRecord)},
                                   {sdk.peer.get(), recordFrame(kPoseRecord)}};
    std::size_t rawLost = 0, sdkLost = 0;

    for (auto _ : state) {
        if (!feed1kHz(streams, records)) {
            state.SkipWithError("peer: send failed");
            break;
        }
        raw.sink.waitFor(records, std::chrono::milliseconds(1000));
        sdk.sink.waitFor(records, std::chrono::milliseconds(1000));
        rawLost = records - std::min(records, raw.sink.count.load());
        sdkLost = records - std::min(records, sdk.sink.count.load());
    }

    auto rawDelays = raw.sink.delays();
    auto sdkDelays = sdk.sink.delays();
    const double rawP50 = percentile(rawDelays, 0.5), rawP99 = percentile(rawDelays, 0.99);
    const double sdkP50 = percentile(sdkDelays, 0.5), sdkP99 = percentile(sdkDelays, 0.99);
    state.counters["raw_p50_us"] = rawP50;
    state.counters["raw_p99_us"] = rawP99;
    state.counters["sdk_p50_us"] = sdkP50;
    state.counters["sdk_p99_us"] = sdkP99;
    state.counters["extra_p99_us"] = sdkP99 - rawP99;
    state.counters["ratio_p50"] = rawP50 > 0 ? sdkP50 / rawP50 : 0;
    state.counters["sdk_lost"] = double(sdkLost);
    state.counters["raw_lost"] = double(rawLost);
    state.counters["sdk_cpu_pct"] = 100.0 * sdk.sink.cpuShare();
    state.counters["raw_cpu_pct"] = 100.0 * raw.sink.cpuShare();
    state.counters["log_records"] = sdk.logRecords.load();
}
BENCHMARK(BM_RtdeLatency1kHz)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RtdeCpu1kHz(benchmark::State &state)
{
    pinCurrentThread(Cores::get().peer);
    state.SetLabel(Cores::get().label());
    const Layout layout = kCpuLayouts[state.range(0)];
    const double seconds = quick() ? 0.2 : 5.0;
    const auto records = static_cast<std::size_t>(seconds * 1000.0);
    RawReader raw(0, nullptr);
    RawReader sax(0, [reader = SaxReader()](const char *payload, std::size_t length) mutable {
        return reader.decode(payload, length);
    });
    SdkReader sdk(0, layout);
    for (Sink *sink : {&raw.sink, &sax.sink, &sdk.sink})
        sink->expected = records;
    if (!sdk.ok) {
        state.SkipWithError(sdk.error.c_str());
        return;
    }
    const std::string frame = recordFrame(layout);
    std::vector<Stream> streams = {{raw.peer.get(), frame}, {sax.peer.get(), frame}, {sdk.peer.get(), frame}};
    std::size_t lost = 0;
    for (auto _ : state) {
        if (!feed1kHz(streams, records)) {
            state.SkipWithError("peer: send failed");
            break;
        }
        for (Sink *sink : {&raw.sink, &sax.sink, &sdk.sink}) {
            sink->waitFor(records, std::chrono::milliseconds(1000));
            lost += records - std::min(records, sink->count.load());
        }
    }
    if (lost > 0)
        state.SkipWithError("records were lost");

    // The JSON library's SAX decode alone, for reference: the same record, in a loop.
    SaxReader reader;
    const std::string payload = frame.substr(6);
    constexpr int kDecodes = 2000;
    const double start = threadCpuNs();
    for (int i = 0; i < kDecodes; ++i)
        benchmark::DoNotOptimize(reader.decode(payload.data(), payload.size()));
    const double decodeUs = (threadCpuNs() - start) / 1000.0 / kDecodes;

    const double rawUs = raw.sink.cpuPerRecordUs(), saxUs = sax.sink.cpuPerRecordUs();
    const double sdkUs = sdk.sink.cpuPerRecordUs();
    state.counters["payload_bytes"] = double(payload.size());
    state.counters["raw_cpu_us"] = rawUs;
    state.counters["sax_cpu_us"] = saxUs;
    state.counters["sdk_cpu_us"] = sdkUs;
    state.counters["decode_us"] = decodeUs;
    state.counters["ratio_raw"] = rawUs > 0 ? sdkUs / rawUs : 0;
    state.counters["ratio_sax"] = saxUs > 0 ? sdkUs / saxUs : 0;
    state.counters["log_records"] = sdk.logRecords.load();
}
BENCHMARK(BM_RtdeCpu1kHz)
    ->ArgName("layout")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RtdeThroughput(benchmark::State &state)
{
    pinCurrentThread(Cores::get().peer);
    state.SetLabel(Cores::get().label());
    const std::size_t records = quick() ? 2000 : 300000;
    constexpr std::size_t kPerWrite = 64;
    RawReader raw(0, nullptr);
    SdkReader sdk(0, kPoseRecord);
    if (!sdk.ok) {
        state.SkipWithError(sdk.error.c_str());
        return;
    }
    std::string batch;
    const std::string one = recordFrame(kPoseRecord);
    for (std::size_t i = 0; i < kPerWrite; ++i)
        batch += one;

    double rawRate = 0, sdkRate = 0;
    const auto blast = [&](int fd, Sink &sink) -> double {
        sink.expected = records;
        const std::int64_t start = nowNs();
        for (std::size_t sent = 0; sent < records; sent += kPerWrite) {
            const std::size_t n = std::min(kPerWrite, records - sent);
            if (!writeAll(fd, batch.data(), n * one.size()))
                return 0;
        }
        if (!sink.waitFor(records, std::chrono::milliseconds(30000)))
            return 0;
        return double(records) / (double(sink.lastNs - start) / 1e9);
    };
    for (auto _ : state) {
        rawRate = blast(raw.peer.get(), raw.sink);
        sdkRate = blast(sdk.peer.get(), sdk.sink);
    }
    if (rawRate == 0 || sdkRate == 0)
        state.SkipWithError("records were lost or the link failed");
    state.counters["raw_Mrec_s"] = rawRate / 1e6;
    state.counters["sdk_Mrec_s"] = sdkRate / 1e6;
    state.counters["ratio"] = rawRate > 0 ? sdkRate / rawRate : 0;
    state.counters["sdk_cpu_pct"] = 100.0 * sdk.sink.cpuShare();
    state.counters["raw_cpu_pct"] = 100.0 * raw.sink.cpuShare();
    state.counters["log_records"] = sdk.logRecords.load();
}
BENCHMARK(BM_RtdeThroughput)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
