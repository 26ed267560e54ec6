#pragma once

// Values the controller answers, put into the fields of the legacy records. A value that does not
// fit (a list shorter than the record needs, a number that is no integer, a number a float field
// cannot hold) is a failed answer: the operation returns 10010 rather than reading past a list or
// converting undefined values.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace kest {
namespace legacy {

/// `value` truncated toward zero into `out`; false (and `out` untouched) for NaN, an infinity or
/// a value beyond the int64 range.
inline bool truncatedInt64(double value, std::int64_t &out)
{
    const double truncated = std::trunc(value);
    // -2^63 and 2^63 are exact doubles; NaN fails both comparisons.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
        return false;
    out = static_cast<std::int64_t>(truncated);
    return true;
}

/// `value` truncated toward zero, keeping the low bits that fit `field` (70000 into an int16
/// field is 4464); false and `field` untouched when truncatedInt64 fails.
template <class Field>
bool storeTruncated(double value, Field &field)
{
    static_assert(std::is_integral<Field>::value, "integer fields only");
    std::int64_t whole = 0;
    if (!truncatedInt64(value, whole))
        return false;
    field = static_cast<Field>(static_cast<typename std::make_unsigned<Field>::type>(whole));
    return true;
}

/// `value` narrowed into the float `field` (rounded to the nearest float); false and `field`
/// untouched for NaN, an infinity or a value beyond the float range (narrowing one is undefined).
/// Packed records' fields cannot be bound to a reference: narrow into a local, then assign.
inline bool storeNarrowed(double value, float &field)
{
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
        return false; // NaN fails the comparison
    field = static_cast<float>(value);
    return true;
}

/// `text` cut to the field's width less one and ended with NUL.
template <std::size_t N>
void putText(char (&field)[N], const std::string &text)
{
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

} // namespace legacy
} // namespace kest
