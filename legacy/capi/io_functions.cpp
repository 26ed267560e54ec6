// The board and tool IO functions.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "legacy/capi/function_helpers.h"
#include "ovra_sdk/legacy/capi.h"

namespace {

namespace ovra = ovra_robot_namespace;
using kest::legacy::capi::anyNull;
using kest::legacy::capi::Context;
using kest::legacy::capi::kNoContext;
using kest::legacy::capi::kOutOfRange;
using kest::legacy::capi::onContext;
using kest::legacy::capi::throughEnum;
using kest::legacy::capi::toC;

// A plain cast: any int the caller passes becomes the service's IO type unchecked.
ovra::RobotIoType ioType(rs_RobotIoType type) { return static_cast<ovra::RobotIoType>(type); }

} // namespace

extern "C" {

int rs_get_board_io_config(int16_t handle, rs_RobotIoType type, rs_RobotIoDesc *configs, int capacity,
                           int *count)
{
    if (anyNull(configs, count))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The capacity is checked after the lookup, so an unknown handle answers kNoContext before
        // a negative capacity can answer kOutOfRange.
        if (capacity < 0)
            return int(kOutOfRange);
        std::vector<ovra::RobotIoDesc> listed;
        // The listing runs even when the capacity is 0; then nothing is copied and the count
        // becomes 0.
        const int result = c.service.robotServiceGetBoardIOConfig({ioType(type)}, listed);
        // What the listing gave, as far as the caller's array reaches.
        const auto written = std::min(listed.size(), static_cast<std::size_t>(capacity));
        // Example: 10 descriptions and a capacity of 4 copy the first four and set the count to 4.
        // The entries and the count are written even when the result is nonzero.
        for (std::size_t i = 0; i < written; ++i)
            toC(listed[i], configs[i]);
        *count = static_cast<int>(written);
        return result;
    });
}

int rs_set_board_io_status_by_name(int16_t handle, rs_RobotIoType type, const char *name, double value)
{
    if (!name)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The name is copied into a std::string up to its first NUL before the call.
        return c.service.robotServiceSetBoardIOStatus(ioType(type), std::string(name), value);
    });
}

int rs_set_board_io_status_by_addr(int16_t handle, rs_RobotIoType type, int address, double value)
{
    // There is no pointer to check, so only the handle is verified before the address and value
    // pass through.
    return onContext(handle, [&](Context &c) {
        return c.service.robotServiceSetBoardIOStatus(ioType(type), address, value);
    });
}

int rs_get_board_io_status_by_name(int16_t handle, rs_RobotIoType type, const char *name, double *value)
{
    if (anyNull(name, value))
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The status is written through the caller's pointer by reference; the service's result
        // code is returned as it is.
        return c.service.robotServiceGetBoardIOStatus(ioType(type), std::string(name), *value);
    });
}

int rs_get_board_io_status_by_addr(int16_t handle, rs_RobotIoType type, int address, double *value)
{
    if (!value)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        return c.service.robotServiceGetBoardIOStatus(ioType(type), address, *value);
    });
}

int rs_set_tool_power_type(int16_t handle, rs_ToolPowerType type)
{
    return onContext(handle, [&](Context &c) {
        return c.service.robotServiceSetToolPowerVoltageType(static_cast<ovra::ToolPowerType>(type));
    });
}

int rs_get_tool_power_type(int16_t handle, rs_ToolPowerType *type)
{
    if (!type)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // As with the other enumeration outputs, the caller's value survives if the service does
        // not write the power type.
        return throughEnum<ovra::ToolPowerType>(*type, [&](ovra::ToolPowerType &value) {
            return c.service.robotServiceGetToolPowerVoltageType(value);
        });
    });
}

int rs_set_tool_io_type(int16_t handle, rs_ToolDigitalIOAddr address, rs_ToolIOType type)
{
    return onContext(handle, [&](Context &c) {
        // Both enumerations are cast without a check.
        return c.service.robotServiceSetToolDigitalIOType(static_cast<ovra::ToolDigitalIOAddr>(address),
                                                          static_cast<ovra::ToolIOType>(type));
    });
}

int rs_get_tool_power_voltage(int16_t handle, double *voltage)
{
    if (!voltage)
        return kNoContext;
    return onContext(handle,
                     [&](Context &c) { return c.service.robotServiceGetToolPowerVoltageStatus(*voltage); });
}

int rs_get_tool_io_status(int16_t handle, const char *name, double *value)
{
    if (anyNull(name, value))
        return kNoContext;
    return onContext(
        handle, [&](Context &c) { return c.service.robotServiceGetToolIoStatus(std::string(name), *value); });
}

int rs_set_tool_do_status(int16_t handle, const char *name, rs_IO_STATUS status)
{
    if (!name)
        return kNoContext;
    return onContext(handle, [&](Context &c) {
        // The status enumeration is cast unchecked, and the name is copied as in the board IO
        // functions.
        return c.service.robotServiceSetToolDOStatus(std::string(name), static_cast<ovra::IO_STATUS>(status));
    });
}

} // extern "C"
