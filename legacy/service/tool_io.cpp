// The tool's supply voltage and its digital and analog IO.

#include <string>
#include <vector>

#include "legacy/service/controller_values.h"
#include "legacy/service/guard.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::RobotInterface;
using kest::legacy::putText;
using kest::legacy::withRobot;

namespace {

// There are four tool digital IOs, T_DI/O_00 to T_DI/O_03, and two analog inputs, T_AI_00 and
// T_AI_01. Each name is its prefix followed by the index, so the digital names are
// kToolIoNameLength (9) characters long.
constexpr int kToolDigitalIo = 4;
constexpr int kToolAnalogInputs = 2;
constexpr std::size_t kToolIoNameLength = 9;
const char *const kToolDigitalPrefix = "T_DI/O_0";
const char *const kToolAnalogPrefix = "T_AI_0";

// The supply domain in volts of a supply type, and back.
int domainOf(ToolPowerType type)
{
    // Any supply type other than the 12 V and 24 V outputs maps to domain 0.
    switch (type) {
    case TOOL_POWER_OUT_12V:
        return 12;
    case TOOL_POWER_OUT_24V:
        return 24;
    default:
        return 0;
    }
}

ToolPowerType typeOfDomain(int domain)
{
    // Any domain other than 12 or 24, including 0, reads back as TOOL_POWER_OUT_0V.
    return domain == 12 ? TOOL_POWER_OUT_12V : domain == 24 ? TOOL_POWER_OUT_24V : TOOL_POWER_OUT_0V;
}

// The tool digital IO a name gives (T_DI/O_00 .. T_DI/O_03), or -1.
int toolOutputOfName(const std::string &name)
{
    // Only an exact match counts, so "T_DI/O_3" and "T_DI/O_04" both give -1.
    for (int i = 0; i < kToolDigitalIo; ++i)
        if (name == kToolDigitalPrefix + std::to_string(i))
            return i;
    return -1;
}

// The number in the leading decimal digits of `text` (no digits: 0).
int leadingNumber(const std::string &text)
{
    int n = 0;
    // Reading stops at the first non-digit: "03" gives 3, "1x" gives 1 and "x1" gives 0.
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

RobotIoDesc toolEntry(int type, int address, const std::string &name)
{
    RobotIoDesc entry{};
    entry.io_type = type;
    entry.io_addr = address;
    putText(entry.io_name, name);
    return entry;
}

} // namespace

int ServiceInterface::robotServiceSetToolPowerVoltageType(ToolPowerType type)
{
    return withRobot(d_->robot, [type](RobotInterface &robot) {
        return robot.getIoControl()->setToolVoltageOutputDomain(domainOf(type));
    });
}

int ServiceInterface::robotServiceGetToolPowerVoltageType(ToolPowerType &type)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        type = typeOfDomain(robot.getIoControl()->getToolVoltageOutputDomain());
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetToolPowerVoltageStatus(double &voltage)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // `voltage` receives the domain number itself, so a 24 V domain reads as 24.0.
        voltage = robot.getIoControl()->getToolVoltageOutputDomain();
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceSetToolPowerTypeAndDigitalIOType(ToolPowerType type, ToolIOType io0,
                                                                   ToolIOType io1, ToolIOType io2,
                                                                   ToolIOType io3)
{
    // Every setting reaches the tool of one login.
    return kest::legacy::holdingRobot(d_->robot, [&] {
        // The five settings reach one login in this order. The call answers ERR_NOT_IMPLEMENTED
        // whatever the settings return.
        robotServiceSetToolPowerVoltageType(type);
        robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_0, io0);
        robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_1, io1);
        robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_2, io2);
        robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_3, io3);
        return static_cast<int>(ERR_NOT_IMPLEMENTED);
    });
}

int ServiceInterface::robotServiceSetToolDigitalIOType(ToolDigitalIOAddr address, ToolIOType type)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // The address is set as an input when the type is TOOL_IO_INPUT and as an output for any
        // other type.
        return robot.getIoControl()->setToolIoInput(address, type == TOOL_IO_INPUT);
    });
}

int ServiceInterface::robotServiceGetAllToolDigitalIOStatus(std::vector<RobotIoDesc> &statuses)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto io = robot.getIoControl();
        // For each of the four IOs, the entry's type follows the controller's input/output setting
        // and its value is read by name through robotServiceGetToolIoStatus. If that read fails,
        // the value stays 0.0. Entries are appended, so anything already in `statuses` is kept.
        for (int i = 0; i < kToolDigitalIo; ++i) {
            const bool input = io->isToolIoInput(i);
            RobotIoDesc entry = toolEntry(input ? ROBOT_IO_TOOL_DIGITAL_INPUT : ROBOT_IO_TOOL_DIGITAL_OUTPUT,
                                          i, kToolDigitalPrefix + std::to_string(i));
            entry.io_value = 0.0;
            robotServiceGetToolIoStatus(entry.io_name, entry.io_value);
            statuses.push_back(entry);
        }
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceSetToolDOStatus(ToolDigitalIOAddr address, IO_STATUS status)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        // The output gets true only for IO_STATUS_VALID; any other status sends false.
        return robot.getIoControl()->setToolDigitalOutput(address, status == IO_STATUS_VALID);
    });
}

int ServiceInterface::robotServiceSetToolDOStatus(std::string name, IO_STATUS status)
{
    // An unknown name is refused with ERR_PARAMETER before the robot is touched.
    const int address = toolOutputOfName(name);
    if (address < 0)
        return ERR_PARAMETER;
    return robotServiceSetToolDOStatus(static_cast<ToolDigitalIOAddr>(address), status);
}

int ServiceInterface::robotServiceGetToolIoStatus(std::string name, double &value)
{
    // Only nine-character names pass. Characters 7 and 8 give the address, so "T_DI/O_02" reads
    // input 2, and the seven-character analog names are refused. The value is 1.0 or 0.0 from the
    // digital input reading, whichever direction the IO is set to.
    if (name.size() != kToolIoNameLength)
        return ERR_PARAMETER;
    const int address = leadingNumber(name.substr(7, 2));
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        value = robot.getIoControl()->getToolDigitalInput(address) ? 1.0 : 0.0;
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetAllToolAIStatus(std::vector<RobotIoDesc> &statuses)
{
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto io = robot.getIoControl();
        // Both analog inputs are appended, each with the controller's reading as its value.
        for (int i = 0; i < kToolAnalogInputs; ++i) {
            RobotIoDesc entry =
                toolEntry(ROBOT_IO_TOOL_ANALOG_INPUT, i, kToolAnalogPrefix + std::to_string(i));
            entry.io_value = io->getToolAnalogInput(i);
            statuses.push_back(entry);
        }
        return static_cast<int>(ERR_SUCCESS);
    });
}
