#pragma once

// Conversions of a reply's "result" to the declared result type of a remote method.
//
// They follow the JSON library's rules (any number for a numeric type, a fraction cut off for an
// integer type, booleans where the library accepts them, type error 302 for a wrong kind), with
// two differences that keep hostile replies harmless: a floating-point number that does not fit
// an integer type fails (out_of_range 406) instead of converting with undefined behaviour, and a
// tuple converts its elements from the last to the first, so the error of a short or wrong array
// names its highest bad index.
//
// Irregular results get a named reader next to the class that uses it; every reader has the form
// `void (const json &, T &)` so that RemoteService::call can take it.

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/json_forms.h"
#include "foundation/json_number.h"

namespace kest {
namespace jsonrpc_client {

using json = nlohmann::json;

/// Throws the library's type error 302 "type must be <expected>, but is <kind of j>".
[[noreturn]] void throwWrongKind(const json &j, const char *expected);

void readResult(const json &j, bool &out);
void readResult(const json &j, double &out);
void readResult(const json &j, float &out);
void readResult(const json &j, std::string &out);

template <class Int,
          std::enable_if_t<std::is_integral<Int>::value && !std::is_same<Int, bool>::value, int> = 0>
void readResult(const json &j, Int &out)
{
    out = jsonToInteger<Int>(j);
}

/// Enumerations are read through their text tables.
template <class Enum, std::enable_if_t<std::is_enum<Enum>::value, int> = 0>
void readResult(const json &j, Enum &out)
{
    out = j.get<Enum>();
}

void readResult(const json &j, common_interface::RobotMsg &out);

template <class T>
void readResult(const json &j, std::vector<T> &out);
template <class... T>
void readResult(const json &j, std::tuple<T...> &out);
template <class T>
void readResult(const json &j, std::unordered_map<std::string, T> &out);

template <class T>
void readResult(const json &j, std::vector<T> &out)
{
    if (!j.is_array())
        throwWrongKind(j, "array");
    out.resize(j.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        T element{};
        readResult(j[i], element);
        out[i] = std::move(element);
    }
}

namespace detail {
template <std::size_t I, class Tuple>
void readTupleFromBack(const json &j, Tuple &out)
{
    readResult(j.at(I), std::get<I>(out));
    if constexpr (I > 0)
        readTupleFromBack<I - 1>(j, out);
}
} // namespace detail

/// An array read by position, as the library reads tuples: extra elements are ignored, a short
/// array fails with out_of_range 401 and anything but an array with type_error 304 ("cannot use
/// at() with ...").
template <class... T>
void readResult(const json &j, std::tuple<T...> &out)
{
    if constexpr (sizeof...(T) > 0)
        detail::readTupleFromBack<sizeof...(T) - 1>(j, out);
}

template <class T>
void readResult(const json &j, std::unordered_map<std::string, T> &out)
{
    if (!j.is_object())
        throwWrongKind(j, "object");
    out.clear();
    for (const auto &item : j.items()) {
        T value{};
        readResult(item.value(), value);
        out.emplace(item.key(), std::move(value));
    }
}

} // namespace jsonrpc_client
} // namespace kest
