#include "jsonrpc/result_readers.h"

#include <cmath>
#include <limits>

namespace kest {
namespace jsonrpc_client {

void throwWrongKind(const json &j, const char *expected)
{
    throw json::type_error::create(302, std::string("type must be ") + expected + ", but is " + j.type_name(),
                                   &j);
}

void readResult(const json &j, bool &out) { out = j.get<bool>(); }

void readResult(const json &j, double &out) { out = j.get<double>(); }

void readResult(const json &j, float &out)
{
    if (!j.is_number_float()) {
        out = j.get<float>(); // integers and booleans: the library's conversion
        return;
    }
    // Narrowing a double beyond the float range is undefined; IEEE rounding gives an infinity.
    const double value = j.get<double>();
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        out = std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value > 0 ? 1 : -1));
    else
        out = static_cast<float>(value);
}

void readResult(const json &j, std::string &out) { out = j.get<std::string>(); }

void readResult(const json &j, common_interface::RobotMsg &out) { out = j.get<common_interface::RobotMsg>(); }

} // namespace jsonrpc_client
} // namespace kest
