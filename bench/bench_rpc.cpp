// JSON-RPC round trips on loopback: calls through the SDK against a raw framed exchange of the
// same bytes over a plain blocking socket, both answered by the same minimal peer.
//
// Placement: the calling thread runs on one core and every thread of the peer on another, named
// by OVRA_BENCH_RPC_CORES=client,peer (default 2,3) and reported as the counters client_core and
// peer_core. Left to the scheduler, the same binary reported ratios from 0.6x to 1.6x.
//
// Small calls (BM_RpcRoundTripTcp, BM_RpcRoundTripLocal): every iteration makes one round trip on
// each of five links, in turn, and times each alone, so that the figures share the machine's load
// of the moment:
//   raw        blocking send() and recv() of a prepared request frame (the floor);
//   polled     the same, but waiting for the reply with poll() and a deadline before recv(), as
//              any read that must end at a deadline does (the floor of a bounded wait);
//   connector  the connector's Send of a prepared request text (the request mechanism alone);
//   engine     the JSON-RPC engine: builds the request, sends it, parses and matches the reply;
//   call       the public API: SystemInfo::getControlSoftwareVersionCode on a logged-in client.
// Counters give each link's median in microseconds, its ratio to the raw median, and the calling
// thread's CPU time per call.
//
// Large replies (BM_RpcLargeReply/64KiB, /1MiB): RobotState::getJointPositions answered with an
// array of doubles of that size, against the raw round trip of the same bytes plus the JSON
// library's own parse of the reply text (the value built and freed, as the call does).

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "connector_asio.h"
#include "jsonrpc/json_rpc_client.h"
#include "ovra_sdk/rpc_client.h"
#include "rpc.h"
#include "rpc_peer.h"

namespace {

using namespace bench;
using kest::ovra_sdk::ConnectorAsio;
using kest::ovra_sdk::RpcClient;

const char *const kMethod = "SystemInfo.getControlSoftwareVersionCode";
const char *const kLargeMethod = "rob1.RobotState.getJointPositions";
constexpr int kTimeoutMs = 2000; // generous: the default 10 ms would fail calls on a loaded machine

struct Cores
{
    int client = 2;
    int peer = 3;
};

/// The cores named by OVRA_BENCH_RPC_CORES ("client,peer"), else 2 and 3 (or the first two usable).
Cores cores()
{
    const auto named = twoCores("OVRA_BENCH_RPC_CORES", 2, 3);
    return {named.first, named.second};
}

void reportCores(benchmark::State &state, const Cores &c)
{
    state.counters["client_core"] = c.client;
    state.counters["peer_core"] = c.peer;
}

std::string requestText(const char *method)
{
    return std::string(R"({"id":")") + jsonrpccxx::generateRequestId() + R"(","jsonrpc":"2.0","method":")" +
           method + "\"}";
}

void silence(RpcClient &client)
{
    client.setLogHandler([](int, const char *, int, const std::string &) {});
}

void silence(ConnectorAsio &connector)
{
    connector.setLogHandler([](int, const char *, int, const std::string &) {});
}

/// Wall time of `fn` into `samples`; the calling thread's CPU time (user and system) added to
/// `cpuNs`: the CPU figure is what the mechanism itself costs, which the machine's load barely
/// moves.
template <class Fn>
void timed(std::vector<double> &samples, double &cpuNs, Fn &&fn)
{
    const double cpu = threadCpuNs();
    const auto start = Clock::now();
    fn();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    cpuNs += threadCpuNs() - cpu;
}

/// One link's turn in a rotation: its samples, one round trip, and its CPU time.
struct Turn
{
    std::vector<double> samples;
    std::function<void()> trip;
    double cpuNs = 0;
};

/// Runs one trip of each turn per round, the order turning with every round, so that no link
/// always runs first (or right after another) and gains or pays for it.
void rotate(std::vector<Turn> &turns, std::size_t round)
{
    for (std::size_t k = 0; k < turns.size(); ++k) {
        Turn &turn = turns[(round + k) % turns.size()];
        timed(turn.samples, turn.cpuNs, turn.trip);
    }
}

/// The raw exchange: a prepared frame out, one frame back. False when the link failed.
bool rawTrip(int fd, FrameReader &reader, const std::string &bytes)
{
    const char *payload = nullptr;
    std::size_t length = 0;
    const bool ok = writeAll(fd, bytes.data(), bytes.size()) && reader.next(payload, length);
    benchmark::DoNotOptimize(payload);
    return ok;
}

void roundTrip(benchmark::State &state, bool local)
{
    const Cores at = cores();
    pinCurrentThread(at.client);
    const std::string path =
        local ? "/tmp/ovra_bench_rpc_" + std::to_string(::getpid()) + ".sock" : std::string();
    RpcPeer peer(path, {}, at.peer);
    // The connectors are given the path; the client finds the local socket by an empty host and
    // port 0, as an application on the controller does.
    const auto connectLink = [&](ConnectorAsio &link) {
        return local ? link.connectLocal(path) : link.connect("127.0.0.1", peer.port());
    };
    if (local)
        kest::ovra_sdk::detail::setRpcSocketPath(path);

    Fd raw = local ? connectLocal(path) : connectTcp(peer.port());
    FrameReader rawReader(raw.get(), 4096);
    const std::string rawRequest = frame(requestText(kMethod), 1);
    Fd polled = local ? connectLocal(path) : connectTcp(peer.port());
    FrameReader polledReader(polled.get(), 4096, /*pollFirst=*/true);

    ConnectorAsio connector;
    silence(connector);
    connector.setRequestTimeout(kTimeoutMs);
    if (connectLink(connector) != 0) {
        state.SkipWithError("connector: connect failed");
        return;
    }
    connector.login("user", "");
    const std::string connectorRequest = requestText(kMethod);

    ConnectorAsio engineLink;
    silence(engineLink);
    engineLink.setRequestTimeout(kTimeoutMs);
    if (connectLink(engineLink) != 0) {
        state.SkipWithError("engine: connect failed");
        return;
    }
    engineLink.login("user", "");
    jsonrpccxx::JsonRpcClient engine(engineLink);
    const nlohmann::json noParams = nlohmann::json::object();

    RpcClient client;
    silence(client);
    client.setRequestTimeout(kTimeoutMs);
    if (client.connect(local ? "" : "127.0.0.1", local ? 0 : peer.port()) != 0) {
        state.SkipWithError("client: connect failed");
        return;
    }
    client.login("user", "");
    const auto info = client.getSystemInfo();

    bool linked = true;
    std::vector<Turn> turns(5);
    turns[0].trip = [&] { linked = linked && rawTrip(raw.get(), rawReader, rawRequest); };
    turns[1].trip = [&] { linked = linked && rawTrip(polled.get(), polledReader, rawRequest); };
    turns[2].trip = [&] { benchmark::DoNotOptimize(connector.Send(connectorRequest)); };
    turns[3].trip = [&] {
        benchmark::DoNotOptimize(engine.call(jsonrpccxx::generateRequestId(), kMethod, noParams));
    };
    turns[4].trip = [&] { benchmark::DoNotOptimize(info->getControlSoftwareVersionCode()); };
    std::size_t round = 0;
    for (auto _ : state) {
        rotate(turns, round++);
        if (!linked) {
            state.SkipWithError("a raw link was lost");
            break;
        }
    }

    reportCores(state, at);
    const double calls = double(state.iterations()) * 1000.0;
    const char *const names[] = {"raw", "polled", "connector", "engine", "call"};
    for (std::size_t k = 0; k < turns.size(); ++k)
        state.counters[std::string(names[k]) + "_cpu_us"] = calls > 0 ? turns[k].cpuNs / calls : 0.0;
    state.counters["call_cpu_ratio"] = turns[0].cpuNs > 0 ? turns[4].cpuNs / turns[0].cpuNs : 0.0;
    const double rawMean = mean(turns[0].samples), callMean = mean(turns[4].samples);
    const double rawP50 = percentile(turns[0].samples, 0.5);
    state.counters["raw_p99_us"] = percentile(turns[0].samples, 0.99);
    state.counters["call_p99_us"] = percentile(turns[4].samples, 0.99);
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const double p50 = percentile(turns[k].samples, 0.5);
        state.counters[std::string(names[k]) + "_p50_us"] = p50;
        if (k > 0)
            state.counters[std::string(names[k]) + "_ratio"] = p50 / rawP50;
    }
    state.counters["call_ratio_mean"] = callMean / rawMean;
}

void BM_RpcRoundTripTcp(benchmark::State &state) { roundTrip(state, false); }
void BM_RpcRoundTripLocal(benchmark::State &state) { roundTrip(state, true); }

BENCHMARK(BM_RpcRoundTripTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RpcRoundTripLocal)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// A result the size of `bytes` as the controller writes it: an array of doubles with the 17
/// significant digits the JSON library prints.
std::string largeResult(std::size_t bytes)
{
    nlohmann::json values = nlohmann::json::array();
    for (std::size_t size = 1, i = 0; size < bytes; ++i) {
        values.push_back(std::sin(double(i)) * 3.141592653589793);
        size += values.back().dump().size() + 1;
    }
    return values.dump();
}

void BM_RpcLargeReply(benchmark::State &state)
{
    const Cores at = cores();
    pinCurrentThread(at.client);
    const auto bytes = static_cast<std::size_t>(state.range(0));
    const std::string result = largeResult(bytes);
    RpcPeer peer({}, {{kLargeMethod, result}}, at.peer);

    Fd raw = connectTcp(peer.port());
    FrameReader rawReader(raw.get(), 64 * 1024);
    const std::string rawRequest = frame(requestText(kLargeMethod), 1);
    // The reply text the call receives, for the library's own parse.
    std::string replyText;
    replyFor(rawRequest.data() + 8, rawRequest.size() - 8, replyText, {{kLargeMethod, result}});
    replyText.erase(0, 8);

    RpcClient client;
    silence(client);
    client.setRequestTimeout(kTimeoutMs);
    if (client.connect("127.0.0.1", peer.port()) != 0) {
        state.SkipWithError("client: connect failed");
        return;
    }
    client.login("user", "");
    const auto robotState = client.getRobotInterface("rob1")->getRobotState();
    const std::size_t expected = nlohmann::json::parse(result).size();

    bool ok = true;
    std::vector<Turn> turns(3);
    turns[0].trip = [&] { ok = ok && rawTrip(raw.get(), rawReader, rawRequest); };
    turns[1].trip = [&] {
        auto value = nlohmann::json::parse(replyText);
        benchmark::DoNotOptimize(value);
    };
    turns[2].trip = [&] { ok = ok && robotState->getJointPositions().size() == expected; };
    // A fixed count of rounds (large calls are few per second): enough for stable medians.
    const std::size_t rounds = quick() ? 2 : bytes > (256u << 10) ? 60 : 400;
    for (auto _ : state) {
        for (std::size_t round = 0; round < rounds && ok; ++round)
            rotate(turns, round);
        if (!ok) {
            state.SkipWithError("a link was lost or a reply came back wrong");
            break;
        }
    }

    reportCores(state, at);
    const double rawP50 = percentile(turns[0].samples, 0.5);
    const double parseP50 = percentile(turns[1].samples, 0.5);
    const double callP50 = percentile(turns[2].samples, 0.5);
    state.counters["reply_bytes"] = double(replyText.size());
    state.counters["raw_p50_us"] = rawP50;
    state.counters["parse_p50_us"] = parseP50;
    state.counters["base_p50_us"] = rawP50 + parseP50;
    state.counters["call_p50_us"] = callP50;
    state.counters["call_ratio"] = callP50 / (rawP50 + parseP50);
    state.counters["call_cpu_ratio"] = turns[2].cpuNs / (turns[0].cpuNs + turns[1].cpuNs);
}
BENCHMARK(BM_RpcLargeReply)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The request and reply texts without the link: what the engine adds on top of the mechanism.
void BM_RpcJsonOnly(benchmark::State &state)
{
    const std::string reply = R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":22003})";
    for (auto _ : state) {
        nlohmann::json request = {
            {"method", kMethod}, {"jsonrpc", "2.0"}, {"id", jsonrpccxx::generateRequestId()}};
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
