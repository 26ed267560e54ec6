#include "rtde/record_codec.h"

#include <sstream>

#include "foundation/json_number.h"

namespace kest {
namespace common_interface {

void to_json(nlohmann::json &j, const RtdeRecipe &recipe)
{
    j = nlohmann::json{{"chanel", recipe.chanel},
                       {"frequency", recipe.frequency},
                       {"segments", recipe.segments},
                       {"to_server", recipe.to_server},
                       {"trigger", recipe.trigger}};
}

void from_json(const nlohmann::json &j, RtdeRecipe &recipe)
{
    recipe.chanel = jsonToInteger<int>(j.at("chanel"));
    recipe.frequency = j.at("frequency").get<double>();
    recipe.segments = j.at("segments").get<std::vector<std::string>>();
    recipe.to_server = j.at("to_server").get<bool>();
    recipe.trigger = jsonToInteger<int>(j.at("trigger"));
}

} // namespace common_interface

namespace ovra_sdk {
namespace rtde {

namespace {
constexpr const char *kTooDeep = "record nested deeper than 512 levels";
} // namespace

/// SAX receiver that appends to a FlatRecord (the interface nlohmann's parsers call).
class RecordBuilder
{
public:
    /// `open` is the stack of open containers; the decoder keeps it so that its capacity outlives
    /// one record.
    RecordBuilder(FlatRecord &record, std::vector<std::uint32_t> &open) : r_(record), open_(open) {}

    bool null()
    {
        add(json::value_t::null);
        return true;
    }
    bool boolean(bool value)
    {
        add(json::value_t::boolean).boolean = value;
        return true;
    }
    bool number_integer(json::number_integer_t value)
    {
        add(json::value_t::number_integer).integer = value;
        return true;
    }
    bool number_unsigned(json::number_unsigned_t value)
    {
        add(json::value_t::number_unsigned).unsignedInteger = value;
        return true;
    }
    bool number_float(json::number_float_t value, const json::string_t &)
    {
        add(json::value_t::number_float).floating = value;
        return true;
    }
    bool string(json::string_t &value)
    {
        addText(json::value_t::string, value.data(), value.size(), true);
        return true;
    }
    bool binary(json::binary_t &value)
    {
        addText(json::value_t::binary, reinterpret_cast<const char *>(value.data()), value.size(), false);
        return true;
    }
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool key(json::string_t &name)
    {
        // The key node is no element of the object: the object counts members by their keys.
        r_.nodes_[open_.back()].count += 1;
        appendText(json::value_t::string, name.data(), name.size(), true);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        error_ = error.what();
        return false;
    }

    /// A whole value was read (the CBOR reader may stop without an error call).
    bool complete() const { return !r_.nodes_.empty() && open_.empty(); }
    bool tooDeep() const { return tooDeep_; }
    const std::string &error() const { return error_; }
    void reset()
    {
        r_.clear();
        open_.clear();
        tooDeep_ = false;
        error_.clear();
    }

private:
    FlatRecord::Node &append(json::value_t type)
    {
        r_.nodes_.emplace_back();
        auto &node = r_.nodes_.back();
        node.type = type;
        node.end = static_cast<std::uint32_t>(r_.nodes_.size());
        return node;
    }
    FlatRecord::Node &add(json::value_t type)
    {
        if (!open_.empty()) {
            auto &parent = r_.nodes_[open_.back()];
            if (parent.type == json::value_t::array)
                parent.count += 1;
        }
        return append(type);
    }
    void appendText(json::value_t type, const char *data, std::size_t length, bool text)
    {
        auto &node = append(type);
        fillText(node, data, length, text);
    }
    void addText(json::value_t type, const char *data, std::size_t length, bool text)
    {
        auto &node = add(type);
        fillText(node, data, length, text);
    }
    void fillText(FlatRecord::Node &node, const char *data, std::size_t length, bool text)
    {
        node.offset = static_cast<std::uint32_t>(r_.bytes_.size());
        node.count = static_cast<std::uint32_t>(length);
        r_.bytes_.append(data, length);
        if (text && !isUtf8(data, length))
            r_.badText_ = true;
    }
    bool open(json::value_t type)
    {
        if (open_.size() >= kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        add(type);
        open_.push_back(static_cast<std::uint32_t>(r_.nodes_.size() - 1));
        return true;
    }
    bool close()
    {
        r_.nodes_[open_.back()].end = static_cast<std::uint32_t>(r_.nodes_.size());
        open_.pop_back();
        return true;
    }

    FlatRecord &r_;
    std::vector<std::uint32_t> &open_;
    bool tooDeep_ = false;
    std::string error_;
};

void FlatRecord::clear()
{
    nodes_.clear();
    bytes_.clear();
    badText_ = false;
}

json FlatRecord::shell(const Node &node) const
{
    switch (node.type) {
    case json::value_t::boolean:
        return node.boolean;
    case json::value_t::number_integer:
        return node.integer;
    case json::value_t::number_unsigned:
        return node.unsignedInteger;
    case json::value_t::number_float:
        return node.floating;
    default:
        return json(node.type);
    }
}

json FlatRecord::toJson(std::uint32_t index) const
{
    const Node &node = nodes_[index];
    switch (node.type) {
    case json::value_t::string:
        return std::string(text(node), node.count);
    case json::value_t::binary: {
        const auto *data = reinterpret_cast<const std::uint8_t *>(text(node));
        return json::binary(std::vector<std::uint8_t>(data, data + node.count));
    }
    case json::value_t::array: {
        json array = json::array();
        auto &elements = array.get_ref<json::array_t &>();
        elements.reserve(node.count);
        for (std::uint32_t at = index + 1; at < node.end; at = nodes_[at].end)
            elements.push_back(toJson(at));
        return array;
    }
    case json::value_t::object: {
        json object = json::object();
        for (std::uint32_t at = index + 1; at < node.end;) {
            const Node &name = nodes_[at];
            const std::uint32_t value = at + 1;
            object[std::string(text(name), name.count)] = toJson(value);
            at = nodes_[value].end;
        }
        return object;
    }
    default:
        return shell(node);
    }
}

RecordDecoder::Result RecordDecoder::decode(const char *data, std::size_t length)
{
    RecordBuilder builder(record_, open_);
    builder.reset();
    if (json::sax_parse(data, data + length, &builder, json::input_format_t::cbor, true) && builder.complete())
        return Result::Ok;
    if (!builder.tooDeep()) {
        builder.reset();
        if (json::sax_parse(data, data + length, &builder, json::input_format_t::json, true) && builder.complete())
            return Result::Ok;
    }
    error_ = builder.tooDeep() ? std::string(kTooDeep) : builder.error();
    record_.clear();
    return Result::ParseError;
}

void writeFrame(const std::uint8_t *payload, std::size_t length, std::vector<char> &out)
{
    out.reserve(out.size() + length + 6);
    const char header[6] = {'S', 'O', 'F', 0, static_cast<char>((length >> 8) & 0xff), static_cast<char>(length & 0xff)};
    out.insert(out.end(), header, header + 6);
    out.insert(out.end(), reinterpret_cast<const char *>(payload), reinterpret_cast<const char *>(payload) + length);
}

void dumpBytes(std::ostream &out, const char *data, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "len: " + std::to_string(length) + " data: ";
    text.reserve(text.size() + length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (i > 0)
            text += ' ';
        if (byte >= 16)
            text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    out << text;
}

std::string dumpBytes(const char *data, std::size_t length)
{
    std::ostringstream out;
    dumpBytes(out, data, length);
    return out.str();
}

bool isUtf8(const char *data, std::size_t length)
{
    const auto *s = reinterpret_cast<const unsigned char *>(data);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            if (c == 0xe0)
                low = 0xa0; // no overlong forms
            else if (c == 0xed)
                high = 0x9f; // no surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f; // nothing above U+10FFFF
        } else {
            return false;
        }
        if (length - i <= extra)
            return false;
        if (s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xbf)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
