// JSON-RPC reply handling: the engine reads the frames a peer sent in answer to one request, then
// the reply's result is converted to one of the result types the remote methods declare.
//
// Input: [result type selector] payload (0x1E payload)...
// Each payload stands for one reply frame (the framing itself has its own target). The connector
// stand-in hands the frames to the engine's reply filter in order, as ConnectorAsio's read loop
// does, and "times out" when no frame is accepted. The request's id is "fuzzfuzz-0000-0001".
// Every failure must be one of the exceptions the remote-call wrapper turns into OvraException.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/json_forms.h"
#include "jsonrpc/json_rpc_client.h"
#include "jsonrpc/result_readers.h"
#include "ovra_sdk/ovra_exception.h"

using kest::common_interface::OvraException;
using namespace kest::common_interface;
using json = nlohmann::json;

namespace {

constexpr char kSeparator = '\x1e'; // never valid inside JSON text
constexpr const char *kOurId = "fuzzfuzz-0000-0001";

class ScriptedConnector : public jsonrpccxx::IClientConnector
{
public:
    explicit ScriptedConnector(std::vector<std::string> frames) : frames_(std::move(frames)) {}

    using jsonrpccxx::IClientConnector::Send;
    std::string Send(const std::string &request, const jsonrpccxx::ReplyFilter &isReply) override
    {
        (void)request;
        std::string reply;
        bool done = false;
        for (const auto &frame : frames_) {
            // An empty payload answers nothing; the last accepted frame of the read wins.
            if (!frame.empty() && (!isReply || isReply(frame.data(), frame.size()))) {
                reply = frame;
                done = true;
            }
        }
        if (!done)
            throw OvraException(-6, "RPC request timeout.");
        return reply;
    }

private:
    std::vector<std::string> frames_;
};

template <class T>
void convert(const json &result)
{
    T value{};
    kest::jsonrpc_client::readResult(result, value);
}

using Vec = std::vector<double>;
using Vecs = std::vector<Vec>;

// Every result type of the remote methods.
using Converter = void (*)(const json &);
constexpr Converter kConverters[] = {
    convert<int>,
    convert<bool>,
    convert<double>,
    convert<float>,
    convert<std::string>,
    convert<std::uint32_t>,
    convert<std::uint64_t>,
    convert<std::int16_t>,
    convert<Vec>,
    convert<Vecs>,
    convert<std::vector<int>>,
    convert<std::vector<float>>,
    convert<std::vector<char>>,
    convert<std::vector<std::string>>,
    convert<std::tuple<Vec, int>>,
    convert<std::tuple<Vecs, int>>,
    convert<std::tuple<int, int, std::string>>,
    convert<std::tuple<std::string, std::string>>,
    convert<std::tuple<std::string, double>>,
    convert<std::tuple<std::string, Vec>>,
    convert<std::tuple<double, Vec, Vec, Vec>>,
    convert<std::tuple<Vec, Vec, Vec>>,
    convert<std::tuple<Vec, Vec, double, Vec>>,
    convert<std::tuple<Vec, Vec, double, Vec, double>>,
    convert<std::unordered_map<std::string, Vec>>,
    convert<std::vector<RobotMsg>>,
    convert<std::vector<JointStateType>>,
    convert<std::vector<JointServoModeType>>,
    convert<RuntimeState>,
    convert<RobotModeType>,
    convert<SafetyModeType>,
    convert<RobotControlModeType>,
    convert<OperationalModeType>,
    convert<StandardOutputRunState>,
    convert<StandardInputAction>,
};
constexpr std::size_t kConverterCount = sizeof kConverters / sizeof kConverters[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Converter converter = kConverters[data[0] % kConverterCount];
    std::vector<std::string> frames(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == static_cast<std::uint8_t>(kSeparator))
            frames.emplace_back();
        else
            frames.back().push_back(static_cast<char>(data[i]));
    }

    ScriptedConnector connector(std::move(frames));
    jsonrpccxx::JsonRpcClient engine(connector);
    // The same catches as the remote-call wrapper, without its catch-all: anything else escaping
    // here is a failure the fuzzer reports.
    try {
        const auto reply =
            engine.call(std::string(kOurId), "rob1.RobotState.getJointPositions", json::object({{"a", 1}}));
        // A returned reply is ours: every frame with another id was refused.
        const auto *id = std::get_if<std::string>(&reply.id);
        if (id == nullptr || *id != kOurId)
            __builtin_trap();
        converter(reply.result);
    } catch (const jsonrpccxx::JsonRpcException &e) {
        (void)e.what();
    } catch (const OvraException &e) {
        (void)e.what();
    } catch (const json::exception &e) {
        (void)e.what();
    }
    return 0;
}
