#pragma once

// Readers and writers of real-time records: a record is the array [channel, value, ...], and a
// subscriber pops its values, a publisher pushes them, in the order of the topic's segments.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "ovra_sdk/enums.h"
#include "ovra_sdk/export.h"
#include "ovra_sdk/records.h"

namespace kest {
namespace ovra_sdk {

/// Reads the values of one received record, element 1 first.
///
/// A subscriber receives one for the record being dispatched; it is valid during the callback
/// only. Afterwards (and on a parser made by the default constructor, which has no record) every
/// pop throws OvraException with code -1. Copies share one reader.
///
/// Each pop uses up one element, also when its conversion fails (the JSON library's type error
/// 302 "type must be ..., but is ..."). Past the last element nothing is read: scalar pops give
/// 0 (false, '\0'), the enumeration pops the first entry of their text table, the list pops an
/// empty list. A floating-point element outside the range of an integer pop fails with the
/// library's out_of_range error 406.
class OVRA_SDK_API InputParser
{
public:
    struct Impl;

    InputParser();
    /// Shares `impl` (the SDK's transports make readers this way).
    explicit InputParser(Impl *impl);
    InputParser(const InputParser &other);
    InputParser &operator=(const InputParser &other);
    ~InputParser();

    bool popBool();
    /// Integers keep their low 32 bits; floating values are truncated toward zero; true is 1.
    int popInt32();
    /// As popInt32 without the narrowing; a boolean is a type error.
    std::int64_t popInt64();
    /// As popInt32, keeping the low 16 bits.
    std::int16_t popInt16();
    double popDouble();
    /// As popInt32, keeping the low 8 bits.
    char popChar();
    std::vector<int> popVectorInt();
    std::vector<std::int16_t> popVectorInt16();
    std::vector<double> popVectorDouble();
    std::vector<std::vector<double>> popVectorVectorDouble();
    std::vector<common_interface::JointStateType> popVectorJointStateType();
    common_interface::RobotModeType popRobotModeType();
    common_interface::OperationalModeType popOperationalModeType();
    common_interface::SafetyModeType popSafetyModeType();
    common_interface::RuntimeState popRuntimeState();
    std::vector<common_interface::RobotMsg> popRobotMsgVector();

private:
    Impl *d_;
};

/// Writes the values of one record to be published, element 1 first.
///
/// A publish callback receives one writing into the record being built; it is valid during the
/// callback only. Afterwards (and on a builder made by the default constructor, which has no
/// record) every push throws OvraException with code -1. Copies share one writer. Every push
/// returns the same builder, so pushes chain.
class OVRA_SDK_API OutputBuilder
{
public:
    struct Impl;

    OutputBuilder();
    /// Shares `impl` (the SDK's transports make writers this way).
    explicit OutputBuilder(Impl *impl);
    OutputBuilder(const OutputBuilder &other);
    OutputBuilder &operator=(const OutputBuilder &other);
    ~OutputBuilder();

    OutputBuilder &push(int value);
    OutputBuilder &push(double value);
    OutputBuilder &push(const std::vector<double> &values);
    /// Written as the array [integer, boolean].
    OutputBuilder &push(const std::tuple<int, bool> &value);
    OutputBuilder &push(std::int16_t &value);
    OutputBuilder &push(const std::vector<int> &values);
    OutputBuilder &push(const std::vector<std::int16_t> &values);
    /// A text must be valid UTF-8, or the publish that carries it fails.
    OutputBuilder &push(const std::string &value);
    /// Written as the character's signed value ('A' is 65).
    OutputBuilder &push(char value);
    OutputBuilder &push(const common_interface::RtdeRecipe &recipe);

private:
    Impl *d_;
};

} // namespace ovra_sdk
} // namespace kest
