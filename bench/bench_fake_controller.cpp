// The fake controller program in a long session, as a user runs it (`fake_controller --robots
// rob1`, a process of its own): its resident memory, and whether a call ever waits for its
// housekeeping. The program and the baseline peer run on one core, the client on another,
// OVRA_BENCH_FAKE_CORES="client,program" (default 2,3, or the first two usable).
//
//   BM_FakeControllerCalls   small JSON-RPC calls (SystemInfo::getInterfaceVersionCode) through
//                            the SDK, OVRA_BENCH_FAKE_CALLS of them (default 20000), each followed
//                            (or, every other call, preceded) by the same call to the benchmarks'
//                            RPC peer, which keeps nothing (rpc_peer.h): the baseline. Counters: each
//                            side's p50, p99, p99.9 and longest call, its calls over 1 ms, its
//                            p99.9 / p99, its stalls (a call 10 ms longer than its pair, the
//                            other side's call made right before or after it) and the most
//                            it took longer than its pair; the program's resident memory at the end of the warm-up
//                            (the first tenth of the calls), the most it held after it, and the
//                            growth between the two.
//   BM_FakeControllerStream  a 1 kHz real-time stream in both directions for OVRA_BENCH_FAKE_SECONDS
//                            (default 10): the program streams an output topic of joint and pose
//                            fields from its simulated robot, the client publishes an input topic
//                            of two registers. Counters: records each way, the resident memory at
//                            the end of the warm-up (the first tenth of the time), the most after
//                            it and the growth.
//
//   BM_FakeControllerLargeAnswers/N  one reading client pipelines N calls whose answers are
//                            64 KiB (a scenario method's result) and reads them all: bytes per
//                            second from the first request sent to the last answer read, against
//                            the RPC peer sending the same answers to the same client, in turn,
//                            OVRA_BENCH_FAKE_ROUNDS times each (default 5). Counters: each side's
//                            median MB/s and their ratio.
//   BM_FakeControllerFairness an SDK client's small calls while 100 clients that do not read
//                            (OVRA_BENCH_FAKE_FLOODERS) each pipeline 200 calls with 64 KiB
//                            answers (more than the program and the system hold for a client),
//                            from their first request until each has as much waiting as may wait
//                            and the system takes no more for them; one busy loop per core runs
//                            beside (OVRA_BENCH_FAKE_BUSY=0: none). Counters: the calls' p50, p99
//                            and longest during the fill, their number, those that timed out
//                            (after 10 s), the fill's seconds, and the same client's p99 alone
//                            before it (the baseline).
//
// The full session: OVRA_BENCH_FAKE_CALLS=1000000 OVRA_BENCH_FAKE_SECONDS=600. OVRA_BENCH_FAKE_PROGRAM
// names another build of the program (an earlier one, to compare).

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "support/fake_program.h"
#include "support/text_file.h"
#include "ovra_sdk/ovra_exception.h"
#include "ovra_sdk/rpc_client.h"
#include "ovra_sdk/rtde_client.h"
#include "ovra_sdk/system_info.h"
#include "rpc_peer.h"

namespace {

using namespace bench;
using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::OutputBuilder;
using kest::ovra_sdk::RpcClient;
using kest::ovra_sdk::RtdeClient;
using support::FakeProgram;

constexpr int kTimeoutMs = 2000;   // generous: a loaded machine must not fail calls
constexpr double kStallUs = 10000; // a call this much longer than its pair's is a stall

struct Cores
{
    int client;
    int program;
};

Cores cores()
{
    const auto named = twoCores("OVRA_BENCH_FAKE_CORES", 2, 3);
    return {named.first, named.second};
}

std::string programPath()
{
    const char *path = std::getenv("OVRA_BENCH_FAKE_PROGRAM");
    return path && *path ? path : OVRA_FAKE_CONTROLLER_EXE;
}

/// The program's resident memory after the warm-up and the most it held since.
struct Memory
{
    double warm = 0;
    double most = 0;

    void warmedUp(const FakeProgram &program) { most = warm = program.residentMiB(); }
    void sample(const FakeProgram &program) { most = std::max(most, program.residentMiB()); }
    void report(benchmark::State &state, const FakeProgram &program) const
    {
        state.counters["rss_warm_MiB"] = warm;
        state.counters["rss_most_MiB"] = most;
        state.counters["rss_growth_MiB"] = most - warm;
        state.counters["rss_peak_MiB"] = program.peakResidentMiB();
    }
};

/// Round-trip times of one side, in microseconds.
struct Trips
{
    std::vector<double> us;

    template <class Fn>
    void time(Fn &&fn)
    {
        const auto start = Clock::now();
        fn();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    void report(benchmark::State &state, const std::string &side)
    {
        const double p99 = percentile(us, 0.99), p999 = percentile(us, 0.999);
        state.counters[side + "_p50_us"] = percentile(us, 0.5);
        state.counters[side + "_p99_us"] = p99;
        state.counters[side + "_p999_us"] = p999;
        state.counters[side + "_max_us"] = us.empty() ? 0.0 : us.back(); // sorted by percentile()
        state.counters[side + "_over_1ms"] =
            double(us.end() - std::upper_bound(us.begin(), us.end(), 1000.0));
        state.counters[side + "_tail"] = p99 > 0 ? p999 / p99 : 0.0;
    }
};

/// Pauses of one side alone: per pair of calls (the program's and the peer's, made one right
/// after the other) how much longer one took than the other. Load that both see cancels out; a
/// call that waits for the program's housekeeping does not.
void reportStalls(benchmark::State &state, const std::vector<double> &fake, const std::vector<double> &peer)
{
    double fakeMost = 0, peerMost = 0;
    std::size_t fakeStalls = 0, peerStalls = 0;
    for (std::size_t n = 0; n < std::min(fake.size(), peer.size()); ++n) {
        const double excess = fake[n] - peer[n];
        fakeMost = std::max(fakeMost, excess);
        peerMost = std::max(peerMost, -excess);
        fakeStalls += excess > kStallUs ? 1 : 0;
        peerStalls += -excess > kStallUs ? 1 : 0;
    }
    state.counters["fake_excess_max_us"] = fakeMost;
    state.counters["peer_excess_max_us"] = peerMost;
    state.counters["fake_stalls"] = double(fakeStalls);
    state.counters["peer_stalls"] = double(peerStalls);
}

bool connected(RpcClient &client, const std::string &host, int port)
{
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    client.setRequestTimeout(kTimeoutMs);
    return client.connect(host, port) == 0 && client.login("user", "") == 0;
}

void BM_FakeControllerCalls(benchmark::State &state)
{
    const Cores at = cores();
    pinCurrentThread(at.client);
    const std::size_t calls = setting("OVRA_BENCH_FAKE_CALLS", quick() ? 2000 : 20000);
    const std::size_t warmUp = std::max<std::size_t>(calls / 10, 1);
    const std::size_t every = std::max<std::size_t>(calls / 200, 1);

    FakeProgram program(programPath(), {"--robots", "rob1"}, at.program);
    RpcPeer peer({}, {}, at.program);
    RpcClient fakeClient, peerClient;
    if (!connected(fakeClient, "127.0.0.1", program.port("rpc_port")) ||
        !connected(peerClient, "127.0.0.1", peer.port())) {
        state.SkipWithError("connect or login failed");
        return;
    }
    const auto fakeInfo = fakeClient.getSystemInfo();
    const auto peerInfo = peerClient.getSystemInfo();

    Trips fake, base;
    fake.us.reserve(calls);
    base.us.reserve(calls);
    Memory memory;
    for (auto _ : state) {
        try {
            for (std::size_t n = 0; n < calls; ++n) {
                // Turn about, so that neither side always goes first.
                Trips &first = n % 2 ? base : fake;
                Trips &second = n % 2 ? fake : base;
                const auto &firstInfo = n % 2 ? peerInfo : fakeInfo;
                const auto &secondInfo = n % 2 ? fakeInfo : peerInfo;
                first.time([&] { benchmark::DoNotOptimize(firstInfo->getInterfaceVersionCode()); });
                second.time([&] { benchmark::DoNotOptimize(secondInfo->getInterfaceVersionCode()); });
                if (n + 1 == warmUp)
                    memory.warmedUp(program);
                else if (n + 1 > warmUp && (n + 1) % every == 0)
                    memory.sample(program);
            }
        } catch (const kest::common_interface::OvraException &e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    memory.sample(program);
    state.counters["calls"] = double(calls);
    reportStalls(state, fake.us, base.us); // before the reports sort the samples
    fake.report(state, "fake");
    base.report(state, "peer");
    state.counters["tail_ratio"] =
        state.counters["peer_tail"] > 0 ? state.counters["fake_tail"] / state.counters["peer_tail"] : 0.0;
    memory.report(state, program);
}

BENCHMARK(BM_FakeControllerCalls)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FakeControllerStream(benchmark::State &state)
{
    const Cores at = cores();
    pinCurrentThread(at.client);
    const std::size_t seconds = setting("OVRA_BENCH_FAKE_SECONDS", quick() ? 2 : 10);
    const std::size_t records = seconds * 1000;
    const std::size_t warmUp = std::max<std::size_t>(records / 10, 1);

    FakeProgram program(programPath(), {"--robots", "rob1"}, at.program);
    RtdeClient client(0);
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    std::atomic<std::size_t> received{0};
    if (client.connect("127.0.0.1", program.port("rtde_port")) != 0 || client.login("user", "") != 0) {
        state.SkipWithError("connect or login failed");
        return;
    }
    client.subscribe(0, [&received](InputParser &p) {
        benchmark::DoNotOptimize(p.popVectorDouble());
        benchmark::DoNotOptimize(p.popVectorDouble());
        benchmark::DoNotOptimize(p.popVectorDouble());
        ++received;
    });
    const int output =
        client.setTopic(false, {"R1_actual_q", "R1_actual_TCP_pose", "R1_actual_qd"}, 1000.0, 0);
    const int input = client.setTopic(true, {"input_int_registers_0", "input_double_registers_0"}, 1000.0, 1);
    if (output < 0 || input < 0) {
        state.SkipWithError("setTopic failed");
        return;
    }

    Memory memory;
    std::size_t sent = 0;
    for (auto _ : state) {
        timespec next{};
        ::clock_gettime(CLOCK_MONOTONIC, &next);
        for (std::size_t n = 0; n < records; ++n) {
            next.tv_nsec += 1000000L;
            if (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            const auto value = static_cast<int>(n);
            if (client.publish(input, [value](OutputBuilder &b) { b.push(value).push(value * 0.5); }) == 0)
                ++sent;
            if (n + 1 == warmUp)
                memory.warmedUp(program);
            else if (n + 1 > warmUp && (n + 1) % 1000 == 0)
                memory.sample(program);
        }
    }
    memory.sample(program);
    client.disconnect();
    state.counters["seconds"] = double(seconds);
    state.counters["records_to_program"] = double(sent);
    state.counters["records_from_program"] = double(received.load());
    memory.report(state, program);
}

BENCHMARK(BM_FakeControllerStream)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Large answers, and a reading client among many that do not read ----

/// The method whose answer is 64 KiB, as a scenario names it and as the peer answers it.
const char *const kLarge = "Bench.large";

std::string largeResult() { return nlohmann::json(std::string(64 << 10, 'x')).dump(); }

/// A scenario file that answers kLarge with largeResult().
support::TextFile largeScenario()
{
    const nlohmann::json result = nlohmann::json::parse(largeResult());
    return support::TextFile(nlohmann::json{{"rpc", {{"methods", {{kLarge, {{"result", result}}}}}}}}.dump());
}

/// `calls` requests of kLarge, ids of one length: every answer holds as many bytes.
std::string largeRequests(std::size_t calls)
{
    std::string bytes;
    char id[16];
    for (std::size_t n = 0; n < calls; ++n) {
        std::snprintf(id, sizeof id, "%07zu", n % 10000000);
        bytes +=
            frame(std::string(R"({"id":")") + id + R"(","jsonrpc":"2.0","method":")" + kLarge + R"("})", 1);
    }
    return bytes;
}

/// The bytes of one answer to largeRequests.
std::size_t largeAnswerBytes()
{
    return 8 + std::string(R"({"id":"0000000","jsonrpc":"2.0","result":})").size() + largeResult().size();
}

/// One client sends `calls` requests of kLarge at once and reads every answer: MB/s from the
/// first byte sent to the last byte read; 0 when the link failed.
double pipelinedMBps(std::uint16_t port, std::size_t calls)
{
    Fd fd = connectTcp(port);
    const std::string requests = largeRequests(calls);
    const std::size_t expected = calls * largeAnswerBytes();
    std::vector<char> buffer(1 << 20);
    std::size_t read = 0;
    const auto start = Clock::now();
    std::thread writer([&] { writeAll(fd.get(), requests.data(), requests.size()); });
    while (read < expected) {
        const ssize_t n = ::recv(fd.get(), buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        read += static_cast<std::size_t>(n);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fd.shutdown();
    writer.join();
    return read == expected ? double(read) / seconds / 1e6 : 0.0;
}

void BM_FakeControllerLargeAnswers(benchmark::State &state)
{
    const Cores at = cores();
    pinCurrentThread(at.client);
    const auto calls = static_cast<std::size_t>(state.range(0));
    const std::size_t rounds = setting("OVRA_BENCH_FAKE_ROUNDS", quick() ? 1 : 5);
    const support::TextFile scenario = largeScenario();
    FakeProgram program(programPath(), {"--scenario", scenario.path()}, at.program);
    RpcPeer peer({}, {{kLarge, largeResult()}}, at.program);
    std::vector<double> fake, base;
    for (auto _ : state) {
        for (std::size_t n = 0; n < rounds; ++n) {
            // Turn about, so that neither side always goes first.
            const bool fakeFirst = n % 2 == 0;
            for (const bool toFake : {fakeFirst, !fakeFirst}) {
                const double rate = pipelinedMBps(toFake ? program.port("rpc_port") : peer.port(), calls);
                if (rate == 0.0) {
                    state.SkipWithError(toFake ? "the program's answers did not all come"
                                               : "the peer failed");
                    return;
                }
                (toFake ? fake : base).push_back(rate);
            }
        }
    }
    const double fakeRate = percentile(fake, 0.5), peerRate = percentile(base, 0.5);
    state.counters["calls"] = double(calls);
    state.counters["answer_bytes"] = double(largeAnswerBytes());
    state.counters["fake_MBps"] = fakeRate;
    state.counters["peer_MBps"] = peerRate;
    state.counters["ratio"] = peerRate > 0 ? fakeRate / peerRate : 0.0;
}

BENCHMARK(BM_FakeControllerLargeAnswers)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int localPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

/// The bytes the system holds, sent to the loopback clients of `ports` and not taken by them yet
/// (the send queues of /proc/net/tcp).
long queuedTo(const std::vector<int> &ports)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    long queued = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const int to = std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16);
        if (std::find(ports.begin(), ports.end(), to) != ports.end())
            queued += std::stol(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return queued;
}

/// One busy loop per core while it lives, each pinned to its core: a thread starts with its
/// maker's cores, and the maker is pinned to the client's.
class BusyCores
{
public:
    explicit BusyCores(bool on)
    {
        const unsigned cores = on ? std::thread::hardware_concurrency() : 0;
        for (unsigned core = 0; core < cores; ++core)
            loops_.emplace_back([this, core] {
                pinCurrentThread(static_cast<int>(core));
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        stop_ = true;
        for (auto &loop : loops_)
            loop.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> loops_;
};

void BM_FakeControllerFairness(benchmark::State &state)
{
    const Cores at = cores();
    pinCurrentThread(at.client);
    const std::size_t flooders = setting("OVRA_BENCH_FAKE_FLOODERS", quick() ? 2 : 100);
    // Enough that each backs up: more than its socket's buffers and the program's bound hold.
    const std::size_t callsEach = 200;
    const char *busyText = std::getenv("OVRA_BENCH_FAKE_BUSY");
    const bool busy = busyText && *busyText ? std::strcmp(busyText, "0") != 0 : !quick();
    const support::TextFile scenario = largeScenario();
    FakeProgram program(programPath(), {"--scenario", scenario.path()}, at.program);
    RpcClient reader;
    reader.setLogHandler([](int, const char *, int, const std::string &) {});
    reader.setRequestTimeout(10000);
    if (reader.connect("127.0.0.1", program.port("rpc_port")) != 0 || reader.login("user", "") != 0) {
        state.SkipWithError("connect or login failed");
        return;
    }
    const auto info = reader.getSystemInfo();
    Trips alone, during;
    std::size_t duringCalls = 0;
    int duringTimeouts = 0;
    double fillSeconds = 0;
    for (auto _ : state) {
        try {
            for (int n = 0; n < 200; ++n)
                alone.time([&] { benchmark::DoNotOptimize(info->getInterfaceVersionCode()); });
            BusyCores loops(busy);
            // Each backs the program up: its own receive buffer is small, so the answers wait in
            // the program, as many as may wait for a client.
            const std::string requests = largeRequests(callsEach);
            std::vector<Fd> silent;
            for (std::size_t n = 0; n < flooders; ++n)
                silent.push_back(connectTcp(program.port("rpc_port"), 64 << 10));
            std::atomic<bool> filled{false};
            std::atomic<int> timeouts{0};
            std::thread calls([&] {
                while (!filled)
                    during.time([&] {
                        try {
                            benchmark::DoNotOptimize(info->getInterfaceVersionCode());
                        } catch (const kest::common_interface::OvraException &) {
                            ++timeouts; // counted at its time-out, and the calls go on
                        }
                    });
            });
            const auto start = Clock::now();
            for (auto &fd : silent)
                writeAll(fd.get(), requests.data(), requests.size());
            // Filled: each has as much waiting for it as may wait (the program said so), and the
            // system takes no more of what the program writes to them.
            std::vector<int> ports;
            for (const auto &fd : silent)
                ports.push_back(localPort(fd.get()));
            long queued = -1;
            while (Clock::now() - start < std::chrono::seconds(120)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                const long now = queuedTo(ports);
                if (program.notices("rpc: not reading a client") >= flooders && now == queued)
                    break;
                queued = now;
            }
            fillSeconds = std::chrono::duration<double>(Clock::now() - start).count() - 0.25;
            filled = true;
            calls.join();
            duringCalls = during.us.size();
            duringTimeouts = timeouts;
            if (program.notices("rpc: not reading a client") < flooders) {
                state.SkipWithError("the program did not fill every client in 120 s");
                return;
            }
        } catch (const kest::common_interface::OvraException &e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.counters["flooders"] = double(flooders);
    state.counters["busy_loops"] = busy ? double(std::thread::hardware_concurrency()) : 0.0;
    state.counters["fill_s"] = fillSeconds;
    state.counters["during_calls"] = double(duringCalls);
    state.counters["during_timeouts"] = double(duringTimeouts);
    during.report(state, "during");
    alone.report(state, "alone");
    state.counters["p99_ratio"] = state.counters["alone_p99_us"] > 0
                                      ? state.counters["during_p99_us"] / state.counters["alone_p99_us"]
                                      : 0.0;
}

BENCHMARK(BM_FakeControllerFairness)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
