/*
 * Proxy for the controller's system-information queries. Each method sends one parameterless
 * request named after itself and reads the reply as int, string or 64-bit unsigned. SystemInfo1
 * wraps the class so that the SystemInfo handle owns it.
 */
#pragma once

#include <cstdint>
#include <string>

#include "jsonrpc/remote_call.h"
#include "ovra_sdk/system_info.h"
#include "remote/service_object.h"

namespace kest {
namespace jsonrpc_client {

class SystemInfoImpl : public RemoteService
{
public:
    using RemoteService::RemoteService;
    int getControlSoftwareVersionCode() { return call<int>("getControlSoftwareVersionCode"); }
    // RpcClient::connect splits this code as code/1000000, code%1000000/1000 and code%1000, so
    // 22003 reads as 0.22.3.
    int getInterfaceVersionCode() { return call<int>("getInterfaceVersionCode"); }
    std::string getControlSoftwareBuildDate() { return call<std::string>("getControlSoftwareBuildDate"); }
    std::string getControlSoftwareVersionHash() { return call<std::string>("getControlSoftwareVersionHash"); }
    std::uint64_t getControlSystemTime() { return call<std::uint64_t>("getControlSystemTime"); }
};

using SystemInfo1 = ServiceObject<common_interface::SystemInfo, SystemInfoImpl>;

} // namespace jsonrpc_client
} // namespace kest
