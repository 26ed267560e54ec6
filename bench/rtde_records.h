#pragma once

// The real-time records the benchmarks send, and the JSON library's SAX decode they are compared
// with.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bench {

/// What a record holds after its channel: groups of six numbers, then an integer (the send time).
struct Layout
{
    std::size_t groups;   // of six doubles each
    bool compact = false; // instead: six and five single-precision values and a small integer
};

constexpr Layout kPoseRecord{2};                                             // 121 bytes: [0, q, pose, t]
constexpr Layout kCpuLayouts[] = {Layout{0, true}, Layout{27}, Layout{272}}; // 69, 1497 and 14973 bytes

/// The CBOR of a record of `layout`, whose last 8 bytes are the integer at its end.
inline std::vector<std::uint8_t> recordPayload(const Layout &layout)
{
    using json = nlohmann::json;
    json record = json::array({0});
    if (layout.compact) {
        record.push_back({0.5, 1.5, -2.25, 3.0, 0.125, -1.0}); // exact in single precision: 5 bytes each
        record.push_back({0.25, -0.5, 1.75, 2.5, -3.125});
        record.push_back(7);
    }
    for (std::size_t g = 0; g < layout.groups; ++g) {
        const double base = 0.1234567891 + static_cast<double>(g);
        record.push_back({base, -base, base * 2.1, -base * 0.3, base * 1.7, -base * 2.9});
    }
    record.push_back(std::uint64_t(0xffffffffffffull)); // > 2^32: encoded in 8 bytes
    auto cbor = json::to_cbor(record);
    if (cbor.size() < 9 || cbor[cbor.size() - 9] != 0x1b)
        throw std::logic_error("the integer is not the record's last 8 bytes");
    return cbor;
}

/// Reads every value of a record through the JSON library's SAX interface, as a subscriber would
/// use them: numbers summed, the last integer kept.
struct SaxReader
{
    using json = nlohmann::json;
    double sum = 0;
    std::uint64_t last = 0;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t v)
    {
        last = static_cast<std::uint64_t>(v);
        return true;
    }
    bool number_unsigned(json::number_unsigned_t v)
    {
        last = v;
        return true;
    }
    bool number_float(json::number_float_t v, const json::string_t &)
    {
        sum += v;
        return true;
    }
    bool string(json::string_t &) { return true; }
    bool binary(json::binary_t &) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(json::string_t &) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

    /// Decodes one record; gives its last integer.
    std::int64_t decode(const char *payload, std::size_t length)
    {
        json::sax_parse(payload, payload + length, this, json::input_format_t::cbor);
        return static_cast<std::int64_t>(last);
    }
};

} // namespace bench
