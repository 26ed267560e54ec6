/*
 * Builds the out_of_range 406 error that jsonToInteger throws when a floating-point value does not
 * fit the target integer.
 */
#include "foundation/json_number.h"

#include <cmath>
#include <string>

namespace kest {

void throwIntegerOutOfRange(const nlohmann::json &j, double value, bool isSigned, int digits)
{
    std::string text;
    if (std::isnan(value))
        text = "NaN";
    else if (std::isinf(value))
        text = value < 0 ? "-inf" : "inf";
    else
        text = nlohmann::json(value).dump(); // shortest text that reads back as the same double
    // A signed type's digits exclude the sign bit, so int (31 digits) is reported as "int32",
    // while uint64_t (64 digits) gives "uint64".
    const int bits = isSigned ? digits + 1 : digits;
    throw nlohmann::json::out_of_range::create(
        406, "number " + text + " does not fit " + (isSigned ? "int" : "uint") + std::to_string(bits), &j);
}

} // namespace kest
