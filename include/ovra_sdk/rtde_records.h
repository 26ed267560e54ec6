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

    /// A reader without a record: every pop throws OvraException -1.
    InputParser();
    /// Shares `impl` (the SDK's transports make readers this way).
    explicit InputParser(Impl *impl);
    /// Shares `other`'s reader.
    InputParser(const InputParser &other);
    /// Shares `other`'s reader.
    InputParser &operator=(const InputParser &other);
    /// Releases this copy's share of the reader.
    ~InputParser();

    /// A boolean element; any other kind is a type error.
    bool popBool();
    /// Integers keep their low 32 bits; floating values are truncated toward zero; true is 1.
    int popInt32();
    /// As popInt32 without the narrowing; a boolean is a type error.
    std::int64_t popInt64();
    /// As popInt32, keeping the low 16 bits.
    std::int16_t popInt16();
    /// A number as double; any other kind is a type error.
    double popDouble();
    /// As popInt32, keeping the low 8 bits.
    char popChar();
    /// An array of integers, each converted like popInt32.
    std::vector<int> popVectorInt();
    /// An array of integers, each converted like popInt16.
    std::vector<std::int16_t> popVectorInt16();
    /// An array of numbers.
    std::vector<double> popVectorDouble();
    /// An array of arrays of numbers.
    std::vector<std::vector<double>> popVectorVectorDouble();
    /// An array of joint-state texts; an unknown text or a non-text reads as Poweroff.
    std::vector<common_interface::JointStateType> popVectorJointStateType();
    /// A robot-mode text; an unknown text or a non-text reads as NoController.
    common_interface::RobotModeType popRobotModeType();
    /// An operational-mode text; an unknown text or a non-text reads as Disabled.
    common_interface::OperationalModeType popOperationalModeType();
    /// A safety-mode text; an unknown text or a non-text reads as Undefined.
    common_interface::SafetyModeType popSafetyModeType();
    /// A runtime-state text; an unknown text or a non-text reads as Running.
    common_interface::RuntimeState popRuntimeState();
    /// An array of controller messages (objects with "level", "timestamp", "code", "source" and
    /// "args"); the first element that does not read fails the pop.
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

    /// A writer without a record: every push throws OvraException -1.
    OutputBuilder();
    /// Shares `impl` (the SDK's transports make writers this way).
    explicit OutputBuilder(Impl *impl);
    /// Shares `other`'s writer.
    OutputBuilder(const OutputBuilder &other);
    /// Shares `other`'s writer.
    OutputBuilder &operator=(const OutputBuilder &other);
    /// Releases this copy's share of the writer.
    ~OutputBuilder();

    /// Writes an integer.
    OutputBuilder &push(int value);
    /// Writes a floating-point number.
    OutputBuilder &push(double value);
    /// Writes an array of floating-point numbers.
    OutputBuilder &push(const std::vector<double> &values);
    /// Written as the array [integer, boolean].
    OutputBuilder &push(const std::tuple<int, bool> &value);
    /// Writes a 16-bit integer (the argument is not changed).
    OutputBuilder &push(std::int16_t &value);
    /// Writes an array of integers.
    OutputBuilder &push(const std::vector<int> &values);
    /// Writes an array of 16-bit integers.
    OutputBuilder &push(const std::vector<std::int16_t> &values);
    /// A text must be valid UTF-8, or the publish that carries it fails.
    OutputBuilder &push(const std::string &value);
    /// Written as the character's signed value ('A' is 65).
    OutputBuilder &push(char value);
    /// Writes a recipe as its object {"chanel", "frequency", "segments", "to_server", "trigger"}.
    OutputBuilder &push(const common_interface::RtdeRecipe &recipe);

private:
    Impl *d_;
};

} // namespace ovra_sdk
} // namespace kest
