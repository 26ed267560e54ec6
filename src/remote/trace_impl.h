#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/trace.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

// peek's result must be an array; each element reads as a RobotMsg record, and the first element
// that does not fails the whole call.
class TraceImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    using TraceLevel = common_interface::TraceLevel;
    using RobotMsg = common_interface::RobotMsg;

    int alarm(TraceLevel level, int code, const std::vector<std::string> &args) { return call<int>("alarm", {{"level", level}, {"code", code}, {"args", args}}); }
    int popup(TraceLevel level, const std::string &title, const std::string &msg, int mode) { return call<int>("popup", {{"level", level}, {"title", title}, {"msg", msg}, {"mode", mode}}); }
    int textmsg(const std::string &msg) { return call<int>("textmsg", {{"msg", msg}}); }
    std::vector<RobotMsg> peek(std::uint64_t num, std::uint64_t last_time) { return call<std::vector<RobotMsg>>("peek", {{"num", num}, {"last_time", last_time}}); }
};

using Trace1 = ServiceObject<common_interface::Trace, TraceImpl>;

} // namespace jsonrpc_client
} // namespace kest
