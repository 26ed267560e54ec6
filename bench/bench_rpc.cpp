// JSON-RPC round trip on loopback: one call through the SDK against a raw framed exchange of the
// same bytes over a plain blocking socket, both answered by the same minimal peer.
//
// Every iteration makes one round trip on each of four links, in turn, and times each alone, so
// that the figures share the machine's load of the moment:
//   raw        blocking send() and recv() of a prepared request frame (the floor);
//   connector  the connector's Send of a prepared request text (the request mechanism alone);
//   engine     the JSON-RPC engine: builds the request, sends it, parses and matches the reply;
//   call       the public API: SystemInfo::getControlSoftwareVersionCode on a logged-in client.
// Counters give each link's median in microseconds and its ratio to the raw median.

#include <benchmark/benchmark.h>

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

    std::vector<double> rawUs, connectorUs, engineUs, callUs;
    const auto time = [](std::vector<double> &into, auto &&fn) {
        const auto start = Clock::now();
        fn();
        into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    };

    bool linked = true;
    for (auto _ : state) {
        time(rawUs, [&] {
            const char *payload = nullptr;
            std::size_t length = 0;
            linked = writeAll(raw.get(), rawRequest.data(), rawRequest.size()) && rawReader.next(payload, length);
            benchmark::DoNotOptimize(payload);
        });
        if (!linked) {
            state.SkipWithError("raw link lost");
            break;
        }
        time(connectorUs, [&] { benchmark::DoNotOptimize(connector.Send(connectorRequest)); });
        time(engineUs, [&] { benchmark::DoNotOptimize(engine.call(jsonrpccxx::generateRequestId(), kMethod, noParams)); });
        time(callUs, [&] { benchmark::DoNotOptimize(info->getControlSoftwareVersionCode()); });
    }

    const double rawMean = mean(rawUs), callMean = mean(callUs);
    const double rawP50 = percentile(rawUs, 0.5);
    const double connectorP50 = percentile(connectorUs, 0.5);
    const double engineP50 = percentile(engineUs, 0.5);
    const double callP50 = percentile(callUs, 0.5);
    state.counters["raw_p50_us"] = rawP50;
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

} // namespace

BENCHMARK_MAIN();
