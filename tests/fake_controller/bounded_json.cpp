#include "bounded_json.h"

#include "limits.h"

namespace fake {

using json = nlohmann::json;

json parseJsonText(const std::string &text, bool &tooDeep)
{
    tooDeep = false;
    // The parser counts the depth of every value it reports; a value refused here is left out of
    // its parent, and so is all that it holds.
    const json::parser_callback_t withinLimit = [&tooDeep](int depth, json::parse_event_t event, json &) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            static_cast<std::size_t>(depth) >= limits::kNesting) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    return json::parse(text, withinLimit, false);
}

namespace {

// Builds the value as the library's own reader does, but refuses to open an array or object past
// the limit, which stops the reader before it recurses further.
class LimitedCborReader
{
public:
    explicit LimitedCborReader(json &result) : dom_(result, false) {}

    bool tooDeep() const { return tooDeep_; }

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t &text)
    {
        return dom_.number_float(value, text);
    }
    bool string(json::string_t &value) { return dom_.string(value); }
    bool binary(json::binary_t &value) { return dom_.binary(value); }
    bool key(json::string_t &value) { return dom_.key(value); }
    bool start_object(std::size_t length) { return open() && dom_.start_object(length); }
    bool end_object() { return close() && dom_.end_object(); }
    bool start_array(std::size_t length) { return open() && dom_.start_array(length); }
    bool end_array() { return close() && dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string &token, const nlohmann::detail::exception &error)
    {
        return dom_.parse_error(position, token, error);
    }

private:
    bool open()
    {
        if (++depth_ > limits::kNesting) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }
    bool close()
    {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};

} // namespace

json decodeCbor(const std::string &bytes, bool &tooDeep)
{
    json result;
    LimitedCborReader reader(result);
    bool complete = false;
    try {
        complete = json::sax_parse(bytes, &reader, json::input_format_t::cbor, true);
    } catch (const json::exception &) {
        // A length beyond what a container can hold: no value either.
    }
    tooDeep = reader.tooDeep();
    return complete ? result : json(json::value_t::discarded);
}

std::size_t footprint(const json &value)
{
    std::size_t bytes = sizeof(json);
    switch (value.type()) {
    case json::value_t::string:
        bytes += sizeof(json::string_t) + value.get_ref<const json::string_t &>().size();
        break;
    case json::value_t::binary:
        bytes += sizeof(json::binary_t) + value.get_binary().size();
        break;
    case json::value_t::array:
        bytes += sizeof(json::array_t);
        for (const auto &element : value)
            bytes += footprint(element);
        break;
    case json::value_t::object:
        bytes += sizeof(json::object_t);
        for (const auto &member : value.items())
            bytes +=
                4 * sizeof(void *) + sizeof(json::string_t) + member.key().size() + footprint(member.value());
        break;
    default:
        break;
    }
    return bytes;
}

} // namespace fake
