// JSON-RPC round trip on loopback: one call through the SDK against a raw framed exchange of the
// same bytes over a plain blocking socket, both answered by the same minimal peer.
//
// Every iteration makes one round trip on each of five links, in turn, and times each alone, so
// that the figures share the machine's load of the moment:
//   raw        blocking send() and recv() of a prepared request frame (the floor);
//   polled     the same, but waiting for the reply with poll() and a deadline before recv(), as
//              any read that must end at a deadline does (the floor of a bounded wait);
//   connector  the connector's Send of a prepared request text (the request mechanism alone);
//   engine     the JSON-RPC engine: builds the request, sends it, parses and matches the reply;
//   call       the public API: SystemInfo::getControlSoftwareVersionCode on a logged-in client.
// Counters give each link's median in microseconds, its ratio to the raw median, and the calling
// thread's CPU time per call.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "connector_asio.h"
#include "jsonrpc/json_rpc_client.h"
#include "ovra_sdk/rpc_client.h"
#include "rpc_peer.h"

namespace {

using namespace bench;
using kest::ovra_sdk::ConnectorAsio;
using kest::ovra_sdk::RpcClient;

const char *const kMethod = "SystemInfo.getControlSoftwareVersionCode";
constexpr int kTimeoutMs = 2000; // generous: the default 10 ms would fail calls on a loaded machine

std::string requestText()
{
    return std::string(R"({"id":")") + jsonrpccxx::generateRequestId() + R"(","jsonrpc":"2.0","method":")" + kMethod +
           "\"}";
}

void roundTrip(benchmark::State &state, bool local)
{
    const std::string path = local ? "/tmp/ovra_bench_rpc_" + std::to_string(::getpid()) + ".sock" : std::string();
    RpcPeer peer(path);
    const std::string host = local ? path : "127.0.0.1";
    const int port = local ? 0 : peer.port();

    Fd raw = local ? connectLocal(path) : connectTcp(peer.port());
    FrameReader rawReader(raw.get(), 4096);
    const std::string rawRequest = frame(requestText(), 1);
    Fd polled = local ? connectLocal(path) : connectTcp(peer.port());
    FrameReader polledReader(polled.get(), 4096, /*pollFirst=*/true);

    ConnectorAsio connector;
    connector.setLogHandler([](int, const char *, int, const std::string &) {});
    connector.setRequestTimeout(kTimeoutMs);
    connector.setLoginFree(true);
    if (connector.connect(host, port) != 0) {
        state.SkipWithError("connector: connect failed");
        return;
    }
    const std::string connectorRequest = requestText();

    ConnectorAsio engineLink;
    engineLink.setLogHandler([](int, const char *, int, const std::string &) {});
    engineLink.setRequestTimeout(kTimeoutMs);
    engineLink.setLoginFree(true);
    if (engineLink.connect(host, port) != 0) {
        state.SkipWithError("engine: connect failed");
        return;
    }
    jsonrpccxx::JsonRpcClient engine(engineLink);
    const nlohmann::json noParams = nlohmann::json::object();

    RpcClient client;
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    client.setRequestTimeout(kTimeoutMs);
    if (client.connect(host, port) != 0) {
        state.SkipWithError("client: connect failed");
        return;
    }
    client.login("user", "");
    const auto info = client.getSystemInfo();

    std::vector<double> rawUs, polledUs, connectorUs, engineUs, callUs;
    // Wall time per call, and the calling thread's CPU time (user and system) summed per link:
    // the CPU figure is what the mechanism itself costs, which the machine's load barely moves.
    const auto time = [](std::vector<double> &into, double &cpuNs, auto &&fn) {
        const double cpu = threadCpuNs();
        const auto start = Clock::now();
        fn();
        into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        cpuNs += threadCpuNs() - cpu;
    };

    const auto rawTrip = [](int fd, FrameReader &reader, const std::string &bytes) {
        const char *payload = nullptr;
        std::size_t length = 0;
        const bool ok = writeAll(fd, bytes.data(), bytes.size()) && reader.next(payload, length);
        benchmark::DoNotOptimize(payload);
        return ok;
    };
    bool linked = true;
    // Each link's turn: its samples and one round trip. The order turns with every iteration, so
    // that no link always runs first (or right after another) and gains or pays for it.
    struct Turn
    {
        std::vector<double> *samples;
        std::function<void()> trip;
        double cpuNs;
    };
    Turn turns[] = {
        {&rawUs, [&] { linked = linked && rawTrip(raw.get(), rawReader, rawRequest); }, 0},
        {&polledUs, [&] { linked = linked && rawTrip(polled.get(), polledReader, rawRequest); }, 0},
        {&connectorUs, [&] { benchmark::DoNotOptimize(connector.Send(connectorRequest)); }, 0},
        {&engineUs, [&] { benchmark::DoNotOptimize(engine.call(jsonrpccxx::generateRequestId(), kMethod, noParams)); }, 0},
        {&callUs, [&] { benchmark::DoNotOptimize(info->getControlSoftwareVersionCode()); }, 0},
    };
    constexpr std::size_t kTurns = sizeof turns / sizeof turns[0];
    std::size_t first = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < kTurns; ++k) {
            Turn &turn = turns[(first + k) % kTurns];
            time(*turn.samples, turn.cpuNs, turn.trip);
        }
        first = (first + 1) % kTurns;
        if (!linked) {
            state.SkipWithError("a raw link was lost");
            break;
        }
    }

    const double calls = double(state.iterations()) * 1000.0;
    const char *const cpuNames[] = {"raw_cpu_us", "polled_cpu_us", "connector_cpu_us", "engine_cpu_us", "call_cpu_us"};
    for (std::size_t k = 0; k < kTurns; ++k)
        state.counters[cpuNames[k]] = calls > 0 ? turns[k].cpuNs / calls : 0.0;
    state.counters["call_cpu_ratio"] = turns[0].cpuNs > 0 ? turns[4].cpuNs / turns[0].cpuNs : 0.0;
    const double rawMean = mean(rawUs), callMean = mean(callUs);
    const double rawP50 = percentile(rawUs, 0.5);
    const double polledP50 = percentile(polledUs, 0.5);
    const double connectorP50 = percentile(connectorUs, 0.5);
    const double engineP50 = percentile(engineUs, 0.5);
    const double callP50 = percentile(callUs, 0.5);
    state.counters["raw_p50_us"] = rawP50;
    state.counters["polled_p50_us"] = polledP50;
    state.counters["polled_ratio"] = polledP50 / rawP50;
    state.counters["connector_p50_us"] = connectorP50;
    state.counters["engine_p50_us"] = engineP50;
    state.counters["call_p50_us"] = callP50;
    state.counters["call_p99_us"] = percentile(callUs, 0.99);
    state.counters["raw_p99_us"] = percentile(rawUs, 0.99);
    state.counters["connector_ratio"] = connectorP50 / rawP50;
    state.counters["engine_ratio"] = engineP50 / rawP50;
    state.counters["call_ratio"] = callP50 / rawP50;
    state.counters["call_ratio_mean"] = callMean / rawMean;
}

void BM_RpcRoundTripTcp(benchmark::State &state) { roundTrip(state, false); }
void BM_RpcRoundTripLocal(benchmark::State &state) { roundTrip(state, true); }

BENCHMARK(BM_RpcRoundTripTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RpcRoundTripLocal)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The request and reply texts without the link: what the engine adds on top of the mechanism.
void BM_RpcJsonOnly(benchmark::State &state)
{
    const std::string reply = R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":22003})";
    for (auto _ : state) {
        nlohmann::json request = {{"method", kMethod}, {"jsonrpc", "2.0"}, {"id", jsonrpccxx::generateRequestId()}};
        benchmark::DoNotOptimize(request.dump());
        benchmark::DoNotOptimize(nlohmann::json::parse(reply));
    }
}
BENCHMARK(BM_RpcJsonOnly)->Unit(benchmark::kMicrosecond);

// The engine's work per call without a link: a connector in memory answers every request at once
// with the reply the peer would send. Against BM_RpcJsonOnly, it shows what the engine adds to
// building and parsing the two texts.
class MemoryConnector : public jsonrpccxx::IClientConnector
{
public:
    using jsonrpccxx::IClientConnector::Send;
    std::string Send(const std::string &request, const jsonrpccxx::ReplyFilter &isReply) override
    {
        replyFor(request.data(), request.size(), frame_);
        const char *payload = frame_.data() + 8; // the reply without its frame header
        const std::size_t length = frame_.size() - 8;
        if (isReply && !isReply(payload, length))
            throw std::runtime_error("reply refused");
        return std::string(payload, length);
    }

private:
    std::string frame_;
};

void BM_RpcEngineNoLink(benchmark::State &state)
{
    MemoryConnector connector;
    jsonrpccxx::JsonRpcClient engine(connector);
    const nlohmann::json noParams = nlohmann::json::object();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.call(jsonrpccxx::generateRequestId(), kMethod, noParams));
}
BENCHMARK(BM_RpcEngineNoLink)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
