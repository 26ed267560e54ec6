// Frame parsing and real-time record decoding and dispatch, without sockets.
//
// Every iteration runs the baseline and the SDK's code on the same batch, each timed alone, so
// both see the same load and caches:
//   BM_FrameParser     the frame parser over 1000 record frames in 1 KiB reads   vs a copy of
//                      each payload with memcpy, its bounds known in advance;
//   BM_RecordDecode    the record decoder (a check of the CBOR)     vs nlohmann::json::from_cbor;
//   BM_RecordDispatch  decode, channel lookup, subscriber call with its pops and the package
//                      count, as the polling thread does per record  vs from_cbor and reading
//                      the same values from the JSON value;
//   BM_RecordDispatchVsSax  the same for the 1 kHz benchmark's records of 69 B, 1.5 KB and 15 KB
//                      vs the JSON library's SAX decode reading every value (time per record).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "rtde_records.h"
#include "jsonrpc/package_parser.h"
#include "rtde/record_access.h"
#include "rtde/record_codec.h"
#include "rtde/rtde_poller.h"
#include "rtde/topic_registry.h"

namespace {

using namespace bench;
using json = nlohmann::json;
using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::PackageParser;
namespace rtde = kest::ovra_sdk::rtde;

/// The record of the real-time benchmarks: [channel, 6 doubles, 6 doubles, an integer].
std::vector<std::uint8_t> recordPayload() { return bench::recordPayload(kPoseRecord); }

constexpr std::size_t kParserReadBytes = 1024;

template <class Fn>
double timeNs(Fn &&fn)
{
    const auto start = Clock::now();
    fn();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void BM_FrameParser(benchmark::State &state)
{
    const auto payload = recordPayload();
    const std::string one = frame(std::string(payload.begin(), payload.end()), 0);
    std::string stream;
    for (int i = 0; i < 1000; ++i)
        stream += one;
    const std::size_t header = one.size() - payload.size();
    std::vector<char> copy(payload.size());
    PackageParser parser;
    parser.setMaxLength(rtde::kMaxRecordBytes);

    std::size_t frames = 0;
    double parseNs = 0, copyNs = 0;
    for (auto _ : state) {
        copyNs += timeNs([&] {
            for (std::size_t at = 0; at < stream.size(); at += one.size()) {
                std::memcpy(copy.data(), stream.data() + at + header, payload.size());
                benchmark::ClobberMemory();
            }
        });
        parseNs += timeNs([&] {
            // As the JSON-RPC connector feeds it: reads of 1 KiB (about one frame in eight spans
            // two of them), one handler object per read.
            for (std::size_t at = 0; at < stream.size(); at += kParserReadBytes)
                parser.parse(stream.data() + at, std::min(kParserReadBytes, stream.size() - at),
                             [&frames](const char *p, std::size_t n, char) {
                                 benchmark::DoNotOptimize(p);
                                 frames += n != 0;
                                 return 0;
                             });
        });
    }
    if (frames != 1000 * static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("frames lost");
    const double bytes = double(stream.size()) * double(state.iterations());
    state.counters["parser_GB_s"] = bytes / parseNs;
    state.counters["memcpy_GB_s"] = bytes / copyNs;
    state.counters["ratio"] = copyNs / parseNs; // the figure judged (bench/report.py)
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FrameParser);

constexpr int kBatch = 256;

void BM_RecordDecode(benchmark::State &state)
{
    const auto payload = recordPayload();
    const char *data = reinterpret_cast<const char *>(payload.data());
    rtde::RecordDecoder decoder;
    double sdkNs = 0, baseNs = 0;
    for (auto _ : state) {
        baseNs += timeNs([&] {
            for (int i = 0; i < kBatch; ++i)
                benchmark::DoNotOptimize(json::from_cbor(payload));
        });
        sdkNs += timeNs([&] {
            for (int i = 0; i < kBatch; ++i) {
                if (decoder.decode(data, payload.size()) != rtde::RecordDecoder::Result::Ok)
                    state.SkipWithError("decode failed");
                benchmark::DoNotOptimize(decoder.record().size());
            }
        });
    }
    const double records = double(kBatch) * double(state.iterations());
    state.counters["sdk_Mrec_s"] = records / sdkNs * 1e3;
    state.counters["from_cbor_Mrec_s"] = records / baseNs * 1e3;
    state.counters["ratio"] = baseNs / sdkNs;
}
BENCHMARK(BM_RecordDecode);

/// The polling thread's steps for one record, with the same objects it keeps between records:
/// decode, channel lookup, the subscriber's call and the package count.
struct Dispatcher
{
    rtde::RecordDecoder decoder;
    rtde::TopicRegistry registry{/*countPackages=*/true};
    InputParser::Impl *reader = nullptr;

    explicit Dispatcher(rtde::Subscriber subscriber) { registry.subscribe(0, std::move(subscriber)); }
    ~Dispatcher() { rtde::release(reader); }
    Dispatcher(const Dispatcher &) = delete;
    Dispatcher &operator=(const Dispatcher &) = delete;

    bool operator()(const char *bytes, std::size_t length)
    {
        if (decoder.decode(bytes, length) != rtde::RecordDecoder::Result::Ok)
            return false;
        const rtde::Record &record = decoder.record();
        if (record.hasBadText() || record.type() != json::value_t::array)
            return false;
        const int chanel = rtde::recordChannel(record);
        const auto subscriber = registry.subscriber(chanel);
        if (!subscriber)
            return false;
        reader = InputParser::Impl::reusable(reader);
        reader->attach(record);
        {
            rtde::DetachOnExit<InputParser::Impl> detach(reader);
            InputParser parser(reader);
            (*subscriber)(parser);
        }
        registry.countPackage(chanel);
        return true;
    }
};

void BM_RecordDispatch(benchmark::State &state)
{
    const auto payload = recordPayload();
    const char *data = reinterpret_cast<const char *>(payload.data());
    std::int64_t sum = 0;
    Dispatcher dispatch([&sum](InputParser &p) {
        benchmark::DoNotOptimize(p.popVectorDouble());
        benchmark::DoNotOptimize(p.popVectorDouble());
        sum += p.popInt64();
    });

    double sdkNs = 0, baseNs = 0;
    for (auto _ : state) {
        baseNs += timeNs([&] {
            for (int i = 0; i < kBatch; ++i) {
                const json record = json::from_cbor(payload);
                benchmark::DoNotOptimize(record.at(1).get<std::vector<double>>());
                benchmark::DoNotOptimize(record.at(2).get<std::vector<double>>());
                sum += record.at(3).get<std::int64_t>();
            }
        });
        sdkNs += timeNs([&] {
            for (int i = 0; i < kBatch; ++i)
                if (!dispatch(data, payload.size()))
                    state.SkipWithError("dispatch failed");
        });
    }
    benchmark::DoNotOptimize(sum);
    const double records = double(kBatch) * double(state.iterations());
    state.counters["sdk_Mrec_s"] = records / sdkNs * 1e3;
    state.counters["from_cbor_Mrec_s"] = records / baseNs * 1e3;
    state.counters["ratio"] = baseNs / sdkNs;
}
BENCHMARK(BM_RecordDispatch);

// The records of the 1 kHz benchmark (69, 1497 and 14973 bytes): decode and dispatch with a
// subscriber that pops every value, against the JSON library's SAX decode reading every value.
void BM_RecordDispatchVsSax(benchmark::State &state)
{
    const Layout layout = kCpuLayouts[state.range(0)];
    const auto payload = bench::recordPayload(layout);
    const char *data = reinterpret_cast<const char *>(payload.data());
    std::int64_t sum = 0;
    Dispatcher dispatch([&sum, layout](InputParser &p) {
        if (layout.compact) {
            benchmark::DoNotOptimize(p.popVectorDouble());
            benchmark::DoNotOptimize(p.popVectorDouble());
            sum += p.popInt32();
        }
        for (std::size_t g = 0; g < layout.groups; ++g)
            benchmark::DoNotOptimize(p.popVectorDouble());
        sum += p.popInt64();
    });
    SaxReader sax;
    const int batch = layout.groups > 100 ? kBatch / 16 : kBatch;

    double sdkNs = 0, baseNs = 0;
    for (auto _ : state) {
        baseNs += timeNs([&] {
            for (int i = 0; i < batch; ++i)
                sum += sax.decode(data, payload.size());
        });
        sdkNs += timeNs([&] {
            for (int i = 0; i < batch; ++i)
                if (!dispatch(data, payload.size()))
                    state.SkipWithError("dispatch failed");
        });
    }
    benchmark::DoNotOptimize(sum);
    const double records = double(batch) * double(state.iterations());
    state.counters["payload_bytes"] = double(payload.size());
    state.counters["sdk_us"] = sdkNs / records / 1e3;
    state.counters["sax_us"] = baseNs / records / 1e3;
    state.counters["ratio"] = sdkNs / baseNs;
}
BENCHMARK(BM_RecordDispatchVsSax)->ArgName("layout")->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
