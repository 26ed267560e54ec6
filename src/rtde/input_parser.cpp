#include <string>

#include "foundation/json_forms.h"
#include "foundation/json_number.h"
#include "ovra_sdk/ovra_exception.h"
#include "rtde/record_access.h"

namespace kest {
namespace ovra_sdk {

using common_interface::OvraException;
using rtde::FlatRecord;
using rtde::json;
using Node = FlatRecord::Node;

void InputParser::Impl::attach(const FlatRecord &flat)
{
    record = &flat;
    index = 1;
    count = flat.node(0).count;
    // Element 0 is the channel: the first pop reads the node after its subtree.
    next = count > 0 ? flat.node(1).end : 1;
}

InputParser::Impl *InputParser::Impl::reusable(Impl *impl)
{
    if (impl && impl->refs.load(std::memory_order_acquire) == 1)
        return impl;
    rtde::release(impl);
    return new Impl;
}

namespace {

// The next element, or null past the last one; the index moves on before any conversion.
const Node *take(InputParser::Impl &d, std::uint32_t &at)
{
    if (!d.record)
        throw OvraException(-1, "InputParser has no record");
    if (d.index < 0 || static_cast<std::uint32_t>(d.index) >= d.count)
        return nullptr;
    at = d.next;
    const Node &node = d.record->node(at);
    d.next = node.end;
    ++d.index;
    return &node;
}

// Integers keep the low bits of the target type; floating values are truncated after a range
// check; everything else is left to the library, which accepts a boolean for the narrow types
// and throws its own type error otherwise.
template <class Int>
Int toInteger(const FlatRecord &record, const Node &node)
{
    switch (node.type) {
    case json::value_t::number_unsigned:
        return static_cast<Int>(node.unsignedInteger);
    case json::value_t::number_integer:
        return static_cast<Int>(node.integer);
    default:
        return jsonToInteger<Int>(record.shell(node));
    }
}

double toDouble(const FlatRecord &record, const Node &node)
{
    switch (node.type) {
    case json::value_t::number_float:
        return node.floating;
    case json::value_t::number_unsigned:
        return static_cast<double>(node.unsignedInteger);
    case json::value_t::number_integer:
        return static_cast<double>(node.integer);
    default:
        return record.shell(node).get<double>(); // throws "type must be number, but is ..."
    }
}

std::int16_t toInt16(const FlatRecord &record, const Node &node)
{
    return static_cast<std::int16_t>(toInteger<int>(record, node));
}

template <class E>
E toEnum(const FlatRecord &record, const Node *node)
{
    // Texts go through the enumeration's table; anything else gives its first entry.
    if (node && node->type == json::value_t::string)
        return json(std::string(record.text(*node), node->count)).get<E>();
    return json().get<E>();
}

// Every element of an array element through `convert`; an element that is no array throws the
// library's "type must be array, but is ...".
template <class T, class Convert>
std::vector<T> toList(const FlatRecord &record, std::uint32_t at, Convert convert)
{
    const Node &node = record.node(at);
    if (node.type != json::value_t::array)
        return json(node.type).get<std::vector<T>>();
    std::vector<T> values;
    values.reserve(node.count);
    for (std::uint32_t element = at + 1; element < node.end; element = record.node(element).end)
        values.push_back(convert(record, element));
    return values;
}

template <class T, class Convert>
std::vector<T> popList(InputParser::Impl &d, Convert convert)
{
    std::uint32_t at = 0;
    if (!take(d, at))
        return {};
    return toList<T>(*d.record, at, convert);
}

} // namespace

InputParser::InputParser() : d_(new Impl) {}

InputParser::InputParser(Impl *impl) : d_(impl ? impl : new Impl)
{
    if (impl)
        rtde::retain(d_);
}

InputParser::InputParser(const InputParser &other) : d_(other.d_) { rtde::retain(d_); }

InputParser &InputParser::operator=(const InputParser &other)
{
    rtde::retain(other.d_);
    rtde::release(d_);
    d_ = other.d_;
    return *this;
}

InputParser::~InputParser() { rtde::release(d_); }

bool InputParser::popBool()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    if (!node)
        return false;
    if (node->type == json::value_t::boolean)
        return node->boolean;
    return d_->record->shell(*node).get<bool>(); // throws "type must be boolean, but is ..."
}

int InputParser::popInt32()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return node ? toInteger<int>(*d_->record, *node) : 0;
}

std::int64_t InputParser::popInt64()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return node ? toInteger<std::int64_t>(*d_->record, *node) : 0;
}

std::int16_t InputParser::popInt16()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return node ? toInt16(*d_->record, *node) : std::int16_t(0);
}

double InputParser::popDouble()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return node ? toDouble(*d_->record, *node) : 0.0;
}

char InputParser::popChar()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return node ? static_cast<char>(toInteger<int>(*d_->record, *node)) : '\0';
}

std::vector<int> InputParser::popVectorInt()
{
    return popList<int>(*d_, [](const FlatRecord &r, std::uint32_t at) { return toInteger<int>(r, r.node(at)); });
}

std::vector<std::int16_t> InputParser::popVectorInt16()
{
    return popList<std::int16_t>(*d_, [](const FlatRecord &r, std::uint32_t at) { return toInt16(r, r.node(at)); });
}

std::vector<double> InputParser::popVectorDouble()
{
    return popList<double>(*d_, [](const FlatRecord &r, std::uint32_t at) { return toDouble(r, r.node(at)); });
}

std::vector<std::vector<double>> InputParser::popVectorVectorDouble()
{
    return popList<std::vector<double>>(*d_, [](const FlatRecord &r, std::uint32_t at) {
        return toList<double>(r, at, [](const FlatRecord &inner, std::uint32_t element) {
            return toDouble(inner, inner.node(element));
        });
    });
}

std::vector<common_interface::JointStateType> InputParser::popVectorJointStateType()
{
    return popList<common_interface::JointStateType>(*d_, [](const FlatRecord &r, std::uint32_t at) {
        return toEnum<common_interface::JointStateType>(r, &r.node(at));
    });
}

common_interface::RobotModeType InputParser::popRobotModeType()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return toEnum<common_interface::RobotModeType>(*d_->record, node);
}

common_interface::OperationalModeType InputParser::popOperationalModeType()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return toEnum<common_interface::OperationalModeType>(*d_->record, node);
}

common_interface::SafetyModeType InputParser::popSafetyModeType()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return toEnum<common_interface::SafetyModeType>(*d_->record, node);
}

common_interface::RuntimeState InputParser::popRuntimeState()
{
    std::uint32_t at = 0;
    const Node *node = take(*d_, at);
    return toEnum<common_interface::RuntimeState>(*d_->record, node);
}

std::vector<common_interface::RobotMsg> InputParser::popRobotMsgVector()
{
    std::uint32_t at = 0;
    if (!take(*d_, at))
        return {};
    return d_->record->toJson(at).get<std::vector<common_interface::RobotMsg>>();
}

} // namespace ovra_sdk
} // namespace kest
