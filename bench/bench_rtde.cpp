// Real-time records through the TCP transport to a subscriber, against a raw blocking reader of
// the same stream on a plain socket.
//
// The peer is written here with plain sockets: it greets the SDK client, drains what the client
// sends, and writes records [channel, 6 doubles, 6 doubles, send time] in kind-0 frames. The send
// time (steady clock, nanoseconds) is written into the frame just before send(), so the delay
// measured at the reader is send-to-callback.
//
//   BM_RtdeLatency1kHz  both readers get a 1 kHz stream at once, their records half a period
//                       apart so they never compete; counters give each side's delay p50/p99,
//                       the SDK's extra p99 over the raw reader, lost records and the reading
//                       threads' CPU share.
//   BM_RtdeThroughput   records written as fast as the link takes them (64 frames per write):
//                       records per second at the raw reader, then at the SDK subscriber.

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"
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

/// One encoded record frame whose last 8 bytes are the big-endian send time.
std::string recordFrame()
{
    const json q = {0.1234567891, -1.2345678912, 2.3456789123, -0.3456789124, 1.4567891235, -2.5678912346};
    const json pose = {0.4567891235, 0.1678912346, 0.8789123457, 3.0891234568, -0.0912345679, 1.5023456780};
    const json record = {0, q, pose, std::uint64_t(0xffffffffffffull)}; // > 2^32: encoded in 8 bytes
    const auto cbor = json::to_cbor(record);
    if (cbor.size() < 9 || cbor[cbor.size() - 9] != 0x1b)
        throw std::logic_error("the send time is not the record's last 8 bytes");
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
    std::atomic<std::size_t> expected{0}; // set before records flow: the record that ends the run
    std::int64_t firstNs = 0, lastNs = 0;         // wall clock at the first and last timed record
    double firstCpuNs = 0, lastCpuNs = 0;         // the thread's CPU time at the first and last sample
    std::int64_t firstCpuAtNs = 0, lastCpuAtNs = 0; // wall clock at those samples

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
        return lastCpuAtNs > firstCpuAtNs ? (lastCpuNs - firstCpuNs) / double(lastCpuAtNs - firstCpuAtNs) : 0.0;
    }
};

/// A plain-socket peer with one SDK client and one raw reader connected to it.
struct Setup
{
    Listener sdkListener = Listener::tcp();
    Listener rawListener = Listener::tcp();
    Fd sdkPeer, rawPeer, rawReader;
    std::thread drainer, rawThread;
    // Before the client: its polling thread writes into them until the client is gone.
    Sink sdkSink, rawSink;
    std::atomic<int> logRecords{0};
    RtdeClient client{0};
    bool ok = false;
    std::string error;

    explicit Setup(std::size_t capacity) : sdkSink(capacity), rawSink(capacity)
    {
        client.setLogHandler([this](int, const char *, int, const std::string &) { ++logRecords; });
        std::thread greeter([this] {
            sdkPeer = sdkListener.accept();
            writeAll(sdkPeer.get(), kGreeting, std::strlen(kGreeting));
        });
        const int connected = client.connect("127.0.0.1", sdkListener.port());
        if (connected != 0)
            sdkListener.shutdown(); // no connection is coming: the greeter's accept returns
        greeter.join();
        if (connected != 0 || client.login("user", "") != 0) {
            error = "SDK client: connect or login failed";
            return;
        }
        // What the client sends (its topic announcement) is read and dropped.
        drainer = std::thread([fd = sdkPeer.get()] {
            char buffer[4096];
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
        });
        if (client.setTopic(false, {"R1_actual_q", "R1_actual_TCP_pose", "timestamp"}, 1000.0, 0) != 0) {
            error = "SDK client: setTopic failed";
            return;
        }
        client.subscribe(0, [this](InputParser &p) {
            benchmark::DoNotOptimize(p.popVectorDouble());
            benchmark::DoNotOptimize(p.popVectorDouble());
            sdkSink.take(p.popInt64());
        });

        std::thread accepter([this] { rawPeer = rawListener.accept(); });
        rawReader = connectTcp(rawListener.port());
        accepter.join();
        rawThread = std::thread([this] {
            FrameReader reader(rawReader.get());
            const char *payload;
            std::size_t length;
            while (reader.next(payload, length))
                rawSink.take(stampOf(payload, length));
        });
        ok = true;
    }

    ~Setup()
    {
        client.disconnect();
        sdkPeer.shutdown();
        rawPeer.shutdown();
        rawReader.shutdown();
        if (drainer.joinable())
            drainer.join();
        if (rawThread.joinable())
            rawThread.join();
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

void BM_RtdeLatency1kHz(benchmark::State &state)
{
    const double seconds = quick() ? 0.2 : 5.0;
    const auto records = static_cast<std::size_t>(seconds * 1000.0);
    Setup setup(records);
    setup.rawSink.expected = records;
    setup.sdkSink.expected = records;
    if (!setup.ok) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    std::string rawFrame = recordFrame(), sdkFrame = recordFrame();
    std::size_t rawLost = 0, sdkLost = 0;

    for (auto _ : state) {
        // 2 kHz ticks: the raw reader's record on even ticks, the SDK's on odd ones.
        timespec next{};
        ::clock_gettime(CLOCK_MONOTONIC, &next);
        for (std::size_t tick = 0; tick < 2 * records; ++tick) {
            addTime(next, 500000);
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            const bool raw = tick % 2 == 0;
            std::string &bytes = raw ? rawFrame : sdkFrame;
            stamp(bytes, nowNs());
            if (!writeAll(raw ? setup.rawPeer.get() : setup.sdkPeer.get(), bytes.data(), bytes.size())) {
                state.SkipWithError("peer: send failed");
                break;
            }
        }
        setup.rawSink.waitFor(records, std::chrono::milliseconds(1000));
        setup.sdkSink.waitFor(records, std::chrono::milliseconds(1000));
        rawLost = records - std::min(records, setup.rawSink.count.load());
        sdkLost = records - std::min(records, setup.sdkSink.count.load());
    }

    auto raw = setup.rawSink.delays();
    auto sdk = setup.sdkSink.delays();
    const double rawP50 = percentile(raw, 0.5), rawP99 = percentile(raw, 0.99);
    const double sdkP50 = percentile(sdk, 0.5), sdkP99 = percentile(sdk, 0.99);
    state.counters["raw_p50_us"] = rawP50;
    state.counters["raw_p99_us"] = rawP99;
    state.counters["sdk_p50_us"] = sdkP50;
    state.counters["sdk_p99_us"] = sdkP99;
    state.counters["extra_p99_us"] = sdkP99 - rawP99;
    state.counters["ratio_p50"] = rawP50 > 0 ? sdkP50 / rawP50 : 0;
    state.counters["sdk_lost"] = double(sdkLost);
    state.counters["raw_lost"] = double(rawLost);
    state.counters["sdk_cpu_pct"] = 100.0 * setup.sdkSink.cpuShare();
    state.counters["raw_cpu_pct"] = 100.0 * setup.rawSink.cpuShare();
    state.counters["log_records"] = setup.logRecords.load();
}
BENCHMARK(BM_RtdeLatency1kHz)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RtdeThroughput(benchmark::State &state)
{
    const std::size_t records = quick() ? 2000 : 300000;
    constexpr std::size_t kPerWrite = 64;
    Setup setup(0);
    if (!setup.ok) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    std::string batch;
    const std::string one = recordFrame();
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
        rawRate = blast(setup.rawPeer.get(), setup.rawSink);
        sdkRate = blast(setup.sdkPeer.get(), setup.sdkSink);
    }
    if (rawRate == 0 || sdkRate == 0)
        state.SkipWithError("records were lost or the link failed");
    state.counters["raw_Mrec_s"] = rawRate / 1e6;
    state.counters["sdk_Mrec_s"] = sdkRate / 1e6;
    state.counters["ratio"] = rawRate > 0 ? sdkRate / rawRate : 0;
    state.counters["sdk_cpu_pct"] = 100.0 * setup.sdkSink.cpuShare();
    state.counters["raw_cpu_pct"] = 100.0 * setup.rawSink.cpuShare();
    state.counters["log_records"] = setup.logRecords.load();
}
BENCHMARK(BM_RtdeThroughput)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
