// The controller board's inputs and outputs in the legacy vocabulary: a kind, a name and an
// address per IO. The list readers make the names; the by-name forms parse them back.

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "legacy/service/controller_values.h"
#include "legacy/service/guard.h"
#include "legacy/service/service_impl.h"

using namespace ovra_robot_namespace;
using kest::common_interface::IoControl;
using kest::common_interface::RobotInterface;
using kest::legacy::putText;
using kest::legacy::withRobot;

namespace {

/// More IO of one kind than any controller board has: a larger count is refused, not listed.
constexpr int kMaxIoOfAKind = 256;
constexpr int kLinkBase = 16;
constexpr int kFixedLinkOutputs = 12;
constexpr double kConfigValue = -1.0;

// At least two digits: 3 gives "03".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
// Board numbering skips 8 and 9: 0..7, then 10, 11, ...
int boardNumber(int i) { return i <= 7 ? i : i + 2; }

// A count of the board, asked of its IO control.
using Count = std::function<int(IoControl &)>;

// One group of a kind's list: its count (empty: a fixed number), its first address and its names.
struct Group
{
    Count count;
    int fixed;
    int base;
    std::function<std::string(int i, bool statusList)> name;
};

std::vector<Group> groupsOf(int type)
{
    const auto numbered = [](const char *prefix) {
        return [prefix](int i, bool) { return prefix + twoDigits(boardNumber(i)); };
    };
    // Link IO: "CI"/"CO" 00..03, 10..13, then "LI"/"LO" 00, 01, ...
    const auto linkName = [](const char *first, const char *then) {
        return [first, then](int j, bool) {
            return j < 8 ? first + twoDigits(j <= 3 ? j : j + 6) : then + twoDigits(j - 8);
        };
    };
    switch (type) {
    case ROBOT_IO_CONFIGURABLE_INPUT:
        // The configurable inputs are listed by the number of configurable outputs.
        return {{[](IoControl &io) { return io.getConfigurableDigitalOutputNum(); }, 0, 0, numbered("SI")},
                {[](IoControl &io) { return io.getStaticLinkInputNum(); }, 0, kLinkBase,
                 [linkName](int j, bool list) {
                     return j >= 14 ? "F" + std::to_string(j - 13) : linkName("CI", "LI")(j, list);
                 }}};
    case ROBOT_IO_CONFIGURABLE_OUTPUT:
        return {{[](IoControl &io) { return io.getConfigurableDigitalOutputNum(); }, 0, 0, numbered("SO")},
                {nullptr, kFixedLinkOutputs, kLinkBase, linkName("CO", "LO")}};
    case ROBOT_IO_STANDARD_DIGITAL_INPUT:
        return {{[](IoControl &io) { return io.getStandardDigitalInputNum(); }, 0, 0, numbered("U_DI_")}};
    case ROBOT_IO_STANDARD_DIGITAL_OUTPUT:
        return {{[](IoControl &io) { return io.getStandardDigitalOutputNum(); }, 0, 0, numbered("U_DO_")}};
    case ROBOT_IO_STANDARD_ANALOG_INPUT:
        return {{[](IoControl &io) { return io.getStandardAnalogInputNum(); }, 0, 0,
                 [](int i, bool) { return "VI" + std::to_string(i); }}};
    case ROBOT_IO_STANDARD_ANALOG_OUTPUT:
        return {{[](IoControl &io) { return io.getStandardAnalogOutputNum(); }, 0, 0,
                 [](int i, bool statusList) {
                     return statusList && i >= 2 ? "VO" + std::to_string(i - 2) : "CO" + std::to_string(i);
                 }}};
    default:
        return {};
    }
}

// The number of `name` after `prefix` when it is exactly `digits` decimal digits; -1 otherwise.
int numberAfter(const std::string &name, const char *prefix, std::size_t digits)
{
    const std::string head(prefix);
    if (name.size() != head.size() + digits || name.compare(0, head.size(), head) != 0)
        return -1;
    int n = 0;
    for (std::size_t i = head.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// The address of a board IO name of kind `type`, or -1 when the name is not one of the kind's:
// its letters as the lists give them, then the digits the list puts there.
int addressOfName(int type, const std::string &name)
{
    int n = -1;
    switch (type) {
    case ROBOT_IO_CONFIGURABLE_INPUT:
    case ROBOT_IO_CONFIGURABLE_OUTPUT: {
        const bool input = type == ROBOT_IO_CONFIGURABLE_INPUT;
        if ((n = numberAfter(name, input ? "SI" : "SO", 2)) >= 0)
            return n <= 9 ? n : n - 2;
        if ((n = numberAfter(name, input ? "CI" : "CO", 2)) >= 0)
            return n <= 9 ? n + kLinkBase : n + 10;
        if ((n = numberAfter(name, input ? "LI" : "LO", 2)) >= 0)
            return n + 24;
        if (input && (n = numberAfter(name, "F", 1)) >= 0)
            return n + 29;
        return -1;
    }
    case ROBOT_IO_STANDARD_DIGITAL_INPUT:
    case ROBOT_IO_STANDARD_DIGITAL_OUTPUT:
        n = numberAfter(name, type == ROBOT_IO_STANDARD_DIGITAL_INPUT ? "U_DI_" : "U_DO_", 2);
        return n < 0 ? -1 : (n <= 9 ? n : n - 2);
    case ROBOT_IO_STANDARD_ANALOG_INPUT:
        return numberAfter(name, "VI", 1);
    case ROBOT_IO_STANDARD_ANALOG_OUTPUT:
        if ((n = numberAfter(name, "VO", 1)) >= 0)
            return n + 2;
        return numberAfter(name, "CO", 1);
    default:
        return -1;
    }
}

// 1.0 when bit `bit` of `mask` is set, else 0.0.
double bitValue(std::uint32_t mask, int bit) { return ((mask >> bit) & 1u) != 0 ? 1.0 : 0.0; }

// A configurable address reads the configurable mask, a static-link address (16 and up) the link
// mask; beyond both the value stays. Bits outside the 32-bit masks are refused.
int readConfigurableOrLink(IoControl &io, bool input, int address, double &value)
{
    const auto configurableCount = [&] {
        return input ? io.getConfigurableDigitalInputNum() : io.getConfigurableDigitalOutputNum();
    };
    const auto validBit = [](int bit) { return bit >= 0 && bit < 32; };
    if (address < configurableCount()) {
        if (!validBit(address))
            return ERR_PARAMETER;
        value =
            bitValue(input ? io.getConfigurableDigitalInputs() : io.getConfigurableDigitalOutputs(), address);
        return ERR_SUCCESS;
    }
    const int links = input ? io.getStaticLinkInputNum() : io.getStaticLinkOutputNum();
    if (address < links + configurableCount()) {
        const int bit = address - kLinkBase;
        if (!validBit(bit))
            return ERR_PARAMETER;
        value = bitValue(input ? io.getStaticLinkInputs() : io.getStaticLinkOutputs(), bit);
    }
    return ERR_SUCCESS;
}

// The value of one listed IO: 0 with `value` set, 10002 for a name its reader refuses (the value
// then reads 0.0), or the code of a read that failed.
using ValueOf = std::function<int(RobotIoType, const std::string &, double &value)>;

// Appends the entries of `types` by the name scheme with the value `valueOf` gives. A count or a
// value that cannot be read ends the listing with its code, as any failed remote call does: a
// board whose count is unknown is not reported as one without IO, nor an input that could not be
// read as an input that is off. The entries listed before it stay.
int listBoardIo(ServiceInterface::Impl &d, const std::vector<RobotIoType> &types,
                std::vector<RobotIoDesc> &out, bool statusList, const ValueOf &valueOf)
{
    return withRobot(d.robot, [&](RobotInterface &robot) {
        IoControl &io = *robot.getIoControl();
        int result = ERR_SUCCESS;
        for (const RobotIoType type : types) {
            const std::vector<Group> groups = groupsOf(type);
            if (groups.empty())
                result = ERR_PARAMETER;
            for (const Group &group : groups) {
                for (int i = 0;; ++i) {
                    const int count = group.count ? group.count(io) : group.fixed;
                    if (count > kMaxIoOfAKind)
                        result = ERR_PARAMETER;
                    if (i >= count || count > kMaxIoOfAKind)
                        break;
                    RobotIoDesc entry{}; // io_id stays empty: the controller names no IO by id
                    entry.io_type = type;
                    putText(entry.io_name, group.name(i, statusList));
                    entry.io_addr = group.base + i;
                    double value = 0.0;
                    const int read = valueOf(type, entry.io_name, value);
                    if (read != ERR_SUCCESS && read != ERR_PARAMETER)
                        return read;
                    entry.io_value = read == ERR_SUCCESS ? value : 0.0;
                    out.push_back(entry);
                }
            }
        }
        return result;
    });
}

} // namespace

int ServiceInterface::robotServiceGetBoardIOConfig(const std::vector<RobotIoType> &types,
                                                   std::vector<RobotIoDesc> &configs)
{
    return listBoardIo(*d_, types, configs, false, [](RobotIoType, const std::string &, double &value) {
        value = kConfigValue;
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceGetBoardIOStatus(std::vector<RobotIoType> types,
                                                   std::vector<RobotIoDesc> &statuses)
{
    return listBoardIo(*d_, types, statuses, true,
                       [this](RobotIoType type, const std::string &name, double &value) {
                           return robotServiceGetBoardIOStatus(type, name, value);
                       });
}

int ServiceInterface::robotServiceSetBoardIOStatus(RobotIoType type, std::string name, double value)
{
    const int address = addressOfName(type, name);
    if (address < 0 || (type != ROBOT_IO_STANDARD_DIGITAL_OUTPUT && type != ROBOT_IO_STANDARD_ANALOG_OUTPUT))
        return ERR_PARAMETER;
    return robotServiceSetBoardIOStatus(type, address, value);
}

int ServiceInterface::robotServiceSetBoardIOStatus(RobotIoType type, int address, double value)
{
    if (type != ROBOT_IO_STANDARD_DIGITAL_OUTPUT && type != ROBOT_IO_STANDARD_ANALOG_OUTPUT)
        return ERR_PARAMETER;
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        const auto io = robot.getIoControl();
        return type == ROBOT_IO_STANDARD_DIGITAL_OUTPUT ? io->setStandardDigitalOutput(address, value != 0.0)
                                                        : io->setStandardAnalogOutput(address, value);
    });
}

int ServiceInterface::robotServiceGetBoardIOStatus(RobotIoType type, std::string name, double &value)
{
    const int address = addressOfName(type, name);
    if (address < 0)
        return ERR_PARAMETER;
    return robotServiceGetBoardIOStatus(type, address, value);
}

int ServiceInterface::robotServiceGetBoardIOStatus(RobotIoType type, int address, double &value)
{
    if (groupsOf(type).empty())
        return ERR_PARAMETER;
    return withRobot(d_->robot, [&](RobotInterface &robot) {
        IoControl &io = *robot.getIoControl();
        switch (type) {
        case ROBOT_IO_CONFIGURABLE_INPUT:
        case ROBOT_IO_CONFIGURABLE_OUTPUT:
            return readConfigurableOrLink(io, type == ROBOT_IO_CONFIGURABLE_INPUT, address, value);
        case ROBOT_IO_STANDARD_DIGITAL_INPUT:
            if (address < 0 || address >= io.getStandardDigitalInputNum())
                return static_cast<int>(ERR_PARAMETER);
            value = io.getStandardDigitalInput(address) ? 1.0 : 0.0;
            break;
        case ROBOT_IO_STANDARD_DIGITAL_OUTPUT:
            if (address < 0 || address >= io.getStandardDigitalOutputNum())
                return static_cast<int>(ERR_PARAMETER);
            value = io.getStandardDigitalOutput(address) ? 1.0 : 0.0;
            break;
        case ROBOT_IO_STANDARD_ANALOG_INPUT:
            if (address < 0 || address >= io.getStandardAnalogInputNum())
                return static_cast<int>(ERR_PARAMETER);
            value = io.getStandardAnalogInput(address);
            break;
        default: // the standard analog outputs
            if (address < 0 || address >= io.getStandardAnalogOutputNum())
                return static_cast<int>(ERR_PARAMETER);
            value = io.getStandardAnalogOutput(address);
            break;
        }
        return static_cast<int>(ERR_SUCCESS);
    });
}

int ServiceInterface::robotServiceIsOnlineMode(bool &online)
{
    double value = 0.0;
    const int result = robotServiceGetBoardIOStatus(ROBOT_IO_CONFIGURABLE_INPUT, std::string("CI00"), value);
    online = result == ERR_SUCCESS && value > 0.5;
    return result;
}

int ServiceInterface::robotServiceIsOnlineMasterMode(bool &master)
{
    double value = 0.0;
    const int result = robotServiceGetBoardIOStatus(ROBOT_IO_CONFIGURABLE_INPUT, std::string("CI01"), value);
    if (result == ERR_SUCCESS) // a failed read tells nothing about the mode
        master = value > 0.5;
    return result;
}
