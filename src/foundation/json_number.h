#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace kest {

/// Throws nlohmann::json::out_of_range (id 406) saying that `value` (held by `j`) does not fit an
/// integer of `digits` value bits, signed or not.
[[noreturn]] void throwIntegerOutOfRange(const nlohmann::json &j, double value, bool isSigned, int digits);

/// Converts a JSON number to the integer type `Int` the way nlohmann-json's own `j.get<Int>()`
/// does, except that a floating-point value is range-checked instead of cast blindly (a cast of an
/// out-of-range double is undefined behaviour):
///
/// - JSON integer (signed or unsigned): the library's cast, so values wrap to the width of `Int`
///   (70000 as int16_t is 4464, -1 as uint64_t is 2^64-1, low 32 bits for int).
/// - JSON floating-point number: truncated toward zero (12.9 gives 12, -0.5 gives 0). A value
///   whose truncation lies outside the range of `Int`, NaN or an infinity throws
///   nlohmann::json::out_of_range with id 406 ("[json.exception.out_of_range.406] number ... does
///   not fit int32" and the like).
/// - Anything else (boolean, string, null, array, object, binary): `j.get<Int>()`, so the library
///   decides. A boolean gives 1 or 0 for the types where the library accepts it (int, int16_t,
///   unsigned int, ...) and type error 302 for std::int64_t and std::uint64_t (the library's own
///   number types); every other kind throws type error 302 "type must be number, but is ...".
///
/// Every failure is a std::exception derived from nlohmann::json::exception.
template <class Int>
Int jsonToInteger(const nlohmann::json &j)
{
    static_assert(std::is_integral<Int>::value && !std::is_same<Int, bool>::value,
                  "jsonToInteger converts to integer types only");
    if (j.is_number_float()) {
        using Limits = std::numeric_limits<Int>;
        const double value = j.get<double>();
        const double truncated = std::trunc(value);
        // The lowest value of every integer type (0 or -2^digits) and 2^digits are exact doubles,
        // so the bounds are exact; NaN fails both comparisons.
        const double lowest = static_cast<double>(Limits::lowest());
        const double limit = std::ldexp(1.0, Limits::digits);
        if (!(truncated >= lowest && truncated < limit))
            throwIntegerOutOfRange(j, value, Limits::is_signed, Limits::digits);
        return static_cast<Int>(truncated);
    }
    return j.get<Int>();
}

} // namespace kest
